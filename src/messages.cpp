// SPDX-License-Identifier: MIT
// Every text the two programs write besides the listing and the sentences.
#include "messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bounds.h"
#include "grammar.h"

// Builds the texts and returns them, leaving the writing to the callers. Names pass through this
// function: control bytes become \x and two hex digits, a tab for instance \x09, and a backslash
// is doubled so that the two cannot be confused, while bytes from 0x80 up stay as they are. The
// functions ending in _line return whole lines, shortening category names with shown; those ending
// in _finding give full names and no line feed, which finding_line adds together with file, line
// and level.
std::string escaped(std::string_view name) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string ret;
    ret.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            ((ret += "\\x") += hex[byte >> 4U]) += hex[byte & 0xFU];
        } else if (c == '\\') {
            ret += "\\\\";
        } else {
            ret += c;
        }
    }
    return ret;
}

// Takes an errno value the caller has saved. Codes without a text of their own get the C
// library's, copied into the returned string before a later strerror call can overwrite it.
std::string open_error_reason(int error) {
    switch (error) {
        case ENOENT:
            return "Die Datei existiert nicht";
        case EACCES:
            return "Keine Berechtigung zum Lesen der Datei";
        case ENOMEM:
            return "Nicht genug Speicher";
        default:
            return std::strerror(error);
    }
}

std::string open_failure(std::string_view in_datei, int error) {
    return "Fehler beim Oeffnen der Datei " + escaped(in_datei) + '\n' + open_error_reason(error) + '\n';
}

// Empty when the file was read to its end, so there is then nothing to report; otherwise one full
// line.
std::string reading_cut(std::string_view in_datei, const Reading& reading) {
    const std::string line = std::to_string(reading.line_number);
    const std::string ignored = "; sie und alle folgenden Zeilen werden ignoriert\n";
    switch (reading.end) {
        case Reading_end::line_too_long:
            return "Zeile " + line + " der Datei " + escaped(in_datei) + " ist laenger als " +
                   std::to_string(longest_line) + " Zeichen" + ignored;
        case Reading_end::read_error:
            return "Fehler beim Lesen der Datei " + escaped(in_datei) + " in Zeile " + line + ignored;
        case Reading_end::end_of_file:
            break;
    }
    return "";
}

const char* const out_of_memory = "Nicht genug Speicher";
const char* const write_error = "Fehler beim Schreiben der Ausgabe";

namespace {

// At most this many bytes of a name are shown: a longer one keeps its beginning
// and its end, where names usually differ, and is cut between UTF-8 characters.
constexpr std::size_t widest_name = 40;

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx.
bool continues_a_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string shown(std::string_view name) {
    if (name.size() <= widest_name) return escaped(name);
    // (40 - 3) / 2 = 18 bytes for each end. A name of 50 plain letters shows bytes 0 to 17, three
    // dots and bytes 32 to 49. The limit applies before escaping, so that no escape is cut in two;
    // the escaped text can be longer.
    constexpr std::size_t part = (widest_name - 3) / 2;
    // The head moves back and the tail forward, so a character lying across a cut is dropped whole
    // and neither part grows.
    std::size_t head = part;
    while (head > 0 && continues_a_character(name[head])) --head;
    std::size_t tail = name.size() - part;
    while (tail < name.size() && continues_a_character(name[tail])) ++tail;
    return escaped(name.substr(0, head)) + "..." + escaped(name.substr(tail));
}

// The names shown, then how many more there are.
std::string listed(const Name_list& names) {
    std::string ret;
    for (const std::string* name : names.first) ret += (ret.empty() ? "" : ", ") + shown(*name);
    // first holds the names to show and count is the number of all. With 3 shown of 5 the list
    // ends in ", und 2 weitere".
    if (names.count > names.first.size())
        ret += ", und " + std::to_string(names.count - names.first.size()) + " weitere";
    return ret;
}

const std::string start_category = "<sentence>";

// A count in plain digits; one that reached the ceiling of the counting may be larger.
std::string counted(std::size_t n) { return (n == never_ends - 1 ? "mindestens " : "") + std::to_string(n); }

}  // namespace

