// SPDX-License-Identifier: MIT
// Writing a sentence as the program does: a line feed, then every word followed by one blank.
#ifndef GRAMMAR_SENTENCE_WRITER_H
#define GRAMMAR_SENTENCE_WRITER_H

#include <ostream>
#include <string>
#include <vector>

// write_sentence for a sentence of words that stay in the grammar.
void write_words(std::ostream& os, const std::vector<const std::string*>& sentence);

#endif
