// SPDX-License-Identifier: MIT
// Speed of the analyses on random grammars: the runaway diagnosis and everything grammar-check does.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "analysis/analysis.h"
#include "core/reader.h"
#include "grammar.h"
#include "grammar_diagnosis.h"
#include "grammar_families.h"
#include "report/findings.h"

namespace {

File_grammar file_of(const std::string& text) {
    std::istringstream in(text);
    return read_grammar_file(in, true);
}

// The diagnosis after "sentence too long", again and again.
void explain_each_time(benchmark::State& state, const std::string& text) {
    const Grammar g = file_of(text).grammar;
    for (auto _ : state) {
        std::ostringstream said;
        explain_runaway(said, g);
        benchmark::DoNotOptimize(said.str());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

// All that grammar-check does, again and again.
void check_each_time(benchmark::State& state, const std::string& text) {
    const File_grammar file = file_of(text);
    for (auto _ : state) {
        const Analysis analysis = analyse(file.grammar);
        benchmark::DoNotOptimize(report_of("grammatik.txt", findings_of(file, analysis)).text);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Each category ends with `a` or goes on with three others: it grows on average,
// so generation runs away and the program explains why.
void BM_explain_runaway_random(benchmark::State& state) {
    explain_each_time(state, families::random_grammar(static_cast<int>(state.range(0)), "a", 3));
}
BENCHMARK(BM_explain_runaway_random)->Arg(1'600)->Unit(benchmark::kMillisecond);

// Each category ends with `a`, `a` or goes on with two others: it shrinks, and the
// checker tells the mean, the variety and the rest.
void BM_check_random(benchmark::State& state) {
    check_each_time(state, families::random_grammar(static_cast<int>(state.range(0)), "a\na", 2));
}
BENCHMARK(BM_check_random)->Arg(6'400)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Names of 100 letters that differ in about a third of them: half used and
// undefined, half defined and unreachable, so the checker seeks near names for both.
void BM_check_near_names(benchmark::State& state) {
    check_each_time(state, families::near_names(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_check_near_names)->Arg(440)->Arg(2'440)->Arg(8'800)->Unit(benchmark::kMillisecond);

// "<sentence>" runs away through "<inf!>" alone, beside a near-critical cycle it
// never reaches: the diagnosis has only "<inf!>" to look at.
void BM_explain_runaway_beside_near_critical(benchmark::State& state) {
    explain_each_time(state, families::near_critical(static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_explain_runaway_beside_near_critical)->Arg(5'000)->Arg(22'000)->Unit(benchmark::kMillisecond);

// A near-critical cycle through every category, "<sentence>" at its start: the
// chance of ending lies just below 1, and the checker must bound it to its last
// printed digit. 5,000 categories are 152 KB, 30,000 are 1.0 MB.
void BM_check_near_critical(benchmark::State& state) {
    check_each_time(state, families::near_critical(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_check_near_critical)->Arg(5'000)->Arg(30'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
