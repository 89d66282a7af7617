// SPDX-License-Identifier: MIT
// Growth and expected lengths of one component, by sweeps over its uses instead of elimination.
#include "analysis/mean_system.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "analysis/linear_solve.h"
#include "numbers/directed.h"

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr int most_sweeps = 5000;
constexpr int most_power_steps = 2000;
constexpr double diverged = 1e30;     // sweeps past this times the right side grow without end
constexpr double negligible = 1e-16;  // a change this small against the largest value is none

std::size_t members(const Mean_rows& rows) { return rows.alternatives.size(); }

// How many passes over the rows an iteration may take: all it asks on small
// components, fewer on large ones, where each pass takes long.
int passes_for(const Mean_rows& rows, int most) {
    const auto size = static_cast<double>(members(rows) + rows.uses.size());
    return static_cast<int>(std::min<double>(most, std::max(64.0, 1e7 / size)));
}

std::size_t uses_of(const Mean_rows& rows, std::size_t i) {
    return rows.first_use[i + 1] - rows.first_use[i];
}

std::size_t own_uses(const Mean_rows& rows, std::size_t i) {
    return static_cast<std::size_t>(
        std::count(rows.uses.begin() + rows.first_use[i], rows.uses.begin() + rows.first_use[i + 1], i));
}

// A's row sums, uses over alternatives, decide when they all lie on one side of 1:
// A 1 <= 1 with a row below shrinks an irreducible matrix. So does a member whose
// own uses alone reach its alternatives decide, when there are others: A is then
// above a matrix of spectral radius 1 or more, and differs from it.
std::optional<Growth> growth_by_counts(const Mean_rows& rows) {
    bool some_below = false;
    bool some_above = false;
    for (std::size_t i = 0; i < members(rows); ++i) {
        const auto n = static_cast<std::size_t>(rows.alternatives[i]);
        if (members(rows) > 1 && own_uses(rows, i) >= n) return Growth::exploding;
        some_below = some_below || uses_of(rows, i) < n;
        some_above = some_above || uses_of(rows, i) > n;
    }
    if (some_below && some_above) return std::nullopt;
    if (some_below) return Growth::shrinking;
    return some_above ? Growth::exploding : Growth::critical;
}

struct Sweeps {
    std::vector<double> x;
    bool settled;
};

// Gauss-Seidel sweeps for the rows from x = 0, rounded down, each member's own uses
// solved for: every value stays at or below the solution, when A shrinks.
Sweeps sweeps_below(const Mean_rows& rows, const std::vector<double>& r) {
    std::vector<double> x(members(rows), 0.0);
    const double limit = diverged * std::max(1.0, *std::max_element(r.begin(), r.end()));
    const int most = passes_for(rows, most_sweeps);
    for (int sweep = 0; sweep < most; ++sweep) {
        double change = 0;
        double largest = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            double sum = 0;
            double own = 0;
            for (Index k = rows.first_use[i]; k != rows.first_use[i + 1]; ++k) {
                if (rows.uses[k] == i) {
                    ++own;
                } else {
                    sum = below(sum + x[rows.uses[k]]);
                }
            }
            if (own >= rows.alternatives[i]) return {x, false};
            const double next = below(below(r[i] + sum) / (rows.alternatives[i] - own));
            if (next > x[i]) {
                change = std::max(change, next - x[i]);
                x[i] = next;
            }
            largest = std::max(largest, x[i]);
        }
        if (largest > limit) return {x, false};
        if (change <= negligible * largest) return {x, true};
    }
    return {x, false};
}

// The sum of x over row i's uses, rounded up or down. A run of uses of one member
// is a product, rounded once: a step of rounding a term would add up over the
// thousands of uses of a repeated line.
double rounded_sum(const Mean_rows& rows, std::size_t i, const std::vector<double>& x, bool up) {
    double sum = 0;
    for (Index k = rows.first_use[i]; k != rows.first_use[i + 1];) {
        const Index member = rows.uses[k];
        const Index first = k;
        while (k != rows.first_use[i + 1] && rows.uses[k] == member) ++k;
        const auto run = static_cast<double>(k - first);
        sum =
            up ? plus_above(sum, times_above(run, x[member])) : plus_below(sum, times_below(run, x[member]));
    }
    return sum;
}

