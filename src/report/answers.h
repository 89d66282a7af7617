// SPDX-License-Identifier: MIT
// The answers to typed sentences as grammar-check writes them.
#ifndef GRAMMAR_ANSWERS_H
#define GRAMMAR_ANSWERS_H

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/derivation.h"
#include "analysis/graph.h"
#include "analysis/sentence_parse.h"
#include "core/reader.h"
#include "grammar_types.h"
#include "numbers/scaled.h"

// A derivation's nodes in the order the checker writes them, each "<np> -> the <n>"
// with its depth and the file line of its alternative (0 for none); at most `most`.
struct Tree_node {
    std::size_t depth = 0;
    std::string text;
    long line = 0;
};
std::vector<Tree_node> tree_nodes(const Grammar& g, const Category_graph& graph,
                                  const std::vector<long>& lines, const Derivation& d, std::size_t most);

// What the checker says of a sentence of `words` words after its quotes: "kann entstehen",
// "kann nicht entstehen" or "zu lang zum Pruefen: 1007 Woerter, hoechstens 1000".
std::string verdict(const Sentence_answer& answer, std::size_t words);
// Why a sentence cannot be written, a line each as its block in the answers writes it but without
// its indent and line feed: where it leaves the grammar's sentences and what could follow. None for a
// sentence that can be written or is too long to check.
std::vector<std::string> reasons_not_written(const Sentence_grammar& sg,
                                             const std::vector<std::string>& words,
                                             const Sentence_answer& answer);
// The last line: "3 von 4 Saetzen koennen entstehen", of the sentences checked, and
// "; 1 Satz ist zu lang zum Pruefen" where some were not.
std::string answers_summary(std::size_t written, std::size_t checked, std::size_t unchecked);

// The blocks for each typed sentence and the last line, for a file read with its
// line categories kept; whether every sentence can be written, and whether every
// one was checked (a sentence too long to check is neither written nor not).
struct Answers {
    std::string text;
    bool all_written = true;
    bool all_checked = true;
};
Answers answers_for(const File_grammar& file, const std::vector<std::string>& sentences);

#endif
