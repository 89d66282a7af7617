// SPDX-License-Identifier: MIT
// The analyses' figures as the messages write them, each right in its last digit.
#ifndef GRAMMAR_FIGURES_H
#define GRAMMAR_FIGURES_H

#include <cstddef>
#include <string>

#include "analysis/analysis.h"
#include "analysis/branching.h"
#include "analysis/fit.h"
#include "analysis/graph.h"
#include "analysis/variety.h"
#include "core/names.h"
#include "numbers/count.h"
#include "numbers/ratio.h"
#include "numbers/scaled.h"

// Numbers as the messages show them: one decimal, with a decimal comma; a
// probability below 1 as a percentage that never rounds up to 100.
std::string german(double value);
std::string percent_below_one(double probability);

// Category c's expected words, one decimal, ties half up: "4,7"; "mehr als 10^308"
// past a double's range, "unendlich" when not finite. Where the bounds leave the
// digit open, an exact fraction decides, else a lower bound says "mindestens 4,6"
// (or "mehr als 10^K" for a large one).
std::string mean_text(const Analysis& analysis, Index c);
// The chance that c's expansion ends, one decimal, ties half up: "61,8 %"; "unter 0,1 %"
// when positive, "ueber 99,9 %" when below 1, "100 %" and "0 %" when exactly so. Where
// the bounds leave the digit open, an exact fraction decides, else a lower bound
// says "mindestens 61,7 %" (or, where none above 0 is known, an upper bound
// "hoechstens 37,5 %").
std::string chance_text(const Analysis& analysis, Index c);
// A lower bound on that chance, one decimal rounded down: "97,3 %"; below 0,1 %
// two significant digits rounded down: "0,042 %".
std::string chance_at_least_text(const Branching& odds, Index c);
// A least count: "4194304"; where counting saturated, "mehr als 10^K" from `low`,
// a lower bound on it.
std::string least_text(std::size_t least, double low);
// The same for what every sentence takes at least: "mindestens 4194304", "mehr als 10^K".
std::string at_least_text(std::size_t least, double low);
// What every sentence from category c takes at least of what b counts, as
// at_least_text writes it, from the fit's lower bounds where counting saturated.
std::string bound_least_text(const Fit& fit, const Category_graph& graph, const Bound_least& b, Index c);
// A number of sentences: "12"; "mehr als 10^K" past 64 bits, with the largest K a bound shows.
std::string count_text(const Count& count);
// The chance that two sentences are one derivation, in percent with two significant
// digits rounded down, as it is a lower bound on their being equal: "0,012 %", "28 %".
std::string coincidence_text(const Variety& variety);

// A chance in percent, two significant digits rounded to the nearest, ties up, with
// a decimal comma: "40 %", "13 %" for 1/8, "0,00042 %", below 0,0001 % "3,8·10^-7 %";
// "100 %" once the low bound rounds to it. More digits where the bounds leave the
// second open, "mindestens"/"hoechstens" a bound where eight leave it open; never 0
// for a positive chance.
std::string chance_percent(const Bounded& chance);
// Whether a chance's bounds leave the two digits chance_percent writes open.
bool two_digits_open(const Bounded& chance);
// A fraction 0 < r <= 1 in percent as chance_percent writes it, decided exactly.
std::string exact_percent(const Ratio& r);

#endif
