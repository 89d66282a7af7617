// SPDX-License-Identifier: MIT
// The one name index: category name -> number, for the generator, analyses, diagnosis and checker.
#ifndef GRAMMAR_NAMES_H
#define GRAMMAR_NAMES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar_types.h"

// Numbers, counts and offsets of a grammar's parts: 32 bits keep the tables small,
// and a grammar of four billion alternatives would not fit in memory anyway.
using Index = std::uint32_t;
constexpr Index no_category = UINT32_MAX;
// n as an Index; std::bad_alloc when it does not fit.
Index checked_index(std::size_t n);

// Numbers [0, defined) are the grammar's categories in its order; after them come
// the bracketed words that alternatives use but no category defines, in the order
// they are first used. Names are found by comparing them, never by a hash.
struct Names {
    std::vector<const std::string*> names;  // by number, pointing into the grammar
    Index defined = 0;
    std::vector<std::uint64_t> keys;       // per defined name, what searching it compares first
    std::vector<Index> undefined_by_name;  // the numbers past `defined`, in byte-wise order of their names
};
Names names_of(const Grammar& g);
// The names, and the number of each of `words`: the bracketed words of g's
// alternatives, in the grammar's order, as the caller's one pass over them found them.
struct Numbered_uses {
    Names names;
    std::vector<Index> uses;
};
Numbered_uses numbered_uses(const Grammar& g, const std::vector<const std::string*>& words);
// The grammar's categories alone, without looking through its alternatives.
Names category_names(const Grammar& g);

// The category every sentence is an expansion of.
extern const std::string start_category;

// The number of `name`, or no_category when the grammar neither defines nor uses it.
Index number_of(const Names& names, std::string_view name);

#endif
