// SPDX-License-Identifier: MIT
// The grammar as the installed headers hand it over, with never_ends and bracketed.
#ifndef GRAMMAR_TYPES_H
#define GRAMMAR_TYPES_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Rule = std::vector<std::string>;
using Rule_collection = std::vector<Rule>;
using Grammar = std::map<std::string, Rule_collection>;

// The fewest words of a category that no draws end.
constexpr std::size_t never_ends = SIZE_MAX;

// Whether s names a category: "<", then anything, then ">". Inline, since the
// analyses ask it of every word.
inline bool bracketed(const std::string& s) { return s.size() > 1 && s.front() == '<' && s.back() == '>'; }

#endif
