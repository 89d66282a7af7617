// SPDX-License-Identifier: MIT
// The chance that a category's expansion ends, and its mean length, settled component by component.
#ifndef GRAMMAR_ENDING_H
#define GRAMMAR_ENDING_H

#include <vector>

#include "analysis/branching.h"
#include "analysis/graph.h"
#include "core/names.h"

// can_end: per category, whether some draws end it (see can_end). With `only`,
// just the components of the categories it marks are settled; it must mark
// whatever they reach.
Branching odds(const Category_graph& graph, const Components& components, const std::vector<bool>& can_end,
               const std::vector<bool>* only = nullptr);
// Whether the expansion of a start would end surely if each undefined word ended
// at once, as an empty alternative does, settling no more than that takes:
// `reached` is what the start reaches (see reachable_from), `can_end` as for
// odds, with the undefined words able to end; the components' growths shown in
// `known`, odds of the same graph and components, are taken from there.
bool ends_surely_if_words_end(const Category_graph& graph, const Components& components,
                              const std::vector<bool>& reached, const std::vector<bool>& can_end,
                              const Branching& known);

#endif
