#include "grammar.h"

#include "file_lines.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace {

constexpr const char* empty_rule = "empty rule";
constexpr const char* sentence_too_long = "sentence too long";
constexpr std::size_t name_width = 12;

// Each category's alternatives as the text of their lines after the name, each
// ended by a line feed, in file order. Copied out of the lines as they are read so
// that building a category reads one stretch of memory.
using Lines_by_category = std::unordered_map<std::string, std::string>;

// A line without words still counts: it belongs to the empty-named category.
void add_line(Lines_by_category& lines, std::string_view line) {
    const std::string_view name = next_word(line);
    std::string& alternatives = lines[std::string(name)];
    alternatives += line;
    alternatives += '\n';
}

// Calls `f` with each line of `text`, without its line feed; a last line needs none.
template <typename F>
void for_each_line(std::string_view text, F f) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        f(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// Builds one category after the other, in listing order, so that each category's
// alternatives lie together in memory and are copied and freed in that order.
Grammar grammar_of(const Lines_by_category& lines) {
    std::vector<const Lines_by_category::value_type*> categories;
    categories.reserve(lines.size());
    for (const auto& category : lines) categories.push_back(&category);
    std::sort(categories.begin(), categories.end(), [](auto a, auto b) { return a->first < b->first; });

    Grammar ret;
    std::vector<std::string_view> words;
    for (const auto* category : categories) {
        const std::string& text = category->second;
        Rule_collection& alternatives =
            ret.emplace_hint(ret.end(), category->first, Rule_collection())->second;
        alternatives.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
        for_each_line(text, [&](std::string_view rest) {
            words.clear();
            for (std::string_view w = next_word(rest); !w.empty(); w = next_word(rest)) words.push_back(w);
            alternatives.emplace_back(words.begin(), words.end());
        });
    }
    return ret;
}

void warn_line_too_long(const char* in_datei, long line_number) {
    std::cerr << "Zeile " << line_number << " der Datei " << in_datei
              << " ist laenger als 255 Zeichen; sie und alle folgenden Zeilen werden ignoriert\n";
}

void warn_read_error(const char* in_datei, long line_number) {
    std::cerr << "Fehler beim Lesen der Datei " << in_datei << " in Zeile " << line_number
              << "; sie und alle folgenden Zeilen werden ignoriert\n";
}

Grammar grammar_from_file(std::istream& in, const char* in_datei) {
    Lines_by_category lines;
    const Reading reading =
        for_each_file_line(in, [&lines](long, std::string_view line) { add_line(lines, line); });
    if (reading.end == Reading_end::line_too_long) warn_line_too_long(in_datei, reading.line_number);
    if (reading.end == Reading_end::read_error) warn_read_error(in_datei, reading.line_number);
    return grammar_of(lines);
}

}  // namespace

File_grammar grammar_of_file_lines(std::istream& in,
                                   const std::function<void(long, std::string_view)>& each_line) {
    Lines_by_category lines;
    const Reading reading = for_each_file_line(in, [&](long line_number, std::string_view line) {
        each_line(line_number, line);
        add_line(lines, line);
    });
    return {grammar_of(lines), reading};
}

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

namespace {

// What read_file found, and whether the file opened at all and why not.
struct Loaded_grammar {
    Grammar grammar;
    bool opened = true;
    int error = 0;  // the reason it did not open
};

// The file, or the C library's reason why it did not open. A stream buffer that
// cannot be had counts as lack of memory, like a failed allocation inside fopen.
struct Opened_file {
    std::ifstream in;
    int error = 0;
};

Opened_file open_for_reading(const char* in_datei) {
    Opened_file ret;
    errno = 0;
    try {
        ret.in.open(in_datei);
    } catch (const std::bad_alloc&) {
        ret.error = ENOMEM;
        return ret;
    }
    if (!ret.in) ret.error = errno != 0 ? errno : EIO;
    return ret;
}

Loaded_grammar read_and_list_file(const char* in_datei) {
    Opened_file file = open_for_reading(in_datei);
    if (file.error != 0) {
        std::cerr << "Fehler beim Oeffnen der Datei " << in_datei << "\n";
        std::cerr << open_error_reason(file.error) << "\n";
        return {{}, false, file.error};
    }
    Loaded_grammar ret{grammar_from_file(file.in, in_datei)};
    file.in.close();
    std::cout << ret.grammar;
    return ret;
}

}  // namespace

