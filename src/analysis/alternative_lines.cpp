// SPDX-License-Identifier: MIT
// Where each alternative of the category graph stands in its file.
#include "analysis/alternative_lines.h"

std::vector<long> alternative_lines(const Category_graph& graph, const std::vector<Index>& line_categories) {
    std::vector<long> lines(graph.plain_words.size(), 0);
    std::vector<Index> seen(graph.names.defined, 0);
    long line = 0;
    for (const Index c : line_categories) {
        ++line;
        if (c >= graph.names.defined) continue;
        const Index a = graph.first_alternative[c] + seen[c]++;
        if (a < graph.first_alternative[c + 1]) lines[a] = line;
    }
    return lines;
}
