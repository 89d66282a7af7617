// SPDX-License-Identifier: MIT
// All that is known of a grammar before it runs: reach, odds, variety, the recursive and endless categories.
#ifndef GRAMMAR_ANALYSIS_H
#define GRAMMAR_ANALYSIS_H

#include <cstddef>
#include <vector>

#include "analysis/branching.h"
#include "analysis/graph.h"
#include "analysis/variety.h"
#include "core/names.h"
#include "grammar_types.h"

// The analyses at once, for the checker and the diagnosis of a failed run.
struct Analysis {
    Category_graph graph;
    Index start = 0;  // see start_of
    std::vector<bool> reachable;
    Components components;
    std::vector<std::size_t> least;  // fewest words
    std::vector<Index> least_by;     // per category the alternative its fewest words take (see Least_costs)
    Branching odds;
    std::vector<Index> first_alike;  // see alike.h
    Variety variety;                 // of the start's sentences
};
Analysis analyse(const Grammar& g);
// The same but for the odds, settled only for the categories the diagnosis and
// the checker consider (see considered), and the alike alternatives and the
// variety, left untold: all that explaining a failed run needs, with what it considers.
struct Considered_analysis {
    Analysis analysis;
    std::vector<bool> looked_at;  // per category: considered
};
Considered_analysis analyse_considered(const Grammar& g);
// The same with each alternative's plain words counted as `plain` says (per
// alternative, as numbered in the graph), so that its means are those of
// another measure: characters, or with 1 for each, expansions. The odds are
// settled only for what the start reaches, and the variety is left out.
Analysis with_plain_counts(const Analysis& analysis, std::vector<Index> plain);

// The most categories of one component that the start reaches: the means of a
// component take sweeps over it, and those of a large one take long.
std::size_t largest_component(const Analysis& analysis);

// The bracketed categories among `looked_at` that can reach themselves, in the
// grammar's order.
std::vector<Index> recursive_categories(const Category_graph& graph, const Components& components,
                                        const std::vector<bool>& looked_at);
// The bracketed categories among `looked_at` that can never end (`least`, their
// fewest words, is never_ends), in the grammar's order.
std::vector<Index> endless_categories(const Category_graph& graph, const std::vector<std::size_t>& least,
                                      const std::vector<bool>& looked_at);

// Past this many categories in one component, the means of characters and
// expansions would take about as long again as the whole analysis, and are not
// sought.
constexpr std::size_t most_members_weighed = 10'000;

#endif
