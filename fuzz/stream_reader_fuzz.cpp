// SPDX-License-Identifier: MIT
// Any bytes through read_grammar and split, checking what must always hold.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "grammar.h"

namespace {

// Aborts rather than using assert, so the checks still run in a build with NDEBUG, and the fuzzer
// sees a failure as a crash.
void require(bool condition) {
    if (!condition) std::abort();
}

bool is_word(const std::string& w) {
    if (w.empty()) return false;
    // The cast matters: isspace is undefined for a negative char, and fuzzed bytes above 127 may
    // be negative.
    for (const char c : w)
        if (std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// Every word gets a space after it, the last too: {"a", "b"} gives "a b ", which split must turn
// back into the same two words.
std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += w + " ";
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::size_t lines_with_words = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> words = split(line);
        for (const std::string& w : words) require(is_word(w));
        require(split(joined(words)) == words);
        lines_with_words += !words.empty();
    }

    // A fresh stream, since the loop above has read the other to its end.
    std::istringstream in(text);
    const Grammar g = read_grammar(in);
    std::size_t alternatives_seen = 0;
    for (const auto& [name, alternatives] : g) {
        require(is_word(name));
        require(!alternatives.empty());
        for (const Rule& r : alternatives)
            for (const std::string& w : r) require(is_word(w));
        alternatives_seen += alternatives.size();
    }
    // A line lost or merged with a duplicate would leave the sum short and abort.
    require(alternatives_seen == lines_with_words);  // one alternative per line with words
    return 0;
}
