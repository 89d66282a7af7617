// SPDX-License-Identifier: MIT
// Least fixed points of monotone polynomial systems, bounded from both sides: odds of ending and coinciding.
#ifndef GRAMMAR_FIXED_POINT_H
#define GRAMMAR_FIXED_POINT_H

#include <vector>

#include "core/names.h"

// x = f(x) over n unknowns, each f_i a sum of terms, each term a coefficient times
// a product of unknowns. The coefficients are known within bounds and are not
// negative, and f(ceiling) <= ceiling for the ceiling given to the solver.
struct Polynomial_system {
    std::vector<Index> first_term;    // per unknown, and one past the last
    std::vector<double> low, high;    // per term: bounds on its coefficient
    std::vector<Index> first_factor;  // per term, and one past the last
    std::vector<Index> factors;       // the unknowns of the terms' products, once per use
    // Per unknown, when given: bounds on 1 - the sum of its coefficients, kept apart
    // because their sum loses those digits, which are all there is near 1. Given, the
    // solver bounds the solution from 1 down as well.
    std::vector<double> lost_low, lost_high;
};

// Per unknown, bounds on the least fixed point that always hold.
struct Fixed_point {
    std::vector<double> low, high;
    bool tight = true;  // every high - low <= 1e-9
};
// Newton's method from 0 with Gauss-Seidel steps, each rounded down, rises to the
// least fixed point from below; the high side is a point shown to be above it.
Fixed_point least_fixed_point(const Polynomial_system& s, double ceiling);

#endif
