// SPDX-License-Identifier: MIT
// Any bytes as a grammar: a sentence it generates can be written, with a chance above 0, by its own tree.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/derivation.h"
#include "analysis/sentence_parse.h"
#include "core/generator.h"
#include "core/reader.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Small bounds keep each input quick: sentences of a few words, found in a few steps.
const Amounts small{2'000, 40, 4'000};

unsigned seed_of(const std::uint8_t* data, std::size_t size) {
    unsigned seed = 2166136261U;
    for (std::size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619U;
    return seed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const File_grammar file = read_grammar_file(in, true);
    const Sentence_grammar sg = sentence_grammar(file.grammar);
    if (sg.start >= sg.graph.names.defined) return 0;
    const Plan plan = plan_for(file.grammar, sg.graph.names, start_category);
    std::srand(seed_of(data, size));
    for (int attempt = 0; attempt < 3; ++attempt) {
        Derived_sentence made;
        try {
            made = generate_derived(plan, sg.graph, small);
        } catch (const std::exception&) {
            continue;  // undefined, or past the bounds: no sentence to look for
        }
        std::vector<std::string> words;
        for (const std::string* w : made.words) words.push_back(*w);
        require(words_of(file.grammar, sg.graph, made.derivation) == words);
        const Sentence_answer a = answer(sg, words);
        require(a.written);
        require(a.chance.low.m > 0);
        require(words_of(file.grammar, sg.graph, a.likeliest) == words);
    }
    return 0;
}
