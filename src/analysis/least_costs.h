// SPDX-License-Identifier: MIT
// The least cost of each category in words, characters or expansions, and the alternative it takes it by.
#ifndef GRAMMAR_LEAST_COSTS_H
#define GRAMMAR_LEAST_COSTS_H

#include <cstddef>
#include <vector>

#include "analysis/graph.h"
#include "core/bounds.h"
#include "core/names.h"
#include "grammar_errors.h"  // Bound
#include "grammar_types.h"

// Where counting stopped: a cost that would reach never_ends saturates here, and
// a saturated cost is at least this much.
constexpr std::size_t saturated = never_ends - 1;

// a + b, or saturated where that would reach it.
inline std::size_t saturating_add(std::size_t a, std::size_t b) {
    return a < saturated - b ? a + b : saturated;
}
inline std::size_t saturating_times(std::size_t a, std::size_t b) {
    return b == 0 || a <= (saturated - 1) / b ? a * b : saturated;
}

// The least cost of each category, by position (never_ends where no draws end it;
// undefined categories never end) in what `bound` counts: the fewest plain words,
// characters of plain words, or expansions of categories that a sentence from it takes.
std::vector<std::size_t> least_costs(const Grammar& g, const Category_graph& graph, Bound bound);

// Per alternative, numbered as in the graph, the characters of its plain words.
std::vector<std::size_t> plain_characters(const Grammar& g);
// What alternative a counts of what `bound` counts besides its categories:
// `characters` as plain_characters gives them.
inline std::size_t plain_count(const Category_graph& graph, const std::vector<std::size_t>& characters,
                               Bound bound, Index a) {
    switch (bound) {
        case Bound::words:
            return graph.plain_words[a];
        case Bound::characters:
            return characters[a];
        case Bound::expansions:
            break;
    }
    return 1;
}

// The weights of a cost of what `bound` counts alone: 1 of it, 0 of the others.
Amounts only(Bound bound);

// Per category its least cost (the unreached bound: never_ends, or infinity), and
// the alternative it takes it by (no_category where none ends it). Following the
// choices from a category never comes back to it and makes one of its cheapest
// sentences.
template <typename Cost>
struct Least_costs_of {
    std::vector<Cost> cost;
    std::vector<Index> choice;
};
using Least_costs = Least_costs_of<std::size_t>;
// `characters` as plain_characters gives them.
Least_costs least_costs(const Category_graph& graph, const std::vector<std::size_t>& characters,
                        Amounts weights);
// Lower bounds on the least costs, in doubles, for figures where whole numbers saturate.
std::vector<double> least_costs_below(const Category_graph& graph, const std::vector<std::size_t>& characters,
                                      Bound bound);
// Per category, whether its least cost is finite.
std::vector<bool> can_end(const std::vector<std::size_t>& least);

#endif
