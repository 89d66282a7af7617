// SPDX-License-Identifier: MIT
// Finding the undefined words to blame where a category never ends, or does not end surely.
#include "analysis/culprits.h"

#include <utility>

#include "analysis/ending.h"

namespace {

// The categories that could end only if every undefined word did, in the order
// found, and by which alternative each first could: the usual search for
// categories that end, with the undefined words counted as ending from the start.
struct Endings {
    std::vector<Index> found;
    std::vector<Index> by;  // per category
};

// The search's state: per alternative its uses that cannot end yet, and the
// categories found able to end, whose users are still to be told.
struct Ending_search {
    const Category_graph& graph;
    const std::vector<std::size_t>& least;
    std::vector<Index> owner;
    std::vector<Index> waiting;
    std::vector<Index> to_tell;
    Endings endings;
};

bool could_end_anyway(const Ending_search& s, Index c) {
    return c >= s.graph.names.defined || s.least[c] != never_ends;
}

// Alternative a waits for one use less; with none left, its category could end by it.
void one_less(Ending_search& s, Index a) {
    if (s.waiting[a] != 0 && --s.waiting[a] != 0) return;
    const Index c = s.owner[a];
    if (could_end_anyway(s, c) || s.endings.by[c] != no_category) return;
    s.endings.by[c] = a;
    s.endings.found.push_back(c);
    s.to_tell.push_back(c);
}

Endings ending_alternatives(const Category_graph& graph, const std::vector<std::size_t>& least) {
    Ending_search s{graph, least, owners_of(graph),
                    {},    {},    {{}, std::vector<Index>(size_of(graph), no_category)}};
    s.waiting.assign(s.owner.size(), 0);
    for (Index a = 0; a < s.owner.size(); ++a) {
        for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k)
            s.waiting[a] += could_end_anyway(s, graph.uses[k]) ? 0 : 1;
        if (s.waiting[a] == 0) one_less(s, a);
    }
    const Category_users users = users_of(graph);
    while (!s.to_tell.empty()) {
        const Index c = s.to_tell.back();
        s.to_tell.pop_back();
        for (Index k = users.first[c]; k != users.first[c + 1]; ++k) one_less(s, users.users[k]);
    }
    return std::move(s.endings);
}

}  // namespace

// Each category's alternative names either an undefined word or a category
// found before it, whose cause is then known.
std::vector<Index> undefined_causes(const Category_graph& graph, const std::vector<std::size_t>& least) {
    const Endings endings = ending_alternatives(graph, least);
    std::vector<Index> cause(size_of(graph), no_category);
    for (const Index c : endings.found) {
        const Index a = endings.by[c];
        for (Index k = graph.first_use[a]; k != graph.first_use[a + 1] && cause[c] == no_category; ++k) {
            const Index u = graph.uses[k];
            if (u >= graph.names.defined)
                cause[c] = u;
            else if (least[u] == never_ends)
                cause[c] = cause[u];
        }
    }
    return cause;
}

// What can end there is what could end before, or could if the undefined words
// did: no least costs anew. Asked on the graph itself, with its components,
// rather than on a copy with the undefined words defined: on 1M lines of
// 100,000 categories that name each other 7.9 % of the checker's samples, now 3.0 %.
bool ends_surely_but_for(const Category_graph& graph, const Components& components,
                         const std::vector<bool>& reached, const std::vector<std::size_t>& least,
                         const std::vector<Index>& causes, const Branching& odds) {
    std::vector<bool> can_end(size_of(graph), false);
    for (Index c = 0; c < size_of(graph); ++c)
        can_end[c] = c >= graph.names.defined || least[c] != never_ends || causes[c] != no_category;
    return ends_surely_if_words_end(graph, components, reached, can_end, odds);
}
