// SPDX-License-Identifier: MIT
// One walk for the exact fractions of a category's figures, component by component, and the terms it solves.
#ifndef GRAMMAR_EXACT_WALK_H
#define GRAMMAR_EXACT_WALK_H

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/graph.h"
#include "core/names.h"
#include "numbers/ratio.h"

// The limits on seeking fractions, which differ as their work does. A mean or a
// chance solves each component once: past most_exact_rows (numbers/linear.h)
// members its elimination, cubic in them, is not tried, and past this many
// categories reached the walk is not started, since its work grows with them and
// the bounds of the doubles decide most figures anyway.
constexpr std::size_t most_exact_categories = 10'000;
// A length's chance solves every component once per length up to the one asked
// for, each time with products of the series of all shorter lengths: where they
// tie, a cycle of 29 categories takes a second for 60 words. So the lengths stop
// at far fewer categories, and at this many words.
constexpr std::size_t most_exact_length_categories = 30;
constexpr std::size_t most_exact_words = 32;

// Whether `reached` holds more than `most` categories: too many to work out exactly.
inline bool too_many(const std::vector<bool>& reached, std::size_t most) {
    return static_cast<std::size_t>(std::count(reached.begin(), reached.end(), true)) > most;
}

// Visits the components that hold `reached` categories, those a component uses
// before it, with solve(begin, end) for the members [begin, end) of each. False
// where a component could not be solved.
template <typename Solve>
bool exact_walk(const Components& components, const std::vector<bool>& reached, Solve solve) {
    for (std::size_t k = 0; k + 1 < components.first_member.size(); ++k) {
        const Index* begin = components.members.data() + components.first_member[k];
        const Index* end = components.members.data() + components.first_member[k + 1];
        if (reached[*begin] && !solve(begin, end)) return false;
    }
    return true;
}

// The same for what c reaches; false also where that is more than `most` categories.
template <typename Solve>
bool exact_walk(const Category_graph& graph, const Components& components, Index c, std::size_t most,
                Solve solve) {
    const std::vector<bool> reached = reachable_from(graph, c);
    return !too_many(reached, most) && exact_walk(components, reached, solve);
}

// Category c's value as a fraction: solve(begin, end, values) sets the values of
// the component [begin, end), those it uses being set, and says whether it could.
// None where c reaches too many categories or a component has no fraction.
template <typename Solve>
std::optional<Ratio> exact_value(const Category_graph& graph, const Components& components, Index c,
                                 Solve solve) {
    std::vector<std::optional<Ratio>> values(size_of(graph));
    const bool solved =
        exact_walk(graph, components, c, most_exact_categories,
                   [&](const Index* begin, const Index* end) { return solve(begin, end, values); });
    return solved ? std::move(values[c]) : std::nullopt;
}

// Member c's place in the component [begin, end).
inline std::size_t place_of(const Index* begin, const Index* end, Index c) {
    return static_cast<std::size_t>(std::find(begin, end, c) - begin);
}

// Alternative a's term: `factor` times the values of its uses, but those that
// `unknown` takes for the unknowns, counted in `own`, the last at `last`. value(u)
// gives use u's value, nullptr where it has none, which leaves the factor empty.
template <typename Unknown, typename Value>
Term term_of(const Category_graph& graph, Index a, std::optional<Ratio> factor, Unknown unknown,
             Value value) {
    Term t{std::move(factor), 0, 0};
    for (Index u = graph.first_use[a]; u != graph.first_use[a + 1] && t.factor; ++u) {
        if (unknown(u)) {
            ++t.own;
            t.last = u;
        } else {
            const Ratio* v = value(u);
            t.factor = v ? t.factor * *v : std::nullopt;
        }
    }
    return t;
}

// The value of use u's category among `values`, nullptr where it has none.
inline auto value_among(const Category_graph& graph, const std::vector<std::optional<Ratio>>& values) {
    return [&graph, &values](Index u) -> const Ratio* {
        const std::optional<Ratio>& v = values[graph.uses[u]];
        return v ? &*v : nullptr;
    };
}

// Solves a component of one category c, which has the least solution of x = the
// sum over its alternatives a of share(a) times the values of a's uses, x for c
// itself. False where the component has more members, an alternative uses c
// twice, which makes x a root that need not be a fraction, or the fractions stop
// fitting.
template <typename Share>
bool solve_alone(const Category_graph& graph, const Index* begin, const Index* end, Share share,
                 std::vector<std::optional<Ratio>>& values) {
    if (end - begin != 1) return false;
    const Index c = *begin;
    const auto is_c = [&](Index u) { return graph.uses[u] == c; };
    Linear_sum sum;
    for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a)
        if (!add(sum, term_of(graph, a, share(a), is_c, value_among(graph, values)))) return false;
    values[c] = fixed_point(sum);
    return values[c].has_value();
}

#endif
