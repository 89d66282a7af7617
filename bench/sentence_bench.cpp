// SPDX-License-Identifier: MIT
// Speed of answering typed sentences and of the length distribution (Google Benchmark).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../tests/grammar_fixtures.h"
#include "analysis/lengths.h"
#include "analysis/sentence_parse.h"
#include "grammar.h"
#include "grammar_families.h"

namespace {

// The first sentence the grammar makes from seeds 1, 2, ... with `least` to `most` words.
std::vector<std::string> made_sentence(const Grammar& g, std::size_t least, std::size_t most) {
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        try {
            std::vector<std::string> s = gen_sentence(g);
            if (s.size() >= least && s.size() <= most) return s;
        } catch (const std::exception&) {
        }
    }
}

void answer_made(benchmark::State& state, const Grammar& g, std::size_t least, std::size_t most) {
    const std::vector<std::string> sentence = made_sentence(g, least, most);
    const Sentence_grammar sg = sentence_grammar(g);
    for (auto _ : state) {
        const Sentence_answer a = answer(sg, sentence);
        if (!a.written) state.SkipWithError("not written");
        benchmark::DoNotOptimize(a);
    }
    state.counters["words"] = static_cast<double>(sentence.size());
}

void BM_answer_shipped(benchmark::State& state) {
    std::ifstream in(SHIPPED_GRAMMAR);
    const Grammar g = read_grammar(in);
    answer_made(state, g, 30, 30);
}
BENCHMARK(BM_answer_shipped)->Unit(benchmark::kMicrosecond);

// The shipped grammar prepared and asked once, as grammar-check --satz does.
void BM_prepare_and_answer_shipped(benchmark::State& state) {
    std::ifstream in(SHIPPED_GRAMMAR);
    const Grammar g = read_grammar(in);
    const std::vector<std::string> sentence = made_sentence(g, 30, 30);
    for (auto _ : state) benchmark::DoNotOptimize(answer(sentence_grammar(g), sentence));
}
BENCHMARK(BM_prepare_and_answer_shipped)->Unit(benchmark::kMicrosecond);

// 2,000 categories of 3 or 4 lines (7,000 in all) over 200 words, with a fixed
// seed: a word, a word and a category, two categories, and for every other
// category two words and a category. Each line holds one category on average,
// so long sentences are common enough to find.
std::string mixed_grammar() {
    std::mt19937 draw(20261226);
    std::uniform_int_distribution<int> category(0, 1999);
    std::uniform_int_distribution<int> word(0, 199);
    const auto c = [&] { return " <c" + std::to_string(category(draw)) + ">"; };
    const auto w = [&] { return " w" + std::to_string(word(draw)); };
    std::string text = "<sentence> <c0>\n";
    for (int k = 0; k < 2000; ++k) {
        const std::string name = "<c" + std::to_string(k) + ">";
        text += name + w() + "\n" + name + w() + c() + "\n" + name + c() + c() + "\n";
        if (k % 2 == 0) text += name + w() + w() + c() + "\n";
    }
    return text;
}

void BM_answer_2000_categories(benchmark::State& state) {
    const Grammar g = grammar_of_text(mixed_grammar());
    answer_made(state, g, 300, 330);
}
BENCHMARK(BM_answer_2000_categories)->Unit(benchmark::kMillisecond);

// The random grammar that ends surely: per category <cK> the lines a, a and two random categories.
void BM_lengths_random(benchmark::State& state) {
    const Grammar g = grammar_of_text(families::random_grammar(static_cast<int>(state.range(0)), "a\na", 2));
    const Sentence_grammar sg = sentence_grammar(g);
    std::size_t lengths = 0;
    for (auto _ : state) {
        const Length_distribution d = length_distribution(sg);
        lengths = d.exactly.size();
        benchmark::DoNotOptimize(d);
    }
    state.counters["lengths"] = static_cast<double>(lengths);
}
BENCHMARK(BM_lengths_random)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
