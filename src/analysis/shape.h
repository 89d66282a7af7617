// SPDX-License-Identifier: MIT
// What the checker's analysis and the sentences' parsing both start from: graph, start, reach, fewest words.
#ifndef GRAMMAR_SHAPE_H
#define GRAMMAR_SHAPE_H

#include <vector>

#include "analysis/graph.h"
#include "analysis/least_costs.h"
#include "core/names.h"
#include "grammar_types.h"

// The grammar as both first take it, built once for either.
struct Shape {
    Category_graph graph;
    Index start = 0;              // see start_of
    std::vector<bool> reachable;  // from the start; none without one
    Least_costs least_words;      // per category its fewest words and the alternative they take
};
Shape shape_of(const Grammar& g);

#endif
