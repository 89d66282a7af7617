// SPDX-License-Identifier: MIT
// What grammar-check finds in a grammar file, line by line.
#include "report/findings.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "analysis/alternative_lines.h"
#include "analysis/branching.h"
#include "analysis/culprits.h"
#include "analysis/fit.h"
#include "analysis/least_costs.h"
#include "analysis/lengths.h"
#include "analysis/suggestions.h"
#include "analysis/undefined_words.h"
#include "core/bounds.h"
#include "numbers/directed.h"
#include "report/figures.h"

namespace {

struct Checked {
    const File_grammar& file;
    const Analysis& analysis;
    const Amounts& bounds;
    std::vector<long> line_of;              // per alternative
    std::vector<bool> considered;           // per category and undefined word
    std::vector<Undefined_word> undefined;  // the undefined words considered, by name
    std::vector<Index> causes;              // see undefined_causes
    // The file was cut short before all its lines were read and the lines read
    // use what they do not define: no word is called undefined, since it may
    // stand in the lines ignored, and the cut is the one fault.
    bool blame_the_cut = false;
    std::vector<Finding> findings;
};

bool start_defined(const Checked& c) { return c.analysis.start < c.analysis.graph.names.defined; }

bool start_ends(const Checked& c) {
    return start_defined(c) && c.analysis.least[c.analysis.start] != never_ends;
}

void reading_findings(Checked& c) {
    if (c.file.byte_order_mark) {
        const std::string& first_name = *c.analysis.graph.names.names[c.file.line_categories.front()];
        c.findings.push_back({1, Level::fehler, byte_order_mark_finding(first_name == byte_order_mark)});
    }
    const long cut = c.file.reading.line_number;
    if (c.blame_the_cut)
        c.findings.push_back({cut, Level::fehler, cut_short_finding(!start_ends(c))});
    else if (c.file.reading.end == Reading_end::line_too_long)
        c.findings.push_back({cut, Level::warnung, line_too_long_finding()});
    std::size_t blank = 0;
    long first_blank = 0;
    // The empty name comes first in the grammar's order.
    const bool has_empty_name = !c.file.grammar.empty() && c.file.grammar.begin()->first.empty();
    for (std::size_t i = 0; has_empty_name && i < c.file.line_categories.size(); ++i)
        if (c.file.line_categories[i] == 0 && blank++ == 0) first_blank = static_cast<long>(i) + 1;
    if (blank != 0) c.findings.push_back({first_blank, Level::hinweis, blank_lines_finding(blank)});
}

// What is said stays bounded whatever the grammar: at most this many findings
// of one kind, then one of the same level that counts the rest (and counts as
// them in the summary), and most_names names in a list.
constexpr std::size_t most_of_a_kind = 100;

// Adds the findings of one kind, in the order of their lines, up to the bound.
void add_bounded(Checked& c, std::vector<Finding>&& kind) {
    std::stable_sort(kind.begin(), kind.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    if (kind.size() > most_of_a_kind) {
        const Finding& first_untold = kind[most_of_a_kind];
        const std::size_t more = kind.size() - most_of_a_kind;
        Finding rest{first_untold.line, first_untold.level, more_findings(more), more};
        kind.resize(most_of_a_kind);
        kind.push_back(std::move(rest));
    }
    c.findings.insert(c.findings.end(), std::make_move_iterator(kind.begin()),
                      std::make_move_iterator(kind.end()));
}

// Per category and undefined word: the earliest line at which a category
// considered uses it, or 0 where none does.
std::vector<long> lines_first_used(const Checked& c) {
    const Category_graph& graph = c.analysis.graph;
    std::vector<long> first(size_of(graph), 0);
    for (Index user = 0; user < graph.names.defined; ++user) {
        if (!c.considered[user]) continue;
        for (Index a = graph.first_alternative[user]; a != graph.first_alternative[user + 1]; ++a)
            for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k) {
                long& line = first[graph.uses[k]];
                if (line == 0 || c.line_of[a] < line) line = c.line_of[a];
            }
    }
    return first;
}

// An undefined word to be told of at a line, with the categories considered that use it.
struct Undefined_at {
    long line;
    const std::string* word;
    Name_list users;
};

void undefined_findings(Checked& c) {
    if (c.blame_the_cut) return;
    const Category_graph& graph = c.analysis.graph;
    const std::vector<long> line_first_used = lines_first_used(c);
    std::vector<Undefined_at> told;
    for (const Undefined_told& word : undefined_told(graph, c.undefined))
        told.push_back(word.used != nullptr
                           ? Undefined_at{line_first_used[word.used->word], word.word,
                                          first_names(graph.names, word.used->users, most_names)}
                           : Undefined_at{1, word.word, {}});
    // By line, and the missing "<sentence>", which nothing uses, first on the first.
    const auto order = [](const Undefined_at& u) { return std::make_pair(u.line, u.users.count != 0); };
    std::stable_sort(told.begin(), told.end(),
                     [&](const Undefined_at& a, const Undefined_at& b) { return order(a) < order(b); });
    // Near names are sought only for the words told of: each search is a walk through all categories.
    std::vector<const std::string*> words;
    for (std::size_t i = 0; i < told.size() && i < most_of_a_kind; ++i) words.push_back(told[i].word);
    const std::vector<const std::string*> nearest = nearest_categories(c.file.grammar, words);
    std::vector<Finding> kind;
    for (std::size_t i = 0; i < told.size(); ++i)
        kind.push_back(
            {told[i].line, Level::fehler,
             undefined_finding(*told[i].word, told[i].users, i < nearest.size() ? nearest[i] : nullptr)});
    add_bounded(c, std::move(kind));
}

// The undefined words that unreachable names are compared with, at most: each
// comparison is a walk through a name.
constexpr std::size_t most_words_compared = 1000;

// Per unreachable category of the first that are told of, an undefined word so
// near its name that the one may be meant for the other.
std::vector<const std::string*> used_near(const Checked& c) {
    const Category_graph& graph = c.analysis.graph;
    std::vector<const std::string*> undefined;
    for (const Undefined_word& word : c.undefined) undefined.push_back(graph.names.names[word.word]);
    undefined.resize(std::min(undefined.size(), most_words_compared));
    std::vector<std::pair<long, Index>> unreachable;  // line, category
    for (Index k = 0; k < graph.names.defined; ++k)
        if (!c.analysis.reachable[k] && bracketed(*graph.names.names[k]))
            unreachable.emplace_back(c.line_of[graph.first_alternative[k]], k);
    const std::size_t told = std::min(unreachable.size(), most_of_a_kind);
    std::partial_sort(unreachable.begin(), unreachable.begin() + static_cast<std::ptrdiff_t>(told),
                      unreachable.end());
    std::vector<const std::string*> names;
    for (std::size_t i = 0; i < told; ++i) names.push_back(graph.names.names[unreachable[i].second]);
    const std::vector<const std::string*> found = first_near_words(names, undefined);
    std::vector<const std::string*> near(graph.names.defined, nullptr);
    for (std::size_t i = 0; i < told; ++i) near[unreachable[i].second] = found[i];
    return near;
}

void category_findings(Checked& c) {
    const Category_graph& graph = c.analysis.graph;
    const bool has_start = start_defined(c);
    const std::vector<const std::string*> near = has_start ? used_near(c) : std::vector<const std::string*>();
    std::vector<Finding> unbracketed;
    std::vector<Finding> unreachable;
    for (std::size_t k = 0; k < graph.names.defined; ++k) {
        const std::string& name = *graph.names.names[k];
        const long line = c.line_of[graph.first_alternative[k]];
        if (name.empty()) continue;  // told with the blank lines
        if (!bracketed(name)) {
            unbracketed.push_back({line, Level::warnung, unbracketed_finding(name)});
        } else if (has_start && !c.analysis.reachable[k]) {
            unreachable.push_back({line, Level::warnung, unreachable_finding(name, near[k])});
        }
    }
    add_bounded(c, std::move(unbracketed));
    add_bounded(c, std::move(unreachable));
}

void endless_findings(Checked& c) {
    if (!start_defined(c)) return;
    const Category_graph& graph = c.analysis.graph;
    const std::vector<Index>& causes = c.causes;
    std::vector<Finding> endless;
    for (const Index k : endless_categories(graph, c.analysis.least, c.considered)) {
        const std::string& name = *graph.names.names[k];
        const long line = c.line_of[graph.first_alternative[k]];
        if (causes[k] == no_category) {
            endless.push_back({line, Level::fehler, cannot_end_finding(name, nullptr)});
        } else if (!c.blame_the_cut) {
            // Told, but not as a fault of its own: the undefined word is that.
            endless.push_back({line, Level::hinweis, cannot_end_finding(name, graph.names.names[causes[k]])});
        }
    }
    add_bounded(c, std::move(endless));
}

// The undefined words, when they alone keep a sentence from ending surely.
Name_list undefined_to_blame(const Checked& c) {
    Name_list blamed;
    if (c.undefined.empty() ||
        !ends_surely_but_for(c.analysis.graph, c.analysis.components, c.analysis.reachable, c.analysis.least,
                             c.causes, c.analysis.odds))
        return blamed;
    blamed.count = c.undefined.size();
    for (std::size_t k = 0; k < c.undefined.size() && k < most_names; ++k)
        blamed.first.push_back(c.analysis.graph.names.names[c.undefined[k].word]);
    return blamed;
}

// How large the grammar is, and how long its sentences are at least and on average.
std::string summary_finding_of(const Analysis& analysis) {
    const Category_graph& graph = analysis.graph;
    const Index s = analysis.start;
    const std::size_t shortest = analysis.least[s];
    const double low = shortest == saturated ? least_costs_below(graph, {}, Bound::words)[s] : 0;
    const std::size_t alternatives = graph.first_alternative.back();  // one past the last
    return summary_finding(graph.names.defined, alternatives, least_text(shortest, low),
                           mean_text(analysis, s));
}

void odds_findings(Checked& c) {
    const Analysis& analysis = c.analysis;
    const Index s = analysis.start;
    if (!start_ends(c)) return;
    const long line = c.line_of[analysis.graph.first_alternative[s]];
    const Branching& odds = analysis.odds;
    switch (how_it_ends(odds, s)) {
        case Ending::undecided:
            c.findings.push_back(
                {line, Level::warnung, surely_undecided_finding(chance_at_least_text(odds, s))});
            return;
        case Ending::not_surely: {
            // Where undefined words alone are to blame, their findings are the fault.
            const Name_list blamed = undefined_to_blame(c);
            if (blamed.count != 0 && c.blame_the_cut) return;
            c.findings.push_back({line, blamed.count == 0 ? Level::fehler : Level::hinweis,
                                  ends_only_with_finding(chance_text(analysis, s), odds.converged, blamed)});
            return;
        }
        case Ending::infinite_mean:
            c.findings.push_back({line, Level::warnung, infinite_mean_finding()});
            return;
        case Ending::finite_mean:
            c.findings.push_back({line, Level::hinweis, summary_finding_of(analysis)});
            return;
    }
}

// For a grammar whose sentences end surely: how many different ones there can
// be, and how likely two are alike.
void variety_findings(Checked& c) {
    const Variety& variety = c.analysis.variety;
    const Index s = c.analysis.start;
    if (!variety.known || s >= c.analysis.graph.names.defined) return;
    const std::string count = count_text(variety.sentences);
    c.findings.push_back({c.line_of[c.analysis.graph.first_alternative[s]], Level::hinweis,
                          variety_finding(variety.infinite ? nullptr : &count, coincidence_text(variety))});
}

// The same as figures.h writes it; where it saturated, from lower bounds.
std::string alternative_least_text(const Category_graph& graph, const Fit& fit, const Bound_least& b, Index a,
                                   std::size_t least) {
    if (least != saturated) return at_least_text(least, 0);
    const std::vector<double> low = least_below(fit, graph, b);
    double sum = 0;
    for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k)
        sum = std::max(sum, low[graph.uses[k]]);
    return at_least_text(least, sum);
}

