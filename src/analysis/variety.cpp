// SPDX-License-Identifier: MIT
// The variety of a grammar's sentences, component by component like the odds.
#include "analysis/variety.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/alike.h"
#include "analysis/ending.h"
#include "analysis/exact_walk.h"
#include "analysis/fixed_point.h"
#include "analysis/graph.h"
#include "numbers/directed.h"

namespace {

// What is known so far, per category, of those that end surely.
struct Known {
    const Category_graph& graph;
    const Components& components;
    std::vector<Index> kinds;
    std::vector<bool> yields;  // some sentence from it has a word
    std::vector<bool> infinite;
    std::vector<Count> count;
    std::vector<double> low, high;  // the chance that two derivations coincide
};

struct Members {
    const Index* begin;
    const Index* end;
    Index number;
};

bool inside(const Known& k, const Members& m, Index w) { return k.components.of[w] == m.number; }

template <typename Visit>
void for_each_alternative(const Known& k, const Members& m, Visit visit) {
    for (const Index* c = m.begin; c != m.end; ++c)
        for (Index a = k.graph.first_alternative[*c]; a != k.graph.first_alternative[*c + 1]; ++a)
            visit(*c, a);
}

// Within a component every category reaches every other, so all of them yield
// words once one does, and none does that only reaches them.
bool yields_words(const Known& k, const Members& m) {
    bool yields = false;
    for_each_alternative(k, m, [&](Index, Index a) {
        yields = yields || k.graph.plain_words[a] != 0;
        for (Index u = k.graph.first_use[a]; u != k.graph.first_use[a + 1]; ++u)
            yields = yields || (!inside(k, m, k.graph.uses[u]) && k.yields[k.graph.uses[u]]);
    });
    return yields;
}

// A cycle adds words where an alternative that goes on within the component has
// words of its own or uses, besides that one step, another category that yields.
bool adds_words(const Known& k, const Members& m, bool yields) {
    if (!k.components.cyclic[*m.begin]) return false;
    bool adds = false;
    for_each_alternative(k, m, [&](Index, Index a) {
        std::size_t within = 0;
        std::size_t yielding = 0;
        for (Index u = k.graph.first_use[a]; u != k.graph.first_use[a + 1]; ++u) {
            const Index w = k.graph.uses[u];
            within += inside(k, m, w) ? 1 : 0;
            yielding += (inside(k, m, w) ? yields : k.yields[w]) ? 1 : 0;
        }
        if (within == 0) return;
        adds = adds || k.graph.plain_words[a] != 0 || yielding > (yields ? 1U : 0U);
    });
    return adds;
}

// Without a cycle that adds words, a step within the component adds nothing to
// the sentence: the derivations are those that leave it, from any of its categories.
Count derivations(const Known& k, const Members& m) {
    Count total;
    for_each_alternative(k, m, [&](Index, Index a) {
        if (k.kinds[a] == 0) return;
        Count product{1, false, {}};
        for (Index u = k.graph.first_use[a]; u != k.graph.first_use[a + 1]; ++u) {
            if (inside(k, m, k.graph.uses[u])) return;
            product = product * k.count[k.graph.uses[u]];
        }
        total = total + product;
    });
    return total;
}

// The coincidence system: per merged alternative a term p^2 times the coincidences
// of its uses, those outside known within bounds.
Polynomial_system coincidence_system(const Known& k, const Members& m, const std::vector<Index>& local) {
    Polynomial_system s;
    s.first_term.push_back(0);
    s.first_factor.push_back(0);
    for (const Index* c = m.begin; c != m.end; ++c) {
        for (Index a = k.graph.first_alternative[*c]; a != k.graph.first_alternative[*c + 1]; ++a) {
            if (k.kinds[a] == 0) continue;
            const auto n =
                static_cast<double>(k.graph.first_alternative[*c + 1] - k.graph.first_alternative[*c]);
            const auto alike = static_cast<double>(k.kinds[a]);
            double low = times_below(share_below(alike, n), share_below(alike, n));
            double high = times_above(share_above(alike, n), share_above(alike, n));
            for (Index u = k.graph.first_use[a]; u != k.graph.first_use[a + 1]; ++u) {
                const Index w = k.graph.uses[u];
                if (inside(k, m, w)) {
                    s.factors.push_back(local[w]);
                } else {
                    low = times_below(low, k.low[w]);
                    high = times_above(high, k.high[w]);
                }
            }
            s.low.push_back(low);
            s.high.push_back(high);
            s.first_factor.push_back(checked_index(s.factors.size()));
        }
        s.first_term.push_back(checked_index(s.low.size()));
    }
    return s;
}

void settle_coincidence(Known& k, const Members& m, std::vector<Index>& local) {
    Index i = 0;
    for (const Index* c = m.begin; c != m.end; ++c) local[*c] = i++;
    const Fixed_point s = least_fixed_point(coincidence_system(k, m, local), 1.0);
    for (const Index* c = m.begin; c != m.end; ++c) {
        k.low[*c] = s.low[local[*c]];
        k.high[*c] = s.high[local[*c]];
    }
}

void settle(Known& k, const Members& m, std::vector<Index>& local) {
    const bool yields = yields_words(k, m);
    bool infinite = adds_words(k, m, yields);
    for_each_alternative(k, m, [&](Index, Index a) {
        for (Index u = k.graph.first_use[a]; u != k.graph.first_use[a + 1]; ++u)
            infinite = infinite || (!inside(k, m, k.graph.uses[u]) && k.infinite[k.graph.uses[u]]);
    });
    const Count count = infinite ? Count{} : derivations(k, m);
    for (const Index* c = m.begin; c != m.end; ++c) {
        k.yields[*c] = yields;
        k.infinite[*c] = infinite;
        k.count[*c] = count;
    }
    settle_coincidence(k, m, local);
}

// Alternative a's chance of being drawn twice from its category c, p^2, where
// alike alternatives count as one: the first of them with their number, the
// others with 0.
std::optional<Ratio> drawn_twice(const Known& k, Index c, Index a) {
    const std::optional<Ratio> p = ratio(k.kinds[a], alternatives_of(k.graph, c));
    return p ? *p * *p : std::nullopt;
}

// The start's coincidence as a fraction, where none of the categories it
// reaches shares a cycle with another.
std::optional<Ratio> exact_coincidence(const Known& k, Index start) {
    return exact_value(k.graph, k.components, start,
                       [&](const Index* begin, const Index* end, std::vector<std::optional<Ratio>>& exact) {
                           const auto share = [&](Index a) { return drawn_twice(k, *begin, a); };
                           return solve_alone(k.graph, begin, end, share, exact);
                       });
}

// A lower bound on the start's coincidence that holds below a double's range:
// component by component, sweeps of its system with every product and sum rounded
// down. From values below the least fixed point they stay below it, and a few of
// them reach the members of a small cycle; a long one keeps what the doubles gave.
Scaled scaled_coincidence(const Known& k, Index start) {
    constexpr std::size_t most_sweeps = 64;
    const std::vector<bool> reached = reachable_from(k.graph, start);
    std::vector<Scaled> low(size_of(k.graph));
    const Components& components = k.components;
    for (Index number = 0; number + 1 < components.first_member.size(); ++number) {
        const Members m{components.members.data() + components.first_member[number],
                        components.members.data() + components.first_member[number + 1], number};
        if (!reached[*m.begin]) continue;
        const auto sweeps = std::min(most_sweeps, static_cast<std::size_t>(m.end - m.begin));
        for (std::size_t sweep = 0; sweep < sweeps; ++sweep) {
            for (const Index* c = m.begin; c != m.end; ++c) {
                const auto n =
                    static_cast<double>(k.graph.first_alternative[*c + 1] - k.graph.first_alternative[*c]);
                Scaled sum;
                for (Index a = k.graph.first_alternative[*c]; a != k.graph.first_alternative[*c + 1]; ++a) {
                    if (k.kinds[a] == 0) continue;
                    const double p = share_below(static_cast<double>(k.kinds[a]), n);
                    Scaled term = scaled(times_below(p, p));
                    for (Index u = k.graph.first_use[a]; u != k.graph.first_use[a + 1]; ++u)
                        term = times_below(term, tamed(low[k.graph.uses[u]]));
                    sum = plus_below(sum, term);
                }
                low[*c] = std::max(sum, scaled(k.low[*c]));
            }
        }
    }
    return low[start];
}

}  // namespace

