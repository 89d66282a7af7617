// SPDX-License-Identifier: MIT
// Exact solutions of the linear systems of fractions that chances and means make.
#include "numbers/linear.h"

#include <utility>

// Fraction-free Gauss-Jordan elimination, each step divided by the pivot before
// it, which leaves every entry a whole number. The means' matrix is an M-matrix:
// its diagonal stays positive and the rest keeps its sign, so only the diagonal
// ever takes a difference.
bool eliminate(Rows& rows) {
    const std::size_t n = rows.size();
    Whole previous = whole(1);
    for (std::size_t k = 0; k < n; ++k) {
        const Whole pivot = rows[k][k];
        if (is_zero(pivot)) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == k) continue;
            const Whole factor = rows[i][k];
            for (std::size_t j = 0; j <= n; ++j) {
                if (j == k) continue;
                Whole t = pivot * rows[i][j];
                const Whole cross = factor * rows[k][j];
                if (j != i) {
                    t = t + cross;
                } else if (cross < t) {
                    t = t - cross;
                } else {
                    return false;
                }
                rows[i][j] = divide(t, previous).quotient;
                if (bits_of(rows[i][j]) > most_ratio_bits) return false;
            }
            rows[i][k] = Whole{};
        }
        previous = pivot;
    }
    return true;
}

std::optional<std::vector<Ratio>> linear_solution(const std::vector<std::vector<Ratio>>& system) {
    const std::size_t n = system.size();
    if (n > most_exact_rows) return std::nullopt;
    Rows rows(n, std::vector<Whole>(n + 1));
    for (std::size_t i = 0; i < n; ++i) {
        Whole common = whole(1);
        for (const Ratio& entry : system[i])
            common = divide(common, gcd(common, entry.den)).quotient * entry.den;
        if (bits_of(common) > most_ratio_bits) return std::nullopt;
        for (std::size_t j = 0; j <= n; ++j)
            rows[i][j] = system[i][j].num * divide(common, system[i][j].den).quotient;
    }
    if (!eliminate(rows)) return std::nullopt;
    std::vector<Ratio> x;
    for (std::size_t i = 0; i < n; ++i) {
        std::optional<Ratio> value = ratio(rows[i][n], rows[i][i]);
        if (!value) return std::nullopt;
        x.push_back(std::move(*value));
    }
    return x;
}
