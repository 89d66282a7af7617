// SPDX-License-Identifier: MIT
// Speed of reading, listing and generation on grammars that scale.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "../tests/model_generator.h"
#include "core/generator.h"
#include "core/listing.h"
#include "core/names.h"
#include "core/reader.h"
#include "core/sentence_writer.h"
#include "grammar.h"

namespace {

std::ofstream& null_stream() {
    static std::ofstream null("/dev/null");
    return null;
}

// Generated grammar files, made once per size and removed at exit.
const std::string& grammar_file(long lines) {
    static std::map<long, std::string> files;
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "grammar-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] { std::filesystem::remove_all(dir); });
        return std::filesystem::path(pattern);
    }();
    auto& path = files[lines];
    if (path.empty()) {
        path = (dir / ("grammar-" + std::to_string(lines) + ".txt")).string();
        const std::string command =
            std::string("'") + MAKE_GRAMMAR + "' " + std::to_string(lines) + " > '" + path + "'";
        if (std::system(command.c_str()) != 0) std::abort();
    }
    return path;
}

Grammar quiet_read_file(const std::string& path) {
    std::streambuf* out = std::cout.rdbuf(null_stream().rdbuf());
    Grammar g = read_file(path.c_str());
    std::cout.rdbuf(out);
    return g;
}

