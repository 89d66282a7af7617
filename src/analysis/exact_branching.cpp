// SPDX-License-Identifier: MIT
// A category's mean and chance of ending as exact fractions, for the doubles' rounding edges.
#include "analysis/exact_branching.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/exact_walk.h"
#include "numbers/linear.h"
#include "numbers/whole.h"

namespace {

// The sum of category c's words outside its component: its plain words and the
// means of the categories it uses there.
std::optional<Ratio> words_outside(const Analysis& analysis, Index c,
                                   const std::vector<std::optional<Ratio>>& mean) {
    const Category_graph& graph = analysis.graph;
    std::optional<Ratio> words = Ratio{};
    for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a)
        words = words + Ratio{whole(graph.plain_words[a]), whole(1)};
    for (Index u = begin_of_uses(graph, c); u != end_of_uses(graph, c) && words; ++u) {
        const Index w = graph.uses[u];
        if (analysis.components.of[w] == analysis.components.of[c]) continue;
        words = mean[w] ? words + *mean[w] : std::nullopt;
    }
    return words;
}

// Member i's row of n_i x_i - the uses within = words outside, its coefficients'
// signs left out (only the diagonal is positive) and its right side scaled to
// whole numbers by `common`: the last column.

std::optional<Rows> mean_rows_of(const Analysis& analysis, const Index* begin, const Index* end,
                                 const std::vector<std::optional<Ratio>>& mean, Whole& common) {
    const Category_graph& graph = analysis.graph;
    const auto n = static_cast<std::size_t>(end - begin);
    Rows rows(n, std::vector<Whole>(n + 1));
    std::vector<Ratio> words;
    for (const Index* c = begin; c != end; ++c) {
        std::optional<Ratio> w = words_outside(analysis, *c, mean);
        if (!w) return std::nullopt;
        common = divide(common, gcd(common, w->den)).quotient * w->den;
        words.push_back(std::move(*w));
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t own = 0;
        for (Index u = begin_of_uses(graph, begin[i]); u != end_of_uses(graph, begin[i]); ++u) {
            const std::size_t j = place_of(begin, end, graph.uses[u]);
            if (j == i) {
                ++own;
            } else if (j != n) {
                rows[i][j] = rows[i][j] + whole(1);
            }
        }
        const std::uint64_t alternatives =
            graph.first_alternative[begin[i] + 1] - graph.first_alternative[begin[i]];
        if (own >= alternatives) return std::nullopt;
        rows[i][i] = whole(alternatives - own);
        rows[i][n] = words[i].num * divide(common, words[i].den).quotient;
    }
    return rows;
}

// The means of the component [begin, end), by elimination where it is small.
bool solve_means(const Analysis& analysis, const Index* begin, const Index* end,
                 std::vector<std::optional<Ratio>>& mean) {
    if (static_cast<std::size_t>(end - begin) > most_exact_rows) return false;
    Whole common = whole(1);
    std::optional<Rows> rows = mean_rows_of(analysis, begin, end, mean, common);
    if (!rows || !eliminate(*rows)) return false;
    const std::size_t n = rows->size();
    for (std::size_t i = 0; i < n; ++i) {
        mean[begin[i]] = ratio((*rows)[i][n], (*rows)[i][i] * common);
        if (!mean[begin[i]]) return false;
    }
    return true;
}

