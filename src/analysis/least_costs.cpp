// SPDX-License-Identifier: MIT
// Least costs found the way shortest paths are, over the alternatives that wait for their categories.
#include "analysis/least_costs.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <utility>

#include "grammar_types.h"
#include "numbers/directed.h"

namespace {

// Only the alternatives that name a category wait for others to be settled; they
// alone are numbered and kept track of, since alternatives of plain words only
// (empty ones above all) may be most of a grammar. Per waiting alternative its
// category and its number in the graph; per category the waiting alternatives
// that name it, by their numbers.
struct Waiting {
    std::vector<Index> owner;
    std::vector<Index> alternative;
    Category_users users;
};

bool names_categories(const Category_graph& graph, std::size_t a) {
    return graph.first_use[a] != graph.first_use[a + 1];
}

Waiting waiting_of(const Category_graph& graph) {
    Waiting w;
    Owned_alternatives waiting =
        owned_alternatives(graph, [&](std::size_t a) { return names_categories(graph, a); });
    w.owner = std::move(waiting.owner);
    w.alternative = std::move(waiting.alternative);
    Index number = 0;
    w.users = users_of(graph, [&](Index) { return number++; });
    return w;
}

// Sums of costs: whole numbers saturate; lower bounds in doubles round down, but
// never below a term, so that no alternative costs less than one of its categories.
std::size_t plus(std::size_t a, std::size_t b) { return saturating_add(a, b); }
double plus(double a, double b) { return std::max({a, b, plus_below(a, b)}); }

template <typename Cost>
constexpr Cost endless() {
    return std::numeric_limits<Cost>::has_infinity ? std::numeric_limits<Cost>::infinity() : never_ends;
}

// Where the search for least costs stands: the best cost found so far per
// category and the alternative it comes from, and per waiting alternative the
// cost of what is settled of it and how many of its categories are not.
template <typename Cost>
struct Least_cost_search {
    Waiting waiting;
    Least_costs_of<Cost> least;
    std::vector<Cost> cost;
    std::vector<Index> unsettled;
};

// Alternatives of plain words alone settle at once what their category costs at
// most; `plain(a)` is what alternative a costs apart from its categories.
template <typename Cost, typename Plain>
Least_cost_search<Cost> search_start(const Category_graph& graph, const Plain& plain) {
    Least_cost_search<Cost> s{
        waiting_of(graph),
        {std::vector<Cost>(size_of(graph), endless<Cost>()), std::vector<Index>(size_of(graph), no_category)},
        {},
        {}};
    s.cost.resize(s.waiting.owner.size());
    s.unsettled.resize(s.waiting.owner.size());
    Index number = 0;
    for (Index c = 0; c < graph.names.defined; ++c)
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            const Cost own = plain(a);
            if (names_categories(graph, a)) {
                s.cost[number] = own;
                s.unsettled[number++] = graph.first_use[a + 1] - graph.first_use[a];
            } else if (own < s.least.cost[c]) {
                s.least.cost[c] = own;
                s.least.choice[c] = a;
            }
        }
    return s;
}

template <typename Cost>
using Candidate = std::pair<Cost, Index>;  // cost, category
template <typename Cost>
using Candidates = std::priority_queue<Candidate<Cost>, std::vector<Candidate<Cost>>, std::greater<>>;

template <typename Cost>
Candidates<Cost> first_candidates(const Least_cost_search<Cost>& s, Index defined) {
    const std::vector<Cost>& least = s.least.cost;
    std::vector<Candidate<Cost>> first;  // laid out at its size: grown by doubling it could take twice that
    first.reserve(static_cast<std::size_t>(
        std::count_if(least.begin(), least.end(), [](Cost cost) { return cost != endless<Cost>(); })));
    for (Index c = 0; c < defined; ++c)
        if (least[c] != endless<Cost>()) first.emplace_back(least[c], c);
    return Candidates<Cost>(std::greater<>(), std::move(first));
}

// The waiting alternatives that name the settled category take its cost in; one
// whose categories are then all settled offers its owner a new best. They are
// told latest first: of those that a category's settling completes at one cost,
// the last in the grammar is chosen.
template <typename Cost>
void settle(Least_cost_search<Cost>& s, Index category, Candidates<Cost>& candidates) {
    const Cost best = s.least.cost[category];
    const Category_users& users = s.waiting.users;
    for (Index k = users.first[category + 1]; k-- != users.first[category];) {
        const Index a = users.users[k];
        s.cost[a] = plus(s.cost[a], best);
        const Index owner = s.waiting.owner[a];
        if (--s.unsettled[a] != 0 || !(s.cost[a] < s.least.cost[owner])) continue;
        s.least.cost[owner] = s.cost[a];
        s.least.choice[owner] = s.waiting.alternative[a];
        candidates.emplace(s.cost[a], owner);
    }
}

// Found the way shortest paths are: a category is settled once the cheapest of
// its alternatives whose categories are all settled is the cheapest of all that
// remain. A choice is made only of alternatives whose categories are settled, so
// following the choices never comes back to a category.
template <typename Cost, typename Plain>
Least_costs_of<Cost> least_costs_by(const Category_graph& graph, const Plain& plain) {
    Least_cost_search<Cost> s = search_start<Cost>(graph, plain);
    Candidates<Cost> candidates = first_candidates(s, graph.names.defined);
    std::vector<bool> settled(size_of(graph), false);
    while (!candidates.empty()) {
        const auto [best, category] = candidates.top();
        candidates.pop();
        if (settled[category] || best != s.least.cost[category]) continue;
        settled[category] = true;
        settle(s, category, candidates);
    }
    return std::move(s.least);
}

// A whole number as a double no larger than it.
double at_most(std::size_t n) {
    const auto d = static_cast<double>(n);
    return std::uint64_t{n} <= std::uint64_t{1} << 53U ? d : below(d);
}

}  // namespace

std::vector<std::size_t> plain_characters(const Grammar& g) {
    std::vector<std::size_t> characters;
    for (const auto& [name, alternatives] : g)
        for (const Rule& r : alternatives) {
            std::size_t count = 0;
            for (const std::string& w : r)
                if (!bracketed(w)) count = saturating_add(count, w.size());
            characters.push_back(count);
        }
    return characters;
}

Least_costs least_costs(const Category_graph& graph, const std::vector<std::size_t>& characters,
                        Amounts weights) {
    return least_costs_by<std::size_t>(graph, [&](Index a) {
        const std::size_t words = saturating_times(weights.words, graph.plain_words[a]);
        const std::size_t chars =
            weights.characters == 0 ? 0 : saturating_times(weights.characters, characters[a]);
        return saturating_add(saturating_add(words, chars), weights.expansions);
    });
}

std::vector<double> least_costs_below(const Category_graph& graph, const std::vector<std::size_t>& characters,
                                      Bound bound) {
    return least_costs_by<double>(graph,
                                  [&](Index a) { return at_most(plain_count(graph, characters, bound, a)); })
        .cost;
}

Amounts only(Bound bound) {
    Amounts weights;
    amount(weights, bound) = 1;
    return weights;
}

std::vector<std::size_t> least_costs(const Grammar& g, const Category_graph& graph, Bound bound) {
    const std::vector<std::size_t> characters =
        bound == Bound::characters ? plain_characters(g) : std::vector<std::size_t>();
    return least_costs(graph, characters, only(bound)).cost;
}

std::vector<bool> can_end(const std::vector<std::size_t>& least) {
    std::vector<bool> ret(least.size());
    for (std::size_t c = 0; c < least.size(); ++c) ret[c] = least[c] != never_ends;
    return ret;
}
