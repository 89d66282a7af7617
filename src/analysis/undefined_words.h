// SPDX-License-Identifier: MIT
// The undefined words a grammar uses, by name, each with the categories that use it.
#ifndef GRAMMAR_UNDEFINED_WORDS_H
#define GRAMMAR_UNDEFINED_WORDS_H

#include <string>
#include <vector>

#include "analysis/graph.h"
#include "core/names.h"

// Per undefined word that a category considered uses, in byte-wise order as the
// name index keeps them: those categories, in the grammar's order.
struct Undefined_word {
    Index word;
    std::vector<Index> users;
};
std::vector<Undefined_word> undefined_words_used(const Category_graph& graph,
                                                 const std::vector<bool>& considered);

// An undefined word to tell of: one of those used, or "<sentence>" when it is
// neither defined nor used, missing with no users (`used` null).
struct Undefined_told {
    const std::string* word;
    const Undefined_word* used;
};
// The words of `used` by name, with the missing "<sentence>" in its byte-wise place.
std::vector<Undefined_told> undefined_told(const Category_graph& graph,
                                           const std::vector<Undefined_word>& used);

#endif
