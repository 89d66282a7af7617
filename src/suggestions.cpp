// SPDX-License-Identifier: MIT
// Near names by edit distance in UTF-8 characters, with swapped neighbours counted as one edit.
#include "suggestions.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// A name's characters: each UTF-8 sequence one, each stray byte one.
std::u32string characters_of(std::string_view s) {
    std::u32string ret;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > s.size()) length = 1;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0U) != 0x80U) length = 1;
        char32_t c = 0;
        for (std::size_t k = 0; k < length; ++k) c = (c << 8U) | static_cast<unsigned char>(s[i + k]);
        ret += c;
        i += length;
    }
    return ret;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_but_for_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

// How many edits a suggestion for `word` may be away.
std::size_t edits_allowed(const std::string& word) {
    std::size_t n = characters_of(word).size();
    if (bracketed(word)) n -= 2;
    return n <= 1 ? 0 : std::max<std::size_t>(1, n / 3);
}

// The edits from a to b when they are at most `limit`, else limit + 1. A common
// beginning and end need no edits; of the rest only the band around the table's
// diagonal is filled, three rows of it in `rows`, since swaps look two rows back.
std::size_t edits_within(std::u32string_view a, std::u32string_view b, std::size_t limit,
                         std::vector<std::size_t>& rows) {
    while (!a.empty() && !b.empty() && a.front() == b.front()) a.remove_prefix(1), b.remove_prefix(1);
    while (!a.empty() && !b.empty() && a.back() == b.back()) a.remove_suffix(1), b.remove_suffix(1);
    const std::size_t far = limit + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return far;
    const std::size_t width = b.size() + 1;
    rows.assign(3 * width, far);
    const auto cell = [&](std::size_t i, std::size_t j) -> std::size_t& { return rows[(i % 3) * width + j]; };
    for (std::size_t j = 0; j <= std::min(b.size(), limit); ++j) cell(0, j) = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::fill_n(&cell(i, 0), width, far);
        if (i <= limit) cell(i, 0) = i;
        std::size_t best = cell(i, 0);
        const std::size_t last = std::min(b.size(), i + limit);
        for (std::size_t j = i > limit ? i - limit : 1; j <= last; ++j) {
            std::size_t cost = std::min({cell(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1),
                                         cell(i - 1, j) + 1, cell(i, j - 1) + 1});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                cost = std::min(cost, cell(i - 2, j - 2) + 1);
            cell(i, j) = std::min(cost, far);
            best = std::min(best, cell(i, j));
        }
        if (best > limit) return far;
    }
    return cell(a.size(), b.size());
}

// A word to find near names for, with what each comparison needs.
struct Sought {
    const std::string& word;
    std::u32string characters;
    std::size_t allowed;
};

Sought sought(const std::string& word) { return {word, characters_of(word), edits_allowed(word)}; }

// How near `name` is: 0 for equal but for case, else its edits; past `limit`, limit + 1.
std::size_t nearness(const Sought& w, const std::string& name, const std::u32string& characters,
                     std::size_t limit, std::vector<std::size_t>& rows) {
    if (equal_but_for_case(w.word, name)) return 0;
    return edits_within(w.characters, characters, limit, rows);
}

}  // namespace

bool near_enough(const std::string& word, const std::string& name) {
    if (word == name) return false;
    const Sought w = sought(word);
    std::vector<std::size_t> rows;
    return nearness(w, name, characters_of(name), w.allowed, rows) <= w.allowed;
}

std::vector<const std::string*> nearest_names(const std::vector<const std::string*>& words,
                                              const std::vector<const std::string*>& names) {
    std::vector<std::u32string> characters;
    characters.reserve(names.size());
    for (const std::string* name : names) characters.push_back(characters_of(*name));
    std::vector<std::size_t> rows;
    std::vector<const std::string*> ret(words.size(), nullptr);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Sought w = sought(*words[i]);
        std::size_t best = w.allowed + 1;  // what is nearer than anything found so far
        for (std::size_t k = 0; k < names.size() && best != 0; ++k) {
            if (*names[k] == w.word) continue;
            const std::size_t edits = nearness(w, *names[k], characters[k], best - 1, rows);
            if (edits < best) {
                best = edits;
                ret[i] = names[k];
            }
        }
    }
    return ret;
}

std::vector<const std::string*> nearest_categories(const Grammar& g,
                                                   const std::vector<const std::string*>& words) {
    std::vector<const std::string*> names;
    for (const auto& category : g)
        if (bracketed(category.first)) names.push_back(&category.first);
    return nearest_names(words, names);
}
