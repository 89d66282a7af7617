// SPDX-License-Identifier: MIT
// A category's mean and chance of ending as exact fractions, for the doubles' rounding edges.
#ifndef GRAMMAR_EXACT_BRANCHING_H
#define GRAMMAR_EXACT_BRANCHING_H

#include <optional>
#include <vector>

#include "analysis/analysis.h"
#include "core/names.h"
#include "numbers/ratio.h"

// Category c's mean as a fraction.
std::optional<Ratio> exact_mean(const Analysis& analysis, Index c);

// Category c's chance of ending as a fraction, where the categories it reaches
// on cycles together use each other at most once an alternative.
std::optional<Ratio> exact_chance(const Analysis& analysis, Index c);

#endif
