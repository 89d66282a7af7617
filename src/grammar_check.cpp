// grammar-check: what a grammar file will do before it is run, line by line, or
// a picture of its categories in Graphviz's DOT language.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis.h"
#include "file_lines.h"
#include "grammar.h"

namespace {

// Checks a grammar read once from a file or standard input and prints either findings sorted by
// line or a DOT graph. While the lines go by, read_checked notes a hash of each first word;
// lines_of_alternatives later matches those hashes to categories, which gives the alternatives of
// the category graph their line numbers. The findings functions append to one shared vector, and
// findings_of sorts it before write_findings prints it. main turns the outcome into the exit
// status: 0, 1 with errors, or 2 when arguments, reading, line matching or writing fail.
constexpr std::string_view usage = "Aufruf: grammar-check [--dot] [DATEI]\n";
constexpr std::string_view help =
    "Prueft eine Grammatik fuer das Programm grammar, bevor sie benutzt wird: fehlende,\n"
    "unbenutzte und nie endende Kategorien, die Wahrscheinlichkeit, dass ein Satz endet,\n"
    "und seine mittlere Laenge. DATEI ist ohne Angabe grammatik.txt; - liest die\n"
    "Standardeingabe.\n"
    "\n"
    "  --dot      schreibt statt der Befunde den Graphen der Kategorien im DOT-Format\n"
    "             von Graphviz\n"
    "  --help     zeigt diese Hilfe\n"
    "  --version  zeigt die Version\n"
    "\n"
    "Status: 0 ohne Fehler, 1 mit Fehlern, 2 wenn die Datei nicht gelesen werden kann.\n";

// Only fehler makes write_findings return false and the exit status 1; warnings are counted in the
// summary, hints are just printed.
enum class Severity { fehler, warnung, hinweis };

// One message about one line. The text carries no file name, severity word or line feed, since
// write_findings adds them.
struct Finding {
    long line;
    Severity severity;
    std::string text;
};

// The grammar of the file and where its parts are in it.
struct Checked_file {
    Grammar grammar;
    Reading reading;
    // Entry i belongs to line i + 1, blank lines included. lines_of_alternatives counts lines
    // along this vector, so leaving one out would shift all later line numbers.
    std::vector<std::uint64_t> name_hashes;  // of each line read, for finding its category later
    std::vector<long> blank_lines;
    bool byte_order_mark = false;
};

// substr stops at the end of s, so an s shorter than the prefix compares unequal instead of being
// read past its end.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

Checked_file read_checked(std::istream& in) {
    Checked_file file;
    // The callback fills file while the grammar is being built, so one pass yields both; a pipe on
    // standard input could not be read a second time.
    File_grammar read = grammar_of_file_lines(in, [&file](long number, std::string_view line) {
        if (number == 1) file.byte_order_mark = starts_with(line, "\xEF\xBB\xBF");
        const std::string_view name = next_word(line);
        if (name.empty()) file.blank_lines.push_back(number);
        file.name_hashes.push_back(name_hash(name));  // a table look-up here would compete with the reader's
    });
    file.grammar = std::move(read.grammar);
    file.reading = read.reading;
    return file;
}

// Category positions by the hash of their names, in an open-addressed table.
struct Hash_table {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> slots;  // hash, position + 1 (0: free)
    bool distinct = true;                                        // no two names share a hash
};

// Enters each category under its name's hash, stepping to the next slot while one is taken.
// Positions follow the map's order, which is also the order of the graph's defined categories.
Hash_table hash_table(const Grammar& g) {
    // A power of two, so that size - 1 works as a mask, and at least twice the number of
    // categories, so that a free slot always ends the probing. 8 categories get 16 slots, 9 get
    // 32.
    std::size_t size = 16;
    while (size < 2 * g.size()) size *= 2;
    Hash_table table{std::vector<std::pair<std::uint64_t, std::uint32_t>>(size), true};
    std::uint32_t position = 0;
    for (const auto& [name, alternatives] : g) {
        const std::uint64_t h = name_hash(name);
        std::size_t i = h & (size - 1);
        // Equal hashes start at the same slot and nothing is ever removed, so the second of them
        // is bound to pass the first here; no clash of full hashes goes unnoticed.
        for (; table.slots[i].second != 0; i = (i + 1) & (size - 1))
            table.distinct &= table.slots[i].first != h;
        // The increment comes first, so the first category is stored as 1 and 0 stays the sign of
        // a free slot.
        table.slots[i] = {h, ++position};
    }
    return table;
}

// Follows the same probing path as hash_table. The hash must belong to a category in the table:
// the loop stops at a match, not at a free slot.
std::uint32_t position_of(const Hash_table& table, std::uint64_t h) {
    const std::size_t mask = table.slots.size() - 1;
    std::size_t i = h & mask;
    while (table.slots[i].first != h) i = (i + 1) & mask;
    return table.slots[i].second - 1;
}

// The line of each alternative, numbered as in the category graph: the lines of
// each category in file order, the categories in the grammar's order. Every
// line's first word names a category, so where the names' hashes differ a hash
// tells the category; empty when two of them do not.
std::vector<long> lines_of_alternatives(const Checked_file& file) {
    const Hash_table table = hash_table(file.grammar);
    // main recognises this empty result by its size, which then differs from the number of lines
    // read.
    if (!table.distinct) return {};
    std::vector<std::uint32_t> category_of_line;
    category_of_line.reserve(file.name_hashes.size());
    for (const std::uint64_t h : file.name_hashes) category_of_line.push_back(position_of(table, h));
    std::vector<std::size_t> slot(file.grammar.size() + 1, 0);  // per category: where its lines go
    // Counted one place further on, so that the running sum leaves in slot[c] the number of lines
    // of all categories before c, which is where those of c begin.
    for (const std::uint32_t c : category_of_line) ++slot[c + 1];
    std::partial_sum(slot.begin(), slot.end(), slot.begin());
    std::vector<long> lines(category_of_line.size());
    long line = 1;
    // Each slot moves on as it is filled, and the lines come in ascending order, so those of one
    // category stay in file order.
    for (const std::uint32_t c : category_of_line) lines[slot[c]++] = line++;
    return lines;
}

// Per category: the line of its first use, or 0 where it is never used.
std::vector<long> first_use_lines(const Category_graph& graph, const std::vector<long>& line_of) {
    std::vector<long> first(graph.names.size(), 0);
    // first_use holds one entry more than there are alternatives; the uses of alternative a lie
    // between entries a and a + 1. Adding to a, instead of subtracting from the size, also keeps
    // an empty vector from wrapping around.
    for (std::size_t a = 0; a + 1 < graph.first_use.size(); ++a)
        for (std::size_t u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u) {
            // Alternatives are numbered by category and not by line, so the first use met need not
            // be the earliest in the file; the minimum has to be kept.
            long& line = first[graph.uses[u]];
            if (line == 0 || line_of[a] < line) line = line_of[a];
        }
    return first;
}

// Zero takes the plural, as in "0 Warnungen".
std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& names) {
    std::string ret;
    for (const std::string& name : names) ret += (ret.empty() ? "" : ", ") + name;
    return ret;
}

