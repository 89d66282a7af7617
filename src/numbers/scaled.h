// SPDX-License-Identifier: MIT
// Chances far below a double's range, bounded from both sides: a mantissa and a power of two each.
#ifndef GRAMMAR_SCALED_H
#define GRAMMAR_SCALED_H

#include <cmath>
#include <cstdint>

#include "numbers/directed.h"

// m 2^e with m in [0.5, 1), or 0. A long sentence's chance is a product of many
// shares and falls far below the smallest double.
struct Scaled {
    double m = 0;
    std::int64_t e = 0;
};

inline Scaled scaled(double x) {
    int e = 0;
    const double m = std::frexp(x, &e);
    return m == 0 ? Scaled{} : Scaled{m, e};
}

inline bool operator<(const Scaled& a, const Scaled& b) {
    if (a.m == 0 || b.m == 0) return b.m > 0 && a.m == 0;
    return a.e != b.e ? a.e < b.e : a.m < b.m;
}

// Products rounded down or up, as in directed.h, but exact where the product fits a
// double: a tie such as 1/8 = 12,5 % stays one, to be rounded by a fixed rule.
inline Scaled product_of(const Scaled& a, const Scaled& b, bool up) {
    const double p = a.m * b.m;
    if (p == 0) return {};
    Scaled s = scaled(std::fma(a.m, b.m, -p) == 0 ? p : up ? above(p) : below(p));
    s.e += a.e + b.e;
    return s;
}
inline Scaled times_below(const Scaled& a, const Scaled& b) { return product_of(a, b, false); }
inline Scaled times_above(const Scaled& a, const Scaled& b) { return product_of(a, b, true); }

// Sums rounded down or up, as in directed.h.
namespace scaled_detail {
// Past this many halvings the smaller term is below one step of the larger.
constexpr std::int64_t apart = 1000;
}  // namespace scaled_detail

inline Scaled plus_below(const Scaled& a, const Scaled& b) {
    if (a.m == 0) return b;
    if (b.m == 0) return a;
    const Scaled& big = a < b ? b : a;
    const Scaled& small = a < b ? a : b;
    if (big.e - small.e > scaled_detail::apart) return big;
    const double s = std::ldexp(small.m, static_cast<int>(small.e - big.e));
    Scaled sum = scaled(plus_below(big.m, s));
    sum.e += big.e;
    return sum;
}
inline Scaled plus_above(const Scaled& a, const Scaled& b) {
    if (a.m == 0) return b;
    if (b.m == 0) return a;
    const Scaled& big = a < b ? b : a;
    const Scaled& small = a < b ? a : b;
    const double s = big.e - small.e > scaled_detail::apart
                         ? std::ldexp(1.0, -static_cast<int>(scaled_detail::apart))
                         : std::ldexp(small.m, static_cast<int>(small.e - big.e));
    Scaled sum = scaled(plus_above(big.m, s));
    sum.e += big.e;
    return sum;
}

// A value known within bounds.
struct Bounded {
    Scaled low, high;
};

inline Bounded exactly(double x) { return {scaled(x), scaled(x)}; }
inline bool positive(const Bounded& b) { return b.high.m > 0; }
inline Bounded operator*(const Bounded& a, const Bounded& b) {
    return {times_below(a.low, b.low), times_above(a.high, b.high)};
}
inline Bounded operator+(const Bounded& a, const Bounded& b) {
    return {plus_below(a.low, b.low), plus_above(a.high, b.high)};
}

// The largest m 2^e not above n.
inline Scaled scaled_below(std::uint64_t n) {
    auto x = static_cast<double>(n);
    if (x >= 0x1p64 || static_cast<std::uint64_t>(x) > n) x = below(x);
    return scaled(x);
}

// A lower bound on the decimal logarithm of a positive x, short of it by more than
// the rounding of the logarithm could add.
inline double log10_below(const Scaled& x) {
    const double log10_two = 0.30102999566398119521;
    const double estimate = std::log10(x.m) + static_cast<double>(x.e) * log10_two;
    return estimate - 1e-14 * (1 + std::fabs(estimate));
}

// Exponents kept within 2^61 either way, so that a product's sum of them cannot
// overflow: a larger one lowered, a smaller one taken as 0; the bound stays one.
inline Scaled tamed(const Scaled& x) {
    constexpr std::int64_t most = std::int64_t{1} << 61U;
    if (x.e < -most) return {};
    return x.e > most ? Scaled{x.m, most} : x;
}

#endif
