// SPDX-License-Identifier: MIT
// The category graph of a grammar, its reach, its strongly connected components, its owners and users.
#include "analysis/graph.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "grammar_types.h"

// One pass over the words, the bracketed ones kept to be numbered all at once:
// on the 3.5 million words of 1M lines the graph took 0.31 s in two, 0.24 s so.
Category_graph category_graph(const Grammar& g) {
    Category_graph graph;
    std::vector<const std::string*> bracketed_words;
    std::size_t alternatives_count = 0;
    for (const auto& [name, alternatives] : g) alternatives_count += alternatives.size();
    graph.first_alternative.reserve(g.size() + 1);
    graph.plain_words.reserve(checked_index(alternatives_count));
    graph.first_use.reserve(alternatives_count + 1);
    Index used = 0;
    for (const auto& [name, alternatives] : g) {
        graph.first_alternative.push_back(checked_index(graph.plain_words.size()));
        for (const Rule& r : alternatives) {
            graph.first_use.push_back(used);
            Index plain = 0;
            for (const std::string& w : r) {
                if (bracketed(w)) {
                    bracketed_words.push_back(&w);
                } else {
                    ++plain;
                }
            }
            used += checked_index(r.size()) - plain;
            graph.plain_words.push_back(plain);
        }
    }
    graph.first_use.push_back(used);
    Numbered_uses numbered = numbered_uses(g, bracketed_words);
    graph.names = std::move(numbered.names);
    graph.uses = std::move(numbered.uses);
    graph.uses.shrink_to_fit();  // what the diagnosis takes after this counts against the grammar's size
    graph.first_alternative.resize(size_of(graph) + 1, checked_index(graph.plain_words.size()));
    return graph;
}

std::vector<Index> owners_of(const Category_graph& graph) {
    std::vector<Index> owner(graph.first_use.size() - 1);
    for (Index c = 0; c < graph.names.defined; ++c)
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) owner[a] = c;
    return owner;
}

Index start_of(const Category_graph& graph) {
    const Index start = number_of(graph.names, start_category);
    return start == no_category ? checked_index(size_of(graph)) : start;
}

std::vector<bool> reachable_from(const Category_graph& graph, Index start) {
    std::vector<bool> reached(size_of(graph), false);
    if (start >= size_of(graph)) return reached;
    std::vector<Index> pending{start};
    reached[start] = true;
    while (!pending.empty()) {
        const Index c = pending.back();
        pending.pop_back();
        for (Index u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u) {
            const Index w = graph.uses[u];
            if (!reached[w]) pending.push_back(w);
            reached[w] = true;
        }
    }
    return reached;
}

bool names_itself(const Category_graph& graph, std::size_t c) {
    const auto begin = graph.uses.begin() + static_cast<std::ptrdiff_t>(begin_of_uses(graph, c));
    const auto end = graph.uses.begin() + static_cast<std::ptrdiff_t>(end_of_uses(graph, c));
    return std::find(begin, end, c) != end;
}

namespace {

constexpr Index unvisited = UINT32_MAX;

// Where Tarjan's algorithm stands, walked with a stack of its own (a grammar may
// chain thousands of categories).
struct Tarjan {
    const Category_graph& graph;
    Components components;
    std::vector<Index> index;
    std::vector<Index> low;
    std::vector<bool> on_stack;
    std::vector<Index> stack;
    std::vector<std::pair<Index, Index>> walk;  // category, its next use to look at
    Index next_index = 0;
};

Tarjan tarjan_for(const Category_graph& graph) {
    const std::size_t n = size_of(graph);
    Tarjan t{
        graph, {}, std::vector<Index>(n, unvisited), std::vector<Index>(n, 0), std::vector<bool>(n, false),
        {},    {}};
    t.components.of.assign(n, 0);
    t.components.cyclic.assign(n, false);
    t.components.members.reserve(n);
    t.components.first_member.push_back(0);
    t.stack.reserve(n);  // each holds a category at most once, and growing would double them
    t.walk.reserve(n);
    return t;
}

void visit(Tarjan& t, Index v) {
    t.index[v] = t.low[v] = t.next_index++;
    t.stack.push_back(v);
    t.on_stack[v] = true;
    t.walk.emplace_back(v, begin_of_uses(t.graph, v));
}

// Takes the component whose first category is `root` off the stack; its categories
// are on a cycle when there are several of them, or when `root` names itself.
void close_component(Tarjan& t, Index root) {
    const auto number = static_cast<Index>(t.components.first_member.size() - 1);
    const bool cycle = t.stack.back() != root || names_itself(t.graph, root);
    Index w = 0;
    do {
        w = t.stack.back();
        t.stack.pop_back();
        t.on_stack[w] = false;
        t.components.of[w] = number;
        t.components.cyclic[w] = cycle;
        t.components.members.push_back(w);
    } while (w != root);
    t.components.first_member.push_back(static_cast<Index>(t.components.members.size()));
}

void leave(Tarjan& t, Index v) {
    t.walk.pop_back();
    if (!t.walk.empty()) t.low[t.walk.back().first] = std::min(t.low[t.walk.back().first], t.low[v]);
    if (t.low[v] == t.index[v]) close_component(t, v);
}

// Looks at the next use of the category on top of the walk, or leaves it when
// it has none left.
void step(Tarjan& t) {
    const auto [v, use] = t.walk.back();
    if (use == end_of_uses(t.graph, v)) {
        leave(t, v);
        return;
    }
    ++t.walk.back().second;
    const Index w = t.graph.uses[use];
    if (t.index[w] == unvisited) {
        visit(t, w);
    } else if (t.on_stack[w]) {
        t.low[v] = std::min(t.low[v], t.index[w]);
    }
}

}  // namespace

Components strong_components(const Category_graph& graph) {
    Tarjan t = tarjan_for(graph);
    for (Index root = 0; root < size_of(graph); ++root) {
        if (t.index[root] == unvisited) visit(t, root);
        while (!t.walk.empty()) step(t);
    }
    return std::move(t.components);
}

std::vector<bool> considered(const Category_graph& graph, Index start, const std::vector<bool>& reached) {
    if (start < graph.names.defined) return reached;
    std::vector<bool> everything(size_of(graph), true);
    return everything;
}

std::vector<bool> considered(const Category_graph& graph, Index start) {
    return considered(graph, start, reachable_from(graph, start));
}
