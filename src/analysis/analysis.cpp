// SPDX-License-Identifier: MIT
// Assembling what the analyses know of a grammar into one Analysis, and what it tells of the components.
#include "analysis/analysis.h"

#include <algorithm>
#include <utility>

#include "analysis/alike.h"
#include "analysis/ending.h"
#include "analysis/least_costs.h"
#include "analysis/shape.h"
#include "grammar_types.h"

namespace {

// What both analyses share: the grammar's shape and its cycles.
Analysis shaped(const Grammar& g) {
    Shape shape = shape_of(g);
    Analysis analysis;
    analysis.graph = std::move(shape.graph);
    analysis.start = shape.start;
    analysis.reachable = std::move(shape.reachable);
    // Read from analysis.graph, since shape.graph has been moved from by now.
    analysis.components = strong_components(analysis.graph);
    analysis.least = std::move(shape.least_words.cost);
    analysis.least_by = std::move(shape.least_words.choice);
    return analysis;
}

}  // namespace

// Order matters here: the odds need the components and the fewest words, and the variety reads
// both the odds and first_alike.
Analysis analyse(const Grammar& g) {
    Analysis analysis = shaped(g);
    analysis.odds = odds(analysis.graph, analysis.components, can_end(analysis.least));
    analysis.first_alike = first_alike(g);
    analysis.variety =
        variety_of(analysis.first_alike, analysis.graph, analysis.components, analysis.odds, analysis.start);
    return analysis;
}

Considered_analysis analyse_considered(const Grammar& g) {
    Analysis analysis = shaped(g);
    std::vector<bool> looked_at = considered(analysis.graph, analysis.start, analysis.reachable);
    // Components left out keep their starting values (chance 0, mean infinity, growth shrinking
    // and not shown), so read the odds only where looked_at holds. odds tests just the first
    // member of a component, so a component must be marked whole or not at all.
    analysis.odds = odds(analysis.graph, analysis.components, can_end(analysis.least), &looked_at);
    return {std::move(analysis), std::move(looked_at)};
}

Analysis with_plain_counts(const Analysis& analysis, std::vector<Index> plain) {
    // Filled by position: the initialisers must follow the order of Analysis's fields, the last
    // three being odds, first_alike and variety.
    Analysis recounted{analysis.graph,
                       analysis.start,
                       analysis.reachable,
                       analysis.components,
                       analysis.least,
                       analysis.least_by,
                       {},
                       {},
                       {}};
    // least and least_by still speak of words; only whether a category can end is taken from them,
    // which the counts don't change. With 1 for each alternative, a category with two, one of them
    // naming it once, has mean m = 1 + m/2, so 2 expansions.
    recounted.graph.plain_words = std::move(plain);
    recounted.odds =
        odds(recounted.graph, recounted.components, can_end(recounted.least), &recounted.reachable);
    return recounted;
}

// The most categories of one component that the start reaches: the means of a
// component take sweeps over it, and those of a large one take long.
std::size_t largest_component(const Analysis& analysis) {
    const Components& components = analysis.components;
    std::size_t largest = 0;
    // Members of a component reach each other, so the first answers for all. With first_member {0,
    // 1, 4} the sizes are 1 and 3.
    for (std::size_t k = 0; k + 1 < components.first_member.size(); ++k)
        if (analysis.reachable[components.members[components.first_member[k]]])
            largest =
                std::max<std::size_t>(largest, components.first_member[k + 1] - components.first_member[k]);
    return largest;
}

std::vector<Index> recursive_categories(const Category_graph& graph, const Components& components,
                                        const std::vector<bool>& looked_at) {
    std::vector<Index> recursive;
    for (Index c = 0; c < graph.names.defined; ++c)
        if (looked_at[c] && components.cyclic[c] && bracketed(*graph.names.names[c])) recursive.push_back(c);
    return recursive;
}

// Undefined words never end either, but the loop stops before them. A category with alternatives
// "x" and "<a> y", itself being <a>, is recursive yet not endless; with the second alone it is
// both.
std::vector<Index> endless_categories(const Category_graph& graph, const std::vector<std::size_t>& least,
                                      const std::vector<bool>& looked_at) {
    std::vector<Index> endless;
    for (Index c = 0; c < graph.names.defined; ++c)
        if (looked_at[c] && least[c] == never_ends && bracketed(*graph.names.names[c])) endless.push_back(c);
    return endless;
}
