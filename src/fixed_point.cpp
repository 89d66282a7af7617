// SPDX-License-Identifier: MIT
// Newton's method for least fixed points with every step rounded so that it stays below.
#include "fixed_point.h"

#include <algorithm>
#include <cstddef>

#include "directed.h"

namespace {

constexpr int most_newton_steps = 200;
constexpr int most_sweeps = 400;
constexpr double negligible = 1e-16;  // a change this small against the largest value is none

std::size_t unknowns(const Polynomial_system& s) { return s.first_term.size() - 1; }

// f at x and, per use of an unknown in a term, the term's partial derivative by it,
// all rounded down: f(y) >= value + slope (y - x) for every y >= x, since f is convex there.
struct Tangent {
    std::vector<double> value;  // per unknown
    std::vector<double> slope;  // per use, as in the system's factors
};

// The slope of a use is the product of the term's other factors: first the
// products before each use, then times the products after it.
double term_below(const Polynomial_system& s, Index term, const std::vector<double>& x,
                  std::vector<double>& slope) {
    const Index first = s.first_factor[term];
    const Index last = s.first_factor[term + 1];
    double product = s.low[term];
    for (Index k = first; k != last; ++k) {
        slope[k] = product;
        product = times_below(product, x[s.factors[k]]);
    }
    double after = 1;
    for (Index k = last; k-- != first;) {
        slope[k] = times_below(slope[k], after);
        after = times_below(after, x[s.factors[k]]);
    }
    return product;
}

Tangent tangent_below(const Polynomial_system& s, const std::vector<double>& x) {
    Tangent t{std::vector<double>(unknowns(s), 0.0), std::vector<double>(s.factors.size(), 0.0)};
    for (std::size_t i = 0; i < unknowns(s); ++i) {
        double sum = 0;
        for (Index term = s.first_term[i]; term != s.first_term[i + 1]; ++term)
            sum = plus_below(sum, term_below(s, term, x, t.slope));
        t.value[i] = sum;
    }
    return t;
}

// b + the sum of the slopes of row i times t, rounded down and never below 0. A
// negative b is kept as minus a bound on its size.
struct Row_below {
    double rest;  // the above without the row's own unknown
    double own;   // the slopes of the row's own unknown
};

Row_below row_below(const Polynomial_system& s, const Tangent& tangent, std::size_t i, double b,
                    const std::vector<double>& t) {
    double sum = 0;
    double own = 0;
    for (Index k = s.first_factor[s.first_term[i]]; k != s.first_factor[s.first_term[i + 1]]; ++k) {
        if (s.factors[k] == i) {
            own = plus_below(own, tangent.slope[k]);
        } else {
            sum = plus_below(sum, times_below(tangent.slope[k], t[s.factors[k]]));
        }
    }
    const double rest = b >= 0 ? plus_below(b, sum) : (sum > -b ? below(sum + b) : 0);
    return {rest, own};
}

// Gauss-Seidel sweeps for t = max(0, b + J t) from t = 0, each rounded down. By
// induction every value met stays at or below any e >= 0 with e >= b + J e, such as
// the distance from x up to the least fixed point; so any number of sweeps is safe.
// Each unknown's own slope is solved for rather than iterated, when it is below 1.
std::vector<double> solve_below(const Polynomial_system& s, const Tangent& tangent,
                                const std::vector<double>& b) {
    std::vector<double> t(unknowns(s), 0.0);
    for (int sweep = 0; sweep < most_sweeps; ++sweep) {
        double change = 0;
        double largest = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const Row_below row = row_below(s, tangent, i, b[i], t);
            const double next = row.own == 0  ? row.rest
                                : row.own < 1 ? below(row.rest / above(1 - row.own))
                                              : plus_below(row.rest, times_below(row.own, t[i]));
            if (next > t[i]) {
                change = std::max(change, next - t[i]);
                t[i] = next;
            }
            largest = std::max(largest, t[i]);
        }
        if (change <= negligible * largest) break;
    }
    return t;
}

// f(x) - x rounded down; a negative difference as minus a bound on its size.
std::vector<double> residual_below(const Tangent& tangent, const std::vector<double>& x) {
    std::vector<double> b(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double f = tangent.value[i];
        b[i] = f >= x[i] ? (x[i] == 0 ? f : below(f - x[i])) : -above(x[i] - f);
    }
    return b;
}

struct Rise {
    std::vector<double> x;
    Tangent tangent;  // at x
};

// Newton's steps x + (I - J)^-1 (f(x) - x), each solved only partly and rounded
// down, never pass the least fixed point q: q - x >= f(x) - x + J(x)(q - x) by
// convexity, which is the e that solve_below stays below.
Rise rise_below(const Polynomial_system& s) {
    Rise r{std::vector<double>(unknowns(s), 0.0), {}};
    for (int step = 0; step < most_newton_steps; ++step) {
        r.tangent = tangent_below(s, r.x);
        const std::vector<double> t = solve_below(s, r.tangent, residual_below(r.tangent, r.x));
        double change = 0;
        double largest = 0;
        for (std::size_t i = 0; i < r.x.size(); ++i) {
            const double next = std::max(r.x[i], plus_below(r.x[i], t[i]));
            change = std::max(change, next - r.x[i]);
            r.x[i] = next;
            largest = std::max(largest, next);
        }
        if (change <= negligible * largest) break;
    }
    r.tangent = tangent_below(s, r.x);
    return r;
}

// Whether f(y) <= y, with f rounded up: then y is above the least fixed point.
bool above_fixed_point(const Polynomial_system& s, const std::vector<double>& y) {
    for (std::size_t i = 0; i < unknowns(s); ++i) {
        double sum = 0;
        for (Index term = s.first_term[i]; term != s.first_term[i + 1]; ++term) {
            double product = s.high[term];
            for (Index k = s.first_factor[term]; k != s.first_factor[term + 1]; ++k)
                product = times_above(product, y[s.factors[k]]);
            sum = plus_above(sum, product);
        }
        if (sum > y[i]) return false;
    }
    return true;
}

// Points just above x along d = (I - J)^-1 x, where f(x + e d) - (x + e d) is about
// f(x) - x - e x: the first that f does not lift, or the ceiling.
std::vector<double> high_side(const Polynomial_system& s, const Rise& r, double ceiling) {
    const double largest = *std::max_element(r.x.begin(), r.x.end());
    std::vector<double> b(r.x.size());
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::max(r.x[i], largest * 1e-30);
    const std::vector<double> d = solve_below(s, r.tangent, b);
    std::vector<double> y(r.x.size());
    double e = 0x1p-46;
    for (int attempt = 0; attempt < 16; ++attempt, e *= 8) {
        for (std::size_t i = 0; i < y.size(); ++i) y[i] = std::min(ceiling, above(r.x[i] + e * d[i]));
        if (above_fixed_point(s, y)) return y;
    }
    y.assign(y.size(), ceiling);
    return y;
}

}  // namespace

Fixed_point least_fixed_point(const Polynomial_system& s, double ceiling) {
    if (unknowns(s) == 0) return {};
    const Rise r = rise_below(s);
    Fixed_point p{r.x, high_side(s, r, ceiling), true};
    for (std::size_t i = 0; i < p.low.size(); ++i) p.tight = p.tight && p.high[i] - p.low[i] <= 1e-9;
    return p;
}
