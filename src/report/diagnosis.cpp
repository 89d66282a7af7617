// SPDX-License-Identifier: MIT
// The diagnosis: what is missing, endless or recursive in a grammar, and why a run failed.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/branching.h"
#include "analysis/culprits.h"
#include "analysis/fit.h"
#include "analysis/least_costs.h"
#include "analysis/suggestions.h"
#include "analysis/undefined_words.h"
#include "core/bounds.h"
#include "core/file_lines.h"
#include "core/messages.h"
#include "core/names.h"
#include "grammar_diagnosis.h"
#include "report/figures.h"

std::map<std::string, std::vector<std::string>> undefined_categories(const Grammar& g) {
    const Category_graph graph = category_graph(g);
    const std::vector<Undefined_word> used =
        undefined_words_used(graph, std::vector<bool>(graph.names.defined, true));
    std::map<std::string, std::vector<std::string>> ret;
    for (const Undefined_told& w : undefined_told(graph, used)) {
        std::vector<std::string>& users = ret[*w.word];
        if (w.used != nullptr)
            for (const Index c : w.used->users) users.push_back(*graph.names.names[c]);
    }
    return ret;
}

std::map<std::string, std::size_t> min_expansions(const Grammar& g) {
    const std::vector<std::size_t> least = least_costs(g, category_graph(g), Bound::words);
    std::map<std::string, std::size_t> ret;
    auto words = least.begin();
    for (const auto& [name, alternatives] : g) ret.emplace_hint(ret.end(), name, *words++);
    return ret;
}

std::vector<std::string> recursive_categories(const Grammar& g) {
    const Category_graph graph = category_graph(g);
    const std::vector<bool> all(graph.names.defined, true);
    std::vector<std::string> ret;
    for (const Index c : recursive_categories(graph, strong_components(graph), all))
        ret.push_back(*graph.names.names[c]);
    return ret;
}

std::string nearest_category(const Grammar& g, const std::string& word) {
    const std::string* const nearest = nearest_categories(g, {&word}).front();
    return nearest != nullptr ? *nearest : std::string();
}

namespace {

// What is said stays short whatever the grammar: at most this many lines of one
// kind and most_names names on a line, whose names messages cut to 40 bytes. The
// longest diagnosis then takes under 6.4 KB, which leaves room for the other
// messages of a run within 8 KB.
constexpr std::size_t most_lines = 10;

// Each line is built whole, then written: if memory runs out on the way, what
// was said so far stays whole.
void write_line(std::ostream& os, const std::string& line) {
    os.write(line.data(), static_cast<std::streamsize>(line.size()));
}

// The undefined words considered (with "<sentence>", which none uses, when it is
// missing): how many there are, the first in byte-wise order, and per word shown
// the categories considered that use it.
struct Undefined_shown {
    Name_list words;
    std::vector<Name_list> users;
};

Undefined_shown undefined_shown(const Category_graph& graph, const std::vector<bool>& considered) {
    const std::vector<Undefined_word> used = undefined_words_used(graph, considered);
    const std::vector<Undefined_told> told = undefined_told(graph, used);
    Undefined_shown shown;
    shown.words.count = told.size();
    for (std::size_t i = 0; i < told.size() && i < most_lines; ++i) {
        shown.words.first.push_back(told[i].word);
        shown.users.push_back(told[i].used != nullptr
                                  ? first_names(graph.names, told[i].used->users, most_names)
                                  : Name_list{});
    }
    return shown;
}

// A category whose name begins with a UTF-8 byte-order mark: the mark the file
// began with, read as part of its first word; null when there is none, or when
// the mark hid no category that is now missing.
const std::string* marked_category(const Grammar& g) {
    const auto found = g.lower_bound(std::string(byte_order_mark));
    if (found == g.end() ||
        std::string_view(found->first).substr(0, byte_order_mark.size()) != byte_order_mark)
        return nullptr;
    const std::string hidden = found->first.substr(byte_order_mark.size());
    const bool to_blame = hidden.empty() || (bracketed(hidden) && g.count(hidden) == 0);
    return to_blame ? &found->first : nullptr;
}

// What keeps the sentences from fitting the program's bounds: one line for each
// bound that even the fewest words, characters or expansions exceed, or one for
// the bounds that no sentence meets at once. None when some sentence fits them;
// when none found does but none is ruled out, a line that says so goes with the
// odds (`perhaps`).
struct Exceeded {
    std::vector<std::string> lines;
    std::string perhaps;
};

Exceeded bounds_exceeded(const Grammar& g, const Analysis& analysis) {
    const Category_graph& graph = analysis.graph;
    const Index start = analysis.start;
    const Fit fit = fit_of(g, graph, start, generation_bounds, {analysis.least, analysis.least_by});
    Exceeded ret;
    const std::vector<Limit> together = limits_of(fit.together, generation_bounds);
    if (fit.fitting == Fitting::perhaps_none) ret.perhaps = perhaps_none_line(together);
    if (fit.fitting == Fitting::fits_none) ret.lines.push_back(fits_none_line(together));
    if (fit.fitting != Fitting::exceeds_one) return ret;
    for (const Bound_least& b : fit.bounds)
        if (b.least.cost[start] > b.limit.allowed)
            ret.lines.push_back(shortest_exceeds_line(b.limit.bound, bound_least_text(fit, graph, b, start),
                                                      b.limit.allowed));
    return ret;
}

}  // namespace

