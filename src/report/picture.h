// SPDX-License-Identifier: MIT
// The picture of a grammar's categories in Graphviz's DOT language.
#ifndef GRAMMAR_PICTURE_H
#define GRAMMAR_PICTURE_H

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/analysis.h"

// The category graph in Graphviz's DOT language.
std::string dot_picture(const Analysis& analysis);

// One edge's line in a picture: the nodes it joins and where its line ends.
struct Dot_edge {
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t end = 0;
};
// The picture, and where its lines end in it: the head's, each node's (by category) and each edge's;
// what follows the last edge closes the graph. A part of the picture is cut from these without reading DOT.
struct Dot_lines {
    std::string text;
    std::size_t head_end = 0;
    std::vector<std::size_t> node_ends;
    std::vector<Dot_edge> edges;
};
Dot_lines dot_lines(const Analysis& analysis);

#endif
