// SPDX-License-Identifier: MIT
// Numbering a grammar's categories and the undefined words it uses, and finding a name's number.
#include "core/names.h"

#include <algorithm>
#include <cstddef>
#include <new>

const std::string start_category = "<sentence>";

Index checked_index(std::size_t n) {
    if (n >= no_category) throw std::bad_alloc();
    return static_cast<Index>(n);
}

namespace {

// Where `name` is or belongs among `numbers`, which are ordered by their names.
template <typename Numbers>
auto place_of(const Names& names, const Numbers& numbers, std::string_view name) {
    return std::lower_bound(numbers.begin(), numbers.end(), name,
                            [&](Index number, std::string_view n) { return *names.names[number] < n; });
}

// A name's first eight bytes as a number, shorter names filled with zeros:
// ordered as the names are wherever they differ, and equal otherwise.
std::uint64_t key_of(std::string_view name) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = (key << 8U) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0U);
    return key;
}

// The number of `name` among the defined names [first, last), which share its key.
Index number_among(const Names& names, std::size_t first, std::size_t last, std::string_view name) {
    const auto begin = names.names.begin();
    const auto at = std::lower_bound(begin + static_cast<std::ptrdiff_t>(first),
                                     begin + static_cast<std::ptrdiff_t>(last), name,
                                     [](const std::string* n, std::string_view s) { return *n < s; });
    return at != begin + static_cast<std::ptrdiff_t>(last) && **at == name ? static_cast<Index>(at - begin)
                                                                           : no_category;
}

// The names' keys are searched first, side by side in memory; the names
// themselves only among those whose keys are equal.
Index defined_number(const Names& names, std::string_view name) {
    const auto keys = std::equal_range(names.keys.begin(), names.keys.end(), key_of(name));
    return number_among(names, static_cast<std::size_t>(keys.first - names.keys.begin()),
                        static_cast<std::size_t>(keys.second - names.keys.begin()), name);
}

// Per word, defined_number. The words sorted by their keys meet the names' keys
// in one pass, and where one name of at most eight bytes has a word's key, the
// key and the length tell all: no name or word is read again. 523,000 uses among
// 100,000 names took 0.28 s searched one by one, 0.20 s merged and 0.13 s so.
std::vector<Index> defined_numbers(const Names& names, const std::vector<const std::string*>& words) {
    constexpr std::size_t whole = 8;  // the bytes a key holds
    struct Keyed {
        std::uint64_t key;
        Index word;
        Index size;  // at most whole + 1: past `whole` the length tells nothing
    };
    std::vector<Keyed> keyed(words.size());
    for (Index k = 0; k < keyed.size(); ++k)
        keyed[k] = {key_of(*words[k]), k, static_cast<Index>(std::min(words[k]->size(), whole + 1))};
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<Index> numbers(words.size(), no_category);
    const std::vector<std::uint64_t>& keys = names.keys;
    std::size_t first = 0;  // the names whose key is the word's are [first, last)
    std::size_t last = 0;
    std::size_t alone = 0;  // the length of the one name there when it is at most `whole`, else 0
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        const Keyed& use = keyed[k];
        if (k == 0 || use.key != keyed[k - 1].key) {
            for (first = last; first < keys.size() && keys[first] < use.key;) ++first;
            for (last = first; last < keys.size() && keys[last] == use.key;) ++last;
            alone = last - first == 1 && names.names[first]->size() <= whole ? names.names[first]->size() : 0;
        }
        if (alone != 0) {
            if (use.size == alone) numbers[use.word] = checked_index(first);
        } else if (first != last) {
            numbers[use.word] = number_among(names, first, last, *words[use.word]);
        }
    }
    return numbers;
}

Index undefined_number(const Names& names, std::string_view name) {
    const auto at = place_of(names, names.undefined_by_name, name);
    return at != names.undefined_by_name.end() && *names.names[*at] == name ? *at : no_category;
}

// Numbers each undefined word by its first use; sorting the uses by name, not
// inserting them one by one into a sorted table, keeps this linear-logarithmic.
void number_undefined(Names& names, const std::vector<const std::string*>& uses) {
    std::vector<Index> by_name(uses.size());
    for (Index i = 0; i < by_name.size(); ++i) by_name[i] = i;
    std::stable_sort(by_name.begin(), by_name.end(), [&](Index a, Index b) { return *uses[a] < *uses[b]; });
    const auto same_word = [&](Index a, Index b) { return *uses[a] == *uses[b]; };
    by_name.erase(std::unique(by_name.begin(), by_name.end(), same_word), by_name.end());  // first uses stay
    std::vector<Index> by_use = by_name;
    std::sort(by_use.begin(), by_use.end());
    for (const Index use : by_use) names.names.push_back(uses[use]);
    names.undefined_by_name.reserve(by_name.size());
    for (const Index use : by_name) {
        const auto rank = std::lower_bound(by_use.begin(), by_use.end(), use) - by_use.begin();
        names.undefined_by_name.push_back(checked_index(names.defined + static_cast<std::size_t>(rank)));
    }
}

}  // namespace

Names category_names(const Grammar& g) {
    Names names;
    names.names.reserve(g.size());
    names.keys.reserve(g.size());
    for (const auto& category : g) {
        names.names.push_back(&category.first);
        names.keys.push_back(key_of(category.first));
    }
    names.defined = checked_index(g.size());
    return names;
}

Names names_of(const Grammar& g) {
    std::vector<const std::string*> words;
    for (const auto& [name, alternatives] : g)
        for (const Rule& r : alternatives)
            for (const std::string& w : r)
                if (bracketed(w)) words.push_back(&w);
    return numbered_uses(g, words).names;
}

// One search for all uses: the undefined words, few as a rule, are searched
// again once they are numbered.
Numbered_uses numbered_uses(const Grammar& g, const std::vector<const std::string*>& words) {
    Numbered_uses n{category_names(g), {}};
    n.uses = defined_numbers(n.names, words);
    std::vector<const std::string*> undefined;
    std::vector<std::size_t> at;  // per undefined use, its place among the uses
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (n.uses[k] != no_category) continue;
        undefined.push_back(words[k]);
        at.push_back(k);
    }
    number_undefined(n.names, undefined);
    for (std::size_t k = 0; k < at.size(); ++k) n.uses[at[k]] = undefined_number(n.names, *undefined[k]);
    return n;
}

Index number_of(const Names& names, std::string_view name) {
    const Index defined = defined_number(names, name);
    return defined != no_category ? defined : undefined_number(names, name);
}
