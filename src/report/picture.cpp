// SPDX-License-Identifier: MIT
// The picture of a grammar's categories in Graphviz's DOT language.
#include "report/picture.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/messages.h"

namespace {

// A name as a DOT string that dot shows as the findings write it: escaped as
// they escape it, then DOT's own quote and backslash, and `&` too, since dot
// reads entities such as "&amp;" in every label.
std::string dot_string(std::string_view name) {
    if (name.empty()) return '"' + std::string(empty_name_label) + '"';
    std::string s = "\"";
    for (const char c : escaped(name)) {
        if (c == '&') {
            s += "&amp;";
            continue;
        }
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + '"';
}

std::string node_attributes(const Analysis& analysis, std::size_t c) {
    std::string attributes = "label=" + dot_string(*analysis.graph.names.names[c]);
    if (c >= analysis.graph.names.defined) {
        attributes += ", style=dashed, color=red, fontcolor=red";
    } else if (!analysis.reachable[c]) {
        attributes += ", color=grey, fontcolor=grey";
    } else if (c == analysis.start) {
        attributes += ", style=bold";
    }
    if (analysis.components.cyclic[c]) attributes += ", peripheries=2";
    return attributes;
}

// One edge per category used, labelled with how often.
void add_edges(Dot_lines& dot, const Analysis& analysis, std::size_t c, std::vector<std::size_t>& count) {
    const Category_graph& graph = analysis.graph;
    std::vector<std::size_t> targets;
    for (std::size_t u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u)
        if (count[graph.uses[u]]++ == 0) targets.push_back(graph.uses[u]);
    for (const std::size_t w : targets) {
        dot.text += "  n" + std::to_string(c) + " -> n" + std::to_string(w) + " [label=\"" +
                    std::to_string(count[w]) + "\"" +
                    (analysis.reachable[c] ? "" : ", color=grey, fontcolor=grey") + "];\n";
        dot.edges.push_back({c, w, dot.text.size()});
        count[w] = 0;
    }
}

}  // namespace

std::string dot_picture(const Analysis& analysis) { return dot_lines(analysis).text; }

Dot_lines dot_lines(const Analysis& analysis) {
    const Category_graph& graph = analysis.graph;
    Dot_lines dot;
    dot.text =
        "digraph grammar {\n"
        "  node [shape=box, fontname=\"Helvetica\"];\n"
        "  edge [fontname=\"Helvetica\", fontsize=10];\n";
    dot.head_end = dot.text.size();
    for (std::size_t c = 0; c < size_of(graph); ++c) {
        dot.text += "  n" + std::to_string(c) + " [" + node_attributes(analysis, c) + "];\n";
        dot.node_ends.push_back(dot.text.size());
    }
    std::vector<std::size_t> count(size_of(graph), 0);
    for (std::size_t c = 0; c < graph.names.defined; ++c) add_edges(dot, analysis, c, count);
    dot.text += "}\n";
    return dot;
}
