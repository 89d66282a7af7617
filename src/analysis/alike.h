// SPDX-License-Identifier: MIT
// Which alternatives of a category repeat the words of one before them, and how many share each.
#ifndef GRAMMAR_ALIKE_H
#define GRAMMAR_ALIKE_H

#include <vector>

#include "core/names.h"
#include "grammar_types.h"

// Per alternative, numbered category by category in the grammar's order: the
// number of the first alternative of its category with the same words, its own
// when none before it has them.
std::vector<Index> first_alike(const Grammar& g);
// Per alternative, numbered as in Category_graph: for the first of its category's
// alternatives with its words, how many there are with them; 0 for the others.
// From first_alike, or from the grammar itself.
std::vector<Index> kinds_of(const std::vector<Index>& first_alike);
std::vector<Index> kinds_of(const Grammar& g);

#endif
