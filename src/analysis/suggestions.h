// SPDX-License-Identifier: MIT
// Near names: which name a misspelt one most likely means, for the diagnosis and the checker.
#ifndef GRAMMAR_SUGGESTIONS_H
#define GRAMMAR_SUGGESTIONS_H

#include <string>
#include <vector>

#include "grammar_types.h"

// Whether `name` is near enough to `word` to be suggested for it: equal but for
// ASCII letter case, or within max(1, n / 3) and fewer than n edits (insertions,
// deletions, substitutions, swaps of neighbours), counted in UTF-8 characters,
// n being the characters of `word` between its brackets. A word is not near itself.
bool near_enough(const std::string& word, const std::string& name);

// Per word, the nearest of `names`: equal but for letter case first, else the
// fewest edits, the first among equals; null when none is near enough.
std::vector<const std::string*> nearest_names(const std::vector<const std::string*>& words,
                                              const std::vector<const std::string*>& names);

// Per name, the first of `words` that it is near enough to (see near_enough), or null.
std::vector<const std::string*> first_near_words(const std::vector<const std::string*>& names,
                                                 const std::vector<const std::string*>& words);

// Per word, the nearest bracketed category of the grammar.
std::vector<const std::string*> nearest_categories(const Grammar& g,
                                                   const std::vector<const std::string*>& words);

#endif
