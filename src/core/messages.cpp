// SPDX-License-Identifier: MIT
// Every text the two programs write besides the listing and the sentences.
#include "core/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/bounds.h"
#include "core/names.h"

namespace {

// Appends one byte as a backslash, an x and exactly two lowercase digits: 0x1B becomes \x1b. The
// fixed width keeps an escape apart from a digit that follows it in the name.
void append_hex(std::string& to, char c) {
    static constexpr char hex[] = "0123456789abcdef";
    // Plain char may be signed, and a byte from 0x80 up would then be negative. Going through
    // unsigned char keeps both table indexes between 0 and 15.
    const auto byte = static_cast<unsigned char>(c);
    ((to += "\\x") += hex[byte >> 4U]) += hex[byte & 0xFU];
}

// The length of the valid UTF-8 sequence that `s` begins with, or 0: no
// overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8_length(std::string_view s) {
    // Bytes past the end read as 0, which lies in no continuation range. A sequence cut off by the
    // end of `s` therefore fails the checks below without a length test of its own.
    const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0U; };
    const unsigned lead = byte(0);
    // An empty `s` also ends here, because its missing first byte reads as 0, and gets length 1.
    // Callers that must tell empty input apart test for it first, as the loop in escaped does.
    if (lead < 0x80) return 1;
    const auto in = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
    const unsigned second = byte(1);
    std::size_t length = 0;
    // Two-byte leads begin at 0xC2, since 0xC0 and 0xC1 could only encode code points below 0x80,
    // which would be overlong.
    if (in(lead, 0xC2, 0xDF)) {
        length = in(second, 0x80, 0xBF) ? 2 : 0;
    } else if (in(lead, 0xE0, 0xEF)) {
        // After 0xE0 a second byte below 0xA0 would be overlong, and after 0xED one above 0x9F
        // would encode a surrogate. Other leads of this group take the full continuation range.
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        length = in(second, low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    } else if (in(lead, 0xF0, 0xF4)) {
        // The same narrowing for four bytes: 0xF0 needs at least 0x90 to get past U+FFFF, and 0xF4
        // at most 0x8F to stay within U+10FFFF.
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        length = in(second, low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    // Still 0 for a stray continuation byte, for 0xC0 and 0xC1, and for leads above 0xF4, because
    // none of the branches takes them.
    return length;
}

// The code point of a valid UTF-8 sequence.
unsigned code_point(std::string_view character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    // Indexed by the sequence's length, 1 to 4: the bits of the lead byte that belong to the code
    // point. Entry 0 only fills the place of a length that a valid sequence cannot have.
    static constexpr unsigned lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    unsigned point = byte(0) & lead_bits[character.size()];
    // Each continuation byte adds its low six bits. For E2 80 8B the lead leaves 0x2, the second
    // byte makes 0x80 and the third 0x200B, which shown_as_bytes then catches.
    for (std::size_t i = 1; i < character.size(); ++i) point = point << 6U | (byte(i) & 0x3FU);
    return point;
}

// Characters that steer the terminal, show nothing or turn the text around
// them: controls, format characters and separators, and the two that XML text
// cannot hold, so that a picture shows a name as the findings do.
bool shown_as_bytes(unsigned point) {
    const auto in = [point](unsigned low, unsigned high) { return point >= low && point <= high; };
    // Tab and line feed fall under the first test, so a name that contains them still prints on
    // one line.
    return point < 0x20 || in(0x7F, 0x9F) || point == 0xAD || in(0x200B, 0x200F) || in(0x2028, 0x202E) ||
           in(0x2060, 0x2064) || in(0x2066, 0x206F) || point == 0xFEFF || in(0xFFFE, 0xFFFF);
}

}  // namespace

// Makes a name printable by walking it character by character: visible valid UTF-8 is copied,
// while broken bytes and the characters shown_as_bytes picks out become \x escapes. An empty name
// gives an empty string.
std::string escaped(std::string_view name) {
    std::string ret;
    ret.reserve(name.size());
    while (!name.empty()) {
        const std::size_t length = utf8_length(name);
        // A byte that starts no valid sequence is taken alone. At least one byte is thus consumed
        // per round, so the loop ends, and decoding resumes at the very next byte.
        const std::string_view character = name.substr(0, std::max<std::size_t>(length, 1));
        // The length test has to come first, as code_point may only be given a valid sequence.
        if (length == 0 || shown_as_bytes(code_point(character))) {
            // A hidden character is written byte by byte, not as a code point: U+FEFF appears as
            // \xef\xbb\xbf.
            for (const char c : character) append_hex(ret, c);
        } else {
            // Doubling the backslash keeps the output unambiguous. A name that really contains the
            // four characters \x1b shows as \\x1b, while the control byte shows as \x1b.
            ret += character == "\\" ? "\\\\" : character;
        }
        name.remove_prefix(character.size());
    }
    return ret;
}

// Only a count of exactly 1 takes the singular; 0 takes the plural, as in "0 Warnungen".
std::string with_noun(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

std::string open_error_reason(int error) {
    switch (error) {
        case ENOENT:
            return "Die Datei existiert nicht";
        case EACCES:
            return "Keine Berechtigung zum Lesen der Datei";
        case ENOMEM:
            return out_of_memory;
        default:
            // strerror may reuse its buffer on a later call; the returned std::string holds a
            // copy. EIO, which open_for_reading reports when errno stayed 0, is among the codes
            // that get their text here.
            return std::strerror(error);
    }
}

std::string open_failure(std::string_view in_datei, int error) {
    return "Fehler beim Oeffnen der Datei " + escaped(in_datei) + '\n' + open_error_reason(error) + '\n';
}

// Tells why reading stopped early and that the rest of the file is dropped. For a file read to its
// end the result is empty, so it can be written without asking first.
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
const char* const empty_name_label = "(leerer Name)";
const char* const write_error = "Fehler beim Schreiben der Ausgabe";

namespace {

// At most this many bytes of a name are shown: a longer one keeps its beginning
// and its end, where names usually differ, and is cut between UTF-8 characters.
constexpr std::size_t widest_name = 40;

// The start of the character that byte `at` of `name` belongs to; a byte that
// is not part of valid UTF-8 is a character of its own.
std::size_t character_start(std::string_view name, std::size_t at) {
    // Boundaries are found by walking from the beginning, because a byte alone does not tell
    // whether the sequence around it is valid. `start` trails `next` by one character: in 61 C3 A9
    // with `at` 2, `next` goes 0, 1, 3 and `start` ends at 1. `at` must not lie past the end of
    // `name`, or substr would throw.
    std::size_t start = 0;
    for (std::size_t next = 0; next <= at; next += std::max<std::size_t>(utf8_length(name.substr(next)), 1))
        start = next;
    return start;
}

// Cuts before escaping, so an escape is not split. The limit counts the name's own bytes; the text
// returned can be longer once bytes turn into escapes.
std::string shown(std::string_view name) {
    if (name.size() <= widest_name) return escaped(name);
    // (40 - 3) / 2 is 18, so the two ends and the dots together take at most 39 bytes. A name of
    // 41 ASCII bytes keeps its first 18 and its last 18, and the 5 between them give way to the
    // dots.
    constexpr std::size_t part = (widest_name - 3) / 2;
    const std::size_t head = character_start(name, part);
    const std::size_t cut = name.size() - part;
    std::size_t tail = character_start(name, cut);
    // The head was rounded down to a character's start; the tail is rounded up instead, past a
    // character that straddles the cut, so neither part exceeds 18 bytes. The length added is not
    // 0, since only a valid sequence of several bytes can start before `cut` and contain it.
    if (tail != cut) tail += utf8_length(name.substr(tail));
    return escaped(name.substr(0, head)) + "..." + escaped(name.substr(tail));
}

// The names shown, each as `show` writes it, then how many more there are.
std::string listed(const Name_list& names, std::string (*show)(std::string_view)) {
    std::string ret;
    for (const std::string* name : names.first) ret += (ret.empty() ? "" : ", ") + show(*name);
    // `count` is the full number and `first` only the names kept, so the difference is what the
    // list leaves out. The guard also keeps the unsigned subtraction from wrapping.
    if (names.count > names.first.size())
        ret += ", und " + std::to_string(names.count - names.first.size()) + " weitere";
    return ret;
}

// The hint at the category meant; `start`: the word is the start category, whose
// name is fixed, so that the near one is the misspelling.
std::string nearest_hint(bool start, std::string_view shown_name) {
    // Copied into a std::string because a string_view cannot be joined to the literals with +.
    const std::string name(shown_name);
    return start ? "; vielleicht ist " + name + " falsch geschrieben" : "; gemeint ist vielleicht " + name;
}

}  // namespace

// Keeps pointers to at most `most` names but the count of them all, which lets listed say how many
// are left out: 7 numbers with `most` 5 give five names and "und 2 weitere". The names must
// outlive the list.
Name_list first_names(const Names& names, const std::vector<Index>& numbers, std::size_t most) {
    Name_list list;
    list.count = numbers.size();
    for (std::size_t k = 0; k < numbers.size() && k < most; ++k)
        list.first.push_back(names.names[numbers[k]]);
    return list;
}

// The program's line about an undefined category; names are shortened by shown. undefined_finding
// is its counterpart for the checker and gives names in full.
std::string undefined_line(const std::string& word, const Name_list& users, const std::string* nearest) {
    const bool start = word == start_category;
    std::string line = "Kategorie " + shown(word) + " ist nicht definiert (";
    // The comma is added only when a list of users follows inside the same parentheses.
    if (start) line += users.count == 0 ? "Startkategorie" : "Startkategorie, ";
    if (users.count != 0) line += "benutzt in " + listed(users, shown);
    line += ")";
    if (nearest != nullptr) line += nearest_hint(start, shown(*nearest));
    return line + "\n";
}

std::string how_many_more_line(std::size_t count, std::size_t count_shown) {
    // Equal counts leave nothing to report, and returning here keeps the unsigned subtraction
    // below from wrapping.
    if (count <= count_shown) return "";
    const std::size_t more = count - count_shown;
    return "und " + with_noun(more, "weitere Kategorie", "weitere Kategorien") + '\n';
}

std::string mark_line(std::string_view name_after_mark) {
    // An empty rest means that the mark stood alone and so became a word by itself; the sentence
    // is chosen by that.
    const std::string rest = shown(name_after_mark);
    return "Die Datei beginnt mit einer Byte-Order-Mark (EF BB BF); sie wurde " +
           (rest.empty() ? std::string("ein Wort fuer sich") : "Teil des ersten Wortes " + rest) + "\n";
}

namespace {

// Without a known cause the clause is left out. `show` decides the form of the name: shown for the
// program's lines, escaped for the checker's findings.
std::string because_undefined(const std::string* cause, std::string (*show)(std::string_view)) {
    return cause == nullptr ? "" : ", weil " + show(*cause) + " nicht definiert ist";
}

}  // namespace

std::string cannot_end_line(const std::string& name, const std::string* cause) {
    return "Kategorie " + shown(name) + " kann nie enden" + because_undefined(cause, shown) + "\n";
}

std::string all_can_end_line() {
    return "Jede Kategorie kann enden; der Satz wurde durch Zufall oder durch Wachstum im Mittel zu lang\n";
}

// `chance` arrives already formatted and is inserted as it is; `converged` false marks it as an
// approximation. The text spells out <sentence> instead of using start_category, so a change of
// that constant does not reach it.
std::string ends_only_with_line(const std::string& chance, bool converged) {
    return "Ein Satz aus <sentence> endet nur mit Wahrscheinlichkeit " + chance +
           (converged ? "" : " (Naeherung)") + "\n";
}

std::string surely_undecided_line(const std::string& least) {
    return "Ob ein Satz aus <sentence> sicher endet, bleibt offen; er endet mit Wahrscheinlichkeit von "
           "mindestens " +
           least + "\n";
}

std::string infinite_mean_line() {
    return "Ein Satz aus <sentence> endet sicher, ist aber im Mittel unendlich lang\n";
}

std::string recursive_line(const Name_list& recursive) {
    return "Rekursive Kategorien: " +
           (recursive.count == 0 ? std::string("keine") : listed(recursive, shown)) + "\n";
}

// Ends with a line feed, since the messages about wrong calls below append it as their last line.
const char* const check_usage =
    "Aufruf: grammar-check [--dot | --laengen | --satz TEXT... | --saetze DATEI] [DATEI]\n";
// The default file name comes from grammar_file_name and follows it when it changes. The options
// and exit statuses are plain text here, so a change in how the checker behaves has to be carried
// over by hand.
std::string check_help() {
    return std::string(
               "Prueft eine Grammatik fuer das Programm grammar, bevor sie benutzt wird: fehlende,\n"
               "unbenutzte und nie endende Kategorien, die Wahrscheinlichkeit, dass ein Satz endet,\n"
               "und seine mittlere Laenge. DATEI ist ohne Angabe ") +
           grammar_file_name +
           "; - liest die\n"
           "Standardeingabe.\n"
           "\n"
           "  --dot      schreibt statt der Befunde den Graphen der Kategorien im DOT-Format\n"
           "             von Graphviz\n"
           "  --satz TEXT  sagt statt der Befunde, ob die Grammatik den Satz TEXT schreiben\n"
           "             kann, mit welcher Chance und durch welche Ableitung, oder wo er\n"
           "             abbricht; mehrmals moeglich\n"
           "  --saetze DATEI  ebenso fuer jede Zeile der DATEI (- liest die Standardeingabe)\n"
           "  --laengen  schreibt statt der Befunde die Chance jeder Satzlaenge in Woertern\n"
           "             und die, dass ein Satz nie endet\n"
           "  -h, --help zeigt diese Hilfe\n"
           "  --version  zeigt die Version\n"
           "\n"
           "Status: 0 ohne Fehler, 1 mit Fehlern (auch mit --dot), mit --satz und --saetze 1,\n"
           "wenn ein Satz nicht entstehen kann; 2, wenn die Datei nicht\n"
           "geoeffnet oder gelesen werden kann, der Aufruf falsch ist, die Ausgabe nicht\n"
           "geschrieben werden kann oder der Speicher nicht reicht.\n";
}
const char* const check_version = "grammar-check 1.0\n";

std::string unknown_option(std::string_view option) {
    // The argument is escaped because it may hold control bytes that would otherwise reach the
    // terminal, and it is not shortened, so the user sees exactly what was passed.
    return "grammar-check: unbekannte Option " + escaped(option) + '\n' + check_usage;
}

std::string second_file(std::string_view file) {
    return "grammar-check: nur eine Datei wird geprueft, nicht auch " + escaped(file) + '\n' + check_usage;
}

std::string empty_file_name() {
    return std::string("grammar-check: der Dateiname ist leer; ohne Angabe wird ") + grammar_file_name +
           " geprueft\n" + check_usage;
}

std::string missing_argument(std::string_view option) {
    return "grammar-check: nach " + escaped(option) + " fehlt ihr Wert\n" + check_usage;
}

std::string outputs_together() {
    // The std::string around the literal is needed: two C strings cannot be joined with +. The
    // same holds for the other messages here that begin this way.
    return std::string(
               "grammar-check: --satz und --saetze, --laengen und --dot schreiben je nur ihre eigene "
               "Ausgabe; nur eines davon geht auf einmal\n") +
           check_usage;
}

std::string both_from_standard_input() {
    return std::string(
               "grammar-check: die Grammatik und --saetze koennen nicht beide die Standardeingabe (-) "
               "lesen\n") +
           check_usage;
}

// Unlike reading_cut's text for a read error, this one does not claim that the remaining lines are
// ignored.
std::string read_error_line(std::string_view file, long line_number) {
    return "Fehler beim Lesen der Datei " + escaped(file) + " in Zeile " + std::to_string(line_number) + '\n';
}

const char* level_name(Level level) {
    switch (level) {
        case Level::fehler:
            return "Fehler";
        case Level::warnung:
            return "Warnung";
        case Level::hinweis:
            // Leaves the switch for the return at the end, which gives the function a result on
            // every path, even for a value outside the enumeration.
            break;
    }
    return "Hinweis";
}

// Puts the place and the level in front and the line feed behind, as in "grammatik.txt:3: Warnung:
// ...". The file name is escaped here but `text` is not: the functions that build findings must
// escape the names they insert and leave out the line feed.
std::string finding_line(std::string_view file, long line, Level level, std::string_view text) {
    return escaped(file) + ':' + std::to_string(line) + ": " + level_name(level) + ": " + std::string(text) +
           '\n';
}

std::string findings_summary(std::size_t errors, std::size_t warnings) {
    // "Fehler" is the same in singular and plural, so only the warnings go through with_noun.
    return std::to_string(errors) + " Fehler, " + with_noun(warnings, "Warnung", "Warnungen") + '\n';
}

std::string byte_order_mark_finding(bool alone) {
    return std::string("die Datei beginnt mit einer UTF-8-Byte-Order-Mark; sie wird ") +
           (alone ? "ein Wort fuer sich" : "Teil des ersten Wortes der Zeile");
}

// Does not name the line in its text, because finding_line puts the number in front.
// cut_short_finding extends this same text.
std::string line_too_long_finding() {
    return "die Zeile ist laenger als " + std::to_string(longest_line) +
           " Zeichen; sie und alle folgenden Zeilen werden ignoriert";
}

std::string cut_short_finding(bool no_sentence) {
    return line_too_long_finding() +
           (no_sentence ? "; die gelesenen Zeilen ergeben keinen Satz"
                        : "; die gelesenen Zeilen ergeben nicht immer einen Satz") +
           ", und was fehlt, steht vielleicht im ignorierten Teil";
}

std::string blank_lines_finding(std::size_t count) {
    // The total appears only from two blank lines on: a count of 3 gives "Leerzeile (die erste von
    // 3)", which fits a single finding standing for them all.
    return "Leerzeile" + (count == 1 ? std::string() : " (die erste von " + std::to_string(count) + ")") +
           ": Leerzeilen geben der Kategorie mit dem leeren Namen leere Alternativen; sie wird nie benutzt";
}

std::string undefined_finding(const std::string& word, const Name_list& users, const std::string* nearest) {
    const bool start = word == start_category;
    std::string text = (start ? "Startkategorie " : "Kategorie ") + escaped(word) + " ist nicht definiert";
    // With no users the whole parenthesis is dropped, not just its contents.
    if (users.count != 0) text += " (benutzt in " + listed(users, escaped) + ")";
    if (nearest != nullptr) text += nearest_hint(start, escaped(*nearest));
    return text;
}

std::string unbracketed_finding(const std::string& name) {
    return "Kategorie " + escaped(name) + " hat keine spitzen Klammern; die Erzeugung setzt sie nie ein";
}

std::string unreachable_finding(const std::string& name, const std::string* used) {
    return "Kategorie " + escaped(name) + " wird von <sentence> aus nie erreicht" +
           (used == nullptr ? "" : "; gemeint ist vielleicht das benutzte " + escaped(*used));
}

std::string cannot_end_finding(const std::string& name, const std::string* cause) {
    return "Kategorie " + escaped(name) + " kann nie enden" + because_undefined(cause, escaped);
}

std::string ends_only_with_finding(const std::string& chance, bool converged, const Name_list& undefined) {
    std::string text =
        "ein Satz endet nur mit Wahrscheinlichkeit " + chance + (converged ? "" : " (Naeherung)");
    // The verb follows the full count and not the number of names listed, so it stays plural when
    // one name is followed by "und 2 weitere".
    if (undefined.count != 0)
        text += ", weil " + listed(undefined, escaped) +
                (undefined.count == 1 ? " nicht definiert ist" : " nicht definiert sind");
    return text;
}

std::string surely_undecided_finding(const std::string& least) {
    return "ob ein Satz sicher endet, bleibt offen; er endet mit Wahrscheinlichkeit von mindestens " + least;
}

std::string infinite_mean_finding() {
    return "ein Satz endet mit Wahrscheinlichkeit 100 %, aber seine erwartete Laenge ist unendlich";
}

// `shortest` and `mean_words` come as finished text, so the singular is chosen by comparing with
// "1" and not with a number. The mean keeps the plural whatever its value.
std::string summary_finding(std::size_t categories, std::size_t alternatives, const std::string& shortest,
                            const std::string& mean_words) {
    return with_noun(categories, "Kategorie", "Kategorien") + ", " +
           with_noun(alternatives, "Alternative", "Alternativen") + "; der kuerzeste Satz hat " + shortest +
           (shortest == "1" ? " Wort" : " Woerter") + ", im Mittel " + mean_words + " Woerter";
}

std::string variety_finding(const std::string* count, const std::string& coincidence) {
    // A null `count` stands for infinitely many sentences and must be tested before it is
    // dereferenced. Other counts are worded as an upper limit, except "1", which gets its own
    // phrase.
    const std::string how_many = count == nullptr ? "unendlich viele verschiedene Saetze"
                                 : *count == "1"  ? "nur ein moeglicher Satz"
                                                  : "bis zu " + *count + " verschiedene Saetze";
    return how_many + "; zwei Saetze gleichen sich mit Wahrscheinlichkeit von mindestens " + coincidence;
}

namespace {

const char* what_counts(Bound bound) {
    switch (bound) {
        case Bound::words:
            return "Woerter";
        case Bound::characters:
            return "Zeichen in seinen Woertern";
        case Bound::expansions:
            // Expansions share the return below, so the function also has a result for a value
            // outside the enumeration.
            break;
    }
    return "Ersetzungen von Kategorien";
}

// "hat mindestens 4194304 Woerter; erlaubt sind 4000000" and the like.
std::string takes(Bound bound, const std::string& amount, std::size_t allowed) {
    return (bound == Bound::expansions ? "braucht " : "hat ") + amount + " " + what_counts(bound) +
           "; erlaubt sind " + std::to_string(allowed);
}

// "die Grenzen fuer Woerter (4000000) und Ersetzungen von Kategorien (20000000)"
std::string the_bounds(const std::vector<Limit>& limits) {
    std::string named;
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const Bound bound = limits[i].bound;
        // The last of several limits is joined with "und", those before it with commas: three read
        // as "A, B und C".
        named += i == 0 ? "" : i + 1 == limits.size() ? " und " : ", ";
        // The long form from what_counts speaks of a sentence's own words, which has nothing to
        // refer to in a list of bounds, so characters get the short form.
        named += bound == Bound::characters ? "Zeichen" : what_counts(bound);
        named += " (" + std::to_string(limits[i].allowed) + ")";
    }
    return (limits.size() == 1 ? "die Grenze fuer " : "die Grenzen fuer ") + named;
}

// A finding's text as a line of the program's diagnosis, which begins with a capital.
std::string as_line(std::string text) {
    // Only ASCII letters are changed, independently of the locale: 'j' is 106, and 106 - 97 + 65
    // is 74, 'J'. Text that is empty or begins with anything else stays as it is.
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text + "\n";
}

}  // namespace

std::string shortest_exceeds_finding(Bound bound, const std::string& least, std::size_t allowed) {
    return "jeder Satz " + takes(bound, least, allowed);
}

// Built from the finding, so the wording for the checker and for the program is kept in one place.
// The other pairs that use as_line work the same way.
std::string shortest_exceeds_line(Bound bound, const std::string& least, std::size_t allowed) {
    return as_line(shortest_exceeds_finding(bound, least, allowed));
}

std::string alternative_exceeds_finding(Bound bound, const std::string& least, std::size_t allowed) {
    return "ein Satz mit dieser Alternative " + takes(bound, least, allowed) +
           "; ein Lauf, der sie waehlt, bricht ab";
}

std::string fits_none_finding(const std::vector<Limit>& limits) {
    return "kein Satz haelt " + the_bounds(limits) + " zugleich ein";
}

std::string fits_none_line(const std::vector<Limit>& limits) { return as_line(fits_none_finding(limits)); }

// Weaker than fits_none_finding: it speaks only of the most economical sentences and leaves open
// whether some other one fits. The two must not be swapped.
std::string perhaps_none_finding(const std::vector<Limit>& limits) {
    return "keiner der sparsamsten Saetze haelt " + the_bounds(limits) +
           " zugleich ein; vielleicht tut es kein Satz";
}

std::string perhaps_none_line(const std::vector<Limit>& limits) {
    return as_line(perhaps_none_finding(limits));
}

std::string mean_exceeds_finding(Bound bound, const std::string& mean, std::size_t allowed) {
    // "im Mittel" is passed as part of the amount, which places it after the verb: "ein Satz hat
    // im Mittel 5000000 Woerter; erlaubt sind 4000000".
    return "ein Satz " + takes(bound, "im Mittel " + mean, allowed);
}

std::string mean_near_bound_finding(Bound bound, const std::string& mean, std::size_t allowed) {
    return mean_exceeds_finding(bound, mean, allowed) + "; ein Lauf von " +
           std::to_string(sentences_per_run) + " Saetzen kann daran abbrechen";
}

// Equal alternatives are drawn separately by nrand, so each repetition raises the chance of that
// text. `more` counts the repetitions beyond the one the finding stands at.
std::string duplicate_finding(long first_line, const std::string& category, std::size_t more) {
    const std::string same = "gleiche Alternative wie in Zeile " + std::to_string(first_line);
    if (more == 0) return same + "; sie gibt " + escaped(category) + " einen weiteren Anteil an der Wahl";
    return same + " und " + std::to_string(more) +
           (more == 1 ? " weitere gleiche Alternative; sie geben "
                      : " weitere gleiche Alternativen; sie geben ") +
           escaped(category) + " " + std::to_string(more + 1) + " weitere Anteile an der Wahl";
}

std::string more_findings(std::size_t count) {
    return "und " + with_noun(count, "weiterer Befund", "weitere Befunde") + " dieser Art";
}
