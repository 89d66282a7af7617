// SPDX-License-Identifier: MIT
// The length distribution as power series cut after k words, one coefficient at a time.
//
// The coefficient k of a category's series is the chance it writes k words. Its
// alternatives' products give it from the lower coefficients, save the terms in
// which one category writes all k words and its neighbours none: those are the
// steps without words, solved as a system like the parser's.
#include "analysis/lengths.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "analysis/ending.h"
#include "analysis/exact_walk.h"
#include "analysis/graph.h"
#include "analysis/least_costs.h"
#include "numbers/linear.h"

namespace {

using Series = std::vector<Bounded>;

Bounded at(const Series& s, std::size_t j) { return j < s.size() ? s[j] : Bounded{}; }

// Coefficient n of x y; coefficients not yet known count as 0.
Bounded product_at(const Series& x, const Series& y, std::size_t n) {
    Bounded sum;
    for (std::size_t a = 0; a <= n && a < x.size(); ++a) {
        if (n - a >= y.size()) continue;
        sum = sum + x[a] * y[n - a];
    }
    return sum;
}

// A kind as its plain words' number and its categories; for three or more, the
// products of its first 2, 3, ... categories but the last.
struct Kind {
    Index number;
    std::size_t plain = 0;
    std::vector<Index> categories;
    std::vector<Series> prefixes;
};

struct Lengths {
    const Sentence_grammar& sg;
    std::vector<Kind> kinds;
    std::vector<Series> series;  // per category
};

// Coefficient n of the prefixes, each from the one before.
void set_prefixes(Lengths& l, Kind& kind, std::size_t n) {
    if (kind.prefixes.empty()) return;
    const Series* before = &l.series[kind.categories[0]];
    for (std::size_t t = 0; t < kind.prefixes.size(); ++t) {
        Series& prefix = kind.prefixes[t];
        const Bounded value = product_at(*before, l.series[kind.categories[t + 1]], n);
        if (prefix.size() <= n) prefix.resize(n + 1);
        prefix[n] = value;
        before = &prefix;
    }
}

Lengths lengths_of(const Sentence_grammar& sg, const std::vector<bool>& reached) {
    Lengths l{sg, {}, std::vector<Series>(size_of(sg.graph))};
    for (Index k = 0; k < sg.owner.size(); ++k) {
        if (!reached[sg.owner[k]]) continue;
        Kind kind{k, 0, {}, {}};
        for (Index p = sg.first_symbol[k]; p != sg.first_symbol[k + 1]; ++p) {
            const Index c = sg.symbols[p].category;
            if (c == no_category)
                ++kind.plain;
            else
                kind.categories.push_back(c);
        }
        if (kind.categories.size() >= 3) kind.prefixes.resize(kind.categories.size() - 2);
        l.kinds.push_back(std::move(kind));
    }
    for (Index c = 0; c < size_of(sg.graph); ++c)
        if (reached[c]) l.series[c].push_back(sg.empty[c]);
    for (Kind& kind : l.kinds) set_prefixes(l, kind, 0);
    return l;
}

// Coefficient n of the kind's categories' product.
Bounded categories_at(const Lengths& l, const Kind& kind, std::size_t n) {
    const std::vector<Index>& c = kind.categories;
    if (c.empty()) return n == 0 ? exactly(1) : Bounded{};
    if (c.size() == 1) return at(l.series[c[0]], n);
    const Series& before = c.size() == 2 ? l.series[c[0]] : kind.prefixes.back();
    return product_at(before, l.series[c.back()], n);
}

// Coefficient k of every category, given all below it.
void next_coefficient(Lengths& l, std::size_t k) {
    const Sentence_grammar& sg = l.sg;
    for (Kind& kind : l.kinds) set_prefixes(l, kind, k);  // without the coefficients k themselves
    std::vector<std::pair<Index, Bounded>> base;
    Index owner = no_category;
    for (const Kind& kind : l.kinds) {
        if (kind.plain > k) continue;
        const Bounded value = sg.share[kind.number] * categories_at(l, kind, k - kind.plain);
        if (!positive(value)) continue;
        const Index c = sg.owner[kind.number];
        if (c == owner)
            base.back().second = base.back().second + value;
        else
            base.emplace_back(c, value);
        owner = c;
    }
    for (Series& s : l.series)
        if (!s.empty()) s.push_back(Bounded{});
    for (const auto& [c, value] : through_steps_without_words(sg, base))
        if (!l.series[c].empty()) l.series[c][k] = value;
    for (Kind& kind : l.kinds) set_prefixes(l, kind, k);
}

double value_below(const Scaled& s) { return s.m == 0 ? 0 : std::ldexp(s.m, static_cast<int>(s.e)); }

}  // namespace

