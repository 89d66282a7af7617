// SPDX-License-Identifier: MIT
// What is known of a grammar before it runs: reach, cycles, odds of ending, mean length and variety.
#ifndef GRAMMAR_ANALYSIS_H
#define GRAMMAR_ANALYSIS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/variety.h"
#include "core/names.h"
#include "grammar_diagnosis.h"  // never_ends, the unreached least cost
#include "grammar_types.h"

// The grammar as numbers, in flat arrays, its categories and undefined words
// numbered by its name index; undefined words have no alternatives. Alternatives
// are numbered category by category in the grammar's order.
struct Category_graph {
    Names names;
    std::vector<Index> first_alternative;  // per category, and one past the last
    std::vector<Index> plain_words;        // per alternative: its words that are not categories
    std::vector<Index> first_use;          // per alternative, and one past the last
    std::vector<Index> uses;               // the categories the alternatives name, once per use
};
Category_graph category_graph(const Grammar& g);

// The uses of category c's alternatives are uses[begin_of_uses(c), end_of_uses(c)).
inline Index begin_of_uses(const Category_graph& graph, std::size_t c) {
    return graph.first_use[graph.first_alternative[c]];
}
inline Index end_of_uses(const Category_graph& graph, std::size_t c) {
    return graph.first_use[graph.first_alternative[c + 1]];
}

// The number of categories and undefined words.
inline std::size_t size_of(const Category_graph& graph) { return graph.names.names.size(); }

// The number of "<sentence>", or size_of(graph) when it is neither defined nor used.
Index start_of(const Category_graph& graph);

// The categories that expanding `start` can meet, `start` included.
std::vector<bool> reachable_from(const Category_graph& graph, Index start);

// Strongly connected components, numbered in the order they close: every
// component comes after all the components it reaches.
struct Components {
    std::vector<Index> of;            // per category, its component
    std::vector<Index> members;       // categories grouped by component, in component order
    std::vector<Index> first_member;  // per component, and one past the last
    std::vector<bool> cyclic;         // per category: it can reach itself
};
Components strong_components(const Category_graph& graph);

// The least cost of each category, by position (never_ends where no draws end it;
// undefined categories never end): the fewest plain words, characters of plain
// words, or expansions of categories that a sentence from it takes.
enum class Measure { words, characters, expansions };
// a + b, or never_ends - 1 where that would reach never_ends: costs saturate, and
// a saturated cost is at least never_ends - 1.
inline std::size_t saturating_add(std::size_t a, std::size_t b) {
    return a < never_ends - 1 - b ? a + b : never_ends - 1;
}
inline std::size_t saturating_times(std::size_t a, std::size_t b) {
    return b == 0 || a <= (never_ends - 2) / b ? a * b : never_ends - 1;
}
std::vector<std::size_t> least_costs(const Grammar& g, const Category_graph& graph, Measure measure);

// Per alternative, numbered as in the graph, the characters of its plain words.
std::vector<std::size_t> plain_characters(const Grammar& g);

// A cost that weighs the measures together: words times `words`, and so on.
struct Weights {
    std::size_t words = 0;
    std::size_t characters = 0;
    std::size_t expansions = 0;
};
Weights weights_of(Measure measure);  // that measure alone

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
                        Weights weights);
// Lower bounds on the least costs, in doubles, for figures where whole numbers saturate.
std::vector<double> least_costs_below(const Category_graph& graph, const std::vector<std::size_t>& characters,
                                      Measure measure);

// How the expected number of uses of a component's categories in one expansion of
// them compares with one: the spectral radius of the component's mean matrix.
enum class Growth { shrinking, critical, exploding };

// With every alternative drawn uniformly, each category is a branching process.
// Besides the doubles, bounds that hold whatever the rounding on the way, for
// figures that must be right in their last digit.
struct Odds {
    std::vector<double> ends;            // per category: the probability that its expansion ends
    std::vector<bool> ends_surely;       // that probability is exactly 1
    std::vector<bool> surely_undecided;  // whether it is 1 was not decided: then ends_surely is false,
                                         // ends_high is 1 and ends_low a lower bound
    std::vector<double> mean_words;      // expected words of its expansion; infinity when not finite,
                                         // the largest double when finite but past a double's range
    std::vector<Growth> growth;          // per component
    bool converged = true;               // every probability below 1 bounded within 1e-9, every growth shown
    std::vector<double> ends_low, ends_high;  // per category: bounds on `ends`
    std::vector<bool> mean_finite;            // the expected words are finite
    std::vector<double> mean_low, mean_high;  // bounds on them when finite; high may be infinity
};
// can_end: per category, whether some draws end it (see can_end). With `only`,
// just the components of the categories it marks are settled; it must mark
// whatever they reach.
Odds odds(const Category_graph& graph, const Components& components, const std::vector<bool>& can_end,
          const std::vector<bool>* only = nullptr);
// Whether the expansion of `start` ends surely, settling no more than that takes.
bool ends_surely(const Category_graph& graph, Index start);
// Per category, whether its least cost is finite.
std::vector<bool> can_end(const std::vector<std::size_t>& least);

// All of the above at once, for the checker and the diagnosis of a failed run.
struct Analysis {
    Category_graph graph;
    Index start = 0;  // see start_of
    std::vector<bool> reachable;
    Components components;
    std::vector<std::size_t> least;  // fewest words
    Odds odds;
    std::vector<Index> first_alike;  // see alike.h
    Variety variety;                 // of the start's sentences
};
Analysis analyse(const Grammar& g);
// The same but for the odds, settled only for the categories the diagnosis and
// the checker consider (see considered), and the alike alternatives and the
// variety, left untold: all that explaining a failed run needs.
Analysis analyse_considered(const Grammar& g);
// The same with each alternative's plain words counted as `plain` says (per
// alternative, as numbered in the graph), so that its means are those of
// another measure: characters, or with 1 for each, expansions. The odds are
// settled only for what the start reaches, and the variety is left out.
Analysis counted_as(const Analysis& analysis, std::vector<Index> plain);

#endif
