// SPDX-License-Identifier: MIT
// Generated grammars that have been slow to analyse, each the same text for the same arguments.
#ifndef GRAMMAR_BENCH_FAMILIES_H
#define GRAMMAR_BENCH_FAMILIES_H

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace families {

inline std::string category(int k) { return "<n" + std::to_string(k) + ">"; }

// `n` categories on a random cycle through all of them, each with the line "its
// successor and one random category" and one empty line, the first one besides
// a line of two random categories: strongly connected and near critical. The
// start line is "<sentence> <first>"; or else, with `runaway_in_front`,
// "<sentence> <inf!> <inf!>" and "<inf!> <inf!> <inf!>", which never reach the
// cycle, stand in front of it.
inline std::string near_critical(int n, bool runaway_in_front = false, unsigned seed = 20261226) {
    std::mt19937 draw(seed);
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), draw);
    std::uniform_int_distribution<int> any(0, n - 1);
    std::string text = runaway_in_front ? "<sentence> <inf!> <inf!>\n<inf!> <inf!> <inf!>\n"
                                        : "<sentence> " + category(order[0]) + "\n";
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string name = category(order[i]);
        const int next = order[(i + 1) % order.size()];
        text += name + " " + category(next) + " " + category(any(draw)) + "\n" + name + "\n";
        if (i == 0) text += name + " " + category(any(draw)) + " " + category(any(draw)) + "\n";
    }
    return text;
}

// `count` names of `length` letters, each a common stem with every letter
// redrawn with probability 1/6, so that two of them differ in about a third of
// their letters. The first half are used by "<sentence>" and never defined, the
// second half defined and never used.
inline std::string near_names(int count, int length = 100, unsigned seed = 20261226) {
    std::mt19937 draw(seed);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> sixth(0, 5);
    std::string stem;
    for (int i = 0; i < length; ++i) stem += static_cast<char>(letter(draw));
    std::string text;
    for (int k = 0; k < count; ++k) {
        std::string name = stem;
        for (char& c : name)
            if (sixth(draw) == 0) c = static_cast<char>(letter(draw));
        text += k < count / 2 ? "<sentence> <" + name + ">\n" : "<" + name + "> w\n";
    }
    return text;
}

// "<sentence> <c0>", then per category <cK> the lines `plain` and one line of
// `uses` categories drawn uniformly.
inline std::string random_grammar(int categories, const std::string& plain, int uses,
                                  unsigned seed = 20240611) {
    std::mt19937 draw(seed);
    std::uniform_int_distribution<int> any(0, categories - 1);
    std::string text = "<sentence> <c0>\n";
    for (int c = 0; c < categories; ++c) {
        const std::string name = "<c" + std::to_string(c) + ">";
        std::istringstream lines(plain);
        for (std::string line; std::getline(lines, line);) text += name + " " + line + "\n";
        text += name;
        for (int u = 0; u < uses; ++u) text += " <c" + std::to_string(any(draw)) + ">";
        text += "\n";
    }
    return text;
}

}  // namespace families

#endif