Grammar read_file(const char* in_datei) { return read_and_list_file(in_datei).grammar; }

// The listing is declared to work on a copy of its grammar; that interface is kept.
std::ostream& operator<<(std::ostream& os, Grammar g) {  // NOLINT(performance-unnecessary-value-param)
    std::string line;
    for (const auto& [name, alternatives] : g) {
        line = name;
        if (line.size() < name_width) line.resize(name_width, ' ');
        line += " <- ";
        for (const Rule& alternative : alternatives) {
            for (const std::string& word : alternative) {
                line += word;
                line += ' ';
            }
            line += " | ";
        }
        line += '\n';
        os.write(line.data(), static_cast<std::streamsize>(line.size()));
        os.flush();
    }
    return os;
}

Grammar read_grammar(std::istream& in) {
    Lines_by_category lines;
    for (std::string line; std::getline(in, line);) {
        std::string_view rest = line;
        if (!next_word(rest).empty()) add_line(lines, line);  // lines without words add nothing here
    }
    return grammar_of(lines);
}

bool bracketed(const std::string& s) { return s.size() > 1 && s.front() == '<' && s.back() == '>'; }

int nrand(int n) {
    if (n <= 0) throw std::domain_error("Argument to nrand is out of range");
    const int bucket_size = RAND_MAX / n;
    int r = 0;
    do r = std::rand() / bucket_size;
    while (r >= n);
    return r;
}

namespace {

// The words of a chosen alternative that are still to be reached.
using Pending = std::pair<const std::string*, const std::string*>;

// Expansion meets the same words of the grammar again and again, always at the
// same address; a small direct-mapped memo of their categories spares most of
// the map look-ups. A collision only costs a look-up.
using Category_memo = std::array<std::pair<const std::string*, const Rule_collection*>, 512>;

const Rule_collection& category_of(const Grammar& g, const std::string& word, Category_memo& memo) {
    auto& slot = memo[reinterpret_cast<std::uintptr_t>(&word) / sizeof(std::string) % memo.size()];
    if (slot.first != &word) {
        const auto category = g.find(word);
        if (category == g.end()) throw std::logic_error(empty_rule);
        slot = {&word, &category->second};
    }
    return *slot.second;
}

void check_bound(std::size_t count, std::size_t bound) {
    if (count > bound) throw std::length_error(sentence_too_long);
}

// Appends copies of the words at `words`; the sentence is allocated at its final
// size, because growing a vector of strings word by word moves every word again
// and again and, for long sentences, has each new block faulted in page by page.
void append_words(std::vector<std::string>& ret, const std::vector<const std::string*>& words) {
    const std::size_t needed = ret.size() + words.size();
    if (needed > ret.capacity()) ret.reserve(std::max(needed, 2 * ret.size()));
    for (const std::string* word : words) ret.push_back(*word);
}

}  // namespace

// Depth-first, left to right, drawing for each category the moment it is reached.
// An explicit stack instead of recursion keeps deep grammars off the call stack;
// a finished alternative leaves the stack before its last word is expanded, so a
// chain of categories needs no stack at all.
void gen_aux(const Grammar& g, const std::string& word, std::vector<std::string>& ret) {
    Category_memo memo{};
    std::vector<Pending> stack;
    std::vector<const std::string*> words;  // the words reached, as pointers into the grammar
    std::size_t pending_words = 0;
    std::size_t expansions = 0;
    std::size_t characters = 0;
    const std::string* next = &word;
    for (;;) {
        if (!bracketed(*next)) {
            words.push_back(next);
            check_bound(words.size(), max_sentence_words);
            check_bound(characters += next->size(), max_sentence_characters);
        } else {
            const Rule_collection& c = category_of(g, *next, memo);
            check_bound(++expansions, max_expansions);
            const Rule& r = c[static_cast<std::size_t>(nrand(static_cast<int>(c.size())))];
            if (!r.empty()) {
                stack.emplace_back(r.data(), r.data() + r.size());
                pending_words += r.size();
                check_bound(pending_words, max_pending_words);
            }
        }
        if (stack.empty()) break;
        Pending& top = stack.back();
        next = top.first++;
        --pending_words;
        if (top.first == top.second) stack.pop_back();
    }
    append_words(ret, words);
}

