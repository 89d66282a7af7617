// SPDX-License-Identifier: MIT
// Whether a sentence can fit all the bounds at once: the least each bound takes, and sums that rule out the
// rest.
#ifndef GRAMMAR_FIT_H
#define GRAMMAR_FIT_H

#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/graph.h"
#include "analysis/least_costs.h"
#include "core/bounds.h"
#include "core/messages.h"
#include "core/names.h"
#include "grammar_errors.h"
#include "grammar_types.h"

// The bounds with what each allows, for the messages.
std::vector<Limit> limits_of(const std::vector<Bound>& bounds, const Amounts& allowed);

// A bound with what it allows, and the least of what it counts per category.
struct Bound_least {
    Limit limit;
    Least_costs least;
};

enum class Fitting {
    fits,          // some sentence fits every bound: one of the cheapest was found to
    exceeds_one,   // even the least of one bound is past it
    fits_none,     // each bound can be met alone, but a weighted sum shows that none meets all at once
    perhaps_none,  // no sentence found fits them all, and none of the sums rules that out
    does_not_end,  // the start is undefined or can never end
};

struct Fit {
    std::vector<std::size_t> characters;  // per alternative, as plain_characters gives them
    std::vector<Bound_least> bounds;      // words, characters, expansions
    Fitting fitting = Fitting::does_not_end;
    std::vector<Bound> together;  // fits_none: the bounds no sentence meets at once; perhaps_none: all
};

// How the sentences of `start` stand against `bounds`. `fewest_words` are the
// least costs of words alone, which the caller mostly has at hand already.
Fit fit_of(const Grammar& g, const Category_graph& graph, Index start, const Amounts& bounds,
           Least_costs fewest_words);

// Lower bounds on the least of one bound per category, for its figures where the
// whole numbers saturate.
std::vector<double> least_below(const Fit& fit, const Category_graph& graph, const Bound_least& bound);

// What alternative a takes at least of what `b` counts, its categories' least
// included; never_ends where one of them never ends.
std::size_t alternative_least(const Category_graph& graph, const Fit& fit, const Bound_least& b, Index a);
// Per alternative, what it counts of what `bound` counts besides its categories, as the
// analysis counts plain words; none where that does not fit.
std::optional<std::vector<Index>> plain_counts(const Fit& fit, Bound bound, std::size_t alternatives);
// The length in bytes of the grammar's longest plain word.
std::size_t longest_plain_word(const Grammar& g);

#endif
