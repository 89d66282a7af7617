// SPDX-License-Identifier: MIT
// Newton's method for least fixed points with every step rounded so that it stays below.
#include "analysis/fixed_point.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "analysis/linear_solve.h"
#include "numbers/directed.h"

namespace {

constexpr int most_newton_steps = 200;
constexpr int most_sweeps = 400;
constexpr int most_complement_steps = 60;
constexpr int few_sweeps = 2;
constexpr int more_sweeps = 8;
constexpr long most_solver_steps = 2000;
// The passes over the system that a solution may take: enough for a small one to be
// exact to the last bit, and a few thousand for a large one, where each takes long.
constexpr long passes_at_least = 2000;
constexpr double visits = 3e7;
constexpr double negligible = 1e-16;  // a change this small against the largest value is none

std::size_t unknowns(const Polynomial_system& s) { return s.first_term.size() - 1; }

// What is left of the passes allowed.
struct Budget {
    long passes;
};

Budget budget_for(const Polynomial_system& s) {
    const auto size = static_cast<double>(unknowns(s) + s.factors.size() + s.low.size());
    return {std::max(passes_at_least, static_cast<long>(visits / size))};
}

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
                                const std::vector<double>& b, Budget& budget) {
    std::vector<double> t(unknowns(s), 0.0);
    for (int sweep = 0; sweep < most_sweeps && budget.passes-- > 0; ++sweep) {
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
Rise rise_below(const Polynomial_system& s, Budget& budget) {
    Rise r{std::vector<double>(unknowns(s), 0.0), {}};
    for (int step = 0; step < most_newton_steps && budget.passes > 0; ++step) {
        r.tangent = tangent_below(s, r.x);
        const std::vector<double> t = solve_below(s, r.tangent, residual_below(r.tangent, r.x), budget);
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
std::vector<double> high_side(const Polynomial_system& s, const Rise& r, double ceiling, Budget budget) {
    const double largest = *std::max_element(r.x.begin(), r.x.end());
    std::vector<double> b(r.x.size());
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::max(r.x[i], largest * 1e-30);
    const std::vector<double> d = solve_below(s, r.tangent, b, budget);
    std::vector<double> y(r.x.size());
    double e = 0x1p-46;
    for (int attempt = 0; attempt < 16; ++attempt, e *= 8) {
        for (std::size_t i = 0; i < y.size(); ++i) y[i] = std::min(ceiling, above(r.x[i] + e * d[i]));
        if (above_fixed_point(s, y)) return y;
    }
    y.assign(y.size(), ceiling);
    return y;
}

// Near 1 a double keeps few digits of 1 - x, and a figure built on them loses them:
// the complement w = 1 - x, with g(w) = 1 - f(1 - w), keeps them. g is concave,
// rises with w, and g(0) >= 0, since f is convex, rises and f(1) <= 1.
//
// The directed operations, rounded up where `up`, else down.
double times_toward(double a, double b, bool up) { return up ? times_above(a, b) : times_below(a, b); }
double plus_toward(double a, double b, bool up) { return up ? plus_above(a, b) : plus_below(a, b); }

// 1 - the product of (1 - w_j) over the term's factors, built as p + w_j (1 - p).
// The first factor's step, from p = 0, is exact either way and gives w_j: most
// terms have one factor, and taken so, the sweeps that mend the bounds took 3.5 %
// of the checker's samples on 1M lines of 100,000 categories that name each
// other instead of 7.1 %.
double complement_of_product(const Polynomial_system& s, Index term, const std::vector<double>& w, bool up) {
    const Index first = s.first_factor[term];
    const Index last = s.first_factor[term + 1];
    if (first == last) return 0;
    double p = w[s.factors[first]];
    for (Index f = first + 1; f != last; ++f) {
        const double rest = up ? complement_above(p) : complement_below(p);
        p = plus_toward(p, times_toward(w[s.factors[f]], rest, up), up);
    }
    return p;
}

// g_i(w) rounded down (up: true, rounded up), as lost_i + the sum of c (1 - prod (1 - w_j)).
// `rounded` tells whether a term or a sum was rounded up on the way, which makes the
// value strictly above g_i(w).
struct Kept {
    double value;
    bool rounded;
};

Kept kept(const Polynomial_system& s, std::size_t i, const std::vector<double>& w, bool up) {
    const std::vector<double>& coefficient = up ? s.high : s.low;
    Kept k{up ? s.lost_high[i] : s.lost_low[i], false};
    for (Index term = s.first_term[i]; term != s.first_term[i + 1]; ++term) {
        const double p = complement_of_product(s, term, w, up);
        if (p == 0) continue;  // adds nothing, and rounds nothing
        const double part = times_toward(coefficient[term], p, up);
        const bool part_rounded = part != 0 && coefficient[term] != 1 && p != 1;
        const bool sum_rounded = k.value != 0 && part != 0;
        k.value = plus_toward(k.value, part, up);
        k.rounded = k.rounded || (up && (part_rounded || sum_rounded));
    }
    return k;
}

// Gauss-Seidel sweeps w_i = g_i(w), rounded one way, from w, until a sweep changes
// nothing or `most` sweeps are done.
void sweep_complement(const Polynomial_system& s, std::vector<double>& w, bool up, int most) {
    for (int sweep = 0; sweep < most; ++sweep) {
        bool changed = false;
        for (std::size_t i = 0; i < w.size(); ++i) {
            const double next = std::min(1.0, std::max(0.0, kept(s, i, w, up).value));
            changed = changed || next != w[i];
            w[i] = next;
        }
        if (!changed) return;
    }
}

// g(w) >= w with g rounded down: g's iterates from w rise to a fixed point, so its
// greatest, 1 - q, is at least w.
bool below_complement(const Polynomial_system& s, const std::vector<double>& w) {
    for (std::size_t i = 0; i < w.size(); ++i)
        if (kept(s, i, w, false).value < w[i]) return false;
    return true;
}

// Per row, the rows whose terms use it, once per use: those of row j are
// users[first[j]] up to users[first[j + 1]].
struct Row_users {
    std::vector<Index> first;
    std::vector<Index> users;
};

Row_users row_users(const Polynomial_system& s) {
    Row_users u{std::vector<Index>(unknowns(s) + 1, 0), std::vector<Index>(s.factors.size())};
    for (const Index j : s.factors) ++u.first[j];
    Index end = 0;
    for (Index& first : u.first) first = end += first;  // for now, one past the last
    for (std::size_t i = 0; i < unknowns(s); ++i)
        for (Index f = s.first_factor[s.first_term[i]]; f != s.first_factor[s.first_term[i + 1]]; ++f)
            u.users[--u.first[s.factors[f]]] = static_cast<Index>(i);
    return u;
}

// Whether every row reaches a marked one through the unknowns its terms use, in
// at most `steps` steps.
bool all_reach(const Polynomial_system& s, std::vector<bool> reached,
               std::size_t steps = std::numeric_limits<std::size_t>::max()) {
    const Row_users u = row_users(s);
    std::vector<Index> pending;
    for (std::size_t j = 0; j < reached.size(); ++j)
        if (reached[j]) pending.push_back(static_cast<Index>(j));
    std::vector<Index> next;
    for (; steps > 0 && !pending.empty(); --steps) {
        for (const Index j : pending)
            for (Index k = u.first[j]; k != u.first[j + 1]; ++k)
                if (!reached[u.users[k]]) {
                    reached[u.users[k]] = true;
                    next.push_back(u.users[k]);
                }
        pending.swap(next);
        next.clear();
    }
    return std::all_of(reached.begin(), reached.end(), [](bool b) { return b; });
}

// Whether every row lies within `sweeps` steps of one that surely loses or that
// multiplies unknowns: only there does scaling a point open a gap between it and
// g, elsewhere g is linear and keeps none, and each sweep carries the gaps one
// step on to the rows that use them.
bool gaps_within(const Polynomial_system& s, int sweeps) {
    std::vector<bool> opens(unknowns(s), false);
    for (std::size_t i = 0; i < unknowns(s); ++i) {
        opens[i] = s.lost_low[i] > 0;
        for (Index term = s.first_term[i]; term != s.first_term[i + 1] && !opens[i]; ++term)
            opens[i] = s.first_factor[term + 1] - s.first_factor[term] > 1;
    }
    return all_reach(s, std::move(opens), static_cast<std::size_t>(sweeps));
}

// g(u) <= u with g rounded up, strictly in some rows that every row reaches through
// its factors, and u < 1: then u is at least every fixed point v in [0, 1]. Were
// s = min u_i / v_i below 1, at such a row s v_i <= g(s v)_i <= g(u)_i <= u_i = s v_i by
// concavity, and as g_i rises strictly with each w_j it uses below 1, the rows it
// uses reach the minimum too, and so on up to a strict row, which cannot.
bool above_complement(const Polynomial_system& s, const std::vector<double>& u) {
    std::vector<bool> strict(u.size(), false);
    for (std::size_t i = 0; i < u.size(); ++i) {
        const Kept k = kept(s, i, u, true);
        if (!(u[i] < 1) || k.value > u[i]) return false;
        strict[i] = k.value < u[i] || k.rounded;
    }
    return all_reach(s, std::move(strict));
}

// g(w) and, per use of an unknown, g's partial derivative by it, in plain rounding.
struct Complement_tangent {
    std::vector<double> value;
    std::vector<double> slope;  // per use, as in the system's factors
};

Complement_tangent complement_tangent(const Polynomial_system& s, const std::vector<double>& w) {
    Complement_tangent t{std::vector<double>(w.size(), 0.0), std::vector<double>(s.factors.size(), 0.0)};
    for (std::size_t i = 0; i < w.size(); ++i) {
        double value = (s.lost_low[i] + s.lost_high[i]) / 2;
        for (Index term = s.first_term[i]; term != s.first_term[i + 1]; ++term) {
            const Index first = s.first_factor[term];
            const Index last = s.first_factor[term + 1];
            const double c = (s.low[term] + s.high[term]) / 2;
            double before = c;  // c times the (1 - w) of the factors before each
            double p = 0;
            for (Index k = first; k != last; ++k) {
                t.slope[k] = before;
                before *= 1 - w[s.factors[k]];
                p += w[s.factors[k]] * (1 - p);
            }
            double after = 1;
            for (Index k = last; k-- != first;) {
                t.slope[k] *= after;
                after *= 1 - w[s.factors[k]];
            }
            value += c * p;
        }
        t.value[i] = value;
    }
    return t;
}

// w + factor d, kept within [0, 1].
std::vector<double> stepped(const std::vector<double>& w, double factor, const std::vector<double>& d) {
    std::vector<double> next(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) next[i] = std::min(1.0, std::max(0.0, w[i] + factor * d[i]));
    return next;
}

// Whether g(w) <= w in every row, in plain rounding: w is above the greatest fixed point.
bool falls(const Polynomial_system& s, const std::vector<double>& w) {
    for (std::size_t i = 0; i < w.size(); ++i)
        if (kept(s, i, w, false).value > w[i]) return false;
    return true;
}

double largest_change(const std::vector<double>& from, const std::vector<double>& to) {
    double change = 0;
    for (std::size_t i = 0; i < from.size(); ++i) change = std::max(change, std::abs(to[i] - from[i]));
    return change;
}

// Newton's method on w = g(w) from above every fixed point, where it falls to the
// greatest; its steps solved by estimate, loosely while they are large. Near critical
// g is nearly w - c w^2 and each step only halves the way: then a double step, where
// it stays above, for below the greatest fixed point Newton's steps go astray.
std::vector<double> complement_estimate(const Polynomial_system& s, const std::vector<Index>& row_begin,
                                        Budget& budget) {
    std::vector<double> w(unknowns(s), 1.0);
    sweep_complement(s, w, true, 8);  // at 1 a product's slopes are 0, and Newton's steps would stall
    budget.passes -= 8;
    double last_change = 1;
    for (int step = 0; step < most_complement_steps && budget.passes > 0; ++step) {
        const Complement_tangent t = complement_tangent(s, w);
        std::vector<double> residual(w.size());
        for (std::size_t i = 0; i < w.size(); ++i) residual[i] = t.value[i] - w[i];
        const double largest = *std::max_element(w.begin(), w.end());
        const double tolerance = last_change > 1e-6 * largest ? 1e-6 : 1e-14;
        const Estimate e = estimate_solution({row_begin, s.factors, t.slope}, residual,
                                             std::min(most_solver_steps, budget.passes / 3), tolerance);
        budget.passes -= 3 * e.steps + 3;
        std::vector<double> next = stepped(w, 2, e.x);
        if (!falls(s, next)) next = stepped(w, 1, e.x);
        const double change = largest_change(w, next);
        w = std::move(next);
        // Done when the steps stop shrinking, as rounding then makes them.
        if (change <= 1e-15 * largest || (change < 1e-12 * largest && change > last_change / 2)) break;
        last_change = change;
    }
    return w;
}

// Bounds on the least fixed point q from the complement's side, which keep their
// digits where q is near 1: points a little above and below the estimate, mended by
// sweeps, then shown to be bounds. None where they could not be shown.
struct Complement_bounds {
    std::vector<double> low, high;
};

std::vector<double> scaled(const std::vector<double>& w, double factor) {
    std::vector<double> v(w.size());
    for (std::size_t i = 0; i < w.size(); ++i)
        v[i] = std::min(1.0, factor > 1 ? above(w[i] * factor) : below(w[i] * factor));
    return v;
}

std::vector<Index> row_begins(const Polynomial_system& s) {
    std::vector<Index> row_begin(unknowns(s) + 1);
    for (std::size_t i = 0; i <= unknowns(s); ++i) row_begin[i] = s.first_factor[s.first_term[i]];
    return row_begin;
}

// The points tried on one side, the k-th from the estimate scaled by e = 2^-44
// times 256^k, each with the sweeps that have mended it so far: more sweeps go
// on from there. On 100,000 categories, of 48 sweeps this spares 4.
struct Trial {
    std::vector<double> point;
    int sweeps;
};
using Trials = std::vector<Trial>;

const std::vector<double>& mended(const Polynomial_system& s, const std::vector<double>& estimate,
                                  Trials& trials, std::size_t k, double e, bool up, int sweeps) {
    if (k == trials.size()) trials.push_back({scaled(estimate, up ? 1 + e : 1 - e), 0});
    Trial& trial = trials[k];
    sweep_complement(s, trial.point, up, sweeps - trial.sweeps);
    trial.sweeps = sweeps;
    return trial.point;
}

// `sweeps` sweeps mend each point before it is tried.
Complement_bounds complement_bounds(const Polynomial_system& s, const std::vector<double>& estimate,
                                    int sweeps, Trials& above_trials, Trials& below_trials) {
    Complement_bounds b;
    std::size_t k = 0;
    for (double e = 0x1p-44; e <= 0x1p-4 && b.low.empty(); e *= 256, ++k) {
        const std::vector<double>& u = mended(s, estimate, above_trials, k, e, true, sweeps);
        if (!above_complement(s, u)) continue;
        b.low.resize(u.size());
        for (std::size_t i = 0; i < u.size(); ++i) b.low[i] = below(1 - u[i]);
    }
    k = 0;
    for (double e = 0x1p-44; e <= 0x1p-4 && b.high.empty(); e *= 256, ++k) {
        const std::vector<double>& w = mended(s, estimate, below_trials, k, e, false, sweeps);
        if (!below_complement(s, w)) continue;
        b.high.resize(w.size());
        for (std::size_t i = 0; i < w.size(); ++i) b.high[i] = w[i] == 0 ? 1 : std::min(1.0, above(1 - w[i]));
    }
    return b;
}

void with_bounds(Fixed_point& p, const Complement_bounds& b) {
    if (!b.low.empty()) p.low = b.low;
    if (!b.high.empty()) p.high = b.high;
}

// Every high - low at most `width` times the larger of low and `floor`.
bool tight(const Fixed_point& p, double width, double floor) {
    for (std::size_t i = 0; i < p.low.size(); ++i)
        if (!(p.high[i] - p.low[i] <= width * std::max(p.low[i], floor))) return false;
    return true;
}

}  // namespace

// From the complement's side first, where the system tells what each row loses, as
// chances of ending do; Newton's method from below where that leaves the bounds apart.
Fixed_point least_fixed_point(const Polynomial_system& s, double ceiling) {
    if (unknowns(s) == 0) return {};
    Fixed_point p{std::vector<double>(unknowns(s), 0.0), std::vector<double>(unknowns(s), ceiling), false};
    if (ceiling == 1 && !s.lost_low.empty()) {
        Budget budget = budget_for(s);
        const std::vector<double> estimate = complement_estimate(s, row_begins(s), budget);
        Trials above_trials;
        Trials below_trials;
        // Where some row lies farther from every gap than two sweeps carry them,
        // two sweeps leave it without one, and its points fail on every side: on
        // 1M lines of 100,000 categories that name each other, 24 sweeps of 48.
        if (gaps_within(s, few_sweeps)) {
            with_bounds(p, complement_bounds(s, estimate, few_sweeps, above_trials, below_trials));
            // Near 0 the complement keeps too few digits, and Newton's method from below is better.
            if (tight(p, 1e-12, 0)) return {p.low, p.high, true};
        }
        // A row that loses nothing itself rises only as the rows it uses do, one
        // sweep at a time: where two sweeps leave the bounds apart, a few more
        // often close them, for far less than Newton's method from below takes.
        Fixed_point swept = p;
        with_bounds(swept, complement_bounds(s, estimate, more_sweeps, above_trials, below_trials));
        if (tight(swept, 1e-12, 0)) return {swept.low, swept.high, true};
    }
    Budget budget = budget_for(s);
    const Rise r = rise_below(s, budget);
    const std::vector<double> high = high_side(s, r, ceiling, {std::max(budget.passes, long{most_sweeps})});
    for (std::size_t i = 0; i < p.low.size(); ++i) {
        p.low[i] = std::max(p.low[i], r.x[i]);
        p.high[i] = std::min(p.high[i], high[i]);
    }
    p.tight = tight(p, 1e-9, 1);
    return p;
}
