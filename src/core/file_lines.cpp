// SPDX-License-Identifier: MIT
// Opening a grammar file and cutting it into lines by the file format's rules.
#include "core/file_lines.h"

#include <cerrno>
#include <new>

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

// getline into the line buffer stops exactly where the format does: it fails
// when the buffer is full and the next character is no line feed.
Reading for_each_file_line(std::istream& in, const std::function<void(std::string_view)>& each_line) {
    char zeile[longest_line + 1];
    long line_number = 1;
    for (; in.getline(zeile, sizeof zeile); ++line_number) each_line(std::string_view(zeile));
    if (in.bad()) return {Reading_end::read_error, line_number};
    if (!in.eof()) return {Reading_end::line_too_long, line_number};
    return {Reading_end::end_of_file, line_number};
}
