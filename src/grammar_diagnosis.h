// SPDX-License-Identifier: MIT
// Why a grammar fails to generate: the library's interface to its diagnosis.
#ifndef GRAMMAR_DIAGNOSIS_INTERFACE_H
#define GRAMMAR_DIAGNOSIS_INTERFACE_H

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "grammar_types.h"

// Each bracketed word that an alternative uses but no category defines (and
// "<sentence>" when it is missing), with the categories that use it.
std::map<std::string, std::vector<std::string>> undefined_categories(const Grammar& g);
// The fewest words each category can expand to; never_ends where no draws end it.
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