Variety variety_of(const std::vector<Index>& first_alike, const Category_graph& graph,
                   const Components& components, const Branching& odds, Index start) {
    if (start >= graph.names.defined || !odds.ends_surely[start]) return {};
    const std::size_t n = size_of(graph);
    Known k{graph,
            components,
            kinds_of(first_alike),
            std::vector<bool>(n, false),
            std::vector<bool>(n, false),
            std::vector<Count>(n),
            std::vector<double>(n, 0.0),
            std::vector<double>(n, 0.0)};
    std::vector<Index> local(n, 0);
    const std::vector<bool> reached = reachable_from(graph, start);  // the start's figures need no others
    for (Index number = 0; number + 1 < components.first_member.size(); ++number) {
        const Members m{components.members.data() + components.first_member[number],
                        components.members.data() + components.first_member[number + 1], number};
        if (reached[*m.begin] && odds.ends_surely[*m.begin]) settle(k, m, local);
    }
    Variety v;
    v.known = true;
    v.infinite = k.infinite[start];
    v.sentences = k.count[start];
    v.coincidence_low = k.low[start];
    v.coincidence_high = k.high[start];
    // The fraction, whose work grows with its length, only where the bounds leave
    // the digits open, as they do past a double's range; there a scaled bound
    // where it does not fit.
    if (v.coincidence_low == 0 ||
        leading_digits(v.coincidence_low, false) != leading_digits(v.coincidence_high, true))
        v.coincidence = exact_coincidence(k, start);
    if (v.coincidence_low == 0 && !v.coincidence) v.coincidence_scaled = scaled_coincidence(k, start);
    return v;
}
