// SPDX-License-Identifier: MIT
// Whether a sentence can fit all the bounds at once, from least costs of single and weighted measures.
#include "analysis/fit.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

std::vector<Limit> limits_of(const std::vector<Bound>& bounds, const Amounts& allowed) {
    std::vector<Limit> limits;
    limits.reserve(bounds.size());
    for (const Bound bound : bounds) limits.push_back({bound, amount(allowed, bound)});
    return limits;
}

namespace {

// The order the findings tell the bounds in: the words first.
constexpr Bound told_order[] = {Bound::words, Bound::characters, Bound::expansions};

Amounts plus(Amounts a, const Amounts& b) {
    for (const Bound bound : every_bound)
        amount(a, bound) = saturating_add(amount(a, bound), amount(b, bound));
    return a;
}

// What the sentences that following the choices make take, per category: each
// after those its chosen alternative uses, with a stack of its own, since the
// choices may chain thousands of categories. They never come back to a
// category, so none is on the stack twice.
struct Chosen {
    const Category_graph& graph;
    const std::vector<std::size_t>& characters;
    const std::vector<Index>& choice;
    std::vector<std::optional<Amounts>> cost;
};

Amounts plain_cost(const Chosen& c, Index a) { return {1, c.graph.plain_words[a], c.characters[a]}; }

const Amounts& cost_of(Chosen& c, Index category) {
    struct Open {
        Index category;
        Index next_use;
        Amounts sum;
    };
    const auto open = [&](Index k) {
        return Open{k, c.graph.first_use[c.choice[k]], plain_cost(c, c.choice[k])};
    };
    std::vector<Open> pending;
    if (!c.cost[category]) pending.push_back(open(category));
    while (!pending.empty()) {
        Open& top = pending.back();
        if (top.next_use == c.graph.first_use[c.choice[top.category] + 1]) {
            c.cost[top.category] = top.sum;
            pending.pop_back();
        } else if (const Index w = c.graph.uses[top.next_use]; c.cost[w]) {
            top.sum = plus(top.sum, *c.cost[w]);
            ++top.next_use;
        } else {
            pending.push_back(open(w));
        }
    }
    return *c.cost[category];
}

bool fits(const Amounts& cost, const Amounts& bounds) {
    return std::all_of(std::begin(every_bound), std::end(every_bound),
                       [&](Bound bound) { return amount(cost, bound) <= amount(bounds, bound); });
}

// Whether one of the sentences that take an alternative of the start and then
// follow the choices fits the bounds. Trying each of the start's alternatives
// costs little and finds sentences that its own choice alone would miss.
bool chosen_fits(const Category_graph& graph, const std::vector<std::size_t>& characters,
                 const std::vector<Index>& choice, Index start, const Amounts& bounds) {
    Chosen chosen{graph, characters, choice, std::vector<std::optional<Amounts>>(size_of(graph))};
    for (Index a = graph.first_alternative[start]; a != graph.first_alternative[start + 1]; ++a) {
        Amounts sum = plain_cost(chosen, a);
        bool ends = true;
        for (Index u = graph.first_use[a]; u != graph.first_use[a + 1] && ends; ++u) {
            ends = choice[graph.uses[u]] != no_category;
            if (ends) sum = plus(sum, cost_of(chosen, graph.uses[u]));
        }
        if (ends && fits(sum, bounds)) return true;
    }
    return false;
}

// Whole weights that make each bound count alike: a sentence at every bound
// takes about `scale` of each. Any weights not below 0 prove something, so these
// need not be exact, and a 32-bit size_t (the browser's) gets a smaller scale.
constexpr std::size_t scale = std::size_t{1} << (sizeof(std::size_t) >= 8 ? 40U : 28U);

std::size_t unit(std::size_t allowed) {
    return std::max<std::size_t>(1, scale / std::max<std::size_t>(1, allowed));
}

// The mixtures of the bounds tried, as shares of expansions, words and
// characters: the pairs first, since a pair that rules out sentences says more.
constexpr Amounts mixtures[] = {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {3, 1, 0}, {1, 3, 0},
                                {0, 1, 3}, {0, 3, 1}, {3, 0, 1}, {1, 0, 3}, {1, 1, 1}};

struct Mixed {
    Amounts weights;
    std::size_t at_the_bounds;  // what a sentence at every bound of the mixture takes
};

std::optional<Mixed> mixed(const Amounts& shares, const Amounts& bounds) {
    Mixed m{{}, 0};
    for (const Bound bound : every_bound) {
        const std::size_t allowed = amount(bounds, bound);
        const std::size_t weight = saturating_times(amount(shares, bound), unit(allowed));
        amount(m.weights, bound) = weight;
        m.at_the_bounds = saturating_add(m.at_the_bounds, saturating_times(weight, allowed));
    }
    if (m.at_the_bounds == saturated) return std::nullopt;  // proves nothing
    return m;
}

std::vector<Bound> bounds_in(const Amounts& shares) {
    std::vector<Bound> in;
    for (const Bound bound : told_order)
        if (amount(shares, bound) != 0) in.push_back(bound);
    return in;
}

// What one mixture shows: a cheapest sentence of it that fits shows that some
// sentence does; a least cost past what a sentence at the bounds takes shows
// that none can. `excess` is by how much the least cost passes that, or falls
// short of it.
struct Weighed {
    Fitting fitting = Fitting::perhaps_none;
    Amounts shares;
    double excess = -std::numeric_limits<double>::infinity();
};

Weighed weigh(const Fit& fit, const Category_graph& graph, Index start, const Amounts& bounds,
              const Amounts& shares) {
    const std::optional<Mixed> m = mixed(shares, bounds);
    if (!m) return {Fitting::perhaps_none, shares};
    const Least_costs least = least_costs(graph, fit.characters, m->weights);
    const double excess = static_cast<double>(least.cost[start]) - static_cast<double>(m->at_the_bounds);
    if (least.cost[start] > m->at_the_bounds) return {Fitting::fits_none, shares, excess};
    if (chosen_fits(graph, fit.characters, least.choice, start, bounds))
        return {Fitting::fits, shares, excess};
    return {Fitting::perhaps_none, shares, excess};
}

// The mixture of bounds `k` and `l` in the shares s and parts - s.
constexpr std::size_t parts = 128;
Amounts pair_of(Bound k, Bound l, std::size_t s) {
    Amounts shares;
    amount(shares, k) = s;
    amount(shares, l) = parts - s;
    return shares;
}

// A least cost is the least of sums linear in the shares, so its excess over a
// sentence at the bounds is concave in them: a search by thirds finds the best
// mixture of a pair in a dozen least costs.
Weighed best_of_pair(const Fit& fit, const Category_graph& graph, Index start, const Amounts& bounds, Bound k,
                     Bound l) {
    std::size_t low = 1;
    std::size_t high = parts - 1;
    while (high - low > 2) {
        const Weighed a = weigh(fit, graph, start, bounds, pair_of(k, l, low + (high - low) / 3));
        if (a.fitting != Fitting::perhaps_none) return a;
        const Weighed b = weigh(fit, graph, start, bounds, pair_of(k, l, high - (high - low) / 3));
        if (b.fitting != Fitting::perhaps_none) return b;
        if (a.excess < b.excess) {
            low = amount(a.shares, k);
        } else {
            high = amount(b.shares, k);
        }
    }
    return {};
}

// Whether `w` settles the fit, and then records it.
bool settled_by(Fit& fit, const Weighed& w) {
    if (w.fitting == Fitting::perhaps_none) return false;
    fit.fitting = w.fitting;
    if (w.fitting == Fitting::fits_none) fit.together = bounds_in(w.shares);
    return true;
}

// Tries the fixed mixtures in turn, then the best mixture of each pair.
void weigh_together(Fit& fit, const Category_graph& graph, Index start, const Amounts& bounds) {
    for (const Amounts& shares : mixtures)
        if (settled_by(fit, weigh(fit, graph, start, bounds, shares))) return;
    for (const auto& [k, l] : {std::pair<Bound, Bound>{Bound::words, Bound::characters},
                               {Bound::words, Bound::expansions},
                               {Bound::characters, Bound::expansions}})
        if (settled_by(fit, best_of_pair(fit, graph, start, bounds, k, l))) return;
    fit.fitting = Fitting::perhaps_none;
    fit.together.assign(std::begin(told_order), std::end(told_order));
}

}  // namespace

