// SPDX-License-Identifier: MIT
// Category figures as exact fractions, for the rounding edges the doubles' bounds leave open.
#ifndef GRAMMAR_EXACT_FIGURES_H
#define GRAMMAR_EXACT_FIGURES_H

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

// The x with a_ii x_i - the sum of a_ij x_j over j != i = b_i, for rows
// a_i0 ... a_i(n-1) b_i whose off-diagonal signs are left out: an M-matrix, as
// the systems of chances and means make. None where it is not one, where it has
// more than 100 rows, or where the fractions grow too long.
std::optional<std::vector<Ratio>> linear_solution(const std::vector<std::vector<Ratio>>& system);

#endif
