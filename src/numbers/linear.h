// SPDX-License-Identifier: MIT
// Exact solutions of the linear systems of fractions that chances and means make.
#ifndef GRAMMAR_LINEAR_H
#define GRAMMAR_LINEAR_H

#include <cstddef>
#include <optional>
#include <vector>

#include "numbers/ratio.h"
#include "numbers/whole.h"

// Past this many rows a system is not eliminated exactly: the work grows with
// the cube of them, about 50 ms at 100 rows of random uses.
constexpr std::size_t most_exact_rows = 100;

// A system of whole numbers, each row's right side in its last column.
using Rows = std::vector<std::vector<Whole>>;

// Eliminates `rows` to a diagonal, in whole numbers, for an M-matrix whose
// off-diagonal signs are left out. False where it is not one or the numbers grow
// too long.
bool eliminate(Rows& rows);

// The x with a_ii x_i - the sum of a_ij x_j over j != i = b_i, for rows
// a_i0 ... a_i(n-1) b_i whose off-diagonal signs are left out: an M-matrix, as
// the systems of chances and means make. None where it is not one, where it has
// more than 100 rows, or where the fractions grow too long.
std::optional<std::vector<Ratio>> linear_solution(const std::vector<std::vector<Ratio>>& system);

#endif
