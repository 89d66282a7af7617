// SPDX-License-Identifier: MIT
// Near names by edit distance in UTF-8 characters, with swapped neighbours counted as one edit.
#include "analysis/suggestions.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "grammar_types.h"

namespace {

// Appends a name's characters: each UTF-8 sequence one, each stray byte one.
void add_characters(std::u32string& ret, std::string_view s) {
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
}

std::u32string characters_of(std::string_view s) {
    std::u32string ret;
    add_characters(ret, s);
    return ret;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_but_for_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

// The same on characters as characters_of gives them: ASCII letters stay
// characters of their own, and no other character holds one of their bytes.
bool equal_but_for_case(std::u32string_view a, std::u32string_view b) {
    const auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char32_t x, char32_t y) { return lower(x) == lower(y); });
}

// How many edits a suggestion for `word` may be away.
std::size_t edits_allowed(const std::string& word, std::size_t characters) {
    std::size_t n = characters;
    if (bracketed(word)) n -= 2;
    return n <= 1 ? 0 : std::max<std::size_t>(1, n / 3);
}

// How often each character and each pair of neighbours occurs, folded together
// into a few classes, each count stopping at 255. An edit takes away at most
// one character and three pairs (a swap of neighbours changes three) and adds
// as many, and folding and stopping change no count by more than the edit did,
// so the counts alone bound the edits from below.
constexpr std::size_t character_classes = 64;
constexpr std::size_t pair_classes = 256;
struct Class_counts {
    std::array<std::uint8_t, character_classes> characters;
    std::array<std::uint8_t, pair_classes> pairs;
};

// Whether the count grew.
bool count_in(std::uint8_t& count) {
    if (count == UINT8_MAX) return false;
    ++count;
    return true;
}

std::size_t character_class(char32_t c) { return c % character_classes; }
std::size_t pair_class(char32_t first, char32_t second) { return (first * 31U + second) % pair_classes; }

Class_counts class_counts_of(std::u32string_view characters) {
    Class_counts counts{};
    for (std::size_t i = 0; i < characters.size(); ++i) {
        count_in(counts.characters[character_class(characters[i])]);
        if (i > 0) count_in(counts.pairs[pair_class(characters[i - 1], characters[i])]);
    }
    return counts;
}

// The classes whose counts are not 0, each once, and the sums of the counts.
struct Classes {
    std::vector<std::size_t> characters, pairs;
    unsigned character_sum = 0;
    unsigned pair_sum = 0;
};

Classes classes_of(const Class_counts& counts) {
    Classes c;
    for (std::size_t k = 0; k < character_classes; ++k) {
        if (counts.characters[k] != 0) c.characters.push_back(k);
        c.character_sum += counts.characters[k];
    }
    for (std::size_t k = 0; k < pair_classes; ++k) {
        if (counts.pairs[k] != 0) c.pairs.push_back(k);
        c.pair_sum += counts.pairs[k];
    }
    return c;
}

// What turning counts a into b takes away and adds, whichever is more, from a's
// classes alone: what b lacks of a, and what b adds, which is as much more as
// b's sum is above a's.
template <std::size_t N>
std::size_t change(const std::array<std::uint8_t, N>& a, const std::vector<std::size_t>& a_classes,
                   unsigned a_sum, const std::array<std::uint8_t, N>& b, unsigned b_sum) {
    const auto lacks = [&](std::size_t k) { return static_cast<unsigned>(a[k] - std::min(a[k], b[k])); };
    unsigned surplus = 0;
    if (a_classes.size() * 8 > N) {  // then a pass over all of them, with no look-ups, is quicker
        for (std::size_t k = 0; k < N; ++k) surplus += lacks(k);
    } else {
        for (const std::size_t k : a_classes) surplus += lacks(k);
    }
    const unsigned shortfall = surplus + b_sum - a_sum;
    return std::max(surplus, shortfall);
}

// Names to compare with, their characters one after the other.
struct Candidates {
    std::vector<const std::string*> names;
    std::u32string characters;
    std::vector<std::size_t> first;  // per name, and one past the last
};

