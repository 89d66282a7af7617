// SPDX-License-Identifier: MIT
// The bounds on the work of one sentence and the count of a run's sentences, for generation and diagnosis.
#ifndef GRAMMAR_BOUNDS_H
#define GRAMMAR_BOUNDS_H

#include <cstddef>

#include "grammar_errors.h"

// Past any of them generation raises Sentence_too_long instead of hanging or
// exhausting memory. They are far above what a sentence meant to be read needs.
constexpr std::size_t max_expansions = 20'000'000;            // categories expanded
constexpr std::size_t max_sentence_words = 4'000'000;         // words a sentence has
constexpr std::size_t max_sentence_characters = 128'000'000;  // bytes of its words

// The bounds one generation runs under; tests pass smaller ones.
struct Bounds {
    std::size_t expansions = max_expansions;
    std::size_t words = max_sentence_words;
    std::size_t characters = max_sentence_characters;
};

// The sentences of one run of the program, any of which may end it.
constexpr int sentences_per_run = 24;

// What `bounds` allow of what `bound` counts.
inline std::size_t allowed_by(const Bounds& bounds, Bound bound) {
    return bound == Bound::words        ? bounds.words
           : bound == Bound::characters ? bounds.characters
                                        : bounds.expansions;
}

#endif
