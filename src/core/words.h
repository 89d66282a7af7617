// SPDX-License-Identifier: MIT
// Cutting text into words at the "C" locale's white space.
#ifndef GRAMMAR_WORDS_H
#define GRAMMAR_WORDS_H

#include <string_view>

// What isspace reports in the "C" locale: blank, and tab through carriage return.
// Bytes count as unsigned, so NUL and 128 to 255 are word bytes.
inline bool is_blank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// The first word of `rest`, which is advanced past it; empty when no word is left.
// Inline, since reading a large grammar calls it for every word.
inline std::string_view next_word(std::string_view& rest) {
    std::string_view::size_type i = 0;
    while (i != rest.size() && is_blank(rest[i])) ++i;
    std::string_view::size_type j = i;
    while (j != rest.size() && !is_blank(rest[j])) ++j;
    const std::string_view word = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return word;
}

#endif
