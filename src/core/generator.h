// SPDX-License-Identifier: MIT
// Generation from a grammar resolved once into numbers, for all the sentences made from it.
#ifndef GRAMMAR_GENERATOR_H
#define GRAMMAR_GENERATOR_H

#include <string>
#include <vector>

#include "core/bounds.h"
#include "core/names.h"
#include "grammar_types.h"

// A word of a resolved alternative. A plain word has `category` plain_word; a
// category its number, or undefined_category when the grammar lacks it. Each
// alternative is closed by an item without a word.
struct Item {
    static constexpr Index plain_word = no_category;
    static constexpr Index undefined_category = no_category - 1;
    static constexpr Index end = no_category - 2;
    const std::string* word = nullptr;
    Index category = plain_word;
};

// Where a resolved alternative's items begin, and how many there are.
struct Alternative {
    Index first = 0;
    Index size = 0;
};

// Where a category's alternatives begin among `Plan::alternatives`, and how many it has.
struct Choice {
    Index first = 0;
    int count = 0;
};

// What expanding one word meets in a grammar, resolved: items[0] is that word,
// and every category it can reach has its alternatives' items laid out. The
// plan points into the grammar, which must outlive it unchanged.
struct Plan {
    std::vector<Item> items;
    std::vector<Alternative> alternatives;  // per alternative resolved
    std::vector<Choice> choices;            // per category number
};
Plan plan_for(const Grammar& g, const Names& names, const std::string& word);

// Appends the words of one expansion of the plan's word to `sentence`, drawing
// with nrand as each category is reached, depth-first and left to right.
// Raises Undefined_category, Sentence_too_long past `bounds`, or Nrand_out_of_range
// for a category without alternatives; the words of that expansion are then
// left in `sentence`.
void generate(const Plan& plan, std::vector<const std::string*>& sentence, const Amounts& bounds);

// Told of each alternative as it is drawn: the category and which of its
// alternatives, counted from 0. Drawn depth-first and left to right, these
// alone rebuild the derivation. What `drawn` raises, generate raises.
struct Draw_listener {
    void (*drawn)(void* state, Index category, Index alternative);
    void* state;
};

// generate, telling `listener` of every draw.
void generate(const Plan& plan, std::vector<const std::string*>& sentence, const Amounts& bounds,
              const Draw_listener& listener);

#endif
