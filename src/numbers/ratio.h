// SPDX-License-Identifier: MIT
// Exact fractions, for figures on a rounding edge; each operation says when its result grows too long.
#ifndef GRAMMAR_RATIO_H
#define GRAMMAR_RATIO_H

#include <cstddef>
#include <cstdint>
#include <optional>

#include "numbers/whole.h"

// num / den in lowest terms, den > 0.
struct Ratio {
    Whole num;
    Whole den = whole(1);
};

// Past this many bits a fraction is given up, which keeps the work on a figure small.
constexpr std::size_t most_ratio_bits = 1U << 12U;

std::optional<Ratio> ratio(const Whole& num, const Whole& den);
inline std::optional<Ratio> ratio(std::uint64_t num, std::uint64_t den) {
    return ratio(whole(num), whole(den));
}
std::optional<Ratio> operator+(const Ratio& a, const Ratio& b);
std::optional<Ratio> operator*(const Ratio& a, const Ratio& b);

// A term of an unknown x's equation x = ...: its factor apart from x, empty when
// it did not fit, and how often it holds x, or the unknowns of a system; where it
// holds one, `last` says which, as the caller numbers them.
struct Term {
    std::optional<Ratio> factor;
    std::size_t own = 0;
    std::size_t last = 0;
};

// The terms summed so far, as constant + linear * x.
struct Linear_sum {
    std::optional<Ratio> constant = Ratio{};
    std::optional<Ratio> linear = Ratio{};
};

// The x that solves x = constant + linear * x, for linear below 1; empty when
// linear is not, or the result does not fit.
std::optional<Ratio> fixed_point(const Linear_sum& sum);

// The sum or product so far, empty once it stopped fitting.
inline std::optional<Ratio> operator+(const std::optional<Ratio>& a, const Ratio& b) {
    return a ? *a + b : std::nullopt;
}
inline std::optional<Ratio> operator*(const std::optional<Ratio>& a, const Ratio& b) {
    return a ? *a * b : std::nullopt;
}

// Adds a term; false where it holds x twice, which makes x a root that need not
// be a fraction, or where the sum stops fitting.
bool add(Linear_sum& sum, const Term& t);

#endif
