// SPDX-License-Identifier: MIT
// The mean length of a component's expansions, within bounds that hold whatever the rounding.
#include "analysis/means.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "numbers/directed.h"

namespace {

// Mean lengths are worked out here as a pair of bounds, with rounding pushed outward at each
// inexact step. A component with cycles becomes rows through mean_rows, which settle_means solves
// with a witness that they shrink; a category outside every cycle needs only the division in
// settle_mean_alone. Both read the means of outside categories from the same Branching they write
// to, so used components must be settled first.
constexpr double infinite = std::numeric_limits<double>::infinity();

// Per category, the words of its alternatives besides those of its uses within the
// component: plain words and the means of uses outside, within bounds.
struct Words_outside {
    std::vector<double> low, high;
};

// Sums over alternatives are left undivided, since a row states n_i x_i and not x_i.
Words_outside words_outside(const Category_graph& graph, const Component& component, const Branching& odds) {
    Words_outside words{std::vector<double>(size_of(component), 0.0),
                        std::vector<double>(size_of(component), 0.0)};
    for (std::size_t i = 0; i < size_of(component); ++i) {
        const Index c = component.begin[i];
        std::uint64_t plain = 0;
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a)
            plain += graph.plain_words[a];
        const auto as_double = static_cast<double>(plain);
        // Whole numbers up to 2^53 convert exactly; 2^53 + 1 may round to 2^53, so larger ones are
        // moved outward both ways.
        const bool exact = plain <= std::uint64_t{1} << 53U;
        words.low[i] = exact ? as_double : below(as_double);
        words.high[i] = exact ? as_double : above(as_double);
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            for (Index u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u) {
                const Index w = graph.uses[u];
                // Uses within the component are the unknowns in the rows; adding them here would
                // count them twice.
                if (component.local[w] != no_category) continue;
                words.low[i] = below(words.low[i] + odds.mean_low[w]);
                words.high[i] = above(words.high[i] + odds.mean_high[w]);
            }
        }
    }
    return words;
}

// Where high is infinite the midpoint would be too, so low serves as the estimate.
void set_mean(Branching& odds, Index c, double low, double high) {
    odds.mean_finite[c] = true;
    odds.mean_low[c] = low;
    odds.mean_high[c] = high;
    // A finite mean past a double's range shows as the largest double: infinity means endless.
    const double estimate = high == infinite ? low : (low + high) / 2;
    odds.mean_words[c] = std::min(estimate, std::numeric_limits<double>::max());
}

}  // namespace

// Uses from all alternatives of a member share one row, repeats kept. For a lone category A with
// alternatives "A x" and "y", alternatives is {2}, uses {0} and first_use {0, 1}: 2x = 2 + x, so x
// = 2.
Mean_rows mean_rows(const Category_graph& graph, const Component& component) {
    Mean_rows rows;
    rows.first_use.push_back(0);
    for (const Index* c = component.begin; c != component.end; ++c) {
        rows.alternatives.push_back(static_cast<double>(alternatives_of(graph, *c)));
        for (Index u = begin_of_uses(graph, *c); u != end_of_uses(graph, *c); ++u)
            if (component.local[graph.uses[u]] != no_category)
                rows.uses.push_back(component.local[graph.uses[u]]);
        rows.first_use.push_back(checked_index(rows.uses.size()));
    }
    return rows;
}

void settle_means(const Category_graph& graph, const Component& component, const Mean_rows& rows,
                  const std::vector<double>& witness, Branching& odds) {
    const Words_outside words = words_outside(graph, component, odds);
    const Mean_bounds means = mean_bounds(rows, words.low, words.high, witness);
    for (std::size_t i = 0; i < size_of(component); ++i)
        set_mean(odds, component.begin[i], means.low[i], means.high[i]);
}

void settle_mean_alone(const Category_graph& graph, const Component& component, Branching& odds) {
    const Index c = *component.begin;
    // One use without a finite mean leaves the category's entries in odds untouched.
    for (Index u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u)
        if (!odds.mean_finite[graph.uses[u]]) return;
    const Words_outside words = words_outside(graph, component, odds);
    const auto n = static_cast<double>(alternatives_of(graph, c));
    // The division rounds too, hence another step outward.
    set_mean(odds, c, below(words.low[0] / n), above(words.high[0] / n));
}
