#include "grammar.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::size_t name_width = 12;
constexpr std::streamsize line_buffer_size = 256;  // 255 characters and the NUL

// The first word names the category, the rest is one alternative of it.
// A line without words still counts: it belongs to the empty-named category.
void add_alternative(Grammar& g, Rule entry) {
    if (entry.empty()) entry.emplace_back();
    Rule alternative(std::make_move_iterator(entry.begin() + 1), std::make_move_iterator(entry.end()));
    g[entry.front()].push_back(std::move(alternative));
}

// Reading stops at a line that does not fit the buffer or at a read error; either
// way the lines before it stand, and the user hears why the rest was dropped.
void warn_if_cut_short(const std::istream& in, const char* in_datei, long line_number) {
    if (in.bad())
        std::cerr << "Fehler beim Lesen der Datei " << in_datei << " in Zeile " << line_number
                  << "; sie und alle folgenden Zeilen werden ignoriert\n";
    else if (!in.eof())
        std::cerr << "Zeile " << line_number << " der Datei " << in_datei
                  << " ist laenger als 255 Zeichen; sie und alle folgenden Zeilen werden ignoriert\n";
}

}  // namespace

Grammar read_file(const char* in_datei) {
    Grammar ret;
    std::ifstream in(in_datei);
    if (!in) {
        std::cerr << "Fehler beim Oeffnen der Datei " << in_datei << "\n";
        return ret;
    }
    char zeile[line_buffer_size];
    long line_number = 0;
    while (in.getline(zeile, line_buffer_size)) {
        ++line_number;
        add_alternative(ret, split(zeile));  // a NUL ends the line's content
    }
    warn_if_cut_short(in, in_datei, line_number + 1);
    in.close();
    std::cout << ret;
    return ret;
}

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
    Grammar ret;
    std::string line;
    while (std::getline(in, line)) {
        Rule entry = split(line);
        if (!entry.empty()) add_alternative(ret, std::move(entry));
    }
    return ret;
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

void check_bound(std::size_t count, std::size_t bound) {
    if (count > bound) throw std::length_error("sentence too long");
}

}  // namespace

// Depth-first, left to right, drawing for each category the moment it is reached.
// An explicit stack instead of recursion keeps deep grammars off the call stack;
// a finished alternative leaves the stack before its last word is expanded, so a
// chain of categories needs no stack at all.
void gen_aux(const Grammar& g, const std::string& word, std::vector<std::string>& ret) {
    std::vector<Pending> stack;
    std::size_t pending_words = 0;
    std::size_t expansions = 0;
    const std::string* next = &word;
    for (;;) {
        if (!bracketed(*next)) {
            ret.push_back(*next);
            check_bound(ret.size(), max_sentence_words);
        } else {
            const auto category = g.find(*next);
            if (category == g.end()) throw std::logic_error("empty rule");
            check_bound(++expansions, max_expansions);
            const Rule_collection& c = category->second;
            const Rule& r = c[static_cast<std::size_t>(nrand(static_cast<int>(c.size())))];
            if (!r.empty()) {
                stack.emplace_back(r.data(), r.data() + r.size());
                pending_words += r.size();
                check_bound(pending_words, max_pending_words);
            }
        }
        if (stack.empty()) return;
        Pending& top = stack.back();
        next = top.first++;
        --pending_words;
        if (top.first == top.second) stack.pop_back();
    }
}

std::vector<std::string> gen_sentence(const Grammar& g) {
    std::vector<std::string> ret;
    gen_aux(g, "<sentence>", ret);
    return ret;
}

#ifndef GRAMMAR_NO_MAIN

Grammar gr;
long sek;

namespace {

void write_sentence(const std::vector<std::string>& sentence) {
    if (sentence.empty()) return;
    std::string line = "\n";
    for (const std::string& word : sentence) {
        line += word;
        line += ' ';
    }
    std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
}

// Output that never arrived is a failure, not a success.
bool output_written() {
    std::cout.flush();
    if (std::cout) return true;
    std::cerr << "Fehler beim Schreiben der Ausgabe\n";
    return false;
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    try {
        gr = read_file("grammatik.txt");
        sek = std::time(nullptr);
        std::srand(static_cast<unsigned>(sek));
        for (int lp = 24; lp > 0; --lp) {
            const std::vector<std::string> sentence = gen_sentence(gr);
            write_sentence(sentence);
        }
    } catch (const std::exception& e) {
        // Keep every sentence already written before saying what went wrong.
        output_written();
        std::cerr << e.what() << '\n';
        return 1;
    }
    return output_written() ? 0 : 1;
}

#endif
