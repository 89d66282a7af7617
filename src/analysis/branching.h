// SPDX-License-Identifier: MIT
// What each category's branching process comes to: its chance of ending, its mean length, its growth.
#ifndef GRAMMAR_BRANCHING_H
#define GRAMMAR_BRANCHING_H

#include <vector>

#include "analysis/mean_system.h"
#include "core/names.h"

// With every alternative drawn uniformly, each category is a branching process.
// Besides the doubles, bounds that hold whatever the rounding on the way, for
// figures that must be right in their last digit.
struct Branching {
    std::vector<double> ends;            // per category: the probability that its expansion ends
    std::vector<bool> ends_surely;       // that probability is exactly 1
    std::vector<bool> surely_undecided;  // whether it is 1 was not decided: then ends_surely is false,
                                         // ends_high is 1 and ends_low a lower bound
    std::vector<double> mean_words;      // expected words of its expansion; infinity when not finite,
                                         // the largest double when finite but past a double's range
    std::vector<Growth> growth;          // per component
    std::vector<bool> growth_shown;      // per component: its growth is as growth_of found and showed it
    bool converged = true;               // every probability below 1 bounded within 1e-9, every growth shown
    std::vector<double> ends_low, ends_high;  // per category: bounds on `ends`
    std::vector<bool> mean_finite;            // the expected words are finite
    std::vector<double> mean_low, mean_high;  // bounds on them when finite; high may be infinity
};

// How surely a category's expansion ends, asked in this order: whether it ends
// surely may stay open; if not surely, its chance is below 1; if surely, its
// mean length is infinite or finite.
enum class Ending { undecided, not_surely, infinite_mean, finite_mean };
Ending how_it_ends(const Branching& odds, Index category);

#endif