// The same in nearest rounding, for estimates.
double nearest_sum(const Mean_rows& rows, std::size_t i, const std::vector<double>& x) {
    double sum = 0;
    for (Index k = rows.first_use[i]; k != rows.first_use[i + 1];) {
        const Index member = rows.uses[k];
        const Index first = k;
        while (k != rows.first_use[i + 1] && rows.uses[k] == member) ++k;
        sum += static_cast<double>(k - first) * x[member];
    }
    return sum;
}

double sum_above(const Mean_rows& rows, std::size_t i, const std::vector<double>& x) {
    return rounded_sum(rows, i, x, true);
}

double sum_below(const Mean_rows& rows, std::size_t i, const std::vector<double>& x) {
    return rounded_sum(rows, i, x, false);
}

// Per row, how much less than w A w is, times n_i, rounded down; negative when A
// does not shrink w there. With all of them positive, A's spectral radius is below 1.
double margin_below(const Mean_rows& rows, std::size_t i, const std::vector<double>& w) {
    const double shrunk = below(rows.alternatives[i] * w[i]);
    const double used = sum_above(rows, i, w);
    return shrunk > used ? below(shrunk - used) : -1;
}

bool shrinks(const Mean_rows& rows, const std::vector<double>& w) {
    for (std::size_t i = 0; i < members(rows); ++i)
        if (!(margin_below(rows, i, w) > 0)) return false;
    return true;
}

// A w > w in every row: A's spectral radius is above 1.
bool grows(const Mean_rows& rows, const std::vector<double>& v) {
    for (std::size_t i = 0; i < members(rows); ++i)
        if (!(sum_below(rows, i, v) > above(rows.alternatives[i] * v[i]))) return false;
    return true;
}

// Powers of (I + A) / 2, which has A's Perron vector and no other eigenvalue of its
// size even where A is periodic, shown against both tests now and then.
std::optional<Growth> growth_by_powers(const Mean_rows& rows, std::vector<double>& v) {
    v.assign(members(rows), 1.0);
    std::vector<double> next(v.size());
    const int most = passes_for(rows, most_power_steps);
    for (int step = 1; step <= most; ++step) {
        double largest = 0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            double sum = 0;
            for (Index k = rows.first_use[i]; k != rows.first_use[i + 1]; ++k) sum += v[rows.uses[k]];
            next[i] = (v[i] + sum / rows.alternatives[i]) / 2;
            largest = std::max(largest, next[i]);
        }
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = next[i] / largest;
        if (step % 8 != 0) continue;
        if (shrinks(rows, v)) return Growth::shrinking;
        if (grows(rows, v)) return Growth::exploding;
    }
    return std::nullopt;
}

bool is_upper_bound(const Mean_rows& rows, const std::vector<double>& r_high, const std::vector<double>& y) {
    for (std::size_t i = 0; i < members(rows); ++i)
        if (above(r_high[i] + sum_above(rows, i, y)) > below(rows.alternatives[i] * y[i])) return false;
    return true;
}

// x + t w for the least t that makes up, row by row, for how far x falls short; then
// shown to be above the solution, and t grown where rounding stood in the way.
std::vector<double> upper_bound(const Mean_rows& rows, const std::vector<double>& r_high,
                                const std::vector<double>& x, const std::vector<double>& w) {
    double t = std::numeric_limits<double>::min();
    for (std::size_t i = 0; i < members(rows); ++i) {
        const double wanted = above(r_high[i] + sum_above(rows, i, x));
        const double reached = below(rows.alternatives[i] * x[i]);
        if (wanted > reached) t = std::max(t, above(above(wanted - reached) / margin_below(rows, i, w)));
    }
    std::vector<double> y(x.size());
    for (int attempt = 0; attempt < 8; ++attempt, t = above(4 * t)) {
        for (std::size_t i = 0; i < y.size(); ++i) y[i] = above(x[i] + above(t * w[i]));
        if (is_upper_bound(rows, r_high, y)) return y;
    }
    y.assign(y.size(), infinite);
    return y;
}

// A's entries, per use 1 / n_i, in the order of the uses.
std::vector<double> entries_of(const Mean_rows& rows) {
    std::vector<double> entry(rows.uses.size());
    for (std::size_t i = 0; i < members(rows); ++i)
        for (Index k = rows.first_use[i]; k != rows.first_use[i + 1]; ++k)
            entry[k] = 1 / rows.alternatives[i];
    return entry;
}

// An estimate of d with (I - A) d = 1, by biconjugate gradients: where A shrinks, d
// is positive and A d = d - 1, which shrinks shows with a margin of 1 a row.
std::vector<double> shrinking_estimate(const Mean_rows& rows) {
    const std::vector<double> entry = entries_of(rows);
    const std::vector<double> ones(members(rows), 1.0);
    return estimate_solution({rows.first_use, rows.uses, entry}, ones, passes_for(rows, most_power_steps),
                             1e-9)
        .x;
}