Candidates candidates_of(const std::vector<const std::string*>& names) {
    Candidates c{names, {}, {}};
    c.first.reserve(names.size() + 1);
    for (const std::string* name : names) {
        c.first.push_back(c.characters.size());
        add_characters(c.characters, *name);
    }
    c.first.push_back(c.characters.size());
    return c;
}

std::u32string_view characters_at(const Candidates& c, std::size_t k) {
    return std::u32string_view(c.characters).substr(c.first[k], c.first[k + 1] - c.first[k]);
}

std::size_t gap(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

using Bits = std::uint64_t;
constexpr std::size_t bits = 64;

// A name that others are compared with: per character, the set of its
// positions, a bit each; and room for a column of the table of edits.
struct Pattern {
    std::size_t length = 0;
    std::size_t words = 0;       // Bits per set
    std::vector<Bits> ascii;     // 128 sets, by character
    std::vector<char32_t> more;  // the other characters, sorted
    std::vector<Bits> more_sets;
    std::vector<Bits> none;
    std::vector<Bits> column;
};

Pattern pattern_of(std::u32string_view characters) {
    Pattern p;
    p.length = characters.size();
    p.words = (characters.size() + bits - 1) / bits;
    p.ascii.assign(128 * p.words, 0);
    for (const char32_t c : characters)
        if (c >= 128) p.more.push_back(c);
    std::sort(p.more.begin(), p.more.end());
    p.more.erase(std::unique(p.more.begin(), p.more.end()), p.more.end());
    p.more_sets.assign(p.more.size() * p.words, 0);
    p.none.assign(p.words, 0);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        const auto more = std::lower_bound(p.more.begin(), p.more.end(), c) - p.more.begin();
        Bits* const set =
            c < 128 ? &p.ascii[c * p.words] : &p.more_sets[static_cast<std::size_t>(more) * p.words];
        set[i / bits] |= Bits{1} << (i % bits);
    }
    return p;
}

const Bits* positions_of(const Pattern& p, char32_t c) {
    if (c < 128) return &p.ascii[c * p.words];
    const auto at = std::lower_bound(p.more.begin(), p.more.end(), c);
    if (at == p.more.end() || *at != c) return p.none.data();
    return &p.more_sets[static_cast<std::size_t>(at - p.more.begin()) * p.words];
}

// The cell `rows` down in a column whose top is `top`, from the column's steps up and down.
std::size_t cell_of(std::size_t top, const Bits* up, const Bits* down, std::size_t rows) {
    std::size_t ups = 0;
    std::size_t downs = 0;
    for (std::size_t w = 0; w * bits < rows; ++w) {
        const Bits mask = rows - w * bits >= bits ? ~Bits{0} : (Bits{1} << (rows - w * bits)) - 1;
        ups += std::bitset<bits>(up[w] & mask).count();
        downs += std::bitset<bits>(down[w] & mask).count();
    }
    return top + ups - downs;
}

// The table of edits one column further: `column` holds per word of the
// pattern its steps up, its steps down, and the previous column's diagonal zeros
// and matches for the swaps of neighbours, which look two columns back. With
// `Words` not 0 the count of words is fixed, and the loop unrolled.
template <std::size_t Words>
void next_column(Bits* column, std::size_t words, const Bits* matches) {
    if (Words != 0) words = Words;
    Bits* const up = column;
    Bits* const down = up + words;
    Bits* const last_zeros = down + words;
    Bits* const last_matches = last_zeros + words;
    Bits carry = 0;
    Bits swap_carry = 0;
    Bits plus_carry = 1;  // the top row grows by one a column
    Bits minus_carry = 0;
    for (std::size_t w = 0; w < words; ++w) {
        const Bits match = matches[w];
        const Bits vp = up[w];
        const Bits vn = down[w];
        const Bits swappable = ~last_zeros[w] & match;
        const Bits swapped = ((swappable << 1U) | swap_carry) & last_matches[w];
        swap_carry = swappable >> (bits - 1);
        const Bits x = match & vp;
        const Bits sum = x + vp;
        const Bits with_carry = sum + carry;
        carry = (sum < x || with_carry < sum) ? 1 : 0;
        const Bits zeros = ((with_carry ^ vp) | match | vn | swapped);
        const Bits plus = vn | ~(zeros | vp);
        const Bits minus = zeros & vp;
        const Bits plus_in = (plus << 1U) | plus_carry;
        const Bits minus_in = (minus << 1U) | minus_carry;
        plus_carry = plus >> (bits - 1);
        minus_carry = minus >> (bits - 1);
        down[w] = plus_in & zeros;
        up[w] = minus_in | ~(plus_in | zeros);
        last_zeros[w] = zeros;
        last_matches[w] = match;
    }
}

