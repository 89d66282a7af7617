// SPDX-License-Identifier: MIT
// The analyses of a grammar as a graph of categories and as branching processes.
#include "analysis/analysis.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>
#include <queue>
#include <string>
#include <utility>

#include "analysis/alike.h"
#include "analysis/culprits.h"
#include "analysis/fixed_point.h"
#include "analysis/mean_system.h"
#include "numbers/directed.h"

Category_graph category_graph(const Grammar& g) {
    Category_graph graph;
    Numbered_uses numbered = numbered_uses(g);
    graph.names = std::move(numbered.names);
    graph.uses = std::move(numbered.uses);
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
            const auto plain = static_cast<Index>(
                std::count_if(r.begin(), r.end(), [](const std::string& w) { return !bracketed(w); }));
            used += checked_index(r.size()) - plain;
            graph.plain_words.push_back(plain);
        }
    }
    graph.first_use.push_back(used);
    graph.uses.shrink_to_fit();  // what the diagnosis takes after this counts against the grammar's size
    graph.first_alternative.resize(size_of(graph) + 1, checked_index(graph.plain_words.size()));
    return graph;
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

namespace {

bool names_itself(const Category_graph& graph, std::size_t c) {
    const auto begin = graph.uses.begin() + static_cast<std::ptrdiff_t>(begin_of_uses(graph, c));
    const auto end = graph.uses.begin() + static_cast<std::ptrdiff_t>(end_of_uses(graph, c));
    return std::find(begin, end, c) != end;
}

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

namespace {

// Only the alternatives that name a category wait for others to be settled; they
// alone are numbered and kept track of, since alternatives of plain words only
// (empty ones above all) may be most of a grammar. Per waiting alternative its
// category and its number in the graph; per category the waiting alternatives
// that name it, once per occurrence: category c's are users[first_user[c]] up to
// users[first_user[c + 1]].
struct Waiting {
    std::vector<Index> owner;
    std::vector<Index> alternative;
    std::vector<Index> first_user;
    std::vector<Index> users;
};

bool names_categories(const Category_graph& graph, std::size_t a) {
    return graph.first_use[a] != graph.first_use[a + 1];
}

Waiting waiting_of(const Category_graph& graph) {
    Waiting w;
    w.first_user.assign(size_of(graph) + 1, 0);
    std::size_t count = 0;
    for (std::size_t a = 0; a + 1 < graph.first_use.size(); ++a) count += names_categories(graph, a) ? 1 : 0;
    w.owner.reserve(checked_index(count));
    w.alternative.reserve(count);
    for (const Index c : graph.uses) ++w.first_user[c];
    Index end = 0;
    for (Index& first : w.first_user) first = end += first;  // for now, one past the last
    w.users.resize(end);
    for (Index c = 0; c < graph.names.defined; ++c)
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            if (!names_categories(graph, a)) continue;
            const auto number = static_cast<Index>(w.owner.size());
            w.owner.push_back(c);
            w.alternative.push_back(a);
            for (Index u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u)
                w.users[--w.first_user[graph.uses[u]]] = number;
        }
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
struct Search {
    Waiting waiting;
    Least_costs_of<Cost> least;
    std::vector<Cost> cost;
    std::vector<Index> unsettled;
};

// Alternatives of plain words alone settle at once what their category costs at
// most; `plain(a)` is what alternative a costs apart from its categories.
template <typename Cost, typename Plain>
Search<Cost> search_start(const Category_graph& graph, const Plain& plain) {
    Search<Cost> s{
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
Candidates<Cost> first_candidates(const Search<Cost>& s, Index defined) {
    const std::vector<Cost>& least = s.least.cost;
    std::vector<Candidate<Cost>> first;  // laid out at its size: grown by doubling it could take twice that
    first.reserve(static_cast<std::size_t>(
        std::count_if(least.begin(), least.end(), [](Cost cost) { return cost != endless<Cost>(); })));
    for (Index c = 0; c < defined; ++c)
        if (least[c] != endless<Cost>()) first.emplace_back(least[c], c);
    return Candidates<Cost>(std::greater<>(), std::move(first));
}

// The waiting alternatives that name the settled category take its cost in; one
// whose categories are then all settled offers its owner a new best.
template <typename Cost>
void settle(Search<Cost>& s, Index category, Candidates<Cost>& candidates) {
    const Cost best = s.least.cost[category];
    for (Index k = s.waiting.first_user[category]; k < s.waiting.first_user[category + 1]; ++k) {
        const Index a = s.waiting.users[k];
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
    Search<Cost> s = search_start<Cost>(graph, plain);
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
                        Weights weights) {
    return least_costs_by<std::size_t>(graph, [&](Index a) {
        const std::size_t words = saturating_times(weights.words, graph.plain_words[a]);
        const std::size_t chars =
            weights.characters == 0 ? 0 : saturating_times(weights.characters, characters[a]);
        return saturating_add(saturating_add(words, chars), weights.expansions);
    });
}

std::vector<double> least_costs_below(const Category_graph& graph, const std::vector<std::size_t>& characters,
                                      Measure measure) {
    return least_costs_by<double>(graph,
                                  [&](Index a) {
                                      return measure == Measure::words        ? graph.plain_words[a]
                                             : measure == Measure::characters ? at_most(characters[a])
                                                                              : 1.0;
                                  })
        .cost;
}

Weights weights_of(Measure measure) {
    return {measure == Measure::words ? 1U : 0U, measure == Measure::characters ? 1U : 0U,
            measure == Measure::expansions ? 1U : 0U};
}

std::vector<std::size_t> least_costs(const Grammar& g, const Category_graph& graph, Measure measure) {
    const std::vector<std::size_t> characters =
        measure == Measure::characters ? plain_characters(g) : std::vector<std::size_t>();
    return least_costs(graph, characters, weights_of(measure)).cost;
}

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr Index outside = no_category;

// One component's categories, with their numbers within it (outside elsewhere).
struct Component {
    const Index* begin;
    const Index* end;
    const std::vector<Index>& local;
};

std::size_t size_of(const Component& component) {
    return static_cast<std::size_t>(component.end - component.begin);
}

std::size_t alternatives_of(const Category_graph& graph, std::size_t c) {
    return graph.first_alternative[c + 1] - graph.first_alternative[c];
}

Mean_rows mean_rows(const Category_graph& graph, const Component& component) {
    Mean_rows rows;
    rows.first_use.push_back(0);
    for (const Index* c = component.begin; c != component.end; ++c) {
        rows.alternatives.push_back(static_cast<double>(alternatives_of(graph, *c)));
        for (Index u = begin_of_uses(graph, *c); u != end_of_uses(graph, *c); ++u)
            if (component.local[graph.uses[u]] != outside)
                rows.uses.push_back(component.local[graph.uses[u]]);
        rows.first_use.push_back(checked_index(rows.uses.size()));
    }
    return rows;
}

// What the component's categories take from the categories they use outside it.
struct Outside {
    bool ends_surely = true;
    bool may_end_surely = true;  // each ends surely or is not known not to
    bool mean_finite = true;
};

Outside outside_of(const Category_graph& graph, const Component& component, const Odds& odds) {
    Outside from_outside;
    for (const Index* c = component.begin; c != component.end; ++c)
        for (Index u = begin_of_uses(graph, *c); u != end_of_uses(graph, *c); ++u) {
            const Index w = graph.uses[u];
            if (component.local[w] != outside) continue;
            from_outside.ends_surely = from_outside.ends_surely && odds.ends_surely[w];
            from_outside.may_end_surely =
                from_outside.may_end_surely && (odds.ends_surely[w] || odds.surely_undecided[w]);
            from_outside.mean_finite = from_outside.mean_finite && odds.mean_finite[w];
        }
    return from_outside;
}

// Category c's alternatives with equal uses side by side: for ends only the uses
// count, and a term per kind rather than per alternative keeps rounding small
// where many alternatives are alike.
std::vector<Index> alike_side_by_side(const Category_graph& graph, Index c) {
    std::vector<Index> order(alternatives_of(graph, c));
    for (Index k = 0; k < order.size(); ++k) order[k] = graph.first_alternative[c] + k;
    const auto uses_of = [&](Index a) {
        return std::make_pair(graph.uses.begin() + graph.first_use[a],
                              graph.uses.begin() + graph.first_use[a + 1]);
    };
    std::sort(order.begin(), order.end(), [&](Index x, Index y) {
        const auto [x_begin, x_end] = uses_of(x);
        const auto [y_begin, y_end] = uses_of(y);
        return std::lexicographical_compare(x_begin, x_end, y_begin, y_end);
    });
    return order;
}

bool same_uses(const Category_graph& graph, Index x, Index y) {
    return std::equal(graph.uses.begin() + graph.first_use[x], graph.uses.begin() + graph.first_use[x + 1],
                      graph.uses.begin() + graph.first_use[y], graph.uses.begin() + graph.first_use[y + 1]);
}

struct Share {
    double low, high;
};

// One term of the ends system: alternative a's kind, drawn with the probability
// share, times what its uses outside end with, times its uses inside. None when it
// uses a category that cannot end. Returns the share of it that surely does not end.
Share add_term(Polynomial_system& s, const Category_graph& graph, const Component& component,
               const Odds& odds, const std::vector<Index>& unknown, Index a, Share share) {
    Share ends_outside{1, 1};
    const std::size_t factors = s.factors.size();
    for (Index u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u) {
        const Index w = graph.uses[u];
        if (component.local[w] == outside) {
            ends_outside.low = times_below(ends_outside.low, odds.ends_low[w]);
            ends_outside.high = times_above(ends_outside.high, odds.ends_high[w]);
        } else if (unknown[component.local[w]] != outside) {
            s.factors.push_back(unknown[component.local[w]]);
        } else {
            ends_outside.high = 0;
        }
    }
    if (ends_outside.high == 0) {
        s.factors.resize(factors);
        return share;
    }
    s.low.push_back(times_below(share.low, ends_outside.low));
    s.high.push_back(times_above(share.high, ends_outside.high));
    s.first_factor.push_back(checked_index(s.factors.size()));
    return {times_below(share.low, complement_below(ends_outside.high)),
            times_above(share.high, complement_above(ends_outside.low))};
}

// The probabilities of ending as a polynomial system over the component's
// categories that can end, numbered among themselves (`unknown`; outside for those
// that cannot, which end with 0).
Polynomial_system ends_system(const Category_graph& graph, const Component& component, const Odds& odds,
                              const std::vector<Index>& unknown) {
    Polynomial_system s;
    s.first_term.push_back(0);
    s.first_factor.push_back(0);
    for (std::size_t i = 0; i < size_of(component); ++i) {
        if (unknown[i] == outside) continue;
        const Index c = component.begin[i];
        const auto n = static_cast<double>(alternatives_of(graph, c));
        const std::vector<Index> order = alike_side_by_side(graph, c);
        Share lost{0, 0};
        for (std::size_t k = 0; k < order.size();) {
            std::size_t next = k + 1;
            while (next < order.size() && same_uses(graph, order[k], order[next])) ++next;
            const auto alike = static_cast<double>(next - k);
            const Share l = add_term(s, graph, component, odds, unknown, order[k],
                                     {share_below(alike, n), share_above(alike, n)});
            lost = {plus_below(lost.low, l.low), std::min(1.0, plus_above(lost.high, l.high))};
            k = next;
        }
        s.first_term.push_back(checked_index(s.low.size()));
        s.lost_low.push_back(lost.low);
        s.lost_high.push_back(lost.high);
    }
    return s;
}

// Newton's method, from below, on the categories that can end; the others end with 0.
bool settle_ends(const Category_graph& graph, const Component& component, const std::vector<bool>& can_end,
                 Odds& odds) {
    std::vector<Index> unknown(size_of(component), outside);
    Index count = 0;
    for (std::size_t i = 0; i < size_of(component); ++i)
        if (can_end[component.begin[i]]) unknown[i] = count++;
    const Fixed_point q = least_fixed_point(ends_system(graph, component, odds, unknown), 1.0);
    for (std::size_t i = 0; i < size_of(component); ++i) {
        if (unknown[i] == outside) continue;
        const Index c = component.begin[i];
        odds.ends_low[c] = q.low[unknown[i]];
        odds.ends_high[c] = q.high[unknown[i]];
        odds.ends[c] = (q.low[unknown[i]] + q.high[unknown[i]]) / 2;
    }
    return q.tight;
}

// Per category, the words of its alternatives besides those of its uses within the
// component: plain words and the means of uses outside, within bounds.
struct Words_outside {
    std::vector<double> low, high;
};

Words_outside words_outside(const Category_graph& graph, const Component& component, const Odds& odds) {
    Words_outside words{std::vector<double>(size_of(component), 0.0),
                        std::vector<double>(size_of(component), 0.0)};
    for (std::size_t i = 0; i < size_of(component); ++i) {
        const Index c = component.begin[i];
        std::uint64_t plain = 0;
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a)
            plain += graph.plain_words[a];
        const auto as_double = static_cast<double>(plain);
        const bool exact = plain <= std::uint64_t{1} << 53U;
        words.low[i] = exact ? as_double : below(as_double);
        words.high[i] = exact ? as_double : above(as_double);
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            for (Index u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u) {
                const Index w = graph.uses[u];
                if (component.local[w] != outside) continue;
                words.low[i] = below(words.low[i] + odds.mean_low[w]);
                words.high[i] = above(words.high[i] + odds.mean_high[w]);
            }
        }
    }
    return words;
}

void set_mean(Odds& odds, Index c, double low, double high) {
    odds.mean_finite[c] = true;
    odds.mean_low[c] = low;
    odds.mean_high[c] = high;
    // A finite mean past a double's range shows as the largest double: infinity means endless.
    const double estimate = high == infinite ? low : (low + high) / 2;
    odds.mean_words[c] = std::min(estimate, std::numeric_limits<double>::max());
}

void settle_means(const Category_graph& graph, const Component& component, const Mean_rows& rows,
                  const std::vector<double>& witness, Odds& odds) {
    const Words_outside words = words_outside(graph, component, odds);
    const Mean_bounds means = mean_bounds(rows, words.low, words.high, witness);
    for (std::size_t i = 0; i < size_of(component); ++i)
        set_mean(odds, component.begin[i], means.low[i], means.high[i]);
}

// A category outside every cycle, whose uses all end surely, takes its mean
// straight from theirs; that is most categories of a large grammar.
bool settled_alone(const Category_graph& graph, const Component& component, const std::vector<bool>& can_end,
                   Odds& odds) {
    const Index c = *component.begin;
    if (size_of(component) != 1 || !can_end[c] || names_itself(graph, c)) return false;
    for (Index u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u)
        if (!odds.ends_surely[graph.uses[u]]) return false;
    odds.ends[c] = odds.ends_low[c] = odds.ends_high[c] = 1;
    odds.ends_surely[c] = true;
    for (Index u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u)
        if (!odds.mean_finite[graph.uses[u]]) return true;
    const Words_outside words = words_outside(graph, component, odds);
    const auto n = static_cast<double>(alternatives_of(graph, c));
    set_mean(odds, c, below(words.low[0] / n), above(words.high[0] / n));
    return true;
}

// Where the growth was not shown, or what is used outside may end surely, the
// ends decide: a point below 1 that the system does not lift proves that the
// component does not end surely. Else whether it does stays open, and the figure is
// only a lower bound.
bool shown_below_one(const Component& component, Odds& odds) {
    const bool below_one =
        std::all_of(component.begin, component.end, [&](std::size_t c) { return odds.ends_high[c] < 1; });
    if (below_one) return true;
    odds.converged = false;
    for (const Index* c = component.begin; c != component.end; ++c) {
        odds.ends_high[*c] = 1;
        odds.surely_undecided[*c] = true;
    }
    return false;
}

void settle_component(const Category_graph& graph, const Component& component, std::size_t number,
                      const std::vector<bool>& can_end, Odds& odds) {
    if (alternatives_of(graph, *component.begin) == 0) return;  // an undefined word never ends
    if (settled_alone(graph, component, can_end, odds)) return;
    Growth_found growth = growth_of(mean_rows(graph, component));
    odds.growth[number] = growth.growth;
    const Outside from_outside = outside_of(graph, component, odds);
    const bool all_can_end =
        std::all_of(component.begin, component.end, [&](std::size_t c) { return can_end[c]; });
    const bool decided = growth.certain && from_outside.ends_surely;
    if (!all_can_end || !decided || growth.growth == Growth::exploding) {
        std::vector<double>().swap(growth.witness);
        odds.converged = settle_ends(graph, component, can_end, odds) && odds.converged;
        if (!all_can_end || decided || !from_outside.may_end_surely) return;
        if (shown_below_one(component, odds) && from_outside.ends_surely)
            odds.growth[number] = Growth::exploding;
        return;
    }
    for (const Index* c = component.begin; c != component.end; ++c) {
        odds.ends[*c] = odds.ends_low[*c] = odds.ends_high[*c] = 1;
        odds.ends_surely[*c] = true;
    }
    if (from_outside.mean_finite && growth.growth == Growth::shrinking)
        settle_means(graph, component, mean_rows(graph, component), growth.witness, odds);
}

}  // namespace

namespace {

Odds unsettled(std::size_t categories, std::size_t components) {
    Odds odds;
    odds.ends.assign(categories, 0.0);
    odds.ends_surely.assign(categories, false);
    odds.surely_undecided.assign(categories, false);
    odds.mean_words.assign(categories, infinite);
    odds.growth.assign(components, Growth::shrinking);
    odds.ends_low.assign(categories, 0.0);
    odds.ends_high.assign(categories, 0.0);
    odds.mean_finite.assign(categories, false);
    odds.mean_low.assign(categories, infinite);
    odds.mean_high.assign(categories, infinite);
    return odds;
}

// Component by component, each after those it uses, so that what comes from
// outside a component is known when it is settled; stops after the first of
// which `enough` says that it settles the question asked.
template <typename Enough>
Odds settled_in_order(const Category_graph& graph, const Components& components,
                      const std::vector<bool>& can_end, const std::vector<bool>* only, Enough enough) {
    const std::size_t count = components.first_member.size() - 1;
    Odds odds = unsettled(size_of(graph), count);
    std::vector<Index> local(size_of(graph), outside);
    for (std::size_t k = 0; k < count; ++k) {
        const Component component{components.members.data() + components.first_member[k],
                                  components.members.data() + components.first_member[k + 1], local};
        if (only != nullptr && !(*only)[*component.begin]) continue;
        for (Index i = 0; i < size_of(component); ++i) local[component.begin[i]] = i;
        settle_component(graph, component, k, can_end, odds);
        for (const Index* c = component.begin; c != component.end; ++c) local[*c] = outside;
        if (enough(component, odds)) break;
    }
    return odds;
}

}  // namespace

Odds odds(const Category_graph& graph, const Components& components, const std::vector<bool>& can_end,
          const std::vector<bool>* only) {
    return settled_in_order(graph, components, can_end, only,
                            [](const Component&, const Odds&) { return false; });
}

// A category ends surely only where all it reaches does: the first component
// that does not settles it.
bool ends_surely(const Category_graph& graph, Index start) {
    const std::vector<std::size_t> least = least_costs(graph, {}, weights_of(Measure::words)).cost;
    const std::vector<bool> reached = reachable_from(graph, start);
    bool surely = true;
    settled_in_order(graph, strong_components(graph), can_end(least), &reached,
                     [&](const Component& component, const Odds& odds) {
                         surely = odds.ends_surely[*component.begin];
                         return !surely;
                     });
    return surely;
}

namespace {

// What both analyses share: the graph, its reach, cycles and least words.
Analysis shape_of(const Grammar& g) {
    Analysis analysis;
    analysis.graph = category_graph(g);
    analysis.start = start_of(analysis.graph);
    analysis.reachable = reachable_from(analysis.graph, analysis.start);
    analysis.components = strong_components(analysis.graph);
    analysis.least = least_costs(g, analysis.graph, Measure::words);
    return analysis;
}

}  // namespace

Analysis analyse(const Grammar& g) {
    Analysis analysis = shape_of(g);
    analysis.odds = odds(analysis.graph, analysis.components, can_end(analysis.least));
    analysis.first_alike = first_alike(g);
    analysis.variety =
        variety_of(analysis.first_alike, analysis.graph, analysis.components, analysis.odds, analysis.start);
    return analysis;
}

Analysis analyse_considered(const Grammar& g) {
    Analysis analysis = shape_of(g);
    const std::vector<bool> looked_at = considered(analysis.graph, analysis.start);
    analysis.odds = odds(analysis.graph, analysis.components, can_end(analysis.least), &looked_at);
    return analysis;
}

Analysis counted_as(const Analysis& analysis, std::vector<Index> plain) {
    Analysis counted{
        analysis.graph, analysis.start, analysis.reachable, analysis.components, analysis.least, {}, {}, {}};
    counted.graph.plain_words = std::move(plain);
    counted.odds = odds(counted.graph, counted.components, can_end(counted.least), &counted.reachable);
    return counted;
}

std::vector<bool> can_end(const std::vector<std::size_t>& least) {
    std::vector<bool> ret(least.size());
    for (std::size_t c = 0; c < least.size(); ++c) ret[c] = least[c] != never_ends;
    return ret;
}
