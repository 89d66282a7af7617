// SPDX-License-Identifier: MIT
// Rounding in a known direction without setting the floating-point mode, which not
// every target lets a program do: a result of nearest rounding moved one step bounds
// the exact result.
#ifndef GRAMMAR_DIRECTED_H
#define GRAMMAR_DIRECTED_H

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

#endif