// The earliest alternative reached from <sentence> that needs more than is
// allowed; a finding without a line where there is none.
Finding first_alternative_past(const Checked& c, const Fit& fit, const Bound_least& b) {
    const Category_graph& graph = c.analysis.graph;
    long first_line = 0;
    Index first = 0;
    std::size_t least = 0;
    for (Index k = 0; k < graph.names.defined; ++k) {
        if (!c.analysis.reachable[k]) continue;
        for (Index a = graph.first_alternative[k]; a != graph.first_alternative[k + 1]; ++a) {
            if (first_line != 0 && c.line_of[a] >= first_line) continue;
            const std::size_t cost = alternative_least(graph, fit, b, a);
            if (cost <= b.limit.allowed || cost == never_ends) continue;
            first_line = c.line_of[a];
            first = a;
            least = cost;
        }
    }
    if (first_line == 0) return {0, Level::warnung, {}};
    return {first_line, Level::warnung,
            alternative_exceeds_finding(b.limit.bound, alternative_least_text(graph, fit, b, first, least),
                                        b.limit.allowed)};
}

// A sentence that takes on average as much as a bound allows, or more, fails
// often; so do the runs whose 24 sentences together take as much on average
// (a mean of 398 words against 400 fails nearly every run), unless no sentence
// takes more than the bound allows. Both are worth a warning. The means of characters
// and expansions are sought only where they could be (no sentence has more
// characters than words times its longest word) and where they are quick to find.
void mean_findings(Checked& c, const Fit& fit, long line) {
    const Analysis& analysis = c.analysis;
    const Index s = analysis.start;
    if (!analysis.odds.ends_surely[s] || !analysis.odds.mean_finite[s]) return;
    const bool quick = largest_component(analysis) <= most_members_weighed;
    const double most_characters =
        times_above(analysis.odds.mean_high[s], static_cast<double>(longest_plain_word(c.file.grammar)));
    for (const Bound_least& b : fit.bounds) {
        if (b.limit.bound != Bound::words && !quick) continue;
        if (b.limit.bound == Bound::characters && !(most_characters > static_cast<double>(b.limit.allowed)))
            continue;
        std::optional<Analysis> recounted;
        if (b.limit.bound != Bound::words) {
            const std::optional<std::vector<Index>> plain =
                plain_counts(fit, b.limit.bound, analysis.graph.plain_words.size());
            if (!plain) continue;
            recounted = with_plain_counts(analysis, *plain);
        }
        const Analysis& by = recounted ? *recounted : analysis;
        if (!by.odds.mean_finite[s]) continue;
        const auto allowed = static_cast<double>(b.limit.allowed);
        if (by.odds.mean_low[s] >= allowed)
            c.findings.push_back({line, Level::warnung,
                                  mean_exceeds_finding(b.limit.bound, mean_text(by, s), b.limit.allowed)});
        else if (by.odds.mean_low[s] * sentences_per_run >= allowed &&
                 most_taken(by.graph, analysis.components, analysis.reachable, s) > b.limit.allowed)
            c.findings.push_back({line, Level::warnung,
                                  mean_near_bound_finding(b.limit.bound, mean_text(by, s), b.limit.allowed)});
    }
}

