// What can be known about a grammar before generating from it: which categories
// reach which, which lie on cycles, how surely an expansion ends and how long it is
// on average. Categories are numbered by their position in the grammar's order.
#ifndef GRAMMAR_ANALYSIS_H
#define GRAMMAR_ANALYSIS_H

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grammar.h"

// Category names by position in the grammar's order.
std::unordered_map<std::string_view, std::size_t> positions_of(const Grammar& g);

// The grammar as numbers, in flat arrays. Positions [0, defined) are the grammar's
// categories in its order; after them come the bracketed words that are used but
// never defined, which have no alternatives. Alternatives are numbered category by
// category in the grammar's order.
struct Category_graph {
    std::vector<std::string_view> names;  // views of the grammar's names and words
    std::size_t defined = 0;
    std::vector<std::size_t> first_alternative;  // per category, and one past the last
    std::vector<std::size_t> plain_words;        // per alternative: its words that are not categories
    std::vector<std::size_t> first_use;          // per alternative, and one past the last
    std::vector<std::size_t> uses;               // the categories the alternatives name, once per use
};
Category_graph category_graph(const Grammar& g);

// The uses of category c's alternatives are uses[begin_of_uses(c), end_of_uses(c)).
inline std::size_t begin_of_uses(const Category_graph& graph, std::size_t c) {
    return graph.first_use[graph.first_alternative[c]];
}
inline std::size_t end_of_uses(const Category_graph& graph, std::size_t c) {
    return graph.first_use[graph.first_alternative[c + 1]];
}

// The position of "<sentence>", or graph.names.size() when it is neither defined nor used.
std::size_t start_of(const Category_graph& graph);

// The categories that expanding `start` can meet, `start` included.
std::vector<bool> reachable_from(const Category_graph& graph, std::size_t start);

// Strongly connected components, numbered in the order they close: every
// component comes after all the components it reaches.
struct Components {
    std::vector<std::size_t> of;            // per category, its component
    std::vector<std::size_t> members;       // categories grouped by component, in component order
    std::vector<std::size_t> first_member;  // per component, and one past the last
    std::vector<bool> cyclic;               // per category: it can reach itself
};
Components strong_components(const Category_graph& graph);

// The grammar cut down to what decides which categories are missing and how few
// words each can expand to: min_expansions and undefined_categories give the same
// answers for it as for the grammar, at a fraction of the cost for large ones.
Grammar skeleton_of(const Grammar& g, const Category_graph& graph);

// The fewest words each category can expand to (never_ends where no draws end it),
// by position; undefined categories never end.
std::vector<std::size_t> least_words(const Grammar& skeleton, const Category_graph& graph);

// How the expected number of uses of a component's categories in one expansion of
// them compares with one: the spectral radius of the component's mean matrix.
enum class Growth { shrinking, critical, exploding };

// With every alternative drawn uniformly, each category is a branching process.
struct Odds {
    std::vector<double> ends;        // per category: the probability that its expansion ends
    std::vector<bool> ends_surely;   // that probability is exactly 1
    std::vector<double> mean_words;  // expected words of its expansion; infinity when not finite
    std::vector<Growth> growth;      // per component
    bool converged = true;           // every probability below 1 settled to 1e-9
};
Odds odds(const Category_graph& graph, const Components& components, const std::vector<std::size_t>& least);

// All of the above at once, for the checker and the diagnosis of a failed run.
struct Analysis {
    Category_graph graph;
    std::size_t start = 0;  // see start_of
    std::vector<bool> reachable;
    Components components;
    Grammar skeleton;
    std::vector<std::size_t> least;
    Odds odds;
};
Analysis analyse(const Grammar& g);

#endif
