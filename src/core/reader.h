// SPDX-License-Identifier: MIT
// Reading grammar files and streams, and the listing: the parts the program and the checker share.
#ifndef GRAMMAR_READER_H
#define GRAMMAR_READER_H

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_lines.h"
#include "core/names.h"
#include "grammar.h"

// The grammar of a file's lines, how the reading ended, and where its lines went.
struct File_grammar {
    Grammar grammar;
    Reading reading;
    bool byte_order_mark = false;  // the first line begins with UTF-8's
    // Per line read, in file order, the number of its category in the grammar's
    // order; kept only when asked for.
    std::vector<Index> line_categories;
};
File_grammar read_grammar_file(std::istream& in, bool keep_line_categories);

// What read_file found, with the file's own trouble: whether the grammar is all
// the file holds (an over-long line or a read error cuts it short), and why the
// file did not open.
struct Loaded_grammar {
    Grammar grammar;
    bool whole = true;
    int error = 0;
};
// read_file, telling its caller what went wrong.
Loaded_grammar load_grammar(const char* in_datei);

// The listing, without the copy of the grammar that operator<< takes.
void write_listing(std::ostream& os, const Grammar& g);

#endif
