// The bounds on the work of one sentence, shared by the generator and the diagnosis.
#ifndef GRAMMAR_BOUNDS_H
#define GRAMMAR_BOUNDS_H

#include <cstddef>

// Bounds on the work of one sentence; past any of them generation raises
// std::length_error("sentence too long") instead of hanging or exhausting memory.
// Fuzzing and test builds divide them (in their build files) so that a runaway
// input costs milliseconds.
#ifndef GRAMMAR_BOUND_DIVISOR
#define GRAMMAR_BOUND_DIVISOR 1
#endif
constexpr std::size_t max_expansions = 20'000'000 / GRAMMAR_BOUND_DIVISOR;    // categories expanded
constexpr std::size_t max_pending_words = 2'000'000 / GRAMMAR_BOUND_DIVISOR;  // chosen, not yet reached
constexpr std::size_t max_sentence_words = 4'000'000 / GRAMMAR_BOUND_DIVISOR;
constexpr std::size_t max_sentence_characters = 128'000'000 / GRAMMAR_BOUND_DIVISOR;  // of its words

#endif
