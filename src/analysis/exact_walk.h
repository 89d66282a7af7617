// SPDX-License-Identifier: MIT
// One walk for the exact fractions of a category's figures: component by component over what it reaches.
#ifndef GRAMMAR_EXACT_WALK_H
#define GRAMMAR_EXACT_WALK_H

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/graph.h"
#include "numbers/ratio.h"

// The limits on seeking fractions, which differ as their work does. A mean or a
// chance solves each component once: past most_exact_rows (numbers/linear.h)
// members its elimination, cubic in them, is not tried, and past this many
// categories reached the walk is not started, since its work grows with them and
// the bounds of the doubles decide most figures anyway.
constexpr std::size_t most_exact_categories = 10'000;
// A length's chance solves every component once per length up to the one asked
// for, each time with products of the series of all shorter lengths: where they
// tie, a cycle of 29 categories takes a second for 60 words. So the lengths stop
// at far fewer categories, and at this many words.
constexpr std::size_t most_exact_length_categories = 30;
constexpr std::size_t most_exact_words = 32;

// Category c's value as a fraction: solve(begin, end, values) sets the values of
// the component [begin, end), those it uses being set, and says whether it could.
// None where c reaches too many categories or a component has no fraction.
template <typename Solve>
std::optional<Ratio> exact_walk(const Category_graph& graph, const Components& components, Index c,
                                Solve solve) {
    const std::vector<bool> reached = reachable_from(graph, c);
    if (static_cast<std::size_t>(std::count(reached.begin(), reached.end(), true)) > most_exact_categories)
        return std::nullopt;
    std::vector<std::optional<Ratio>> values(size_of(graph));
    for (std::size_t k = 0; k + 1 < components.first_member.size(); ++k) {
        const Index* begin = components.members.data() + components.first_member[k];
        const Index* end = components.members.data() + components.first_member[k + 1];
        if (reached[*begin] && !solve(begin, end, values)) return std::nullopt;
    }
    return values[c];
}

// Alternative a's term of its category c's equation: `factor` times the values of
// its uses other than c, and how often it uses c.
inline Term term_of(const Category_graph& graph, Index c, Index a, std::optional<Ratio> factor,
                    const std::vector<std::optional<Ratio>>& values) {
    Term t{std::move(factor), 0};
    for (Index u = graph.first_use[a]; u != graph.first_use[a + 1] && t.factor; ++u) {
        const Index w = graph.uses[u];
        if (w == c) {
            ++t.own;
        } else {
            t.factor = values[w] ? t.factor * *values[w] : std::nullopt;
        }
    }
    return t;
}

#endif