// A grammar none of whose sentences fits a bound of the program's, or all of
// them at once, is an error at <sentence>; one alternative that cannot fit is a
// warning at its line, and so is a grammar where no sentence was found that
// fits all bounds at once, but none was ruled out.
void bound_findings(Checked& c) {
    const Category_graph& graph = c.analysis.graph;
    const Index s = c.analysis.start;
    const Fit fit = fit_of(c.file.grammar, graph, s, c.bounds, {c.analysis.least, c.analysis.least_by});
    if (fit.fitting == Fitting::does_not_end) return;
    const long line = c.line_of[graph.first_alternative[s]];
    for (const Bound_least& b : fit.bounds) {
        if (b.least.cost[s] > b.limit.allowed) {
            c.findings.push_back({line, Level::fehler,
                                  shortest_exceeds_finding(b.limit.bound, bound_least_text(fit, graph, b, s),
                                                           b.limit.allowed)});
        } else if (Finding past = first_alternative_past(c, fit, b); past.line != 0) {
            c.findings.push_back(std::move(past));
        }
    }
    if (fit.fitting == Fitting::fits_none)
        c.findings.push_back({line, Level::fehler, fits_none_finding(limits_of(fit.together, c.bounds))});
    if (fit.fitting == Fitting::perhaps_none)
        c.findings.push_back({line, Level::warnung, perhaps_none_finding(limits_of(fit.together, c.bounds))});
    if (fit.fitting == Fitting::fits || fit.fitting == Fitting::perhaps_none) mean_findings(c, fit, line);
}

