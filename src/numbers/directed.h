// SPDX-License-Identifier: MIT
// Rounding in a known direction without setting the floating-point mode, which not every target allows.
//
// A result of nearest rounding moved one step bounds the exact result.
#ifndef GRAMMAR_DIRECTED_H
#define GRAMMAR_DIRECTED_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The next double above x >= 0; infinity stays. At or above the exact value of any
// operation whose nearest rounding gave x.
inline double above(double x) {
    if (x == std::numeric_limits<double>::infinity()) return x;
    if (x <= 0) return std::numeric_limits<double>::denorm_min();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    ++bits;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The next double below x, but never below 0: for results known not to be
// negative. Infinity, the nearest rounding of anything past the largest double,
// gives the largest double.
inline double below(double x) {
    if (!(x > 0)) return 0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    --bits;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Products and sums of values that are not negative, rounded down or up; a factor
// of exactly 0 or 1, or a term of exactly 0, leaves nothing to round, so that a
// figure that is exactly 1 stays so however many products it passes through.
inline double times_below(double a, double b) {
    if (a == 0 || b == 0) return 0;
    return a == 1 ? b : b == 1 ? a : below(a * b);
}
inline double times_above(double a, double b) {
    if (a == 0 || b == 0) return 0;
    return a == 1 ? b : b == 1 ? a : above(a * b);
}
inline double plus_below(double a, double b) { return a == 0 ? b : b == 0 ? a : below(a + b); }
inline double plus_above(double a, double b) { return a == 0 ? b : b == 0 ? a : above(a + b); }

// 1 - x for 0 <= x <= 1, rounded down or up: exact from 1/2 on, and for 0.
inline double complement_below(double x) { return x >= 0.5 || x == 0 ? 1 - x : below(1 - x); }
inline double complement_above(double x) { return x >= 0.5 || x == 0 ? 1 - x : above(1 - x); }

// k / n for whole numbers 0 < k <= n, rounded down or up: exact when n is a power of 2.
inline bool power_of_two(double n) {
    int exponent = 0;
    return std::frexp(n, &exponent) == 0.5;
}
inline double share_below(double k, double n) { return power_of_two(n) ? k / n : below(k / n); }
inline double share_above(double k, double n) { return power_of_two(n) ? k / n : above(k / n); }

// More decimals than a double's smallest value needs, and so where loops over
// powers of ten stop: past them a figure is written as the power of ten below it.
constexpr int most_decimals = 400;

// digits times 10^exponent: 47 and -1 are 4,7.
struct Decimal {
    std::uint64_t digits = 0;
    int exponent = 0;
};
inline bool operator==(const Decimal& a, const Decimal& b) {
    return a.digits == b.digits && a.exponent == b.exponent;
}
inline bool operator!=(const Decimal& a, const Decimal& b) { return !(a == b); }

// Two significant digits of a probability in percent from a bound on it, every
// step rounded down or, with `up`, up: 28 and 0 for 28 %, 10 and 1 for 100 %.
inline Decimal leading_digits(double probability, bool up) {
    const auto times = [up](double a, double b) { return up ? times_above(a, b) : times_below(a, b); };
    double p = times(probability, 100);
    if (p >= 100) return {10, 1};
    int decimals = 0;
    for (; p < 10 && decimals < most_decimals; ++decimals) p = times(p, 10);
    return {static_cast<std::uint64_t>(std::floor(p)), -decimals};
}

#endif