Length_distribution length_distribution(const Sentence_grammar& sg) {
    Length_distribution d;
    d.never = exactly(1);
    if (sg.start >= sg.graph.names.defined) return d;
    const std::vector<bool> reached = reachable_from(sg.graph, sg.start);
    const Branching ending = odds(sg.graph, strong_components(sg.graph), sg.can_end, &reached);
    const double ends_low = ending.ends_low[sg.start];
    d.never = ending.ends_surely[sg.start]
                  ? Bounded{}
                  : Bounded{scaled(below(1 - ending.ends_high[sg.start])), scaled(above(1 - ends_low))};
    if (!sg.can_end[sg.start]) return d;  // no length to tell, and no share of the ending ones to reach
    Lengths l = lengths_of(sg, reached);
    double ended = 0;
    for (std::size_t k = 0; k <= longest_length; ++k) {
        if (k > 0) next_coefficient(l, k);
        d.exactly.push_back(l.series[sg.start][k]);
        ended += value_below(l.series[sg.start][k].low);
        if (ends_low > 0 && ended >= 0.999 * ends_low) break;
    }
    return d;
}

namespace {

// The fractions of the series, per category; per alternative the coefficients of
// the products of its first 1, 2, ... uses.
struct Exact_lengths {
    const Category_graph& graph;
    std::vector<std::vector<Ratio>> series;
    std::vector<std::vector<std::vector<Ratio>>> prefixes;
};

std::optional<Ratio> sum(const std::optional<Ratio>& a, const std::optional<Ratio>& b) {
    return a && b ? *a + *b : std::nullopt;
}

// Coefficient n of x y, coefficients not yet known counting 0.
std::optional<Ratio> product_at(const std::vector<Ratio>& x, const std::vector<Ratio>& y, std::size_t n) {
    std::optional<Ratio> total = Ratio{};
    for (std::size_t a = 0; a <= n && a < x.size() && total; ++a)
        if (n - a < y.size() && !is_zero(x[a].num) && !is_zero(y[n - a].num))
            total = sum(total, x[a] * y[n - a]);
    return total;
}

// Sets coefficient n of alternative a's prefixes from the series known so far;
// false once the fractions stop fitting.
bool set_prefixes(Exact_lengths& l, Index a, std::size_t n) {
    const Category_graph& graph = l.graph;
    std::vector<std::vector<Ratio>>& prefixes = l.prefixes[a];
    const std::vector<Ratio> one{Ratio{whole(1), whole(1)}};
    const std::vector<Ratio>* before = &one;
    for (Index u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u) {
        std::vector<Ratio>& prefix = prefixes[u - graph.first_use[a]];
        std::optional<Ratio> value = product_at(*before, l.series[graph.uses[u]], n);
        if (!value) return false;
        prefix.resize(n + 1);
        prefix[n] = std::move(*value);
        before = &prefix;
    }
    return true;
}

// Alternative a's words at n, all its uses together: its prefix of all uses at n
// less its plain words.
std::optional<Ratio> alternative_at(const Exact_lengths& l, Index a, std::size_t n) {
    const Category_graph& graph = l.graph;
    const std::size_t plain = graph.plain_words[a];
    if (plain > n) return Ratio{};
    if (graph.first_use[a] == graph.first_use[a + 1]) return plain == n ? Ratio{whole(1), whole(1)} : Ratio{};
    const std::vector<Ratio>& all = l.prefixes[a][graph.first_use[a + 1] - graph.first_use[a] - 1];
    return n - plain < all.size() ? std::optional<Ratio>(all[n - plain]) : Ratio{};
}

// The chance that alternative a's uses but use u write nothing; none where one of
// them is not known yet, a second member of u's cycle, or the fractions stop fitting.
std::optional<Ratio> others_empty(const Exact_lengths& l, Index a, Index u) {
    const auto empty = [&l](Index v) -> const Ratio* {
        const std::vector<Ratio>& series = l.series[l.graph.uses[v]];
        return series.empty() ? nullptr : &series.front();
    };
    const auto is_u = [u](Index v) { return v == u; };
    return term_of(l.graph, a, Ratio{whole(1), whole(1)}, is_u, empty).factor;
}

// Row i of coefficient n of the component [begin, end): x_i less the steps without
// words to its members, equal to what the rest gives; none where such a step uses
// two members, which makes the system not linear.
std::optional<std::vector<Ratio>> length_row(const Exact_lengths& l, const Components& components,
                                             const Index* begin, const Index* end, std::size_t i,
                                             std::size_t n) {
    const Category_graph& graph = l.graph;
    const auto size = static_cast<std::size_t>(end - begin);
    const Index c = begin[i];
    const std::optional<Ratio> share = ratio(1, alternatives_of(graph, c));
    std::vector<std::optional<Ratio>> row(size + 1, Ratio{});
    for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
        row[size] = sum(row[size], alternative_at(l, a, n));
        if (graph.plain_words[a] != 0) continue;
        // A use that writes all n words while the others write none.
        for (Index u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u) {
            const Index w = graph.uses[u];
            if (components.of[w] != components.of[c]) continue;
            const std::optional<Ratio> factor = others_empty(l, a, u);
            if (!factor) return std::nullopt;
            const std::size_t j = place_of(begin, end, w);
            row[j] = sum(row[j], factor);
        }
    }
    std::vector<Ratio> fractions;
    for (std::size_t j = 0; j <= size; ++j) {
        std::optional<Ratio> entry = row[j] && share ? *row[j] * *share : std::nullopt;
        if (!entry) return std::nullopt;
        fractions.push_back(std::move(*entry));
    }
    Ratio& own = fractions[i];
    if (!(own.num < own.den)) return std::nullopt;
    own = Ratio{own.den - own.num, own.den};
    return fractions;
}

