// SPDX-License-Identifier: MIT
// Whole numbers of any size, never negative, for exact fractions past 64 bits.
#ifndef GRAMMAR_WHOLE_H
#define GRAMMAR_WHOLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Base 2^32 digits, the least first, without leading zeros: 0 has none.
struct Whole {
    std::vector<std::uint32_t> digits;
};

Whole whole(std::uint64_t n);
inline bool is_zero(const Whole& a) { return a.digits.empty(); }
std::size_t bits_of(const Whole& a);
// Below 0, 0 or above 0 as a is below, equal to or above b.
int compare(const Whole& a, const Whole& b);
inline bool operator<(const Whole& a, const Whole& b) { return compare(a, b) < 0; }
inline bool operator==(const Whole& a, const Whole& b) { return a.digits == b.digits; }

Whole operator+(const Whole& a, const Whole& b);
// a - b for a >= b.
Whole operator-(const Whole& a, const Whole& b);
Whole operator*(const Whole& a, const Whole& b);

// a = quotient b + remainder, remainder < b, for b > 0.
struct Division {
    Whole quotient, remainder;
};
Division divide(const Whole& a, const Whole& b);
Whole gcd(Whole a, Whole b);

// In decimal digits: "0", "1152921504606846976".
std::string decimal(const Whole& a);

#endif
