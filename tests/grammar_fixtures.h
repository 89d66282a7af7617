// SPDX-License-Identifier: MIT
// Grammars for the tests: the texts of the larger fixtures, the pieces they are built of, and a text read.
#ifndef GRAMMAR_FIXTURES_H
#define GRAMMAR_FIXTURES_H

#include <sstream>
#include <string>

#include "grammar.h"

// `s` written `times` times over.
inline std::string repeat(const std::string& s, int times) {
    std::string r;
    while (times-- > 0) r += s;
    return r;
}

// The grammar that the stream reader makes of `text`.
inline Grammar grammar_of_text(const std::string& text) {
    std::istringstream in(text);
    return read_grammar(in);
}

// The text of `levels` categories <l0> ... from "<sentence> <l0>", each rewriting
// to two of the next, the last to cat or dog: 2^levels words a sentence.
inline std::string tree_grammar_text(int levels) {
    const std::string last = "<l" + std::to_string(levels - 1) + ">";
    std::string tree = "<sentence> <l0>\n" + last + " cat\n" + last + " dog\n";
    for (int i = 0; i + 1 < levels; ++i) {
        const std::string next = "<l" + std::to_string(i + 1) + ">";
        tree += "<l" + std::to_string(i) + "> " + next + " " + next + "\n";
    }
    return tree;
}

// The lines of `levels` doublings from <P0> down to <P`levels`>, whose one
// alternative is `leaf` (its words after a blank each): <P0> makes 2^levels leaves.
inline std::string doubling_lines(const std::string& p, int levels, const std::string& leaf) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        const std::string next = "<" + p + std::to_string(i + 1) + ">";
        text += "<" + p + std::to_string(i) + "> " + next + " " + next + "\n";
    }
    return text + "<" + p + std::to_string(levels) + ">" + leaf + "\n";
}

// The lines of a chain from <P0> through <P`length - 1`>, which is empty.
inline std::string chain_lines(const std::string& p, int length) {
    std::string text;
    for (int i = 0; i + 1 < length; ++i)
        text += "<" + p + std::to_string(i) + "> <" + p + std::to_string(i + 1) + ">\n";
    return text + "<" + p + std::to_string(length - 1) + ">\n";
}

// Three of <C>, each either 16777215 expansions and no words or 3932160 words:
// each bound can be met alone, but no sentence meets those on words and
// expansions at once.
inline std::string bounds_apart() {
    return "<sentence> <C> <C> <C>\n<C> <A0>\n<C> <B0>\n" + doubling_lines("A", 23, "") +
           doubling_lines("B", 15, repeat(" w", 120));
}

// <sentence> <X>, and <X> takes one of <A0>: no words, 33554431 expansions, far
// past their bound; <B0>: 6029312 words, past theirs, and few expansions; or <C>,
// which takes the words of `d_lines` (for <D0>) and the expansions of `e_lines`
// (for <E0>).
inline std::string three_ways(const std::string& d_lines, const std::string& e_lines) {
    return "<sentence> <X>\n<X> <A0>\n<X> <B0>\n<X> <C>\n<C> <D0> <E0>\n" + doubling_lines("A", 24, "") +
           doubling_lines("B", 16, repeat(" w", 92)) + d_lines + e_lines;
}

// A ring of 62 categories <n0> .. <n61> from "<sentence> <n0>": at the even steps
// up to 22 a category names the next three times, at the even steps from 24 once
// or not at all, at the odd steps once. Its mean grows by 3^12 / 2^19 a round, so
// little above 1 that only a certificate tells it apart from critical.
inline std::string nearly_critical_ring_text() {
    std::string text = "<sentence> <n0>\n";
    for (int i = 0; i < 62; ++i) {
        const std::string name = "<n" + std::to_string(i) + ">";
        const std::string next = " <n" + std::to_string((i + 1) % 62) + ">";
        if (i % 2 == 1)
            text += name + next + "\n";
        else if (i <= 22)
            text += name + next + next + next + "\n";
        else
            text += name + next + "\n" + name + "\n";
    }
    return text;
}

// A ring of 24 categories <n0> .. <n23> from "<sentence> <n0>": the first 12 name
// the next three times in one of two draws, the others twice in one of three. The
// mean is critical, but neither the counts nor a small whole vector shows it, and
// what is not shown to grow or shrink stays open.
inline std::string unshown_growth_text() {
    std::string text = "<sentence> <n0>\n";
    for (int i = 0; i < 24; ++i) {
        const std::string name = "<n" + std::to_string(i) + ">";
        const std::string next = " <n" + std::to_string((i + 1) % 24) + ">";
        text += i < 12 ? name + next + next + next + "\n" + name + "\n"
                       : name + next + next + "\n" + name + "\n" + name + " z\n";
    }
    return text;
}

#endif