// The start category's name is fixed, so a near one is the misspelling.
std::string nearest_hint(bool start, std::string_view shown_name) {
    // The name must arrive ready to print: undefined_line passes it through shown and
    // undefined_finding through escaped. Escaping it again would double its backslashes a second
    // time.
    const std::string name(shown_name);
    return start ? "; vielleicht ist " + name + " falsch geschrieben" : "; gemeint ist vielleicht " + name;
}

// The start category may be missing without being used, which gives "(Startkategorie)"; with users
// it reads "(Startkategorie, benutzt in ...)". Any other word needs at least one user to fill the
// parentheses. A null nearest leaves out the hint.
std::string undefined_line(const std::string& word, const Name_list& users, const std::string* nearest) {
    const bool start = word == start_category;
    std::string line = "Kategorie " + shown(word) + " ist nicht definiert (";
    if (start) line += users.count == 0 ? "Startkategorie" : "Startkategorie, ";
    if (users.count != 0) line += "benutzt in " + listed(users);
    line += ")";
    if (nearest != nullptr) line += nearest_hint(start, shown(*nearest));
    return line + "\n";
}

std::string how_many_more_line(std::size_t count, std::size_t shown) {
    // Also keeps the unsigned subtraction below from wrapping around. 12 categories with 10 shown
    // give "und 2 weitere Kategorien".
    if (count <= shown) return "";
    const std::size_t more = count - shown;
    return "und " + std::to_string(more) + (more == 1 ? " weitere Kategorie\n" : " weitere Kategorien\n");
}

// Takes what follows the mark in the first word; an empty rest means the mark stood alone and
// became a word itself.
std::string mark_line(std::string_view name_after_mark) {
    const std::string rest = shown(name_after_mark);
    return "Die Datei beginnt mit einer Byte-Order-Mark (EF BB BF); sie wurde " +
           (rest.empty() ? std::string("ein Wort fuer sich") : "Teil des ersten Wortes " + rest) + "\n";
}

std::string cannot_end_line(const std::string& name) {
    return "Kategorie " + shown(name) + " kann nie enden\n";
}

// The unit depends on the bound that was exceeded. expansions leaves the switch and uses the last
// return, so the function has a result on every path. A count at its ceiling is given as
// "mindestens".
std::string shortest_exceeds_line(Bound bound, std::size_t least, std::size_t allowed) {
    const std::string tail = "; erlaubt sind " + std::to_string(allowed) + "\n";
    switch (bound) {
        case Bound::words:
            return "Der kuerzeste Satz aus <sentence> hat " + counted(least) + " Woerter" + tail;
        case Bound::characters:
            return "Der kuerzeste Satz aus <sentence> hat " + counted(least) + " Zeichen in seinen Woertern" +
                   tail;
        case Bound::expansions:
            break;
    }
    return "Jeder Satz aus <sentence> braucht " + counted(least) + " Ersetzungen von Kategorien" + tail;
}

std::string all_can_end_line() {
    return "Jede Kategorie kann enden; der Satz wurde durch Zufall oder durch Wachstum im Mittel zu lang\n";
}

// Meant for a probability below one; a result that has not converged is marked as an
// approximation.
std::string ends_only_with_line(double probability, bool converged) {
    return "Ein Satz aus <sentence> endet nur mit Wahrscheinlichkeit " + percent_below_one(probability) +
           (converged ? "" : " (Naeherung)") + "\n";
}

std::string infinite_mean_line() {
    return "Ein Satz aus <sentence> endet sicher, ist aber im Mittel unendlich lang\n";
}

std::string recursive_line(const Name_list& recursive) {
    return "Rekursive Kategorien: " + (recursive.count == 0 ? std::string("keine") : listed(recursive)) +
           "\n";
}

const char* const check_usage = "Aufruf: grammar-check [--dot] [DATEI]\n";
const char* const check_help =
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
const char* const check_version = "grammar-check 1.0\n";

// The option comes from the command line and may hold any bytes, so it is escaped; the usage line
// ends the text with its own line feed.
std::string unknown_option(std::string_view option) {
    return "grammar-check: unbekannte Option " + escaped(option) + '\n' + check_usage;
}

std::string second_file(std::string_view file) {
    return "grammar-check: nur eine Datei wird geprueft, nicht auch " + escaped(file) + '\n' + check_usage;
}

// Unlike reading_cut, this says nothing of ignored lines.
std::string read_error_line(std::string_view file, long line_number) {
    return "Fehler beim Lesen der Datei " + escaped(file) + " in Zeile " + std::to_string(line_number) + '\n';
}