void explain_undefined(std::ostream& os, const Grammar& g) {
    const Category_graph graph = category_graph(g);
    const std::vector<bool> looked_at = considered(graph, start_of(graph));
    const Undefined_shown shown = undefined_shown(graph, looked_at);
    const std::vector<const std::string*> nearest = nearest_categories(g, shown.words.first);
    for (std::size_t i = 0; i < shown.words.first.size(); ++i)
        write_line(os, undefined_line(*shown.words.first[i], shown.users[i], nearest[i]));
    write_line(os, how_many_more_line(shown.words.count, most_lines));
    if (const std::string* marked = marked_category(g))
        write_line(os, mark_line(std::string_view(*marked).substr(3)));
}

namespace {

// Why a sentence whose shortest form fits still grew too long: it may end only
// with a probability below 1, or surely but with an infinite mean length; only
// otherwise was it chance.
std::string odds_line(const Analysis& analysis) {
    const Index start = analysis.start;
    if (start >= analysis.graph.names.defined) return all_can_end_line();
    const Branching& o = analysis.odds;
    switch (how_it_ends(o, start)) {
        case Ending::undecided:
            return surely_undecided_line(chance_at_least_text(o, start));
        case Ending::not_surely:
            return ends_only_with_line(chance_text(analysis, start), o.converged);
        case Ending::infinite_mean:
            return infinite_mean_line();
        case Ending::finite_mean:
            break;
    }
    return all_can_end_line();
}

// Says which categories can never end, or else which bounds even the shortest
// sentence exceeds; whether it said anything.
bool told_what_cannot_end(std::ostream& os, const Grammar& g, const Analysis& analysis,
                          const std::vector<bool>& looked_at) {
    const Category_graph& graph = analysis.graph;
    const std::vector<Index> causes = undefined_causes(graph, analysis.least);
    const std::vector<Index> endless = endless_categories(graph, analysis.least, looked_at);
    for (std::size_t i = 0; i < endless.size() && i < most_lines; ++i) {
        const Index c = endless[i];
        const std::string* cause = causes[c] == no_category ? nullptr : graph.names.names[causes[c]];
        write_line(os, cannot_end_line(*graph.names.names[c], cause));
    }
    write_line(os, how_many_more_line(endless.size(), most_lines));
    if (!endless.empty() || analysis.start >= graph.names.defined) return !endless.empty();
    const Exceeded exceeded = bounds_exceeded(g, analysis);
    for (const std::string& line : exceeded.lines) write_line(os, line);
    write_line(os, exceeded.perhaps);
    return !exceeded.lines.empty();
}

}  // namespace

void explain_runaway(std::ostream& os, const Grammar& g) {
    const auto [analysis, looked_at] = analyse_considered(g);
    if (told_what_cannot_end(os, g, analysis, looked_at)) return;
    const Category_graph& graph = analysis.graph;
    const std::vector<Index> recursive = recursive_categories(graph, analysis.components, looked_at);
    write_line(os, odds_line(analysis) + recursive_line(first_names(graph.names, recursive, most_names)));
}