void reading_findings(const Checked_file& file, std::vector<Finding>& findings) {
    if (file.byte_order_mark)
        findings.push_back({1, Severity::fehler,
                            "die Datei beginnt mit einer UTF-8-Byte-Order-Mark; sie wird Teil des ersten "
                            "Wortes der Zeile"});
    if (file.reading.end == Reading_end::line_too_long)
        findings.push_back({file.reading.line_number, Severity::warnung,
                            "die Zeile ist laenger als 255 Zeichen; sie und alle folgenden Zeilen werden "
                            "ignoriert"});
    // One finding stands for all blank lines, placed at the first, so that a file with many of
    // them does not bury the rest.
    if (!file.blank_lines.empty()) {
        const std::size_t count = file.blank_lines.size();
        findings.push_back(
            {file.blank_lines.front(), Severity::hinweis,
             "Leerzeile" + (count == 1 ? std::string() : " (die erste von " + std::to_string(count) + ")") +
                 ": Leerzeilen geben der Kategorie mit dem leeren Namen leere Alternativen; "
                 "sie wird nie benutzt"});
    }
}

void undefined_findings(const Checked_file& file, const Analysis& analysis,
                        const std::vector<long>& first_use, std::vector<Finding>& findings) {
    // The keys are views of the names the graph points to, so the map must not outlive the
    // analysis.
    std::unordered_map<std::string_view, std::size_t> undefined_at;  // the graph's places past the defined
    for (std::size_t c = analysis.graph.defined; c < analysis.graph.names.size(); ++c)
        undefined_at.emplace(*analysis.graph.names[c], c);
    const std::map<std::string, std::vector<std::string>> undefined = undefined_categories(file.grammar);
    // A suggestion is sought among all categories; past this many words that would
    // cost the square of a large grammar's size.
    constexpr std::size_t most_suggestions = 1000;
    // These point to the keys of undefined, which stay in place as long as that map is left
    // unchanged.
    std::vector<const std::string*> suggested_for;
    for (auto it = undefined.begin(); it != undefined.end() && suggested_for.size() < most_suggestions; ++it)
        suggested_for.push_back(&it->first);
    const std::vector<const std::string*> nearest = nearest_categories(file.grammar, suggested_for);
    std::size_t i = 0;
    for (const auto& [word, users] : undefined) {
        const auto at = undefined_at.find(word);
        const long line = at != undefined_at.end() ? first_use[at->second] : 1;
        const bool start = word == "<sentence>";
        std::string text = (start ? "Startkategorie " : "Kategorie ") + word + " ist nicht definiert";
        if (!users.empty()) text += " (benutzt in " + joined(users) + ")";
        // This loop and the one filling suggested_for walk the same map in the same order, so
        // entry i belongs to this word. Words past the limit have no entry and go without a
        // suggestion.
        if (i < nearest.size() && nearest[i] != nullptr) text += nearest_hint(start, *nearest[i]);
        ++i;
        findings.push_back({line, Severity::fehler, text});
    }
}

