// SPDX-License-Identifier: MIT
// What grammar-check finds in a grammar file, line by line, and the picture of its categories.
#include "findings.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The line of each alternative, numbered as in the category graph: the lines of
// each category in file order, the categories in the grammar's order.
std::vector<long> lines_of_alternatives(const File_grammar& file, const Names& names) {
    const std::vector<Index>& category_of_line = file.line_categories;
    std::vector<std::size_t> slot(names.defined + 1, 0);  // per category: where its lines go
    for (const Index c : category_of_line) ++slot[c + 1];
    std::partial_sum(slot.begin(), slot.end(), slot.begin());
    std::vector<long> lines(category_of_line.size());
    long line = 1;
    for (const Index c : category_of_line) lines[slot[c]++] = line++;
    return lines;
}

// Per category: the line of its first use, or 0 where it is never used.
std::vector<long> first_use_lines(const Category_graph& graph, const std::vector<long>& line_of) {
    std::vector<long> first(size_of(graph), 0);
    for (std::size_t a = 0; a + 1 < graph.first_use.size(); ++a)
        for (std::size_t u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u) {
            long& line = first[graph.uses[u]];
            if (line == 0 || line_of[a] < line) line = line_of[a];
        }
    return first;
}

struct Checked {
    const File_grammar& file;
    const Analysis& analysis;
    std::vector<long> line_of;  // per alternative
    std::vector<Finding> findings;
};

void reading_findings(Checked& c) {
    if (c.file.byte_order_mark) c.findings.push_back({1, Level::fehler, byte_order_mark_finding()});
    if (c.file.reading.end == Reading_end::line_too_long)
        c.findings.push_back({c.file.reading.line_number, Level::warnung, line_too_long_finding()});
    std::size_t blank = 0;
    long first_blank = 0;
    // The empty name comes first in the grammar's order.
    const bool has_empty_name = !c.file.grammar.empty() && c.file.grammar.begin()->first.empty();
    for (std::size_t i = 0; has_empty_name && i < c.file.line_categories.size(); ++i)
        if (c.file.line_categories[i] == 0 && blank++ == 0) first_blank = static_cast<long>(i) + 1;
    if (blank != 0) c.findings.push_back({first_blank, Level::hinweis, blank_lines_finding(blank)});
}

void undefined_findings(Checked& c) {
    const Grammar& g = c.file.grammar;
    const Category_graph& graph = c.analysis.graph;
    const std::vector<long> first_use = first_use_lines(graph, c.line_of);
    const std::map<std::string, std::vector<std::string>> undefined = undefined_categories(g);
    // A suggestion is sought among all categories; past this many words that would
    // cost the square of a large grammar's size.
    constexpr std::size_t most_suggestions = 1000;
    std::vector<const std::string*> suggested_for;
    for (auto it = undefined.begin(); it != undefined.end() && suggested_for.size() < most_suggestions; ++it)
        suggested_for.push_back(&it->first);
    const std::vector<const std::string*> nearest = nearest_categories(g, suggested_for);
    std::size_t i = 0;
    std::vector<const std::string*> users;
    for (const auto& [word, user_names] : undefined) {
        const Index number = number_of(graph.names, word);
        const long line = number != no_category ? first_use[number] : 1;
        users.clear();
        for (const std::string& user : user_names) users.push_back(&user);
        const std::string* near = i < nearest.size() ? nearest[i] : nullptr;
        ++i;
        c.findings.push_back({line, Level::fehler, undefined_finding(word, users, near)});
    }
}

void category_findings(Checked& c) {
    const Category_graph& graph = c.analysis.graph;
    const bool has_start = c.analysis.start < graph.names.defined;
    for (std::size_t k = 0; k < graph.names.defined; ++k) {
        const std::string& name = *graph.names.names[k];
        const long line = c.line_of[graph.first_alternative[k]];
        if (name.empty()) continue;  // told with the blank lines
        if (!bracketed(name)) {
            c.findings.push_back({line, Level::warnung, unbracketed_finding(name)});
        } else if (has_start && !c.analysis.reachable[k]) {
            c.findings.push_back({line, Level::warnung, unreachable_finding(name)});
        } else if (has_start && c.analysis.least[k] == never_ends) {
            c.findings.push_back({line, Level::fehler, cannot_end_finding(name)});
        }
    }
}

std::size_t alternatives_count(const Grammar& g) {
    std::size_t count = 0;
    for (const auto& [name, alternatives] : g) count += alternatives.size();
    return count;
}

