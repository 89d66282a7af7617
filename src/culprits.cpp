// SPDX-License-Identifier: MIT
// Finding the undefined word that keeps a category from ending.
#include "culprits.h"

#include <algorithm>
#include <utility>

namespace {

// Per category, the alternatives that use it, once per use.
struct Users {
    std::vector<Index> first;  // per category, and one past the last
    std::vector<Index> alternatives;
};

Users users_of(const Category_graph& graph) {
    Users u{std::vector<Index>(size_of(graph) + 1, 0), std::vector<Index>(graph.uses.size())};
    for (const Index c : graph.uses) ++u.first[c + 1];
    for (std::size_t c = 0; c < size_of(graph); ++c) u.first[c + 1] += u.first[c];
    std::vector<Index> next(u.first.begin(), u.first.end() - 1);
    for (Index a = 0; a + 1 < graph.first_use.size(); ++a)
        for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k)
            u.alternatives[next[graph.uses[k]]++] = a;
    return u;
}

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

Endings ending_alternatives(const Category_graph& graph, const std::vector<std::size_t>& least) {
    constexpr Index none = no_category;
    const Users users = users_of(graph);
    const std::vector<Index> owner = owners_of(graph);
    std::vector<Index> by(size_of(graph), none);  // the alternative by which it could end
    std::vector<Index> waiting(owner.size());     // per alternative, its uses that cannot end yet
    std::vector<Index> ends;                      // categories that could end, to be passed on
    Endings endings;
    const auto could_end = [&](Index c) { return c >= graph.names.defined || least[c] != never_ends; };
    for (Index c = 0; c < size_of(graph); ++c)
        if (could_end(c)) ends.push_back(c);
    for (Index a = 0; a < owner.size(); ++a) {
        for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k)
            waiting[a] += could_end(graph.uses[k]) ? 0 : 1;
        if (waiting[a] == 0 && !could_end(owner[a]) && by[owner[a]] == none) {
            by[owner[a]] = a;
            ends.push_back(owner[a]);
            endings.found.push_back(owner[a]);
        }
    }
    for (std::size_t next = 0; next < ends.size(); ++next) {
        const Index c = ends[next];
        if (could_end(c)) continue;  // it needs no alternative of its own
        for (Index k = users.first[c]; k != users.first[c + 1]; ++k) {
            const Index a = users.alternatives[k];
            if (--waiting[a] == 0 && !could_end(owner[a]) && by[owner[a]] == none) {
                by[owner[a]] = a;
                ends.push_back(owner[a]);
                endings.found.push_back(owner[a]);
            }
        }
    }
    endings.by = std::move(by);
    return endings;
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

std::vector<bool> considered(const Category_graph& graph, Index start) {
    if (start < graph.names.defined) return reachable_from(graph, start);
    return std::vector<bool>(size_of(graph), true);
}

std::vector<Undefined_use> undefined_uses(const Category_graph& graph, const std::vector<bool>& considered) {
    const Index defined = graph.names.defined;
    std::vector<Undefined_use> uses(size_of(graph) - defined);
    for (Index w = defined; w < size_of(graph); ++w) uses[w - defined].word = w;
    for (Index c = 0; c < defined; ++c) {
        if (!considered[c]) continue;
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a)
            for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k) {
                if (graph.uses[k] < defined) continue;
                Undefined_use& use = uses[graph.uses[k] - defined];
                if (use.users.empty() || use.users.back() != c) use.users.push_back(c);
            }
    }
    uses.erase(
        std::remove_if(uses.begin(), uses.end(), [](const Undefined_use& u) { return u.users.empty(); }),
        uses.end());
    std::sort(uses.begin(), uses.end(), [&](const Undefined_use& a, const Undefined_use& b) {
        return *graph.names.names[a.word] < *graph.names.names[b.word];
    });
    return uses;
}
