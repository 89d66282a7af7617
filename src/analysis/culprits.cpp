// SPDX-License-Identifier: MIT
// Finding the undefined words to blame where a category never ends, or does not end surely.
#include "analysis/culprits.h"

#include <algorithm>
#include <utility>

#include "analysis/ending.h"

namespace {

std::vector<Index> owners_of(const Category_graph& graph) {
    std::vector<Index> owner(graph.first_use.size() - 1);
    for (Index c = 0; c < graph.names.defined; ++c)
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) owner[a] = c;
    return owner;
}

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

namespace {

// The categories `start` reaches and the undefined words, each of those defined
// as ending at once: numbered, as the grammar's categories are, by their names'
// order, and built from the graph rather than from a copy of the grammar.
struct Ending {
    Category_graph graph;
    Index start;
    std::vector<Index> old;  // per category of the new graph that was listed, its old number
};

Ending ending_graph(const Category_graph& graph, Index start, const std::vector<bool>& reached,
                    const std::vector<Undefined_word>& undefined) {
    const auto& names = graph.names.names;
    std::vector<Index> order;  // the old numbers, in the new order
    auto word = undefined.begin();
    for (Index c = 0; c < graph.names.defined; ++c) {
        if (!reached[c]) continue;
        for (; word != undefined.end() && *names[word->word] < *names[c]; ++word) order.push_back(word->word);
        order.push_back(c);
    }
    for (; word != undefined.end(); ++word) order.push_back(word->word);
    std::vector<Index> renumbered(size_of(graph), no_category);
    for (Index k = 0; k < order.size(); ++k) renumbered[order[k]] = k;
    Ending e{{}, renumbered[start], order};
    Category_graph& ending = e.graph;
    ending.names.defined = checked_index(order.size());
    for (const Index old : order) ending.names.names.push_back(names[old]);
    ending.first_use.push_back(0);
    for (const Index old : order) {
        ending.first_alternative.push_back(checked_index(ending.plain_words.size()));
        if (old >= graph.names.defined) {  // one empty alternative
            ending.plain_words.push_back(0);
            ending.first_use.push_back(checked_index(ending.uses.size()));
            continue;
        }
        for (Index a = graph.first_alternative[old]; a != graph.first_alternative[old + 1]; ++a) {
            ending.plain_words.push_back(graph.plain_words[a]);
            for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k) {
                Index& number = renumbered[graph.uses[k]];
                if (number == no_category) {  // an undefined word not listed stays undefined
                    number = checked_index(ending.names.names.size());
                    ending.names.names.push_back(names[graph.uses[k]]);
                }
                ending.uses.push_back(number);
            }
            ending.first_use.push_back(checked_index(ending.uses.size()));
        }
    }
    ending.first_alternative.resize(size_of(ending) + 1, checked_index(ending.plain_words.size()));
    return e;
}

}  // namespace

// What can end there is what could end before, or could if the undefined words
// did: no least costs of the new graph. With that and no means this takes 0.20 s
// instead of 0.39 s on 1M lines of 100,000 categories that name each other.
bool ends_surely_but_for(const Category_graph& graph, Index start, const std::vector<bool>& reached,
                         const std::vector<std::size_t>& least,
                         const std::vector<Undefined_word>& undefined) {
    const Ending e = ending_graph(graph, start, reached, undefined);
    const std::vector<Index> causes = undefined_causes(graph, least);
    std::vector<bool> can_end(size_of(e.graph), false);
    for (Index k = 0; k < e.old.size(); ++k) {
        const Index old = e.old[k];
        can_end[k] = old >= graph.names.defined || least[old] != never_ends || causes[old] != no_category;
    }
    return ends_surely(e.graph, e.start, can_end);
}
