// SPDX-License-Identifier: MIT
// The generator written the obvious recursive way, as a model for the program's own.
#ifndef MODEL_GENERATOR_H
#define MODEL_GENERATOR_H

#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "grammar_types.h"

// The model draws from rand() in the same order as the program; the program's
// iterative version must agree with it draw for draw.
inline int model_pick(std::size_t n) {
    const int bucket = RAND_MAX / static_cast<int>(n);
    int r = 0;
    do r = std::rand() / bucket;
    while (r >= static_cast<int>(n));
    return r;
}

inline void model_expand(const Grammar& g, const std::string& word, Rule& out) {
    if (!(word.size() > 1 && word.front() == '<' && word.back() == '>')) {
        out.push_back(word);
        return;
    }
    const auto category = g.find(word);
    if (category == g.end()) throw std::logic_error("empty rule");
    const Rule& chosen = category->second[static_cast<std::size_t>(model_pick(category->second.size()))];
    for (const std::string& w : chosen) model_expand(g, w, out);
}

inline Rule model_sentence(const Grammar& g) {
    Rule out;
    model_expand(g, "<sentence>", out);
    return out;
}

#endif