// Row i of x_i - the terms that use a member once = the terms that use none, as
// fractions, its coefficients' signs left out: only the diagonal is positive.
std::optional<std::vector<Ratio>> chance_row(const Analysis& analysis, const Index* begin, const Index* end,
                                             std::size_t i, const std::vector<std::optional<Ratio>>& chance) {
    const Category_graph& graph = analysis.graph;
    const auto n = static_cast<std::size_t>(end - begin);
    std::vector<std::optional<Ratio>> row(n + 1, Ratio{});
    // Each alternative's share is 1/n times the chances of its uses outside the
    // component, and it holds the member it uses, if one.
    const Index c = begin[i];
    const std::optional<Ratio> share = ratio(1, alternatives_of(graph, c));
    const auto within = [&](Index u) {
        return analysis.components.of[graph.uses[u]] == analysis.components.of[c];
    };
    for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
        const Term t = term_of(graph, a, share, within, value_among(graph, chance));
        if (!t.factor || t.own > 1) return std::nullopt;
        std::optional<Ratio>& entry = row[t.own == 0 ? n : place_of(begin, end, graph.uses[t.last])];
        entry = entry + *t.factor;
        if (!entry) return std::nullopt;
    }
    const Ratio own = *row[i];
    if (!(own.num < own.den)) return std::nullopt;
    row[i] = ratio(own.den - own.num, own.den);
    std::vector<Ratio> fractions;
    for (std::optional<Ratio>& entry : row) {
        if (!entry) return std::nullopt;
        fractions.push_back(std::move(*entry));
    }
    return fractions;
}

// The chances of a component whose every alternative uses its members at most
// once: a linear system. None where an alternative uses them twice, which makes
// the chances roots that need not be fractions.
bool solve_linear_chances(const Analysis& analysis, const Index* begin, const Index* end,
                          std::vector<std::optional<Ratio>>& chance) {
    const auto n = static_cast<std::size_t>(end - begin);
    if (n > most_exact_rows) return false;
    std::vector<std::vector<Ratio>> rows;
    for (std::size_t i = 0; i < n; ++i) {
        std::optional<std::vector<Ratio>> row = chance_row(analysis, begin, end, i, chance);
        if (!row) return false;
        rows.push_back(std::move(*row));
    }
    std::optional<std::vector<Ratio>> x = linear_solution(rows);
    if (!x) return false;
    for (std::size_t i = 0; i < n; ++i) chance[begin[i]] = std::move((*x)[i]);
    return true;
}

// The chances of the component [begin, end): 1 or 0 where it ends surely or never.
bool solve_chances(const Analysis& analysis, const Index* begin, const Index* end,
                   std::vector<std::optional<Ratio>>& chance) {
    if (analysis.odds.ends_surely[*begin] || analysis.least[*begin] == never_ends) {
        for (const Index* c = begin; c != end; ++c)
            chance[*c] = analysis.odds.ends_surely[*c] ? Ratio{whole(1), whole(1)} : Ratio{};
        return std::all_of(begin, end, [&](Index c) {
            return analysis.odds.ends_surely[c] == analysis.odds.ends_surely[*begin] &&
                   (analysis.odds.ends_surely[c] || analysis.least[c] == never_ends);
        });
    }
    if (end - begin != 1) return solve_linear_chances(analysis, begin, end, chance);
    // A category alone ends with the terms that do not use it over 1 less those
    // that use it once, each alternative's share 1/n times the chances of its
    // other uses; none where one uses it twice, which makes the chance a root that
    // need not be a fraction.
    const std::optional<Ratio> share = ratio(1, alternatives_of(analysis.graph, *begin));
    const auto share_of = [&share](Index) -> const std::optional<Ratio>& { return share; };
    return solve_alone(analysis.graph, begin, end, share_of, chance);
}

}  // namespace

std::optional<Ratio> exact_mean(const Analysis& analysis, Index c) {
    return exact_value(analysis.graph, analysis.components, c,
                       [&](const Index* begin, const Index* end, std::vector<std::optional<Ratio>>& mean) {
                           return solve_means(analysis, begin, end, mean);
                       });
}

std::optional<Ratio> exact_chance(const Analysis& analysis, Index c) {
    return exact_value(analysis.graph, analysis.components, c,
                       [&](const Index* begin, const Index* end, std::vector<std::optional<Ratio>>& chance) {
                           return solve_chances(analysis, begin, end, chance);
                       });
}