std::vector<std::string> gen_sentence(const Grammar& g) {
    std::vector<std::string> ret;
    gen_aux(g, "<sentence>", ret);
    return ret;
}

void write_sentence(std::ostream& os, const std::vector<std::string>& sentence) {
    if (sentence.empty()) return;
    // Gathered in a cache-sized piece at a time: one stream call per piece, not per word.
    constexpr std::size_t piece = 1 << 16;
    std::string line;
    line.reserve(piece);
    line += '\n';
    for (const std::string& word : sentence) {
        if (line.size() + word.size() >= piece) {
            os.write(line.data(), static_cast<std::streamsize>(line.size()));
            line.clear();
        }
        line += word;
        line += ' ';
    }
    os.write(line.data(), static_cast<std::streamsize>(line.size()));
}

#ifndef GRAMMAR_NO_MAIN

Grammar gr;
long sek;

namespace {

constexpr const char* out_of_memory = "Nicht genug Speicher";
constexpr const char* write_error = "Fehler beim Schreiben der Ausgabe";

// Whether standard output has a line without its line feed, as every sentence is.
bool output_line_open = false;

// A message on standard error, on a line of its own when it shares a terminal
// with a sentence; files and pipes get the bytes as they are.
void say(std::string_view message) {
    if (output_line_open && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO)) std::cerr << '\n';
    output_line_open = false;
    std::cerr << message << '\n';
}

// Whether all output so far arrived; says so when it did not.
bool output_ok() {
    if (std::cout) return true;
    say(write_error);
    return false;
}

bool output_written() {
    std::cout.flush();
    return output_ok();
}

// Each sentence is written as soon as it is made, and once standard output has
// failed no further sentence is made for nobody to read.
bool write_sentences(const Grammar& g) {
    for (int lp = 24; lp > 0; --lp) {
        const std::vector<std::string> sentence = gen_sentence(g);
        write_sentence(std::cout, sentence);
        if (!sentence.empty()) output_line_open = true;
        if (!output_ok()) return false;
    }
    return output_written();
}

// Writes what was gathered; a line cut short by a failure is ended first.
void write_lines(std::stringstream& text) {
    const std::streamoff size = text.tellp();
    if (size <= 0) return;
    text.seekg(size - 1);
    const bool cut = text.peek() != '\n';
    text.seekg(0);
    std::cerr << text.rdbuf();
    if (cut) std::cerr << '\n';
}

// The culprits are gathered before they are written, so that when memory runs
// out on the way the lines said so far stay and the memory message ends them.
void name_culprits(std::string_view what) {
    std::stringstream said;
    bool memory_ran_out = false;
    try {
        if (what == empty_rule) explain_undefined(said, gr);
        if (what == sentence_too_long) explain_runaway(said, gr);
    } catch (const std::bad_alloc&) {
        memory_ran_out = true;
    }
    memory_ran_out = memory_ran_out || said.bad();  // a stream swallows what its own buffer throws
    said.clear();
    write_lines(said);
    if (memory_ran_out) say(out_of_memory);
}

// Keeps every sentence already written, then says what went wrong and who is to
// blame; there is no one to blame in a grammar whose file did not open.
int report_failure(std::string_view what, bool grammar_read) {
    output_written();
    say(what);
    if (grammar_read) name_culprits(what);
    return 1;
}

}  // namespace

// The standard streams stay synchronised with the C library's: unsynchronising
// them allocates before anything could be reported, and the program writes in
// large pieces, for which the synchronised streams cost nothing measurable.
int main() {
    bool grammar_read = false;
    try {
        Loaded_grammar file = read_and_list_file("grammatik.txt");
        if (file.error == ENOMEM) return 1;  // its reason said that memory ran out
        grammar_read = file.opened;
        gr = std::move(file.grammar);
        if (!output_ok()) return 1;
        sek = std::time(nullptr);
        std::srand(static_cast<unsigned>(sek));
        return write_sentences(gr) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        return report_failure(out_of_memory, false);
    } catch (const std::exception& e) {
        return report_failure(e.what(), grammar_read);
    }
}

#endif