// No default case, so a compiler can warn when a new level is not handled; hinweis takes the
// return after the switch.
const char* level_name(Level level) {
    switch (level) {
        case Level::fehler:
            return "Fehler";
        case Level::warnung:
            return "Warnung";
        case Level::hinweis:
            break;
    }
    return "Hinweis";
}

namespace {

// Overloads the counted above, which takes a number alone; here the caller supplies both forms of
// the noun.
std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// Lists every name at full length, where listed shortens names and may stop early.
std::string joined(const std::vector<const std::string*>& names) {
    std::string ret;
    for (const std::string* name : names) ret += (ret.empty() ? "" : ", ") + escaped(*name);
    return ret;
}

}  // namespace

// The text is inserted as it stands, so names in it must already be escaped. The form is
// "grammatik.txt:3: Warnung: ...".
std::string finding_line(std::string_view file, long line, Level level, std::string_view text) {
    return escaped(file) + ':' + std::to_string(line) + ": " + level_name(level) + ": " + std::string(text) +
           '\n';
}

std::string findings_summary(std::size_t errors, std::size_t warnings) {
    // "Fehler" is the same in singular and plural, so only the warnings need counted.
    return std::to_string(errors) + " Fehler, " + counted(warnings, "Warnung", "Warnungen") + '\n';
}

std::string byte_order_mark_finding() {
    return "die Datei beginnt mit einer UTF-8-Byte-Order-Mark; sie wird Teil des ersten Wortes der Zeile";
}

std::string line_too_long_finding() {
    return "die Zeile ist laenger als " + std::to_string(longest_line) +
           " Zeichen; sie und alle folgenden Zeilen werden ignoriert";
}

// Expects a count of at least 1; the remark about the first of several appears from 2 on.
std::string blank_lines_finding(std::size_t count) {
    return "Leerzeile" + (count == 1 ? std::string() : " (die erste von " + std::to_string(count) + ")") +
           ": Leerzeilen geben der Kategorie mit dem leeren Namen leere Alternativen; sie wird nie benutzt";
}

// Differs from undefined_line in that the parentheses vanish when there are no users.
std::string undefined_finding(const std::string& word, const std::vector<const std::string*>& users,
                              const std::string* nearest) {
    const bool start = word == start_category;
    std::string text = (start ? "Startkategorie " : "Kategorie ") + escaped(word) + " ist nicht definiert";
    if (!users.empty()) text += " (benutzt in " + joined(users) + ")";
    if (nearest != nullptr) text += nearest_hint(start, escaped(*nearest));
    return text;
}

std::string unbracketed_finding(const std::string& name) {
    return "Kategorie " + escaped(name) + " hat keine spitzen Klammern; die Erzeugung setzt sie nie ein";
}

std::string unreachable_finding(const std::string& name) {
    return "Kategorie " + escaped(name) + " wird von <sentence> aus nie erreicht";
}

std::string cannot_end_finding(const std::string& name) {
    return "Kategorie " + escaped(name) + " kann nie enden";
}

std::string ends_only_with_finding(double probability, bool converged) {
    return "ein Satz endet nur mit Wahrscheinlichkeit " + percent_below_one(probability) +
           (converged ? "" : " (Naeherung)");
}

std::string infinite_mean_finding() {
    return "ein Satz endet mit Wahrscheinlichkeit 100 %, aber seine erwartete Laenge ist unendlich";
}

// Needs a finite mean and a category that can end, since both numbers are printed as they are.
std::string summary_finding(std::size_t categories, std::size_t alternatives, std::size_t shortest,
                            double mean_words) {
    return counted(categories, "Kategorie", "Kategorien") + ", " +
           counted(alternatives, "Alternative", "Alternativen") + "; der kuerzeste Satz hat " +
           counted(shortest, "Wort", "Woerter") + ", im Mittel " + german(mean_words) + " Woerter";
}

// first_line is where the alternative stands first; the repeated line itself goes to finding_line.
std::string duplicate_finding(long first_line, const std::string& category) {
    return "gleiche Alternative wie in Zeile " + std::to_string(first_line) + "; sie gibt " +
           escaped(category) + " einen weiteren Anteil an der Wahl";
}
