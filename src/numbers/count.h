// SPDX-License-Identifier: MIT
// A count of derivations that stays exact while it fits 64 bits and is a lower bound beyond.
#ifndef GRAMMAR_COUNT_H
#define GRAMMAR_COUNT_H

#include <cstdint>

#include "numbers/scaled.h"

// A count that saturates, so that memory stays small per category: exact while
// it fits in 64 bits, beyond that only a lower bound.
struct Count {
    std::uint64_t exact = 0;  // when not huge
    bool huge = false;
    Scaled low;  // when huge
};
Count operator+(const Count& a, const Count& b);
Count operator*(const Count& a, const Count& b);

#endif
