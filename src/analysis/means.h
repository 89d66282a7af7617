// SPDX-License-Identifier: MIT
// The mean length of a component's expansions, once the components it uses are settled.
#ifndef GRAMMAR_MEANS_H
#define GRAMMAR_MEANS_H

#include <cstddef>
#include <vector>

#include "analysis/branching.h"
#include "analysis/graph.h"
#include "analysis/mean_system.h"
#include "core/names.h"

// One component's categories, with their numbers within it (no_category elsewhere).
struct Component {
    const Index* begin;
    const Index* end;
    const std::vector<Index>& local;
};

inline std::size_t size_of(const Component& component) {
    return static_cast<std::size_t>(component.end - component.begin);
}

// The component's mean matrix, its members numbered as within it.
Mean_rows mean_rows(const Category_graph& graph, const Component& component);
// The means of a component that ends surely and shrinks, from its rows and the
// witness that it shrinks, given the means of all it uses outside.
void settle_means(const Category_graph& graph, const Component& component, const Mean_rows& rows,
                  const std::vector<double>& witness, Branching& odds);
// The mean of a component's one category outside every cycle, that ends surely,
// straight from those of its uses: when all of them are finite.
void settle_mean_alone(const Category_graph& graph, const Component& component, Branching& odds);

#endif
