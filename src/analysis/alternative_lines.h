// SPDX-License-Identifier: MIT
// Where each alternative of the category graph stands in its file.
#ifndef GRAMMAR_ALTERNATIVE_LINES_H
#define GRAMMAR_ALTERNATIVE_LINES_H

#include <vector>

#include "analysis/graph.h"
#include "core/names.h"

// The file line of each alternative, numbered as in Category_graph, from the
// category of each line read; 0 for an alternative without one.
std::vector<long> alternative_lines(const Category_graph& graph, const std::vector<Index>& line_categories);

#endif
