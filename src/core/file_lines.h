// SPDX-License-Identifier: MIT
// The grammar file's name and line rules (255 bytes, NUL, line feed), for the program and the checker.
#ifndef GRAMMAR_FILE_LINES_H
#define GRAMMAR_FILE_LINES_H

#include <cstddef>
#include <fstream>
#include <functional>
#include <istream>
#include <string_view>

// The file a run reads from the current folder, and the one the checker reads
// when it is given none.
constexpr const char* grammar_file_name = "grammatik.txt";

constexpr std::size_t longest_line = 255;  // what the line buffer holds before its NUL

// UTF-8's byte-order mark, which the reader takes for part of the first word.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The file opened for reading, or the C library's reason why it did not open. A
// stream buffer that cannot be had counts as lack of memory.
struct Opened_file {
    std::ifstream in;
    int error = 0;
};
Opened_file open_for_reading(const char* in_datei);

// Why reading ended, and at which line (counted from 1) when it ended early.
enum class Reading_end { end_of_file, line_too_long, read_error };
struct Reading {
    Reading_end end = Reading_end::end_of_file;
    long line_number = 0;
};

// Hands each line of the file to `each_line`, without its line feed and cut at its
// first NUL, up to the first line longer than the line buffer or up to a read
// error; such a line and all after it are dropped.
Reading for_each_file_line(std::istream& in, const std::function<void(std::string_view)>& each_line);

#endif
