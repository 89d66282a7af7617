// SPDX-License-Identifier: MIT
// How long a grammar's sentences get: the chance of each number of words, and of never ending.
#ifndef GRAMMAR_LENGTHS_H
#define GRAMMAR_LENGTHS_H

#include <cstddef>
#include <vector>

#include "analysis/graph.h"
#include "analysis/sentence_parse.h"
#include "core/names.h"
#include "numbers/ratio.h"
#include "numbers/scaled.h"

// The distribution goes as far as this many words at most.
constexpr std::size_t longest_length = 1000;

struct Length_distribution {
    std::vector<Bounded> exactly;  // per number of words from 0: the chance of exactly so many
    Bounded never;                 // the chance that a sentence never ends
};
// Up to the first length by which 99.9 % of the sentences that end have ended,
// or longest_length words.
Length_distribution length_distribution(const Sentence_grammar& sg);

// The chances of exactly 0, 1, ... up_to words as fractions, for the lengths whose
// bounds leave a rounding edge open; empty where the grammar reaches more than
// 30 categories, up_to is past 32, a step without words uses two categories of
// one cycle, or the fractions grow too long.
std::vector<Ratio> exact_lengths(const Sentence_grammar& sg, std::size_t up_to);

// The most a sentence from the start takes, counting each alternative's plain
// words as `graph` does; saturated (least_costs.h) where a category reached is
// on a cycle and so may take without end, or where the sum reaches it.
// Components come sinks first, so a category's uses are settled before it.
std::size_t most_taken(const Category_graph& graph, const Components& components,
                       const std::vector<bool>& reachable, Index start);

#endif