// The edits from the pattern to b, a column of their table at a time; past
// `limit` limit + 1. The cells on the diagonal that ends in the last one never
// decrease, so one of them past the limit ends the search.
template <std::size_t Words>
std::size_t edits_by_columns(Pattern& p, std::u32string_view b, std::size_t limit) {
    const std::size_t far = limit + 1;
    const std::size_t m = p.length;
    std::array<Bits, 4 * Words> fixed{};
    if (Words == 0) p.column.assign(4 * p.words, 0);
    Bits* const column = Words != 0 ? fixed.data() : p.column.data();
    const Bits* const up = column;
    const Bits* const down = up + p.words;
    std::fill_n(column, p.words, ~Bits{0});
    for (std::size_t j = 0; j < b.size(); ++j) {
        next_column<Words>(column, p.words, positions_of(p, b[j]));
        const std::size_t top = j + 1;  // the edits from nothing to j + 1 characters of b
        if (top % 8 == 0 && top + m > b.size() && cell_of(top, up, down, top + m - b.size()) > limit)
            return far;
    }
    return std::min(cell_of(b.size(), up, down, m), far);
}

std::size_t edits_within(Pattern& p, std::u32string_view b, std::size_t limit) {
    const std::size_t m = p.length;
    if (gap(m, b.size()) > limit) return limit + 1;
    if (m == 0 || b.empty()) return std::max(m, b.size());
    switch (p.words) {
        case 1:
            return edits_by_columns<1>(p, b, limit);
        case 2:
            return edits_by_columns<2>(p, b, limit);
        default:
            return edits_by_columns<0>(p, b, limit);
    }
}

// A name ready to be compared: its characters, their counts and their positions,
// and room for the counts of the name it is compared with, all 0 between comparisons.
struct Sought {
    const std::string* name;
    std::u32string characters;
    Class_counts counts;
    Classes classes;
    std::size_t allowed;  // edits
    Pattern pattern;
    Class_counts other;
};

Sought sought(const std::string* name) {
    std::u32string characters = characters_of(*name);
    const Class_counts counts = class_counts_of(characters);
    const std::size_t allowed = edits_allowed(*name, characters.size());
    Pattern pattern = pattern_of(characters);
    return {name, std::move(characters), counts, classes_of(counts), allowed, std::move(pattern), {}};
}

// At least as many edits as turning w into `other` takes, with the other's
// counts made in w's room and looked at only in w's classes, not in every
// class: the search for 7 words among 100,000 names of 8 characters took 5.2 %
// of the checker's samples, now 2.6 % (the near names of 100 letters: 4.92 billion
// instructions, now 4.80).
std::size_t fewest_edits_to(Sought& w, std::u32string_view other) {
    Class_counts& b = w.other;
    unsigned character_sum = 0;
    unsigned pair_sum = 0;
    for (std::size_t i = 0; i < other.size(); ++i) {
        character_sum += count_in(b.characters[character_class(other[i])]) ? 1 : 0;
        if (i > 0) pair_sum += count_in(b.pairs[pair_class(other[i - 1], other[i])]) ? 1 : 0;
    }
    const Class_counts& a = w.counts;
    const std::size_t characters =
        change(a.characters, w.classes.characters, w.classes.character_sum, b.characters, character_sum);
    const std::size_t pairs = change(a.pairs, w.classes.pairs, w.classes.pair_sum, b.pairs, pair_sum);
    b = Class_counts{};
    return std::max({gap(w.characters.size(), other.size()), characters, (pairs + 2) / 3});
}