// Gives a category at most one finding, the first case that fits: one that is both unreachable and
// endless gets only the warning, since no sentence can run into it.
void category_findings(const Analysis& analysis, const std::vector<long>& line_of,
                       std::vector<Finding>& findings) {
    const Category_graph& graph = analysis.graph;
    // Without a defined start there is nothing to be reached from, and undefined_findings reports
    // that instead of a warning here for each category.
    const bool has_start = analysis.start < graph.defined;
    for (std::size_t c = 0; c < graph.defined; ++c) {
        const std::string& name = *graph.names[c];
        const long line = line_of[graph.first_alternative[c]];
        if (name.empty()) continue;  // told with the blank lines
        if (!bracketed(name)) {
            findings.push_back(
                {line, Severity::warnung,
                 "Kategorie " + name + " hat keine spitzen Klammern; die Erzeugung setzt sie nie ein"});
        } else if (has_start && !analysis.reachable[c]) {
            findings.push_back(
                {line, Severity::warnung, "Kategorie " + name + " wird von <sentence> aus nie erreicht"});
        } else if (has_start && analysis.least[c] == never_ends) {
            findings.push_back({line, Severity::fehler, "Kategorie " + name + " kann nie enden"});
        }
    }
}

std::size_t alternatives_count(const Grammar& g) {
    std::size_t count = 0;
    for (const auto& [name, alternatives] : g) count += alternatives.size();
    return count;
}

// Yields at most one finding, for the start category: a chance of ending below one, else an
// infinite mean length, else the summary. The mean is printed only in the last case, where it is
// finite.
void odds_findings(const Checked_file& file, const Analysis& analysis, const std::vector<long>& line_of,
                   std::vector<Finding>& findings) {
    const std::size_t s = analysis.start;
    // A missing start and one that cannot end are errors told by other functions; odds would add
    // nothing to them.
    if (s >= analysis.graph.defined || analysis.least[s] == never_ends) return;
    const long line = line_of[analysis.graph.first_alternative[s]];
    const Odds& odds = analysis.odds;
    if (!odds.ends_surely[s]) {
        findings.push_back({line, Severity::fehler,
                            "ein Satz endet nur mit Wahrscheinlichkeit " + percent_below_one(odds.ends[s]) +
                                (odds.converged ? "" : " (Naeherung)")});
    } else if (std::isinf(odds.mean_words[s])) {
        findings.push_back({line, Severity::warnung,
                            "ein Satz endet mit Wahrscheinlichkeit 100 %, aber seine erwartete Laenge ist "
                            "unendlich"});
    } else {
        findings.push_back({line, Severity::hinweis,
                            counted(file.grammar.size(), "Kategorie", "Kategorien") + ", " +
                                counted(alternatives_count(file.grammar), "Alternative", "Alternativen") +
                                "; der kuerzeste Satz hat " + counted(analysis.least[s], "Wort", "Woerter") +
                                ", im Mittel " + german(odds.mean_words[s]) + " Woerter"});
    }
}

