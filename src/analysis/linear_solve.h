// SPDX-License-Identifier: MIT
// Estimates of the solution of sparse systems (I - S) x = b, for points that a certificate checks afterwards.
#ifndef GRAMMAR_LINEAR_SOLVE_H
#define GRAMMAR_LINEAR_SOLVE_H

#include <vector>

#include "core/names.h"

// S's row i holds entry[k] in column[k] for k from begin[i] up to begin[i + 1].
struct Sparse_rows {
    const std::vector<Index>& begin;
    const std::vector<Index>& column;
    const std::vector<double>& entry;
};

// An estimate of x, by stabilised biconjugate gradients: fast where I - S is near
// singular, as near-critical grammars make it, but with no bound on its error.
// Stops once the residual is below `tolerance` times b's, or after `most_steps`,
// each of which takes two products with the matrix.
struct Estimate {
    std::vector<double> x;
    long steps = 0;
};
Estimate estimate_solution(const Sparse_rows& s, const std::vector<double>& b, long most_steps,
                           double tolerance);

#endif
