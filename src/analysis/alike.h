// SPDX-License-Identifier: MIT
// Which alternatives of a category repeat the words of one before them.
#ifndef GRAMMAR_ALIKE_H
#define GRAMMAR_ALIKE_H

#include <vector>

#include "core/names.h"
#include "grammar_types.h"

// Per alternative, numbered category by category in the grammar's order: the
// number of the first alternative of its category with the same words, its own
// when none before it has them.
std::vector<Index> first_alike(const Grammar& g);

#endif