// Cheap to take, and equal for equal alternatives: their sizes and the ends of their words.
std::size_t signature_of(const Rule& alternative) {
    // Order counts, since h is multiplied before each word is added, and overflow simply wraps.
    // The single word "ab" gives 1 * 1000003 + 2 * 65537 + 97 * 256 + 98 = 1156007. Words must not
    // be empty, because their first and last bytes are read. Different alternatives may share a
    // signature.
    std::size_t h = alternative.size();
    for (const std::string& w : alternative) {
        const std::size_t ends =
            static_cast<unsigned char>(w.front()) * std::size_t{256} + static_cast<unsigned char>(w.back());
        h = h * 1000003 + w.size() * 65537 + ends;
    }
    return h;
}

// Negative, zero or positive as a orders before, with or after b.
int compared(const Rule& a, const Rule& b) {
    // Sizes first: that settles many pairs without touching a word and lets the loop index both
    // rules up to the same end.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (const int order = a[i].compare(b[i]); order != 0) return order;
    return 0;
}

// Equal alternatives end up side by side, the first in the file leading.
void sort_by_words(std::vector<std::pair<std::size_t, std::size_t>>& order,
                   const Rule_collection& alternatives) {
    std::sort(order.begin(), order.end(), [&alternatives](const auto& x, const auto& y) {
        // Words are compared only where signatures agree. The last key, the position, is needed
        // because std::sort does not keep the order of equal elements, and duplicate_findings
        // takes the first of a run as the original.
        if (x.first != y.first) return x.first < y.first;
        const int words = compared(alternatives[x.second], alternatives[y.second]);
        return words != 0 ? words < 0 : x.second < y.second;
    });
}

// A line given twice takes two shares of the choice; that is meant, but worth a word.
void duplicate_findings(const Checked_file& file, const std::vector<long>& line_of,
                        std::vector<Finding>& findings) {
    // Has to advance for skipped categories too, or the line numbers of all later ones would be
    // wrong.
    std::size_t first = 0;  // the category's first alternative, numbered as in the graph
    std::vector<std::pair<std::size_t, std::size_t>> order;  // signature, alternative within the category
    for (const auto& [name, alternatives] : file.grammar) {
        if (name.empty()) {  // told with the blank lines
            first += alternatives.size();
            continue;
        }
        order.clear();
        for (std::size_t i = 0; i < alternatives.size(); ++i)
            order.emplace_back(signature_of(alternatives[i]), i);
        sort_by_words(order, alternatives);
        std::size_t original = 0;
        for (std::size_t j = 1; j < order.size(); ++j) {
            // The signatures spare most comparisons of words, but equal ones prove nothing, so the
            // words decide.
            if (order[j].first != order[original].first ||
                alternatives[order[j].second] != alternatives[order[original].second]) {
                original = j;
                continue;
            }
            findings.push_back({line_of[first + order[j].second], Severity::hinweis,
                                "gleiche Alternative wie in Zeile " +
                                    std::to_string(line_of[first + order[original].second]) + "; sie gibt " +
                                    name + " einen weiteren Anteil an der Wahl"});
        }
        first += alternatives.size();
    }
}

