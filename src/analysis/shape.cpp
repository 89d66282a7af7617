// SPDX-License-Identifier: MIT
// What the checker's analysis and the sentences' parsing both start from: graph, start, reach, fewest words.
#include "analysis/shape.h"

#include <utility>

Shape shape_of(const Grammar& g) {
    Shape shape;
    shape.graph = category_graph(g);
    shape.start = start_of(shape.graph);
    shape.reachable = reachable_from(shape.graph, shape.start);
    shape.least_words = least_costs(shape.graph, {}, only(Bound::words));
    return shape;
}
