// SPDX-License-Identifier: MIT
// Exact fractions of 64-bit whole numbers, for figures on a rounding edge; each says when it overflows.
#ifndef GRAMMAR_RATIO_H
#define GRAMMAR_RATIO_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

// num / den in lowest terms, den > 0; neither is negative.
struct Ratio {
    std::uint64_t num = 0;
    std::uint64_t den = 1;
};

inline std::optional<std::uint64_t> times(std::uint64_t a, std::uint64_t b) {
    if (b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b) return std::nullopt;
    return a * b;
}

inline std::optional<std::uint64_t> plus(std::uint64_t a, std::uint64_t b) {
    if (a > std::numeric_limits<std::uint64_t>::max() - b) return std::nullopt;
    return a + b;
}

inline std::optional<Ratio> ratio(std::uint64_t num, std::uint64_t den) {
    if (den == 0) return std::nullopt;
    const std::uint64_t g = std::gcd(num, den);
    return Ratio{num / g, den / g};
}

inline std::optional<Ratio> operator+(Ratio a, Ratio b) {
    const std::uint64_t g = std::gcd(a.den, b.den);
    const auto left = times(a.num, b.den / g);
    const auto right = times(b.num, a.den / g);
    const auto den = times(a.den / g, b.den);
    if (!left || !right || !den) return std::nullopt;
    const auto num = plus(*left, *right);
    if (!num) return std::nullopt;
    return ratio(*num, *den);
}

inline std::optional<Ratio> operator*(Ratio a, Ratio b) {
    const std::uint64_t g1 = std::gcd(a.num, b.den);
    const std::uint64_t g2 = std::gcd(b.num, a.den);
    const auto num = times(a.num / g1, b.num / g2);  // the denominators keep g1 and g2 above 0
    const auto den = times(a.den / g2, b.den / g1);
    if (!num || !den) return std::nullopt;
    return ratio(*num, *den);
}

// A term of an unknown x's equation x = ...: its factor apart from x, empty when
// it did not fit, and how often it holds x.
struct Term {
    std::optional<Ratio> factor;
    std::size_t own = 0;
};

// The terms summed so far, as constant + linear * x.
struct Linear_sum {
    std::optional<Ratio> constant = Ratio{};
    std::optional<Ratio> linear = Ratio{};
};

// The x that solves x = constant + linear * x, for linear below 1; empty when
// linear is not, or the result does not fit.
inline std::optional<Ratio> fixed_point(const Linear_sum& sum) {
    const Ratio constant = *sum.constant;
    const Ratio linear = *sum.linear;
    if (linear.num >= linear.den) return std::nullopt;
    const auto num = times(constant.num, linear.den);
    const auto den = times(constant.den, linear.den - linear.num);
    return num && den ? ratio(*num, *den) : std::nullopt;
}

// The sum or product so far, empty once it stopped fitting.
inline std::optional<Ratio> operator+(std::optional<Ratio> a, Ratio b) { return a ? *a + b : std::nullopt; }
inline std::optional<Ratio> operator*(std::optional<Ratio> a, Ratio b) { return a ? *a * b : std::nullopt; }

// Adds a term; false where it holds x twice, which makes x a root that need not
// be a fraction, or where the sum stops fitting.
inline bool add(Linear_sum& sum, const Term& t) {
    if (!t.factor || t.own > 1) return false;
    std::optional<Ratio>& part = t.own == 0 ? sum.constant : sum.linear;
    part = part + *t.factor;
    return part.has_value();
}

#endif
