// SPDX-License-Identifier: MIT
// Random sentences from a small context-free grammar: the library's interface.
#ifndef GRAMMAR_H
#define GRAMMAR_H

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "grammar_diagnosis.h"  // the diagnosis was declared here once: its callers still find it
#include "grammar_types.h"      // the grammar's types, never_ends and bracketed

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
int nrand(int n);

// Output of the driver: a line feed, then every word followed by one blank;
// nothing at all for an empty sentence.
void write_sentence(std::ostream& os, const std::vector<std::string>& sentence);

#endif