// Past this many members the rows are solved by iteration, not elimination,
// whose work grows with the cube of them: 500 take about 20 ms.
constexpr std::size_t most_dense_members = 500;

// One sweep forward and one back over the rows from x, each member's own uses
// solved for: x = A x + r / n is their fixed point. As a preconditioner it takes
// a cycle round in one sweep whichever way its members are ordered.
void sweep_both_ways(const Mean_rows& rows, const std::vector<double>& r, std::vector<double>& x) {
    const auto update = [&](std::size_t i) {
        double sum = r[i];
        double own = 0;
        for (Index k = rows.first_use[i]; k != rows.first_use[i + 1]; ++k) {
            if (rows.uses[k] == i) {
                ++own;
            } else {
                sum += x[rows.uses[k]];
            }
        }
        x[i] = sum / (rows.alternatives[i] - own);
    };
    for (std::size_t i = 0; i < x.size(); ++i) update(i);
    for (std::size_t i = x.size(); i-- > 0;) update(i);
}

// An estimate of the solution for r, by elimination where the rows are few, else
// by biconjugate gradients on the fixed point of sweep_both_ways, whose spectrum
// a near-critical cycle does not spread round 1 as its own; each round solves
// for what the estimate so far misses, which makes up for rounding in the
// elimination and for the method's own residual drifting from the true one.
std::vector<double> close_estimate(const Mean_rows& rows, const std::vector<double>& r) {
    constexpr int rounds = 3;
    const std::vector<double> entry = entries_of(rows);
    const Dense_factors factors = members(rows) <= most_dense_members
                                      ? dense_factors({rows.first_use, rows.uses, entry})
                                      : Dense_factors{};
    const std::vector<double> none(members(rows), 0.0);
    // y = x - one sweep from x with r = 0: the preconditioned I - A.
    const Operator preconditioned = [&](const std::vector<double>& x, std::vector<double>& y) {
        y = x;
        sweep_both_ways(rows, none, y);
        for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[i] - y[i];
    };
    std::vector<double> x(members(rows), 0.0);
    std::vector<double> missing(x.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double sum = r[i] + nearest_sum(rows, i, x);
            missing[i] =
                factors.n != 0 ? sum / rows.alternatives[i] - x[i] : sum - rows.alternatives[i] * x[i];
        }
        std::vector<double> step;
        if (factors.n != 0) {
            step = dense_solution(factors, missing);
        } else {
            std::vector<double> swept(x.size(), 0.0);
            sweep_both_ways(rows, missing, swept);
            step = estimate_solution(preconditioned, swept, passes_for(rows, most_power_steps) / 2, 1e-13).x;
        }
        for (std::size_t i = 0; i < x.size(); ++i) x[i] += step[i];
    }
    return x;
}

bool is_lower_bound(const Mean_rows& rows, const std::vector<double>& r_low, const std::vector<double>& z) {
    for (std::size_t i = 0; i < members(rows); ++i)
        if (above(rows.alternatives[i] * z[i]) > below(r_low[i] + sum_below(rows, i, z))) return false;
    return true;
}

// The mirror of upper_bound: x - t w for the least t that makes up for how far x
// exceeds the rows, no entry below 0, shown to be below the solution (with A
// shrinking, n_i z_i <= r_i + the sum of z over row i's uses in every row shows it);
// all 0 where that fails.
std::vector<double> lower_bound(const Mean_rows& rows, const std::vector<double>& r_low,
                                const std::vector<double>& x, const std::vector<double>& w) {
    double t = std::numeric_limits<double>::min();
    for (std::size_t i = 0; i < members(rows); ++i) {
        const double reached = above(rows.alternatives[i] * x[i]);
        const double allowed = below(r_low[i] + sum_below(rows, i, x));
        if (reached > allowed) t = std::max(t, above(above(reached - allowed) / margin_below(rows, i, w)));
    }
    std::vector<double> z(x.size());
    for (int attempt = 0; attempt < 8; ++attempt, t = above(4 * t)) {
        for (std::size_t i = 0; i < z.size(); ++i) z[i] = below(x[i] - above(t * w[i]));
        if (is_lower_bound(rows, r_low, z)) return z;
    }
    z.assign(z.size(), 0.0);
    return z;
}