// A line given twice takes two shares of the choice; that is meant, but worth a
// word, once per category: at the first repeat among the alternatives [begin,
// end) of category `name`, with the line of what it repeats.
void duplicates_in(Checked& c, const std::string& name, Index begin, Index end, std::vector<Finding>& kind) {
    const std::vector<Index>& first = c.analysis.first_alike;
    long first_repeat = 0;
    long repeated = 0;
    std::size_t repeats = 0;
    for (Index a = begin; a != end; ++a) {
        if (first[a] == a) continue;
        if (repeats++ == 0 || c.line_of[a] < first_repeat) {
            first_repeat = c.line_of[a];
            repeated = c.line_of[first[a]];
        }
    }
    if (repeats != 0)
        kind.push_back({first_repeat, Level::hinweis, duplicate_finding(repeated, name, repeats - 1)});
}

void duplicate_findings(Checked& c) {
    const Category_graph& graph = c.analysis.graph;
    std::vector<Finding> kind;
    for (Index k = 0; k < graph.names.defined; ++k) {
        const std::string& name = *graph.names.names[k];
        if (!name.empty())  // blank lines are told apart
            duplicates_in(c, name, graph.first_alternative[k], graph.first_alternative[k + 1], kind);
    }
    add_bounded(c, std::move(kind));
}

}  // namespace

