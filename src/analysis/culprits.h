// SPDX-License-Identifier: MIT
// Which undefined word is to blame where a category never ends, or does not end surely.
#ifndef GRAMMAR_CULPRITS_H
#define GRAMMAR_CULPRITS_H

#include <cstddef>
#include <vector>

#include "analysis/branching.h"
#include "analysis/graph.h"
#include "core/names.h"

// Per category of the graph: when it can never end, but could if the undefined
// words were defined, the number of an undefined word it waits on; else
// no_category. `least` gives each category's fewest words (never_ends where no
// draws end it).
std::vector<Index> undefined_causes(const Category_graph& graph, const std::vector<std::size_t>& least);

// Whether "<sentence>", defined, would end surely if each of the undefined words
// it reaches ended at once: then they alone keep it from ending surely.
// `reached` is what it reaches, as reachable_from gives it, `components` the
// graph's, `least` as for undefined_causes and `causes` what that gives; `odds`
// the graph's, whose growths are taken where shown.
bool ends_surely_but_for(const Category_graph& graph, const Components& components,
                         const std::vector<bool>& reached, const std::vector<std::size_t>& least,
                         const std::vector<Index>& causes, const Branching& odds);

#endif
