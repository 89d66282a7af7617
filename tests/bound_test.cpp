// Each bound on a sentence's work, reached exactly by a grammar that ends: at the
// limit the sentence is made, one more and it is too long. Built with the bounds
// divided, so that reaching them costs little.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "bounds.h"
#include "test_support.h"

namespace {

static_assert(max_expansions < 1'000'000, "this build is meant to divide the bounds");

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

Grammar one_alternative_of_words(std::size_t words) { return {{"<sentence>", {Rule(words, "w")}}}; }

// The words after <x> wait on the stack while <y> below it chooses two
// categories, with one more of <x> left: three pending besides them.
Grammar words_waiting_behind(std::size_t words) {
    Rule top = {"<x>"};
    top.insert(top.end(), words, "w");
    return {{"<sentence>", {top}}, {"<x>", {{"<y>", "<e>"}}}, {"<y>", {{"<e>", "<e>"}}}, {"<e>", {{}}}};
}

// Four categories of a quarter each, so that no more than a quarter and four
// words are pending at once.
Grammar four_quarters_and(std::size_t extra_words) {
    Rule top(4, "<quarter>");
    top.insert(top.end(), extra_words, "w");
    return {{"<sentence>", {top}}, {"<quarter>", {Rule(max_sentence_words / 4, "w")}}};
}

// The same words, the extra ones first, so that the last quarter crosses the
// limit all at once.
Grammar extra_words_and_four_quarters(std::size_t extra_words) {
    Rule top(extra_words, "w");
    top.insert(top.end(), 4, "<quarter>");
    return {{"<sentence>", {top}}, {"<quarter>", {Rule(max_sentence_words / 4, "w")}}};
}

Grammar characters(std::size_t count) { return {{"<sentence>", {{std::string(count - 1, 'x'), "y"}}}}; }

struct Bound_case {
    const char* what;
    std::function<Grammar(std::size_t)> grammar_past_the_limit_by;
    std::size_t words_at_the_limit;
};

void PrintTo(const Bound_case& c, std::ostream* os) { *os << c.what; }

class Bound : public ::testing::TestWithParam<Bound_case> {};

TEST_P(Bound, HoldsAtTheLimitAndStopsOneBeyond) {
    const Bound_case& c = GetParam();
    std::srand(1);
    EXPECT_EQ(gen_sentence(c.grammar_past_the_limit_by(0)).size(), c.words_at_the_limit);
    try {
        gen_sentence(c.grammar_past_the_limit_by(1));
        ADD_FAILURE() << "one more went through";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "sentence too long");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bound,
    ::testing::Values(
        Bound_case{"categories expanded",
                   [](std::size_t extra) { return chain_of_categories(max_expansions + extra); }, 0},
        Bound_case{"pending words",
                   [](std::size_t extra) { return one_alternative_of_words(max_pending_words + extra); },
                   max_pending_words},
        Bound_case{"pending words, some of them stacked",
                   [](std::size_t extra) { return words_waiting_behind(max_pending_words - 3 + extra); },
                   max_pending_words - 3},
        Bound_case{"sentence words", [](std::size_t extra) { return four_quarters_and(extra); },
                   max_sentence_words},
        Bound_case{"sentence words crossed by a whole alternative",
                   [](std::size_t extra) { return extra_words_and_four_quarters(extra); },
                   max_sentence_words},
        Bound_case{"sentence characters",
                   [](std::size_t extra) { return characters(max_sentence_characters + extra); }, 2}),
    case_name);

}  // namespace
