// SPDX-License-Identifier: MIT
// Amounts of expansions, words and characters: a sentence's bounds, and a run's count of sentences.
#ifndef GRAMMAR_BOUNDS_H
#define GRAMMAR_BOUNDS_H

#include <cstddef>

#include "grammar_errors.h"

// An amount of each thing a sentence's work is counted in: what a sentence takes
// of each, the bounds on them, or the weights of a cost that counts them together.
struct Amounts {
    std::size_t expansions = 0;  // categories expanded
    std::size_t words = 0;       // words a sentence has
    std::size_t characters = 0;  // bytes of its words
};

// The three things, in the order of Bound and of the fields, for loops over them.
constexpr Bound every_bound[] = {Bound::expansions, Bound::words, Bound::characters};

// The field of Amounts that holds what `bound` counts.
constexpr std::size_t Amounts::*field_of(Bound bound) {
    constexpr std::size_t Amounts::*fields[] = {&Amounts::expansions, &Amounts::words, &Amounts::characters};
    return fields[static_cast<std::size_t>(bound)];
}
inline std::size_t& amount(Amounts& amounts, Bound bound) { return amounts.*field_of(bound); }
inline std::size_t amount(const Amounts& amounts, Bound bound) { return amounts.*field_of(bound); }

// Past any of them generation raises Sentence_too_long instead of hanging or
// exhausting memory. They are far above what a sentence meant to be read needs;
// tests pass smaller ones.
constexpr Amounts generation_bounds{20'000'000, 4'000'000, 128'000'000};

// The sentences of one run of the program, any of which may end it.
constexpr int sentences_per_run = 24;

#endif