void odds_findings(Checked& c) {
    const Analysis& analysis = c.analysis;
    const std::size_t s = analysis.start;
    if (s >= analysis.graph.names.defined || analysis.least[s] == never_ends) return;
    const long line = c.line_of[analysis.graph.first_alternative[s]];
    const Odds& odds = analysis.odds;
    if (!odds.ends_surely[s]) {
        c.findings.push_back({line, Level::fehler, ends_only_with_finding(odds.ends[s], odds.converged)});
    } else if (std::isinf(odds.mean_words[s])) {
        c.findings.push_back({line, Level::warnung, infinite_mean_finding()});
    } else {
        const Grammar& g = c.file.grammar;
        c.findings.push_back(
            {line, Level::hinweis,
             summary_finding(g.size(), alternatives_count(g), analysis.least[s], odds.mean_words[s])});
    }
}

// A line given twice takes two shares of the choice; that is meant, but worth a
// word. Sorting a category's alternatives by their words puts equal ones side by
// side, the first in the file leading.
void duplicates_in(Checked& c, const std::string& name, const Rule_collection& alternatives,
                   std::size_t first) {
    std::vector<std::size_t> order(alternatives.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return alternatives[x] < alternatives[y]; });
    std::size_t original = 0;
    for (std::size_t j = 1; j < order.size(); ++j) {
        if (alternatives[order[j]] != alternatives[order[original]]) {
            original = j;
            continue;
        }
        c.findings.push_back({c.line_of[first + order[j]], Level::hinweis,
                              duplicate_finding(c.line_of[first + order[original]], name)});
    }
}

void duplicate_findings(Checked& c) {
    std::size_t first = 0;  // the category's first alternative, numbered as in the graph
    for (const auto& [name, alternatives] : c.file.grammar) {
        if (!name.empty()) duplicates_in(c, name, alternatives, first);  // blank lines are told apart
        first += alternatives.size();
    }
}

}  // namespace

std::vector<Finding> findings_of(const File_grammar& file, const Analysis& analysis) {
    Checked c{file, analysis, lines_of_alternatives(file, analysis.graph.names), {}};
    reading_findings(c);
    undefined_findings(c);
    category_findings(c);
    odds_findings(c);
    duplicate_findings(c);
    std::stable_sort(c.findings.begin(), c.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return std::move(c.findings);
}

Report report_of(std::string_view file_name, const std::vector<Finding>& findings) {
    std::size_t errors = 0;
    std::size_t warnings = 0;
    Report report;
    for (const Finding& f : findings) {
        errors += f.level == Level::fehler ? 1 : 0;
        warnings += f.level == Level::warnung ? 1 : 0;
        report.text += finding_line(file_name, f.line, f.level, f.text);
    }
    report.text += findings_summary(errors, warnings);
    report.clean = errors == 0;
    return report;
}

namespace {

// A name as a DOT string: escaped as messages escape it and for XML, since
// dot writes labels into SVG as they are; then DOT's own quote and backslash.
std::string dot_string(std::string_view name) {
    if (name.empty()) return "\"(leerer Name)\"";
    std::string s = "\"";
    for (const char c : escaped_for_xml(name)) {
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
void add_edges(std::string& dot, const Analysis& analysis, std::size_t c, std::vector<std::size_t>& count) {
    const Category_graph& graph = analysis.graph;
    std::vector<std::size_t> targets;
    for (std::size_t u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u)
        if (count[graph.uses[u]]++ == 0) targets.push_back(graph.uses[u]);
    for (const std::size_t w : targets) {
        dot += "  n" + std::to_string(c) + " -> n" + std::to_string(w) + " [label=\"" +
               std::to_string(count[w]) + "\"" +
               (analysis.reachable[c] ? "" : ", color=grey, fontcolor=grey") + "];\n";
        count[w] = 0;
    }
}

}  // namespace

std::string dot_picture(const Analysis& analysis) {
    const Category_graph& graph = analysis.graph;
    std::string dot =
        "digraph grammar {\n"
        "  node [shape=box, fontname=\"Helvetica\"];\n"
        "  edge [fontname=\"Helvetica\", fontsize=10];\n";
    for (std::size_t c = 0; c < size_of(graph); ++c)
        dot += "  n" + std::to_string(c) + " [" + node_attributes(analysis, c) + "];\n";
    std::vector<std::size_t> count(size_of(graph), 0);
    for (std::size_t c = 0; c < graph.names.defined; ++c) add_edges(dot, analysis, c, count);
    return dot + "}\n";
}
