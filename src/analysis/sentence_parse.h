// SPDX-License-Identifier: MIT
// Whether a grammar can write a given sentence, how likely, in how many ways and by which derivation.
#ifndef GRAMMAR_SENTENCE_PARSE_H
#define GRAMMAR_SENTENCE_PARSE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/derivation.h"
#include "analysis/graph.h"
#include "core/names.h"
#include "grammar_types.h"
#include "numbers/count.h"
#include "numbers/scaled.h"

// How many derivations: exact while it fits 64 bits (else a bound, see Count), or endless
// where a cycle of steps that add no words can be gone round any number of times.
struct Derivations {
    Count count;
    bool endless = false;
};

// A symbol of an alternative: a category (its number) or a plain word (its
// number among the grammar's plain words, sorted byte-wise).
struct Symbol {
    Index category = no_category;
    Index word = no_category;
};

// A grammar prepared for answering sentences. Alternatives alike are merged
// into one kind, drawn with their summed share; a kind keeps its first line.
// It points into the grammar, which must outlive it unchanged.
struct Sentence_grammar {
    Category_graph graph;
    Index start = 0;
    std::vector<std::string_view> words;  // the plain words, sorted, once each
    std::vector<Index> first_kind;        // per category, and one past the last
    std::vector<Index> alternative;       // per kind: its first alternative
    std::vector<Index> owner;             // per kind: its category
    std::vector<Bounded> share;           // per kind: the chance it is drawn
    std::vector<Index> first_symbol;      // per kind, and one past the last
    std::vector<Symbol> symbols;
    std::vector<Index> kind_of;    // per symbol
    std::vector<bool> can_end;     // per category
    std::vector<bool> ends_after;  // per symbol position, and one past: all from it on can end
    // Per category: the chance, number and likeliest way (its kind) of writing no word.
    std::vector<Bounded> empty;
    std::vector<Derivations> empty_count;
    std::vector<Scaled> empty_best;
    std::vector<Index> empty_kind;
    // Per symbol position: the same for all symbols before it in its kind, and after it.
    std::vector<Bounded> empty_before, empty_after;
    std::vector<Derivations> count_before, count_after;
    std::vector<Scaled> best_before, best_after;
    // Positions with nothing but empty-capable symbols before them: by the word
    // or category standing there, and, those with nothing after them either, by owner.
    std::vector<Index> first_word_corner, word_corners;
    std::vector<Index> first_category_corner, category_corners;
    std::vector<Index> first_unit, units;
    std::vector<Index> unit_component;  // per category, numbered as strong_components does
    std::vector<bool> unit_cyclic;      // per category
};
Sentence_grammar sentence_grammar(const Grammar& g);

// The least solution of x_c = base_c + the sum over c's steps without words (a
// category that writes all while its neighbours write nothing) of their chance
// times x of that category, within bounds: for every category whose x is positive.
// `base` is sorted by category.
std::vector<std::pair<Index, Bounded>> through_steps_without_words(
    const Sentence_grammar& sg, const std::vector<std::pair<Index, Bounded>>& base);

// The words of a typed sentence, cut as the grammar file's lines are.
std::vector<std::string> sentence_words(std::string_view text);

// Sentences longer than this are checked only as far as their first so many words:
// the chart grows with the square of its words.
constexpr std::size_t longest_sentence = 1000;

struct Sentence_answer {
    bool written = false;
    // More words than longest_sentence, of which the first are the start of a
    // sentence: neither written nor not, and nothing else is said.
    bool too_long = false;
    // When written:
    Bounded chance;
    Derivations derivations;
    Derivation likeliest;
    // When not: how many first words some sentence begins with, and the words that
    // could follow them (sorted, the first `shown` of them), or none when it ends.
    std::size_t begins = 0;
    std::vector<std::string> next;
    std::size_t next_count = 0;
    bool may_end = false;  // the first `begins` words are a sentence of their own
};
// `shown`: how many of the words that could follow to list.
Sentence_answer answer(const Sentence_grammar& sg, const std::vector<std::string>& words,
                       std::size_t shown = 8);

#endif
