// SPDX-License-Identifier: MIT
// The chance of ending and the mean length, component by component, each after those it uses.
#include "analysis/ending.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "analysis/fixed_point.h"
#include "analysis/means.h"
#include "numbers/directed.h"

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
// What the component's categories take from the categories they use outside it.
struct Outside {
    bool ends_surely = true;
    bool may_end_surely = true;  // each ends surely or is not known not to
    bool mean_finite = true;
};

Outside outside_of(const Category_graph& graph, const Component& component, const Branching& odds) {
    Outside from_outside;
    for (const Index* c = component.begin; c != component.end; ++c)
        for (Index u = begin_of_uses(graph, *c); u != end_of_uses(graph, *c); ++u) {
            const Index w = graph.uses[u];
            if (component.local[w] != no_category) continue;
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
    // Those that use none come first, as the least: on 1M lines of 100,000
    // categories that name each other they are half, and the sort took 1.8 % of
    // the checker's samples, with the partition now 1.5 %.
    const auto named = std::partition(order.begin(), order.end(),
                                      [&](Index a) { return graph.first_use[a] == graph.first_use[a + 1]; });
    std::sort(named, order.end(), [&](Index x, Index y) {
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
               const Branching& odds, const std::vector<Index>& unknown, Index a, Share share) {
    Share ends_outside{1, 1};
    const std::size_t factors = s.factors.size();
    for (Index u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u) {
        const Index w = graph.uses[u];
        if (component.local[w] == no_category) {
            ends_outside.low = times_below(ends_outside.low, odds.ends_low[w]);
            ends_outside.high = times_above(ends_outside.high, odds.ends_high[w]);
        } else if (unknown[component.local[w]] != no_category) {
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
// categories that can end, numbered among themselves (`unknown`; no_category for
// those that cannot, which end with 0).
Polynomial_system ends_system(const Category_graph& graph, const Component& component, const Branching& odds,
                              const std::vector<Index>& unknown) {
    Polynomial_system s;
    s.first_term.push_back(0);
    s.first_factor.push_back(0);
    for (std::size_t i = 0; i < size_of(component); ++i) {
        if (unknown[i] == no_category) continue;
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
                 Branching& odds) {
    std::vector<Index> unknown(size_of(component), no_category);
    Index count = 0;
    for (std::size_t i = 0; i < size_of(component); ++i)
        if (can_end[component.begin[i]]) unknown[i] = count++;
    const Fixed_point q = least_fixed_point(ends_system(graph, component, odds, unknown), 1.0);
    for (std::size_t i = 0; i < size_of(component); ++i) {
        if (unknown[i] == no_category) continue;
        const Index c = component.begin[i];
        odds.ends_low[c] = q.low[unknown[i]];
        odds.ends_high[c] = q.high[unknown[i]];
        odds.ends[c] = (q.low[unknown[i]] + q.high[unknown[i]]) / 2;
    }
    return q.tight;
}

void end_surely(const Component& component, Branching& odds) {
    for (const Index* c = component.begin; c != component.end; ++c) {
        odds.ends[*c] = odds.ends_low[*c] = odds.ends_high[*c] = 1;
        odds.ends_surely[*c] = true;
    }
}

// A category outside every cycle, whose uses all end surely, takes its mean
// straight from theirs; that is most categories of a large grammar.
bool settled_alone(const Category_graph& graph, const Component& component, const std::vector<bool>& can_end,
                   bool means, Branching& odds) {
    const Index c = *component.begin;
    if (size_of(component) != 1 || !can_end[c] || names_itself(graph, c)) return false;
    for (Index u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u)
        if (!odds.ends_surely[graph.uses[u]]) return false;
    end_surely(component, odds);
    if (means) settle_mean_alone(graph, component, odds);
    return true;
}

// Where the growth was not shown, or what is used outside may end surely, the
// ends decide: a point below 1 that the system does not lift proves that the
// component does not end surely. Else whether it does stays open, and the figure is
// only a lower bound.
bool shown_below_one(const Component& component, Branching& odds) {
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

// What is asked of the components besides their chances of ending.
struct Asked {
    bool means = true;       // their means, which the chances of ending never need
    bool words_end = false;  // each undefined word taken to end at once, else never
    // The growths found before on the same graph and components: a component's
    // growth depends on neither the outside nor the words. Whether only the
    // undefined words keep a start from ending surely took 2.8 % of the checker's
    // samples on 1M lines of 100,000 categories that name each other, so 0.8 %.
    const Branching* known = nullptr;
};

// Whether component `number`'s growth is taken from `known`: it was shown there,
// and the means, which need its witness, are not asked.
bool growth_known(const Asked& asked, std::size_t number) {
    return !asked.means && asked.known != nullptr && asked.known->growth_shown[number];
}

void settle_component(const Category_graph& graph, const Component& component, std::size_t number,
                      const std::vector<bool>& can_end, Asked asked, Branching& odds) {
    if (alternatives_of(graph, *component.begin) == 0) {  // an undefined word
        if (asked.words_end) end_surely(component, odds);
        return;
    }
    const bool means = asked.means;
    if (settled_alone(graph, component, can_end, means, odds)) return;
    const bool known = growth_known(asked, number);
    Mean_rows rows = known ? Mean_rows() : mean_rows(graph, component);  // for the growth and the means
    Growth_found growth = known ? Growth_found{asked.known->growth[number], true, {}} : growth_of(rows);
    odds.growth[number] = growth.growth;
    odds.growth_shown[number] = growth.certain;
    const Outside from_outside = outside_of(graph, component, odds);
    const bool all_can_end =
        std::all_of(component.begin, component.end, [&](std::size_t c) { return can_end[c]; });
    const bool decided = growth.certain && from_outside.ends_surely;
    if (!all_can_end || !decided || growth.growth == Growth::exploding) {
        std::vector<double>().swap(growth.witness);
        rows = Mean_rows();
        odds.converged = settle_ends(graph, component, can_end, odds) && odds.converged;
        if (!all_can_end || decided || !from_outside.may_end_surely) return;
        if (shown_below_one(component, odds) && from_outside.ends_surely) {
            odds.growth[number] = Growth::exploding;
            odds.growth_shown[number] = false;  // not as growth_of found it
        }
        return;
    }
    end_surely(component, odds);
    if (means && from_outside.mean_finite && growth.growth == Growth::shrinking)
        settle_means(graph, component, rows, growth.witness, odds);
}

}  // namespace

namespace {

Branching unsettled(std::size_t categories, std::size_t components) {
    Branching odds;
    odds.ends.assign(categories, 0.0);
    odds.ends_surely.assign(categories, false);
    odds.surely_undecided.assign(categories, false);
    odds.mean_words.assign(categories, infinite);
    odds.growth.assign(components, Growth::shrinking);
    odds.growth_shown.assign(components, false);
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
Branching settled_in_order(const Category_graph& graph, const Components& components,
                           const std::vector<bool>& can_end, const std::vector<bool>* only, Asked asked,
                           Enough enough) {
    const std::size_t count = components.first_member.size() - 1;
    Branching odds = unsettled(size_of(graph), count);
    std::vector<Index> local(size_of(graph), no_category);
    for (std::size_t k = 0; k < count; ++k) {
        const Component component{components.members.data() + components.first_member[k],
                                  components.members.data() + components.first_member[k + 1], local};
        if (only != nullptr && !(*only)[*component.begin]) continue;
        for (Index i = 0; i < size_of(component); ++i) local[component.begin[i]] = i;
        settle_component(graph, component, k, can_end, asked, odds);
        for (const Index* c = component.begin; c != component.end; ++c) local[*c] = no_category;
        if (enough(component, odds)) break;
    }
    return odds;
}

}  // namespace

Branching odds(const Category_graph& graph, const Components& components, const std::vector<bool>& can_end,
               const std::vector<bool>* only) {
    return settled_in_order(graph, components, can_end, only, {},
                            [](const Component&, const Branching&) { return false; });
}

// A category ends surely only where all it reaches does: the first component
// that does not settles it. No means, which it does not ask: those were half its
// time on 1M lines of 100,000 categories that name each other.
bool ends_surely_if_words_end(const Category_graph& graph, const Components& components,
                              const std::vector<bool>& reached, const std::vector<bool>& can_end,
                              const Branching& known) {
    bool surely = true;
    settled_in_order(graph, components, can_end, &reached, {false, true, &known},
                     [&](const Component& component, const Branching& odds) {
                         surely = odds.ends_surely[*component.begin];
                         return !surely;
                     });
    return surely;
}
