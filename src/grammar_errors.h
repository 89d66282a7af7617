// SPDX-License-Identifier: MIT
// The errors generation raises, with what the diagnosis needs to name their cause.
#ifndef GRAMMAR_ERRORS_H
#define GRAMMAR_ERRORS_H

#include <stdexcept>
#include <string>
#include <utility>

// A bracketed word that no category of the grammar defines was reached.
class Undefined_category : public std::logic_error {
public:
    explicit Undefined_category(std::string word) : std::logic_error("empty rule"), word_(std::move(word)) {}
    [[nodiscard]] const std::string& word() const { return word_; }

private:
    std::string word_;
};

enum class Bound { expansions, words, characters };

// A sentence needed more work than one of the bounds allows.
class Sentence_too_long : public std::length_error {
public:
    explicit Sentence_too_long(Bound bound) : std::length_error("sentence too long"), bound_(bound) {}
    [[nodiscard]] Bound bound() const { return bound_; }

private:
    Bound bound_;
};

class Nrand_out_of_range : public std::domain_error {
public:
    Nrand_out_of_range() : std::domain_error("Argument to nrand is out of range") {}
};

#endif
