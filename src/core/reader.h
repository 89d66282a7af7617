// SPDX-License-Identifier: MIT
// Reading grammar files and streams: the parts the program and the checker share.
#ifndef GRAMMAR_READER_H
#define GRAMMAR_READER_H

#include <istream>
#include <string>
#include <vector>

#include "core/file_lines.h"
#include "core/names.h"
#include "grammar_types.h"

// The grammar of a file's lines, how the reading ended, and where its lines went.
struct File_grammar {
    Grammar grammar;
    Reading reading;
    bool byte_order_mark = false;  // the first line begins with UTF-8's
    // Per line read, in file order, the number of its category in the grammar's
    // order; kept only when asked for.
    std::vector<Index> line_categories;
    int open_error = 0;  // the C library's reason why a named file did not open
};
// A grammar file's text from `in`, by the file's line rules.
File_grammar read_grammar_file(std::istream& in, bool keep_line_categories);

// The named file read as read_grammar_file reads it; says on standard error why
// it did not open, and then holds only the reason.
File_grammar read_named_file(const char* in_datei, bool keep_line_categories);

// What the program does before its sentences, and read_file for the installed
// interface: reads the named file as read_grammar_file does, says on standard
// error why it did not open or what cut it short, and lists it on standard output.
File_grammar read_and_list(const char* in_datei);

// Whether the grammar is all the file holds: it opened, and neither an over-long
// line nor a read error cut it short.
inline bool read_whole(const File_grammar& file) {
    return file.open_error == 0 && file.reading.end == Reading_end::end_of_file;
}

#endif
