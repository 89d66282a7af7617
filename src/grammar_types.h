// SPDX-License-Identifier: MIT
// The grammar as the installed headers hand it over: each category's name with its alternatives.
#ifndef GRAMMAR_TYPES_H
#define GRAMMAR_TYPES_H

#include <map>
#include <string>
#include <vector>

using Rule = std::vector<std::string>;
using Rule_collection = std::vector<Rule>;
using Grammar = std::map<std::string, Rule_collection>;

#endif
