// SPDX-License-Identifier: MIT
// Sums and products of counts, exact while they fit and bounded from below beyond.
#include "numbers/count.h"

#include <cstdint>

namespace {

Scaled low_of(const Count& c) { return c.huge ? tamed(c.low) : scaled_below(c.exact); }

Count huge(const Scaled& low) { return {0, true, low}; }

}  // namespace

Count operator+(const Count& a, const Count& b) {
    if (!a.huge && !b.huge && a.exact <= UINT64_MAX - b.exact) return {a.exact + b.exact, false, {}};
    return huge(plus_below(low_of(a), low_of(b)));
}

Count operator*(const Count& a, const Count& b) {
    if ((!a.huge && a.exact == 0) || (!b.huge && b.exact == 0)) return {};
    if (!a.huge && !b.huge && a.exact <= UINT64_MAX / b.exact) return {a.exact * b.exact, false, {}};
    return huge(times_below(low_of(a), low_of(b)));
}
