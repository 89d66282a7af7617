// SPDX-License-Identifier: MIT
// The chance of each sentence length as grammar-check --laengen and the page write it.
#ifndef GRAMMAR_LENGTH_TEXTS_H
#define GRAMMAR_LENGTH_TEXTS_H

#include <string>
#include <vector>

#include "analysis/lengths.h"
#include "analysis/sentence_parse.h"

// Each length's chance as chance_percent writes it, but where its bounds leave
// the two digits open, from its fraction where one is found: 3/8 is "38 %".
std::vector<std::string> length_texts(const Sentence_grammar& sg, const Length_distribution& d);
// A line per number of words, "3 Woerter: 8,0 %", and "endet nie: 0 %".
std::string lengths_text(const Sentence_grammar& sg, const Length_distribution& d);

#endif
