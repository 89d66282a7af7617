// SPDX-License-Identifier: MIT
// The length distribution as power series cut after k words, one coefficient at a time.
//
// The coefficient k of a category's series is the chance it writes k words. Its
// alternatives' products give it from the lower coefficients, save the terms in
// which one category writes all k words and its neighbours none: those are the
// steps without words, solved as a system like the parser's.
#include "analysis/lengths.h"

#include <cmath>
#include <utility>

#include "analysis/ending.h"
#include "analysis/graph.h"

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
    const Odds ending = odds(sg.graph, strong_components(sg.graph), sg.can_end, &reached);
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
