// SPDX-License-Identifier: MIT
// Every text the two programs write besides the listing and the sentences, in one place.
#ifndef GRAMMAR_MESSAGES_H
#define GRAMMAR_MESSAGES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_lines.h"
#include "core/names.h"
#include "grammar_errors.h"

// A name or file name as messages, findings and pictures show it: every byte
// that is not part of valid UTF-8, and every byte of a control, format or
// separator character (C0, DEL, C1, U+00AD, U+200B-U+200F, U+2028-U+202E,
// U+2060-U+2064, U+2066-U+206F, U+FEFF) and of U+FFFE and U+FFFF, as \xhh, and
// a backslash as \\, so that no name can steer the terminal, hide, or pass for
// another.
std::string escaped(std::string_view name);

// A count with its noun in the number the count takes: "1 Warnung", "3 Warnungen".
std::string with_noun(std::size_t count, const char* one, const char* many);

// Reading a file
std::string open_error_reason(int error);
std::string open_failure(std::string_view in_datei, int error);              // two lines
std::string reading_cut(std::string_view in_datei, const Reading& reading);  // a line, or empty
extern const char* const out_of_memory;
extern const char* const write_error;
extern const char* const empty_name_label;  // how pictures show the empty name

// The diagnosis of a failed run. Names are cut to a readable width and escaped.
struct Name_list {
    std::vector<const std::string*> first;  // the names shown
    std::size_t count = 0;                  // of all names, shown or not
};
// How many names a list shows at most, in the findings and the diagnosis alike.
constexpr std::size_t most_names = 10;
// The first `most` of the names numbered `numbers`, and how many there are.
Name_list first_names(const Names& names, const std::vector<Index>& numbers, std::size_t most);
std::string undefined_line(const std::string& word, const Name_list& users, const std::string* nearest);
std::string how_many_more_line(std::size_t count, std::size_t count_shown);  // empty when none are left
std::string mark_line(std::string_view name_after_mark);
// `cause`, when given, is the undefined word that keeps the category from ending.
std::string cannot_end_line(const std::string& name, const std::string* cause);
// Each as the finding of the same name says it.
std::string shortest_exceeds_line(Bound bound, const std::string& least, std::size_t allowed);
std::string all_can_end_line();
// `chance` as figures.h writes it.
std::string ends_only_with_line(const std::string& chance, bool converged);
// Whether a sentence ends surely stayed open; it ends at least with `least`.
std::string surely_undecided_line(const std::string& least);
std::string infinite_mean_line();
std::string recursive_line(const Name_list& recursive);

// grammar-check
extern const char* const check_usage;
std::string check_help();
extern const char* const check_version;
std::string unknown_option(std::string_view option);
std::string second_file(std::string_view file);
std::string empty_file_name();
std::string missing_argument(std::string_view option);
std::string outputs_together();
std::string both_from_standard_input();
std::string read_error_line(std::string_view file, long line_number);

enum class Level { fehler, warnung, hinweis };
const char* level_name(Level level);
std::string finding_line(std::string_view file, long line, Level level, std::string_view text);
std::string findings_summary(std::size_t errors, std::size_t warnings);

// `alone`: the mark is a word of its own.
std::string byte_order_mark_finding(bool alone);
std::string line_too_long_finding();
// The same, when the lines read use what they do not define: what is missing may
// stand in the lines ignored. `no_sentence`: they make no sentence at all.
std::string cut_short_finding(bool no_sentence);
std::string blank_lines_finding(std::size_t count);
std::string undefined_finding(const std::string& word, const Name_list& users, const std::string* nearest);
std::string unbracketed_finding(const std::string& name);
// `used`, when given, is an undefined word so near the name that it may be meant.
std::string unreachable_finding(const std::string& name, const std::string* used);
std::string cannot_end_finding(const std::string& name, const std::string* cause);
// `undefined`, when it names any, are the undefined words that alone keep a
// sentence from ending surely.
std::string ends_only_with_finding(const std::string& chance, bool converged, const Name_list& undefined);
std::string surely_undecided_finding(const std::string& least);
std::string infinite_mean_finding();
// `shortest` as figures.h writes a least count.
std::string summary_finding(std::size_t categories, std::size_t alternatives, const std::string& shortest,
                            const std::string& mean_words);
// How varied the sentences are: `count` as figures.h writes it, or none when
// there are infinitely many, and the chance that two are one derivation.
std::string variety_finding(const std::string* count, const std::string& coincidence);
// Every sentence, or every one that takes this alternative, needs `least` (as
// figures.h writes what every sentence takes at least) of what `bound` counts,
// where `allowed` are allowed.
std::string shortest_exceeds_finding(Bound bound, const std::string& least, std::size_t allowed);
std::string alternative_exceeds_finding(Bound bound, const std::string& least, std::size_t allowed);
// Each bound can be met alone, but no sentence meets these at once; or none of the
// cheapest sentences found does, and perhaps none can.
struct Limit {
    Bound bound;
    std::size_t allowed;
};
std::string fits_none_finding(const std::vector<Limit>& limits);
std::string fits_none_line(const std::vector<Limit>& limits);
std::string perhaps_none_finding(const std::vector<Limit>& limits);
std::string perhaps_none_line(const std::vector<Limit>& limits);
// A sentence takes on average more than `bound` allows; `mean` as figures.h writes it.
std::string mean_exceeds_finding(Bound bound, const std::string& mean, std::size_t allowed);
// A sentence takes on average a 24th of what `bound` allows or more, so that the
// 24 sentences of a run together take as much on average.
std::string mean_near_bound_finding(Bound bound, const std::string& mean, std::size_t allowed);
// `more` identical alternatives besides the one at this line.
std::string duplicate_finding(long first_line, const std::string& category, std::size_t more);
std::string more_findings(std::size_t count);

#endif
