// SPDX-License-Identifier: MIT
// One component's mean matrix: whether it grows, and its expected lengths within bounds.
#ifndef GRAMMAR_MEAN_SYSTEM_H
#define GRAMMAR_MEAN_SYSTEM_H

#include <vector>

#include "core/names.h"

// How the expected number of uses of a component's categories in one expansion of
// them compares with one: the spectral radius of the component's mean matrix.
enum class Growth { shrinking, critical, exploding };

// Row i says n_i x_i = r_i + the sum of x_j over the uses j within the component of
// member i's alternatives, n_i its number of alternatives: the mean matrix A times
// n_i, in whole numbers.
struct Mean_rows {
    std::vector<double> alternatives;  // per member, a whole number
    std::vector<Index> first_use;      // per member, and one past the last
    std::vector<Index> uses;           // members, once per use within the component
};

// How A's spectral radius compares with 1; the rows must form a strongly connected
// component. Decided exactly from the counts where they agree, else shown by a
// positive vector that A shrinks or grows in every row; failing that, taken as
// critical and not certain.
struct Growth_found {
    Growth growth = Growth::critical;
    bool certain = true;
    std::vector<double> witness;  // when shrinking: w > 0 with A w < w in every row, or empty
};
Growth_found growth_of(const Mean_rows& rows);

// Bounds on the solution x of the rows for r between r_low and r_high, given a
// witness that A shrinks: a lower bound by sweeps rounded down, an upper bound
// shown to be one. The upper bound is infinity where none could be shown.
struct Mean_bounds {
    std::vector<double> low, high;
};
Mean_bounds mean_bounds(const Mean_rows& rows, const std::vector<double>& r_low,
                        const std::vector<double>& r_high, const std::vector<double>& witness);

#endif