// How near `other` is to the word `w` or `w` to it: 0 for equal but for case,
// else the edits, which are the same both ways; past `limit`, limit + 1.
std::size_t nearness(Sought& w, const std::string& other, std::u32string_view characters, std::size_t limit) {
    if (equal_but_for_case(*w.name, other)) return 0;
    if (fewest_edits_to(w, characters) > limit) return limit + 1;
    return edits_within(w.pattern, characters, limit);
}

// At most as many edits as turning a into b takes: replacing what differs in
// their common length, and inserting or deleting the rest.
std::size_t most_edits(std::u32string_view a, std::u32string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t edits = std::max(a.size(), b.size()) - common;
    for (std::size_t i = 0; i < common; ++i) edits += a[i] != b[i] ? 1 : 0;
    return edits;
}

// A candidate that may be near enough, and at least how many edits away.
struct Possible {
    std::size_t candidate;
    std::size_t fewest;
};

// The nearest of `candidates` to `w`, by a cheap pass that rules out what cannot
// be near enough and bounds the nearest from above, then the table of edits for
// the rest, with the bound as its limit: the bound only spares work, since the
// table still finds the first of the nearest.
const std::string* nearest_to(Sought& w, const Candidates& candidates) {
    std::vector<Possible> possible;
    std::size_t bound = w.allowed;
    // The characters side by side, not the names themselves, scattered in memory:
    // on 7 words among 100,000 names the search took 0.35 s reading those, now 0.11 s.
    for (std::size_t k = 0; k < candidates.names.size(); ++k) {
        const std::u32string_view characters = characters_at(candidates, k);
        if (characters == w.characters) continue;  // the word itself
        // None is nearer, none before it as near.
        if (equal_but_for_case(w.characters, characters)) return candidates.names[k];
        if (gap(w.characters.size(), characters.size()) > w.allowed) continue;
        const std::size_t fewest = fewest_edits_to(w, characters);
        if (fewest > w.allowed) continue;
        bound = std::min(bound, most_edits(w.characters, characters));
        possible.push_back({k, fewest});
    }
    std::size_t best = bound + 1;  // nearer than anything found so far
    const std::string* ret = nullptr;
    for (const Possible& p : possible) {
        if (p.fewest >= best) continue;
        const std::size_t edits = edits_within(w.pattern, characters_at(candidates, p.candidate), best - 1);
        if (edits < best) {
            best = edits;
            ret = candidates.names[p.candidate];
        }
    }
    return ret;
}

}  // namespace

bool near_enough(const std::string& word, const std::string& name) {
    if (word == name) return false;
    Sought w = sought(&word);
    return nearness(w, name, characters_of(name), w.allowed) <= w.allowed;
}

std::vector<const std::string*> nearest_names(const std::vector<const std::string*>& words,
                                              const std::vector<const std::string*>& names) {
    std::vector<const std::string*> ret;
    if (words.empty()) return ret;
    const Candidates candidates = candidates_of(names);
    ret.reserve(words.size());
    for (const std::string* word : words) {
        Sought w = sought(word);
        ret.push_back(nearest_to(w, candidates));
    }
    return ret;
}

// The edits are the same both ways, so each name is the pattern the words are compared with.
std::vector<const std::string*> first_near_words(const std::vector<const std::string*>& names,
                                                 const std::vector<const std::string*>& words) {
    std::vector<const std::string*> ret(names.size(), nullptr);
    if (names.empty()) return ret;
    const Candidates candidates = candidates_of(words);
    std::vector<std::size_t> allowed;
    allowed.reserve(words.size());
    for (std::size_t k = 0; k < words.size(); ++k)
        allowed.push_back(edits_allowed(*words[k], characters_at(candidates, k).size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        Sought name = sought(names[i]);
        for (std::size_t k = 0; k < words.size() && ret[i] == nullptr; ++k)
            if (*words[k] != *names[i] &&
                nearness(name, *words[k], characters_at(candidates, k), allowed[k]) <= allowed[k])
                ret[i] = words[k];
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
