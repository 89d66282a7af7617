// SPDX-License-Identifier: MIT
// Random sentences from a small context-free grammar: the library's interface.
#ifndef GRAMMAR_H
#define GRAMMAR_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using Rule = std::vector<std::string>;
using Rule_collection = std::vector<Rule>;
using Grammar = std::map<std::string, Rule_collection>;

// Reading and listing
Grammar read_file(const char* in_datei);
std::ostream& operator<<(std::ostream& os, Grammar g);
Grammar read_grammar(std::istream& in);
std::vector<std::string> split(const std::string& s);

// Generation. Draws come from rand(), one value per draw; calls from several
// threads are safe as far as the C library's rand() is. What generation raises
// is declared in grammar_errors.h: Undefined_category (a std::logic_error, "empty rule"),
// Sentence_too_long (a std::length_error) and Nrand_out_of_range (a std::domain_error).
std::vector<std::string> gen_sentence(const Grammar& g);
void gen_aux(const Grammar& g, const std::string& word, std::vector<std::string>& ret);
// Whether s names a category: "<", then anything, then ">". Inline, since the
// analyses ask it of every word.
inline bool bracketed(const std::string& s) { return s.size() > 1 && s.front() == '<' && s.back() == '>'; }
int nrand(int n);

// Output of the driver: a line feed, then every word followed by one blank;
// nothing at all for an empty sentence.
void write_sentence(std::ostream& os, const std::vector<std::string>& sentence);

// Diagnosis of a failed generation
// Each bracketed word that an alternative uses but no category defines (and
// "<sentence>" when it is missing), with the categories that use it.
std::map<std::string, std::vector<std::string>> undefined_categories(const Grammar& g);
// The fewest words each category can expand to; never_ends where no draws end it.
constexpr std::size_t never_ends = SIZE_MAX;
std::map<std::string, std::size_t> min_expansions(const Grammar& g);
// Bracketed categories that can reach themselves, in the grammar's order.
std::vector<std::string> recursive_categories(const Grammar& g);
// The defined bracketed category that `word` most likely misspells: equal but for
// letter case, or else a few edits away (about one for every three characters);
// empty when none is that near.
std::string nearest_category(const Grammar& g, const std::string& word);
// The lines that follow "empty rule" and "sentence too long" on standard error.
void explain_undefined(std::ostream& os, const Grammar& g);
void explain_runaway(std::ostream& os, const Grammar& g);

#endif