// Whether every upper bound is within a few of a double's steps of its lower bound.
bool tight(const Mean_bounds& bounds) {
    for (std::size_t i = 0; i < bounds.low.size(); ++i)
        if (!(bounds.high[i] - bounds.low[i] <= 0x1p-40 * bounds.high[i])) return false;
    return true;
}

// Whether n_i v_i is the sum of v over row i's uses in every row, in whole numbers
// that cannot overflow.
bool exactly_fixed(const Mean_rows& rows, const std::vector<std::uint64_t>& v) {
    for (std::size_t i = 0; i < members(rows); ++i) {
        std::uint64_t sum = 0;
        for (Index k = rows.first_use[i]; k != rows.first_use[i + 1]; ++k) sum += v[rows.uses[k]];
        if (sum != static_cast<std::uint64_t>(rows.alternatives[i]) * v[i]) return false;
    }
    return true;
}

// A whole vector v > 0 with A v = v exactly shows A's spectral radius to be 1. It is
// sought near the power steps' vector, scaled so that its least entry is k for a
// few small k, each entry rounded to the nearest whole number.
bool critical_by_whole_numbers(const Mean_rows& rows, const std::vector<double>& v) {
    constexpr double largest_entry = 0x1p30;  // with fewer than 2^32 uses a row, no sum overflows
    if (v.empty() || static_cast<std::uint64_t>(rows.uses.size()) >= (std::uint64_t{1} << 32U)) return false;
    const double least = *std::min_element(v.begin(), v.end());
    if (!(least > 0)) return false;
    std::vector<std::uint64_t> whole(v.size());
    for (int k = 1; k <= 64; ++k) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double x = std::round(v[i] / least * k);
            if (!(x < largest_entry)) return false;
            whole[i] = static_cast<std::uint64_t>(x);
        }
        if (exactly_fixed(rows, whole)) return true;
    }
    return false;
}

}  // namespace

Growth_found growth_of(const Mean_rows& rows) {
    const std::optional<Growth> counted = growth_by_counts(rows);
    if (counted && *counted != Growth::shrinking) return {*counted, true, {}};
    std::vector<double> estimate = shrinking_estimate(rows);
    if (std::all_of(estimate.begin(), estimate.end(), [](double x) { return x > 0; }) &&
        shrinks(rows, estimate))
        return {Growth::shrinking, true, std::move(estimate)};
    Sweeps d = sweeps_below(rows, rows.alternatives);  // (I - A) d = 1
    if (d.settled && shrinks(rows, d.x)) return {Growth::shrinking, true, std::move(d.x)};
    if (counted == Growth::shrinking) {
        // Near-critical: the sweeps crawl, but a closer estimate of d may show it.
        std::vector<double> closer = close_estimate(rows, rows.alternatives);
        if (shrinks(rows, closer)) return {Growth::shrinking, true, std::move(closer)};
    }
    std::vector<double> v;
    const std::optional<Growth> powered = growth_by_powers(rows, v);
    if (powered == Growth::shrinking) return {Growth::shrinking, true, std::move(v)};
    if (counted) return {*counted, true, {}};
    if (powered) return {*powered, true, {}};
    return {Growth::critical, critical_by_whole_numbers(rows, v), {}};
}

Mean_bounds mean_bounds(const Mean_rows& rows, const std::vector<double>& r_low,
                        const std::vector<double>& r_high, const std::vector<double>& witness) {
    Mean_bounds bounds{sweeps_below(rows, r_low).x, std::vector<double>(members(rows), infinite)};
    if (witness.empty()) return bounds;
    bounds.high = upper_bound(rows, r_high, bounds.low, witness);
    if (tight(bounds)) return bounds;
    // Both bounds again from a close estimate, each kept where it is the better.
    std::vector<double> r(members(rows));
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = r_low[i] + (r_high[i] - r_low[i]) / 2;
    const std::vector<double> estimate = close_estimate(rows, r);
    // The margins of d with (I - A) d = 1 are as wide as any witness's, and keep the bounds close.
    const std::vector<double> d = close_estimate(rows, rows.alternatives);
    const std::vector<double>& w = shrinks(rows, d) ? d : witness;
    const std::vector<double> low = lower_bound(rows, r_low, estimate, w);
    const std::vector<double> high = upper_bound(rows, r_high, estimate, w);
    for (std::size_t i = 0; i < r.size(); ++i) {
        bounds.low[i] = std::max(bounds.low[i], low[i]);
        bounds.high[i] = std::min(bounds.high[i], high[i]);
    }
    return bounds;
}