void BM_read_file(benchmark::State& state) {
    const std::string& path = grammar_file(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(quiet_read_file(path));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_read_file)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_listing(benchmark::State& state) {
    const std::string& path = grammar_file(1'000'000);
    const Grammar g = quiet_read_file(path);
    for (auto _ : state) write_listing(null_stream(), g);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_listing)->Unit(benchmark::kMillisecond);

void count_words(benchmark::State& state, std::size_t words) {
    state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}

void BM_gen_shipped(benchmark::State& state) {
    const Grammar g = quiet_read_file(SHIPPED_GRAMMAR);
    std::srand(1);
    std::size_t words = 0;
    for (auto _ : state) words += gen_sentence(g).size();
    count_words(state, words);
}
BENCHMARK(BM_gen_shipped);

// "<l0>" to "<l19>" each rewrite to two of the next level, "<l20>" is cat or dog:
// 1,048,576 words a sentence.
Grammar tree_grammar() {
    Grammar g = {{"<sentence>", {{"<l0>"}}}, {"<l20>", {{"cat"}, {"dog"}}}};
    for (int i = 0; i < 20; ++i)
        g["<l" + std::to_string(i) + ">"] = {Rule(2, "<l" + std::to_string(i + 1) + ">")};
    return g;
}

// 24 sentences of the tree grammar, each made and written by `sentence`, which
// returns its number of words; the same draws for every way of making them.
template <typename F>
void run_tree(benchmark::State& state, F sentence) {
    const Grammar g = tree_grammar();
    std::srand(1);
    std::size_t words = 0;
    for (auto _ : state)
        for (int i = 0; i < 24; ++i) words += sentence(g);
    count_words(state, words);
}

// The 24 sentences as the program makes and writes them: the grammar resolved
// once, the sentence's room kept from one to the next, the words written from
// the grammar.
struct Program_sentences {
    explicit Program_sentences(const Grammar& g) : plan(plan_for(g, category_names(g), start)) {}
    std::size_t next() {
        sentence.clear();
        generate(plan, sentence, generation_bounds);
        write_words(null_stream(), sentence);
        return sentence.size();
    }
    const std::string start = "<sentence>";
    Plan plan;
    std::vector<const std::string*> sentence;
};

void BM_gen_tree(benchmark::State& state) {
    const Grammar g = tree_grammar();
    Program_sentences program(g);
    std::srand(1);
    std::size_t words = 0;
    for (auto _ : state)
        for (int i = 0; i < 24; ++i) words += program.next();
    count_words(state, words);
}

// The same through the library's gen_sentence and write_sentence.
void BM_gen_tree_library(benchmark::State& state) {
    run_tree(state, [](const Grammar& g) {
        const std::vector<std::string> sentence = gen_sentence(g);
        write_sentence(null_stream(), sentence);
        return sentence.size();
    });
}
BENCHMARK(BM_gen_tree_library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gen_tree)->Unit(benchmark::kMillisecond);

// The straightforward way, for comparison: the tests' model generator (recursion,
// one map look-up per category reached, every word copied), each word written
// with its own stream insertion.
void BM_gen_tree_recursive_baseline(benchmark::State& state) {
    run_tree(state, [](const Grammar& g) {
        const Rule sentence = model_sentence(g);
        if (!sentence.empty()) {
            null_stream() << "\n";
            for (const std::string& w : sentence) null_stream() << w << " ";
        }
        return sentence.size();
    });
}
BENCHMARK(BM_gen_tree_recursive_baseline)->Unit(benchmark::kMillisecond);

// What any generator that returns its sentence as strings pays besides choosing
// the words: a tree sentence's 1,048,576 words, chosen beforehand, copied into
// strings, written as the program writes them and freed.
void BM_gen_tree_strings_alone(benchmark::State& state) {
    const std::string cat = "cat";
    const std::string dog = "dog";
    std::srand(1);
    std::vector<const std::string*> words;
    for (const std::string& word : gen_sentence(tree_grammar())) words.push_back(word == cat ? &cat : &dog);
    for (auto _ : state)
        for (int i = 0; i < 24; ++i) {
            std::vector<std::string> sentence;
            sentence.reserve(words.size());
            for (const std::string* word : words) sentence.push_back(*word);
            write_sentence(null_stream(), sentence);
        }
    count_words(state, 24 * words.size() * static_cast<std::size_t>(state.iterations()));
}
BENCHMARK(BM_gen_tree_strings_alone)->Unit(benchmark::kMillisecond);

// The floor under those strings on the machine at hand: a sentence's 32 MB of
// them written once and read twice (by write_sentence and when freed), 24 times.
void BM_gen_tree_strings_memory(benchmark::State& state) {
    std::vector<char> strings(std::size_t{32} << 20U);  // 1,048,576 strings of 32 bytes
    for (auto _ : state)
        for (int i = 0; i < 24; ++i) {
            std::memset(strings.data(), i, strings.size());
            benchmark::ClobberMemory();
            for (int pass = 0; pass < 2; ++pass) {
                long sum = 0;
                for (std::size_t k = 0; k < strings.size(); k += 64) sum += strings[k];
                benchmark::DoNotOptimize(sum);
            }
        }
}
BENCHMARK(BM_gen_tree_strings_memory)->Unit(benchmark::kMillisecond);

// Chains of categories, each rewriting to the next; the last is cat or dog.
Grammar chain_grammar(int length) {
    Grammar g = {{"<c" + std::to_string(length) + ">", {{"cat"}, {"dog"}}}};
    for (int i = 1; i < length; ++i)
        g["<c" + std::to_string(i) + ">"] = {{"<c" + std::to_string(i + 1) + ">"}};
    return g;
}

// 24 sentences made and written as the program does, counted per category expanded.
void run_sentences(benchmark::State& state, const Grammar& g, std::size_t categories_a_sentence) {
    Program_sentences program(g);
    std::srand(1);
    for (auto _ : state)
        for (int i = 0; i < 24; ++i) program.next();
    state.counters["categories/s"] = benchmark::Counter(static_cast<double>(categories_a_sentence) * 24,
                                                        benchmark::Counter::kIsIterationInvariantRate);
}

// The tree grammar expands 2^21 categories a sentence.
void BM_gen_tree_per_category(benchmark::State& state) { run_sentences(state, tree_grammar(), 1U << 21U); }
BENCHMARK(BM_gen_tree_per_category)->Unit(benchmark::kMillisecond);

// "<sentence>" walks a chain of 20,000 categories 20 times.
void BM_gen_chain_walked(benchmark::State& state) {
    Grammar g = chain_grammar(20'000);
    g["<sentence>"] = {Rule(20, "<c1>")};
    run_sentences(state, g, 1 + 20 * 20'000);
}
BENCHMARK(BM_gen_chain_walked)->Unit(benchmark::kMillisecond);

// 8 x "<m>", each 50 x a chain of 49,000 categories: just under the bound on
// categories expanded.
void BM_gen_long_chain(benchmark::State& state) {
    Grammar g = chain_grammar(49'000);
    g["<sentence>"] = {Rule(8, "<m>")};
    g["<m>"] = {Rule(50, "<c1>")};
    run_sentences(state, g, 1 + 8 + 8 * 50 * 49'000);
}
BENCHMARK(BM_gen_long_chain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_gen_chain(benchmark::State& state) {
    Grammar g = {{"<sentence>", {{"<c0>"}}}, {"<c100000>", {{"end"}}}};
    for (int i = 0; i < 100'000; ++i)
        g["<c" + std::to_string(i) + ">"] = {{"<c" + std::to_string(i + 1) + ">", "w"}};
    std::srand(1);
    std::size_t words = 0;
    for (auto _ : state) words += gen_sentence(g).size();
    count_words(state, words);
}
BENCHMARK(BM_gen_chain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