// Each least cost is 0.09 s on 1M lines of 100,000 categories that name each
// other: the checker's own of words is not found again.
Fit fit_of(const Grammar& g, const Category_graph& graph, Index start, const Amounts& bounds,
           Least_costs fewest_words) {
    Fit fit;
    fit.characters = plain_characters(g);
    // The words first, in the order told, with the least costs the caller found.
    const std::vector<Limit> limits =
        limits_of(std::vector<Bound>(std::begin(told_order), std::end(told_order)), bounds);
    fit.bounds.push_back({limits.front(), std::move(fewest_words)});
    for (auto l = limits.begin() + 1; l != limits.end(); ++l)
        fit.bounds.push_back({*l, least_costs(graph, fit.characters, only(l->bound))});
    if (start >= graph.names.defined || fit.bounds.front().least.cost[start] == never_ends) return fit;
    bool some_fits = false;
    fit.fitting = Fitting::fits;
    for (const Bound_least& b : fit.bounds) {
        if (b.least.cost[start] > b.limit.allowed) fit.fitting = Fitting::exceeds_one;
        some_fits = some_fits || chosen_fits(graph, fit.characters, b.least.choice, start, bounds);
    }
    if (fit.fitting == Fitting::fits && !some_fits) weigh_together(fit, graph, start, bounds);
    return fit;
}

std::vector<double> least_below(const Fit& fit, const Category_graph& graph, const Bound_least& bound) {
    return least_costs_below(graph, fit.characters, bound.limit.bound);
}

// What alternative a takes at least of what `b` counts, its categories' least
// included; never_ends where one of them never ends.
std::size_t alternative_least(const Category_graph& graph, const Fit& fit, const Bound_least& b, Index a) {
    std::size_t cost = plain_count(graph, fit.characters, b.limit.bound, a);
    for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k) {
        if (b.least.cost[graph.uses[k]] == never_ends) return never_ends;
        cost = saturating_add(cost, b.least.cost[graph.uses[k]]);
    }
    return cost;
}

// Per alternative, what it counts of what `bound` counts besides its categories, as the
// analysis counts plain words; none where that does not fit.
std::optional<std::vector<Index>> plain_counts(const Fit& fit, Bound bound, std::size_t alternatives) {
    if (bound == Bound::expansions) return std::vector<Index>(alternatives, 1);
    std::vector<Index> counts;
    counts.reserve(alternatives);
    for (const std::size_t characters : fit.characters) {
        if (characters > no_category) return std::nullopt;
        counts.push_back(static_cast<Index>(characters));
    }
    return counts;
}

// The length in bytes of the grammar's longest plain word.
std::size_t longest_plain_word(const Grammar& g) {
    std::size_t longest = 0;
    for (const auto& [name, alternatives] : g)
        for (const Rule& r : alternatives)
            for (const std::string& w : r)
                if (!bracketed(w)) longest = std::max(longest, w.size());
    return longest;
}
