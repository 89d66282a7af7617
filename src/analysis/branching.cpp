// SPDX-License-Identifier: MIT
// The verdict on how surely a category's expansion ends, read off its branching process.
#include "analysis/branching.h"

#include <cmath>

Ending how_it_ends(const Branching& odds, Index category) {
    if (odds.surely_undecided[category]) return Ending::undecided;
    if (!odds.ends_surely[category]) return Ending::not_surely;
    if (std::isinf(odds.mean_words[category])) return Ending::infinite_mean;
    return Ending::finite_mean;
}
