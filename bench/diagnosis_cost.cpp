// SPDX-License-Identifier: MIT
// Time and extra heap of the diagnosis against the heap of the grammar it explains.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "../tests/grammar_fixtures.h"
#include "grammar.h"
#include "grammar_diagnosis.h"

namespace {

// Bytes the program holds on the heap, now and at the most since it was last reset.
std::size_t held = 0;
std::size_t most_held = 0;

// <sentence> -> <c0>, then `count` lines made by `line`, read as the reader lays them out.
template <typename Line>
Grammar grammar_of_lines(int count, Line line) {
    std::string text = "<sentence> <c0>\n";
    for (int i = 0; i < count; ++i) text += line(i);
    return grammar_of_text(text);
}

template <typename Make>
void measure(const char* what, Make make) {
    const std::size_t before = held;
    const Grammar g = make();
    const std::size_t own = held - before;
    std::printf("%s: %zu categories, %.1f MB of heap\n", what, g.size(), static_cast<double>(own) / 1e6);
    using Explain = void (*)(std::ostream&, const Grammar&);
    const std::pair<const char*, Explain> explanations[] = {{"explain_undefined", explain_undefined},
                                                            {"explain_runaway", explain_runaway}};
    for (const auto& [name, explain] : explanations) {
        std::ostringstream said;
        const std::size_t base = held;
        most_held = held;
        const auto start = std::chrono::steady_clock::now();
        explain(said, g);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const auto extra = static_cast<double>(most_held - base);
        std::printf("  %-17s %6.3f s, %5.1f MB more at the peak (%.0f%% of the grammar's), says %zu bytes\n",
                    name, took.count(), extra / 1e6, 100 * extra / static_cast<double>(own),
                    said.str().size());
    }
}

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    held += malloc_usable_size(p);
    if (held > most_held) most_held = held;
    return p;
}

void operator delete(void* p) noexcept {
    if (p != nullptr) held -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200'000;
    const auto c = [](int i) { return "<c" + std::to_string(i) + ">"; };
    measure("a cycle of categories", [&] {
        return grammar_of_lines(count, [&](int i) { return c(i) + " " + c((i + 1) % count) + "\n"; });
    });
    // Every category can end: the runaway diagnosis goes on to the odds of the whole cycle.
    measure("a cycle of categories that can end", [&] {
        return grammar_of_lines(
            count, [&](int i) { return c(i) + " " + c((i + 1) % count) + "\n" + c(i) + " w\n"; });
    });
    // Three uses of the next for one way out: Newton's steps weigh the whole cycle.
    measure("a cycle of categories that ends with probability below 1", [&] {
        return grammar_of_lines(count, [&](int i) {
            const std::string next = c((i + 1) % count);
            return c(i) + " w\n" + c(i) + " " + next + " " + next + " " + next + "\n";
        });
    });
    measure("one undefined word used by every category",
            [&] { return grammar_of_lines(count, [&](int i) { return c(i) + " <nix>\n"; }); });
    measure("one category of as many empty alternatives",
            [&] { return grammar_of_lines(count, [](int) { return std::string("<e>\n"); }); });
}
