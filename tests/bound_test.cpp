// SPDX-License-Identifier: MIT
// Each bound on a sentence's work, exactly at its limit and one past it, with small bounds for the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "analysis/derivation.h"
#include "analysis/graph.h"
#include "case_name.h"
#include "core/bounds.h"
#include "core/generator.h"
#include "core/names.h"
#include "grammar_errors.h"

namespace {

const Amounts small{20'000, 4'000, 128'000};

// A chain <sentence>, <c1>, <c2>, ... of `length` categories, the last one empty.
Grammar chain_of_categories(std::size_t length) {
    Grammar g;
    std::string name = "<sentence>";
    for (std::size_t i = 1; i < length; ++i) {
        std::string next = "<c" + std::to_string(i) + ">";
        g[name] = {{next}};
        name = next;
    }
    g[name] = {{}};
    return g;
}

// Four categories of a quarter each, then the extra words.
Grammar four_quarters_and(std::size_t extra_words) {
    Rule top(4, "<quarter>");
    top.insert(top.end(), extra_words, "w");
    return {{"<sentence>", {top}}, {"<quarter>", {Rule(small.words / 4, "w")}}};
}

// The same words, the extra ones first, so that the last quarter crosses the
// limit all at once.
Grammar extra_words_and_four_quarters(std::size_t extra_words) {
    Rule top(extra_words, "w");
    top.insert(top.end(), 4, "<quarter>");
    return {{"<sentence>", {top}}, {"<quarter>", {Rule(small.words / 4, "w")}}};
}

// The words of four quarters and, through a chain of empty categories, all the
// expansions allowed and `extra` more: both limits reached by one sentence.
Grammar both_limits_and(std::size_t extra) {
    const std::size_t chain = small.expansions - 5 + extra;  // <sentence> and four quarters are five
    Grammar g = {{"<sentence>", {{"<quarter>", "<quarter>", "<quarter>", "<quarter>", "<c1>"}}},
                 {"<quarter>", {Rule(small.words / 4, "w")}}};
    for (std::size_t i = 1; i < chain; ++i)
        g["<c" + std::to_string(i) + ">"] = {{"<c" + std::to_string(i + 1) + ">"}};
    g["<c" + std::to_string(chain) + ">"] = {{}};
    return g;
}

Grammar characters(std::size_t count) { return {{"<sentence>", {{std::string(count - 1, 'x'), "y"}}}}; }

// A sentence whose recursion stands on the left: every category waits for the
// one before it, so each step leaves its words on the stack.
Grammar left_chain(std::size_t length, std::size_t words_a_step) {
    Grammar g = {{"<sentence>", {{"<c0>"}}}};
    for (std::size_t i = 0; i < length; ++i) {
        Rule r = {"<c" + std::to_string(i + 1) + ">"};
        r.insert(r.end(), words_a_step, "x");
        g["<c" + std::to_string(i) + ">"] = {r};
    }
    g["<c" + std::to_string(length) + ">"] = {{}};
    return g;
}

std::size_t sentence_words(const Grammar& g) {
    const Plan plan = plan_for(g, category_names(g), "<sentence>");
    std::vector<const std::string*> sentence;
    generate(plan, sentence, small);
    return sentence.size();
}

struct Bound_case {
    const char* what;
    std::function<Grammar(std::size_t)> grammar_past_the_limit_by;
    std::size_t words_at_the_limit;
    Bound bound;
};

void PrintTo(const Bound_case& c, std::ostream* os) { *os << c.what; }

class Bounded : public ::testing::TestWithParam<Bound_case> {};

TEST_P(Bounded, HoldsAtTheLimitAndStopsOneBeyond) {
    const Bound_case& c = GetParam();
    std::srand(1);
    EXPECT_EQ(sentence_words(c.grammar_past_the_limit_by(0)), c.words_at_the_limit);
    try {
        sentence_words(c.grammar_past_the_limit_by(1));
        ADD_FAILURE() << "one more went through";
    } catch (const Sentence_too_long& e) {
        EXPECT_STREQ(e.what(), "sentence too long");
        EXPECT_EQ(e.bound(), c.bound);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bounded,
    ::testing::Values(
        Bound_case{"categories expanded",
                   [](std::size_t extra) { return chain_of_categories(small.expansions + extra); }, 0,
                   Bound::expansions},
        Bound_case{"sentence words", [](std::size_t extra) { return four_quarters_and(extra); }, small.words,
                   Bound::words},
        Bound_case{"sentence words crossed by a whole alternative",
                   [](std::size_t extra) { return extra_words_and_four_quarters(extra); }, small.words,
                   Bound::words},
        Bound_case{"expansions and words at once", [](std::size_t extra) { return both_limits_and(extra); },
                   small.words, Bound::expansions},
        Bound_case{"sentence characters",
                   [](std::size_t extra) { return characters(small.characters + extra); }, 2,
                   Bound::characters}),
    case_name);

// What one generation came to from one seed: its words or its error, and the
// draw after it, which shows that both drew as often.
struct Outcome {
    std::vector<std::string> words;
    std::string error;
    int next_draw = 0;
};

template <class Generate>
Outcome outcome_of(unsigned seed, Generate generate_words) {
    Outcome out;
    std::srand(seed);
    try {
        for (const std::string* w : generate_words()) out.words.push_back(*w);
    } catch (const Sentence_too_long& e) {
        out.error = "too long: " + std::to_string(static_cast<int>(e.bound()));
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    out.next_draw = std::rand();
    return out;
}

// The sentence the page shows with its derivation is the one the program
// makes, and fails where the program fails, with the same error.
void expect_derived_agrees(const Grammar& g, const Amounts& bounds, unsigned seed) {
    const Category_graph graph = category_graph(g);
    const Plan plan = plan_for(g, graph.names, "<sentence>");
    const Outcome made = outcome_of(seed, [&] {
        std::vector<const std::string*> sentence;
        generate(plan, sentence, bounds);
        return sentence;
    });
    const Outcome derived = outcome_of(seed, [&] {
        Derived_sentence d = generate_derived(plan, graph, bounds);
        dismantle(d.derivation);
        return d.words;
    });
    EXPECT_EQ(derived.error, made.error) << "seed " << seed;
    if (made.error.empty()) {
        EXPECT_EQ(derived.words, made.words) << "seed " << seed;
    }
    EXPECT_EQ(derived.next_draw, made.next_draw) << "seed " << seed;
}

TEST_P(Bounded, TheDerivedSentenceAgreesAtTheLimitAndOneBeyond) {
    for (const std::size_t extra : {0U, 1U})
        expect_derived_agrees(GetParam().grammar_past_the_limit_by(extra), small, 1);
}

// Where choices are drawn, each bound tight enough to end some sentences and
// not others, and no bound at all.
TEST(Bounds, TheDerivedSentenceAgreesOnEverySeed) {
    const Grammar g = {{"<sentence>", {{"<np>", "<vp>"}}},
                       {"<np>", {{"the", "<n>"}, {"<np>", "and", "<np>"}}},
                       {"<n>", {{"cat"}, {"dog"}, {"<e>", "hippopotamus"}}},
                       {"<e>", {{}, {}, {"<e>"}, {"<e>", "<e>"}}},
                       {"<vp>", {{"sleeps"}, {"<vp>", "<vp>"}, {"<undefined>"}}}};
    Amounts words = generation_bounds;
    Amounts characters = generation_bounds;
    Amounts expansions = generation_bounds;
    words.words = 5;
    characters.characters = 20;
    expansions.expansions = 9;
    for (const Amounts& bounds : {words, characters, expansions, generation_bounds})
        for (unsigned seed = 1; seed <= 200; ++seed) expect_derived_agrees(g, bounds, seed);
}

// No bound counts what waits on the stack: with its recursion on the left or on
// the right, a sentence within the bounds on words and expansions is made.
TEST(Bounds, WordOrderDoesNotDecideWhetherASentenceRuns) {
    constexpr std::size_t steps = 20'000;
    constexpr std::size_t words_a_step = 115;
    const Grammar left = left_chain(steps, words_a_step);
    Grammar right = left;
    for (auto& [name, alternatives] : right)
        if (Rule& r = alternatives.front(); r.size() > 1) std::rotate(r.begin(), r.begin() + 1, r.end());
    const std::vector<const Grammar*> both = {&left, &right};
    for (const Grammar* g : both) {
        const Plan plan = plan_for(*g, category_names(*g), "<sentence>");
        std::vector<const std::string*> sentence;
        generate(plan, sentence, generation_bounds);
        EXPECT_EQ(sentence.size(), steps * words_a_step);
    }
}

}  // namespace
