// SPDX-License-Identifier: MIT
// Estimates of the solution of sparse systems (I - S) x = b, for points that a certificate checks afterwards.
#ifndef GRAMMAR_LINEAR_SOLVE_H
#define GRAMMAR_LINEAR_SOLVE_H

#include <cstddef>
#include <functional>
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
// The same for a matrix given by its product: times(x, y) sets y to it times x.
using Operator = std::function<void(const std::vector<double>&, std::vector<double>&)>;
Estimate estimate_solution(const Operator& times, const std::vector<double>& b, long most_steps,
                           double tolerance);

// I - S as a dense matrix, row by row, factored for estimates of x by elimination:
// for a few hundred rows, where an iteration would crawl, right but for rounding.
// It takes no pivots, which the M-matrices of the analyses do not need.
struct Dense_factors {
    std::size_t n = 0;
    std::vector<double> lu;  // the upper triangle, the factors of the lower one below it
};
Dense_factors dense_factors(const Sparse_rows& s);
std::vector<double> dense_solution(const Dense_factors& f, std::vector<double> b);

#endif
