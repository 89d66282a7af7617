// The grammar file's line rules, shared by the program's reader and the checker.
#ifndef GRAMMAR_FILE_LINES_H
#define GRAMMAR_FILE_LINES_H

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "grammar.h"

// How much of the file one read takes. Fuzzing builds take little, so that short
// inputs have lines that run from one read into the next.
#ifndef GRAMMAR_READ_CHUNK
#define GRAMMAR_READ_CHUNK (1 << 16)
#endif

constexpr std::size_t longest_line = 255;  // what the line buffer holds before its NUL

// The hash of a category's name: FNV-1a, its bits mixed at the end so that any
// of them can place the name. The reader, the generator and the checker place
// names by it.
inline std::uint64_t name_hash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    h = (h ^ (h >> 33U)) * 0xff51afd7ed558ccdULL;
    return h ^ (h >> 33U);
}

// The file opened for reading, or the C library's reason why it did not open. A
// stream buffer that cannot be had counts as lack of memory, like a failed
// allocation inside fopen.
struct Opened_file {
    std::ifstream in;
    int error = 0;
};
Opened_file open_for_reading(const char* in_datei);

// Why a file could not be opened, for the line after "Fehler beim Oeffnen der
// Datei": in German for the common causes, else the C library's text.
std::string open_error_reason(int error);

// Says on `os` that the file did not open, and why, in two lines.
void say_open_failure(std::ostream& os, std::string_view in_datei, int error);

// Why reading ended, and at which line (counted from 1) when it ended early.
enum class Reading_end { end_of_file, line_too_long, read_error };
struct Reading {
    Reading_end end = Reading_end::end_of_file;
    long line_number = 0;
};

// Calls `f(line_number, content)` with each line of the file, without its line
// feed and cut at its first NUL, up to the first line longer than the line buffer
// or up to a read error; such a line and all after it are dropped. The file is
// taken a chunk at a time, so no copy of its whole text is ever held, and an
// endless line costs no more than its first bytes.
template <typename F>
Reading for_each_file_line(std::istream& in, F f) {
    constexpr std::size_t chunk_size = GRAMMAR_READ_CHUNK;
    const auto chunk = std::make_unique<char[]>(chunk_size);  // kept off the stack
    std::string pending;                                      // read, but not yet ended by a line feed
    long line_number = 1;
    const auto accept = [&](std::string_view zeile) { f(line_number++, zeile.substr(0, zeile.find('\0'))); };
    for (;;) {
        in.read(chunk.get(), static_cast<std::streamsize>(chunk_size));
        pending.append(chunk.get(), static_cast<std::size_t>(in.gcount()));
        std::string_view rest = pending;
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            if (end > longest_line) return {Reading_end::line_too_long, line_number};
            accept(rest.substr(0, end));
            rest.remove_prefix(end + 1);
        }
        if (rest.size() > longest_line) return {Reading_end::line_too_long, line_number};
        pending.erase(0, pending.size() - rest.size());
        if (!in) break;
    }
    if (in.bad()) return {Reading_end::read_error, line_number};
    if (!pending.empty()) accept(pending);
    return {Reading_end::end_of_file, line_number};
}

// The grammar of a file's lines, built exactly as read_file builds it but without
// a word on any stream, and how the reading ended. Each line is also handed to
// `each_line(line_number, content)`, when given, for callers that want to know
// where things are.
struct File_grammar {
    Grammar grammar;
    Reading reading;
};
File_grammar grammar_of_file_lines(std::istream& in,
                                   const std::function<void(long, std::string_view)>& each_line);

#endif
