// SPDX-License-Identifier: MIT
// The grammar as a graph of categories: flat arrays, reach, cycles, users and owners, what is considered.
#ifndef GRAMMAR_GRAPH_H
#define GRAMMAR_GRAPH_H

#include <cstddef>
#include <vector>

#include "core/names.h"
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

// The number of category c's alternatives.
inline std::size_t alternatives_of(const Category_graph& graph, std::size_t c) {
    return graph.first_alternative[c + 1] - graph.first_alternative[c];
}

// Whether one of category c's alternatives names c itself.
bool names_itself(const Category_graph& graph, std::size_t c);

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

// Per category, the alternatives that use it, once per use and in the graph's
// order: category c's are users[first[c]] up to users[first[c + 1]].
struct Category_users {
    std::vector<Index> first;  // per category, and one past the last
    std::vector<Index> users;
};
// Each alternative a that names categories is listed as number(a), called once
// for each such alternative in the graph's order: a itself, or a number of the
// caller's among those alternatives.
template <typename Number>
Category_users users_of(const Category_graph& graph, Number number) {
    Category_users u{std::vector<Index>(size_of(graph) + 2, 0), std::vector<Index>(graph.uses.size())};
    for (const Index c : graph.uses) ++u.first[c + 2];
    for (std::size_t k = 2; k < u.first.size(); ++k) u.first[k] += u.first[k - 1];
    for (Index a = 0; a + 1 < graph.first_use.size(); ++a) {
        if (graph.first_use[a] == graph.first_use[a + 1]) continue;
        const Index listed = number(a);
        for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k)
            u.users[u.first[graph.uses[k] + 1]++] = listed;  // first[c + 1] runs up to where c + 1 begins
    }
    u.first.pop_back();
    return u;
}
inline Category_users users_of(const Category_graph& graph) {
    return users_of(graph, [](Index a) { return a; });
}

// The alternatives that kept(a) accepts, in the graph's order: per each its
// number a and the category it belongs to. Laid out at their size, since they
// may hold one entry per line of the grammar.
struct Owned_alternatives {
    std::vector<Index> alternative;
    std::vector<Index> owner;
};
template <typename Kept>
Owned_alternatives owned_alternatives(const Category_graph& graph, Kept kept) {
    std::size_t count = 0;
    for (std::size_t a = 0; a + 1 < graph.first_use.size(); ++a) count += kept(a) ? 1 : 0;
    Owned_alternatives owned;
    owned.alternative.reserve(count);
    owned.owner.reserve(count);
    for (Index c = 0; c < graph.names.defined; ++c)
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a)
            if (kept(a)) {
                owned.owner.push_back(c);
                owned.alternative.push_back(a);
            }
    return owned;
}
// Per alternative, the category it belongs to: owned_alternatives' owners when it
// keeps them all, without their numbers, which would be 0, 1, 2 and so on.
std::vector<Index> owners_of(const Category_graph& graph);

// What the diagnosis and the checker look at: with "<sentence>" defined only the
// categories and words it reaches, since nothing else is ever expanded; without
// it, everything.
std::vector<bool> considered(const Category_graph& graph, Index start);
// The same, given what `start` reaches, as reachable_from gives it.
std::vector<bool> considered(const Category_graph& graph, Index start, const std::vector<bool>& reached);

#endif
