// SPDX-License-Identifier: MIT
// Derivations as trees: the one behind a generated sentence, and the words a tree writes.
#ifndef GRAMMAR_DERIVATION_H
#define GRAMMAR_DERIVATION_H

#include <string>
#include <vector>

#include "analysis/graph.h"
#include "core/bounds.h"
#include "core/generator.h"
#include "core/names.h"
#include "grammar_types.h"

// The category expanded, the alternative drawn for it (numbered as in
// Category_graph), and a child per category that alternative uses, in order.
struct Derivation {
    Index category = 0;
    Index alternative = 0;
    std::vector<Derivation> children;
};

// The plain words a derivation writes, in order.
std::vector<std::string> words_of(const Grammar& g, const Category_graph& graph, const Derivation& d);

// Frees a derivation's nodes with a stack of its own, where freeing them one
// within the other could go deeper than the call stack.
void dismantle(Derivation& d);

// The sentence generate makes, drawing the same values and raising the same
// errors, with the derivation it was made by. The plan's word must be a
// category; its numbers must be those of `graph`. The caller dismantles a
// derivation that may be deep.
struct Derived_sentence {
    std::vector<const std::string*> words;
    Derivation derivation;
};
Derived_sentence generate_derived(const Plan& plan, const Category_graph& graph,
                                  const Amounts& bounds = generation_bounds);

#endif
