// SPDX-License-Identifier: MIT
// The chance that a category's expansion ends, and its mean length, as branching processes.
#ifndef GRAMMAR_ENDING_H
#define GRAMMAR_ENDING_H

#include <vector>

#include "analysis/graph.h"
#include "analysis/mean_system.h"
#include "core/names.h"

// With every alternative drawn uniformly, each category is a branching process.
// Besides the doubles, bounds that hold whatever the rounding on the way, for
// figures that must be right in their last digit.
struct Odds {
    std::vector<double> ends;            // per category: the probability that its expansion ends
    std::vector<bool> ends_surely;       // that probability is exactly 1
    std::vector<bool> surely_undecided;  // whether it is 1 was not decided: then ends_surely is false,
                                         // ends_high is 1 and ends_low a lower bound
    std::vector<double> mean_words;      // expected words of its expansion; infinity when not finite,
                                         // the largest double when finite but past a double's range
    std::vector<Growth> growth;          // per component
    bool converged = true;               // every probability below 1 bounded within 1e-9, every growth shown
    std::vector<double> ends_low, ends_high;  // per category: bounds on `ends`
    std::vector<bool> mean_finite;            // the expected words are finite
    std::vector<double> mean_low, mean_high;  // bounds on them when finite; high may be infinity
};
// can_end: per category, whether some draws end it (see can_end). With `only`,
// just the components of the categories it marks are settled; it must mark
// whatever they reach.
Odds odds(const Category_graph& graph, const Components& components, const std::vector<bool>& can_end,
          const std::vector<bool>* only = nullptr);
// Whether the expansion of `start` ends surely, settling no more than that takes;
// `can_end` as for odds.
bool ends_surely(const Category_graph& graph, Index start, const std::vector<bool>& can_end);

#endif