std::vector<Finding> findings_of(const File_grammar& file, const Analysis& analysis, const Amounts& bounds) {
    Checked c{file,
              analysis,
              bounds,
              alternative_lines(analysis.graph, file.line_categories),
              considered(analysis.graph, analysis.start, analysis.reachable),
              {},
              undefined_causes(analysis.graph, analysis.least),
              false,
              {}};
    c.undefined = undefined_words_used(analysis.graph, c.considered);
    c.blame_the_cut =
        file.reading.end == Reading_end::line_too_long && (!start_defined(c) || !c.undefined.empty());
    reading_findings(c);
    undefined_findings(c);
    category_findings(c);
    endless_findings(c);
    odds_findings(c);
    bound_findings(c);
    variety_findings(c);
    duplicate_findings(c);
    std::stable_sort(c.findings.begin(), c.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return std::move(c.findings);
}

Finding_counts counts_of(const std::vector<Finding>& findings) {
    Finding_counts counts;
    for (const Finding& f : findings) {
        counts.errors += f.level == Level::fehler ? f.count : 0;
        counts.warnings += f.level == Level::warnung ? f.count : 0;
    }
    return counts;
}

Report report_of(std::string_view file_name, const std::vector<Finding>& findings) {
    Report report;
    for (const Finding& f : findings) report.text += finding_line(file_name, f.line, f.level, f.text);
    const Finding_counts counts = counts_of(findings);
    report.text += findings_summary(counts.errors, counts.warnings);
    report.clean = counts.errors == 0;
    return report;
}