// Sets coefficient n of the prefixes of the component's alternatives.
bool set_component_prefixes(Exact_lengths& l, const Index* begin, const Index* end, std::size_t n) {
    for (const Index* c = begin; c != end; ++c)
        for (Index a = l.graph.first_alternative[*c]; a != l.graph.first_alternative[*c + 1]; ++a)
            if (!set_prefixes(l, a, n)) return false;
    return true;
}

// Coefficient n of the component's members, those it uses being known: first
// what comes without the members' own coefficients n, then with them.
bool settle_lengths(Exact_lengths& l, const Components& components, const Index* begin, const Index* end,
                    std::size_t n) {
    if (!set_component_prefixes(l, begin, end, n)) return false;
    std::vector<std::vector<Ratio>> rows;
    for (std::size_t i = 0; i < static_cast<std::size_t>(end - begin); ++i) {
        std::optional<std::vector<Ratio>> row = length_row(l, components, begin, end, i, n);
        if (!row) return false;
        rows.push_back(std::move(*row));
    }
    std::optional<std::vector<Ratio>> x = linear_solution(rows);
    if (!x) return false;
    for (std::size_t i = 0; i < x->size(); ++i) l.series[begin[i]].push_back(std::move((*x)[i]));
    return set_component_prefixes(l, begin, end, n);
}

}  // namespace

// A walk for each length in turn: where a component has no fractions, that mostly
// shows at 0 words already, before the longer lengths of the others are worked out.
std::vector<Ratio> exact_lengths(const Sentence_grammar& sg, std::size_t up_to) {
    const Category_graph& graph = sg.graph;
    if (sg.start >= graph.names.defined || up_to > most_exact_words) return {};
    // Refused before the components of the whole graph, and the reach found once for every length.
    const std::vector<bool> reached = reachable_from(graph, sg.start);
    if (too_many(reached, most_exact_length_categories)) return {};
    const Components components = strong_components(graph);
    Exact_lengths l{graph, std::vector<std::vector<Ratio>>(size_of(graph)),
                    std::vector<std::vector<std::vector<Ratio>>>(graph.plain_words.size())};
    for (Index a = 0; a < graph.plain_words.size(); ++a)
        l.prefixes[a].resize(graph.first_use[a + 1] - graph.first_use[a]);
    bool settled = true;
    for (std::size_t n = 0; n <= up_to && settled; ++n)
        settled = exact_walk(components, reached, [&](const Index* begin, const Index* end) {
            if (*begin < graph.names.defined) return settle_lengths(l, components, begin, end, n);
            l.series[*begin].emplace_back();  // an undefined word never ends
            return true;
        });
    return settled ? std::move(l.series[sg.start]) : std::vector<Ratio>{};
}

// The most a sentence from the start takes, counting each alternative's plain
// words as `graph` does; saturated (least_costs.h) where a category reached is
// on a cycle and so may take without end, or where the sum reaches it.
// Components come sinks first, so a category's uses are settled before it.
std::size_t most_taken(const Category_graph& graph, const Components& components,
                       const std::vector<bool>& reachable, Index start) {
    std::vector<std::size_t> most(size_of(graph), 0);
    for (const Index c : components.members) {
        if (!reachable[c]) continue;
        if (components.cyclic[c]) return saturated;
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            std::size_t taken = graph.plain_words[a];
            for (Index u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u)
                taken = saturating_add(taken, most[graph.uses[u]]);
            most[c] = std::max(most[c], taken);
        }
    }
    return most[start];
}
