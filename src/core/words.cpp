// SPDX-License-Identifier: MIT
// Cutting a line into words at the "C" locale's white space, for the installed split.
#include "core/words.h"

#include <string>
#include <string_view>
#include <vector>

#include "grammar.h"

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> ret;
    std::string_view rest = s;
    for (std::string_view word = next_word(rest); !word.empty(); word = next_word(rest))
        ret.emplace_back(word);
    return ret;
}