std::vector<Finding> findings_of(const Checked_file& file, const Analysis& analysis,
                                 const std::vector<long>& line_of) {
    std::vector<Finding> findings;
    reading_findings(file, findings);
    undefined_findings(file, analysis, first_use_lines(analysis.graph, line_of), findings);
    category_findings(analysis, line_of, findings);
    odds_findings(file, analysis, line_of, findings);
    duplicate_findings(file, line_of, findings);
    // Stable, so findings on the same line keep the order of the calls above.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}

// Writes the findings and the summary; true when there was no Fehler.
bool write_findings(std::ostream& os, const std::string& name, const std::vector<Finding>& findings) {
    std::size_t errors = 0;
    std::size_t warnings = 0;
    // Everything is gathered in one string and handed to the stream in a single write; main checks
    // afterwards whether it arrived.
    std::string text;
    for (const Finding& f : findings) {
        const char* severity = f.severity == Severity::fehler    ? "Fehler"
                               : f.severity == Severity::warnung ? "Warnung"
                                                                 : "Hinweis";
        errors += f.severity == Severity::fehler ? 1 : 0;
        warnings += f.severity == Severity::warnung ? 1 : 0;
        ((((((text += name) += ':') += std::to_string(f.line)) += ": ") += severity) += ": ") += f.text;
        text += '\n';
    }
    text += std::to_string(errors) + " Fehler, " + counted(warnings, "Warnung", "Warnungen") + '\n';
    os.write(text.data(), static_cast<std::streamsize>(text.size()));
    return errors == 0;
}

// The length of the UTF-8 sequence at the start of s, or 0 when it is not one.
std::size_t utf8_length(std::string_view s) {
    // s must not be empty, since its first byte is read at once.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    // The lead byte tells the length. 0x80 to 0xC1 and 0xF5 upwards cannot begin a sequence and
    // give 0.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || length > s.size()) return 0;
    // The bytes that follow must look like 10xxxxxx. C3 BC passes with length 2, while C3 followed
    // by a plain letter gives 0.
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

// A name as a DOT string: quotes and backslashes escaped, control bytes and bytes
// that are not UTF-8 shown as the replacement character, so that dot reads any name.
std::string dot_string(std::string_view name) {
    if (name.empty()) return "\"(leerer Name)\"";
    std::string s = "\"";
    while (!name.empty()) {
        const std::size_t length = utf8_length(name);
        const auto c = static_cast<unsigned char>(name.front());
        // Control bytes are valid UTF-8 of length 1, so they need a test of their own.
        if (length == 0 || c < 0x20 || c == 0x7F) {
            s += "\xEF\xBF\xBD";
        } else if (c == '"' || c == '\\') {
            (s += '\\') += static_cast<char>(c);
        } else {
            s += name.substr(0, length);
        }
        // An invalid byte has length 0; dropping at least one byte keeps the loop from standing
        // still and gives each bad byte its own replacement character.
        name.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return s + '"';
}

// The first fitting style wins. Undefined categories are tested first, so reachable is read only
// for defined ones, and a start that is missing is drawn as undefined, not bold. The double border
// for cycles is added on top of any style.
std::string node_attributes(const Analysis& analysis, std::size_t c) {
    std::string attributes = "label=" + dot_string(*analysis.graph.names[c]);
    if (c >= analysis.graph.defined) {
        attributes += ", style=dashed, color=red, fontcolor=red";
    } else if (!analysis.reachable[c]) {
        attributes += ", color=grey, fontcolor=grey";
    } else if (c == analysis.start) {
        attributes += ", style=bold";
    }
    if (analysis.components.cyclic[c]) attributes += ", peripheries=2";
    return attributes;
}

void write_dot(std::ostream& os, const Analysis& analysis) {
    const Category_graph& graph = analysis.graph;
    os << "digraph grammar {\n"
          "  node [shape=box, fontname=\"Helvetica\"];\n"
          "  edge [fontname=\"Helvetica\", fontsize=10];\n";
    // Nodes are called n0, n1 and so on after their positions, so that names of any form appear
    // only inside quoted labels.
    for (std::size_t c = 0; c < graph.names.size(); ++c)
        os << "  n" << c << " [" << node_attributes(analysis, c) << "];\n";
    // Merges repeated uses into one edge labelled with their number: a category using <b>, <c>,
    // <b> gets an edge to <b> with 2 and one to <c> with 1. targets keeps the order of first use.
    std::vector<std::size_t> count(graph.names.size(), 0);
    std::vector<std::size_t> targets;
    for (std::size_t c = 0; c < graph.defined; ++c) {
        targets.clear();
        for (std::size_t u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u)
            if (count[graph.uses[u]]++ == 0) targets.push_back(graph.uses[u]);
        for (const std::size_t w : targets) {
            os << "  n" << c << " -> n" << w << " [label=\"" << count[w] << "\""
               << (analysis.reachable[c] ? "" : ", color=grey, fontcolor=grey") << "];\n";
            // Clears only the counters this category touched; wiping the whole vector for each
            // category would cost the square of the graph's size.
            count[w] = 0;
        }
    }
    os << "}\n";
}

struct Options {
    bool dot = false;
    std::string file = "grammatik.txt";
};

// The options, or the status to leave with at once.
struct Parsed {
    Options options;
    // Negative means carry on; main leaves with any other value.
    int status = -1;
};

// Arguments are taken from left to right, and the first that settles the outcome ends the parsing:
// --help after an unknown option is no longer seen.
Parsed parse(int argc, char** argv) {
    Parsed parsed;
    bool file_given = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && arg == "--help") {
            std::cout << usage << help;
            return {parsed.options, 0};
        } else if (!options_ended && arg == "--version") {
            std::cout << "grammar-check 1.0\n";
            return {parsed.options, 0};
        } else if (!options_ended && arg == "--dot") {
            // A lone "-" is too short for the option test below and so becomes the file name,
            // which open_and_read takes as standard input. After "--" even "--dot" is a file name.
            parsed.options.dot = true;
        } else if (!options_ended && arg.size() > 1 && arg.front() == '-') {
            std::cerr << "grammar-check: unbekannte Option " << arg << '\n' << usage;
            return {parsed.options, 2};
        } else if (file_given) {
            std::cerr << "grammar-check: nur eine Datei wird geprueft, nicht auch " << arg << '\n' << usage;
            return {parsed.options, 2};
        } else {
            parsed.options.file = arg;
            file_given = true;
        }
    }
    return parsed;
}

// The checked file, or the status to leave with when it cannot be read.
struct Opened {
    Checked_file file;
    int status = -1;
};

Opened open_and_read(const std::string& name) {
    Opened opened;
    if (name == "-") {
        opened.file = read_checked(std::cin);
    } else {
        Opened_file file = open_for_reading(name.c_str());
        if (file.error != 0) {
            say_open_failure(std::cerr, name, file.error);
            return {{}, 2};
        }
        opened.file = read_checked(file.in);
    }
    // Only a read error ends the run here. A line that is too long leaves a usable grammar, and
    // reading_findings warns of it.
    if (opened.file.reading.end == Reading_end::read_error) {
        std::cerr << "Fehler beim Lesen der Datei " << name << " in Zeile " << opened.file.reading.line_number
                  << '\n';
        opened.status = 2;
    }
    return opened;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the first output, as the effect of a later call is up to the
    // implementation.
    std::ios::sync_with_stdio(false);
    const Parsed parsed = parse(argc, argv);
    if (parsed.status >= 0) return parsed.status;
    // Handing a large grammar's million small blocks back one by one would take a
    // tenth of the run; the end of the process returns them all at once.
    static const Opened& opened = *new Opened(open_and_read(parsed.options.file));
    if (opened.status >= 0) return opened.status;
    const Analysis analysis = analyse(opened.file.grammar);
    // Stays true with --dot, so a drawn graph gives status 0 whatever errors the grammar has.
    bool clean = true;
    if (parsed.options.dot) {
        write_dot(std::cout, analysis);
    } else {
        const std::vector<long> line_of = lines_of_alternatives(opened.file);
        // The sizes differ only when two names share a hash. The graph needs no line numbers, so
        // --dot is not affected.
        if (line_of.size() != opened.file.name_hashes.size()) {
            std::cerr
                << "grammar-check: zwei Kategorienamen haben denselben Streuwert; die Zeilen lassen sich "
                   "nicht zuordnen\n";
            return 2;
        }
        clean = write_findings(std::cout, parsed.options.file, findings_of(opened.file, analysis, line_of));
    }
    // Flushed before the test, since a full disk or closed pipe may show only when the buffer is
    // written out.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "Fehler beim Schreiben der Ausgabe\n";
        return 2;
    }
    return clean ? 0 : 1;
}
