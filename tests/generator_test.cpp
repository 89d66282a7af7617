// SPDX-License-Identifier: MIT
// The generator: its draws against a recursive model, its bounds, its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "grammar.h"
#include "model_generator.h"

namespace {

// The grammar used whenever a test wants several nested choices.
const Grammar nested = {
    {"<sentence>", {{"<subject>", "<verb>", "<object>"}, {"<subject>", "<verb>"}}},
    {"<subject>", {{"the", "<adjective>", "cat"}, {"a", "dog"}, {"<subject>", "and", "<subject>"}}},
    {"<adjective>", {{}, {"big"}, {"<adjective>", "<adjective>"}, {"small"}}},
    {"<verb>", {{"sees"}, {"eats"}}},
    {"<object>", {{"fish"}, {"the", "<subject>"}, {"<object>", "<object>"}}},
};

TEST(Bracketed, KnowsWhichWordsAreCategories) {
    for (const char* s : {"<>", "<a>", "<noun>", "<<>>", "<a b>"}) EXPECT_TRUE(bracketed(s)) << s;
    for (const char* s : {"", "<", ">", "<a", "a>", "a", "><", "noun"}) EXPECT_FALSE(bracketed(s)) << s;
}

TEST(Nrand, RejectsArgumentsBelowOne) {
    for (int n : {0, -1, -2147483647 - 1}) {
        try {
            nrand(n);
            ADD_FAILURE() << n;
        } catch (const std::domain_error& e) {
            EXPECT_STREQ(e.what(), "Argument to nrand is out of range");
        }
    }
}

TEST(Nrand, DrawsOneValueForEachChoiceEvenASingleOne) {
    std::srand(7);
    const int first = std::rand();
    const int second = std::rand();
    ASSERT_NE(first, RAND_MAX);
    std::srand(7);
    EXPECT_EQ(nrand(1), 0);
    EXPECT_EQ(std::rand(), second);
    std::srand(7);
    EXPECT_EQ(nrand(RAND_MAX), first);  // buckets of one value each
}

TEST(Nrand, StaysInRange) {
    std::srand(11);
    for (int n : {1, 2, 3, 10, 1000, RAND_MAX / 2 + 1}) {
        for (int i = 0; i < 2000; ++i) {
            const int r = nrand(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
        }
    }
}

// The first seed whose first draw is one that `wanted` accepts.
template <typename F>
unsigned seed_whose_first_draw(F wanted) {
    unsigned seed = 1;
    for (std::srand(seed); !wanted(std::rand()); std::srand(++seed)) continue;
    return seed;
}

struct Draw {
    int value;
    int draws;
};

// The rule: buckets of RAND_MAX / n values each; a value past the n-th bucket is
// drawn again.
Draw by_the_rule(unsigned seed, int n) {
    std::srand(seed);
    const int bucket = RAND_MAX / n;
    for (int draws = 1;; ++draws)
        if (const int value = std::rand() / bucket; value < n) return {value, draws};
}

// At n = 2^30 a bucket holds one value and half of all draws fall past the last
// one; at 2^29 buckets hold three; at n equal to the value drawn, that value is
// the first one past.
TEST(Nrand, DrawsAgainPastTheLastWholeBucket) {
    const int two_30 = 1 << 30;
    const int two_29 = 1 << 29;
    const unsigned past_half = seed_whose_first_draw([&](int v) { return v >= two_30; });
    const unsigned past_three = seed_whose_first_draw([&](int v) { return v >= 3 * two_29; });
    const unsigned below_half = seed_whose_first_draw([&](int v) { return v > 0 && v < two_30; });
    std::srand(past_half);
    const int first_past_half = std::rand();
    std::srand(below_half);
    const int first_below_half = std::rand();
    struct Edge {
        const char* what;
        unsigned seed;
        int n;
        bool drawn_again;
    };
    for (const Edge& e : {Edge{"2^30", past_half, two_30, true}, Edge{"2^29", past_three, two_29, true},
                          Edge{"the value drawn", past_half, first_past_half, true},
                          Edge{"the value drawn, below 2^30", below_half, first_below_half, false}}) {
        const Draw expected = by_the_rule(e.seed, e.n);
        EXPECT_EQ(expected.draws > 1, e.drawn_again) << e.what;
        std::srand(e.seed);
        EXPECT_EQ(nrand(e.n), expected.value) << e.what;
        const int next = std::rand();
        std::srand(e.seed);
        for (int i = 0; i < expected.draws; ++i) std::rand();
        EXPECT_EQ(next, std::rand()) << e.what << ": a different number of draws";
    }
}

// Whatever state the program gave the C library's generator, the draws and the
// state after them are rand()'s own.
TEST(Generator, DrawsWhatRandWouldFromEveryKindOfGeneratorState) {
    for (const std::size_t state_size : {8U, 32U, 64U, 128U, 256U}) {
        std::vector<char> state(state_size);
        for (unsigned seed : {1U, 99U}) {
            char* previous = initstate(seed, state.data(), state.size());
            const Rule expected = model_sentence(nested);
            const int model_next = std::rand();
            initstate(seed, state.data(), state.size());
            EXPECT_EQ(gen_sentence(nested), expected) << state_size << " bytes, seed " << seed;
            EXPECT_EQ(std::rand(), model_next) << state_size << " bytes, seed " << seed;
            setstate(previous);
        }
    }
}

// Sentences of a few up to some thousands of draws, which end anywhere within
// the generator's state and between any two draws taken a number at a time.
TEST(Generator, LeavesEveryKindOfGeneratorStateWhereRandWouldAfterLongSentences) {
    const Grammar g = {
        {"<sentence>", {Rule(7, "<run>"), Rule(100, "<run>"), Rule(300, "<run>")}},
        {"<run>", {{"a"}, {"b", "<run>"}, {"<run>", "c"}}},
    };
    for (const std::size_t state_size : {8U, 32U, 64U, 128U, 256U}) {
        std::vector<char> state(state_size);
        for (unsigned seed = 0; seed < 40; ++seed) {
            char* previous = initstate(seed, state.data(), state.size());
            const Rule first = model_sentence(g);
            const Rule second = model_sentence(g);
            const int model_next = std::rand();
            initstate(seed, state.data(), state.size());
            EXPECT_EQ(gen_sentence(g), first) << state_size << " bytes, seed " << seed;
            EXPECT_EQ(gen_sentence(g), second) << state_size << " bytes, seed " << seed;
            EXPECT_EQ(std::rand(), model_next) << state_size << " bytes, seed " << seed;
            setstate(previous);
        }
    }
}

// Generation keeps nothing of the C library's generator between sentences: a
// seed that another thread sets in between decides the next sentence.
TEST(Generator, SeedSetByAnotherThreadBetweenSentencesIsHonoured) {
    for (unsigned k : {1U, 77U, 4096U}) {
        std::srand(5);
        gen_sentence(nested);
        std::thread([k] { std::srand(k); }).join();
        const Rule after = gen_sentence(nested);
        std::srand(k);
        EXPECT_EQ(after, model_sentence(nested)) << "seed " << k;
    }
}

TEST(Generator, DrawsDepthFirstLeftToRightLikeTheRecursiveModel) {
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::srand(seed);
        const Rule expected = model_sentence(nested);
        const int model_next = std::rand();
        std::srand(seed);
        EXPECT_EQ(gen_sentence(nested), expected) << "seed " << seed;
        EXPECT_EQ(std::rand(), model_next) << "seed " << seed << " consumed a different number of draws";
    }
}

TEST(Generator, DuplicatedAlternativeTakesTwoShares) {
    const Grammar g = {{"<sentence>", {{"a"}, {"b"}, {"a"}}}};
    std::srand(12345);
    int a = 0;
    const int runs = 30000;
    for (int i = 0; i < runs; ++i) a += gen_sentence(g) == Rule{"a"};
    EXPECT_NEAR(static_cast<double>(a) / runs, 2.0 / 3.0, 0.01);
}

TEST(Generator, PlainWordsPassThroughUnchanged) {
    const Grammar g = {
        {"<sentence>", {{"<", ">", "<a", "a>", "noun", "<>"}}},
        {"<>", {{"empty-brackets"}}},
        {"noun", {{"never"}}},
    };
    EXPECT_EQ(gen_sentence(g), (Rule{"<", ">", "<a", "a>", "noun", "empty-brackets"}));
}

TEST(Generator, EmptyAlternativesAddNothing) {
    EXPECT_EQ(gen_sentence({{"<sentence>", {{}}}}), Rule{});
    EXPECT_EQ(gen_sentence({{"<sentence>", {{"<e>", "x", "<e>"}}}, {"<e>", {{}}}}), Rule{"x"});
}

TEST(Generator, AppendsToWhatTheCallerAlreadyHas) {
    Rule ret = {"before"};
    gen_aux(nested, "plain", ret);
    gen_aux({{"<x>", {{"y", "z"}}}}, "<x>", ret);
    EXPECT_EQ(ret, (Rule{"before", "plain", "y", "z"}));
}

TEST(Generator, UndefinedCategoryIsAnEmptyRuleAfterTheDrawsBeforeIt) {
    const std::vector<Grammar> broken = {
        {},
        {{"sentence", {{"x"}}}},
        {{"<sentence>", {{"a", "<missing>"}}}},
        {{"<sentence>", {{"<x>", "<>"}}}, {"<x>", {{"x"}}}},
    };
    for (const Grammar& g : broken) {
        std::srand(3);
        std::size_t draws_before_failure = g.count("<sentence>") + g.count("<x>");
        try {
            gen_sentence(g);
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "empty rule");
        }
        const int next = std::rand();
        std::srand(3);
        while (draws_before_failure-- > 0) std::rand();
        EXPECT_EQ(std::rand(), next);
    }
}

// A grammar built in code may hold a category without alternatives: choosing
// among none is nrand's error, after the draws before it, where a category the
// grammar lacks is an empty rule.
TEST(Generator, CategoryWithoutAlternativesIsRefusedByNrand) {
    struct Case {
        const char* what;
        Grammar grammar;
        int draws_before_failure;
    };
    const std::vector<Case> cases = {
        {"the start", {{"<sentence>", {}}}, 0},
        {"after words and choices",
         {{"<sentence>", {{"<x>", "a", "<none>", "<x>"}}}, {"<x>", {{"x"}, {"y"}}}, {"<none>", {}}},
         2},
        {"after a single alternative", {{"<sentence>", {{"<none>"}}}, {"<none>", {}}}, 1},
    };
    for (const Case& c : cases) {
        std::srand(4);
        try {
            gen_sentence(c.grammar);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::domain_error& e) {
            EXPECT_STREQ(e.what(), "Argument to nrand is out of range") << c.what;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
        const int next = std::rand();
        std::srand(4);
        for (int i = 0; i < c.draws_before_failure; ++i) std::rand();
        EXPECT_EQ(std::rand(), next) << c.what;
    }
}

// A category of one alternative takes it whatever is drawn, yet draws again,
// as nrand(1) does, when the draw is the largest value.
TEST(Generator, OneAlternativeDrawsAgainOnTheLargestValue) {
#if defined(__GLIBC__)
    // The smallest generator state steps x to (x * 1103515245 + 12345) mod 2^31.
    const unsigned before_the_largest = 230538014;
    std::vector<char> state(8);
    char* previous = initstate(before_the_largest, state.data(), state.size());
    EXPECT_EQ(std::rand(), RAND_MAX) << "a state that draws the largest value first";
    const Grammar g = {{"<sentence>", {{"<one>", "<two>"}}}, {"<one>", {{"a"}}}, {"<two>", {{"b"}, {"c"}}}};
    initstate(before_the_largest, state.data(), state.size());
    const Rule expected = model_sentence(g);
    const int model_next = std::rand();
    initstate(before_the_largest, state.data(), state.size());
    EXPECT_EQ(gen_sentence(g), expected);
    EXPECT_EQ(std::rand(), model_next);
    setstate(previous);
#else
    GTEST_SKIP() << "needs the C library's generator state to reach the largest value";
#endif
}

Grammar chain(int length) {
    Grammar g = {{"<sentence>", {{"<c0>"}}}};
    for (int i = 0; i < length; ++i)
        g["<c" + std::to_string(i) + ">"] = {{"<c" + std::to_string(i + 1) + ">", "w"}};
    g["<c" + std::to_string(length) + ">"] = {{"end"}};
    return g;
}

// Far more categories than the few looked up one by one, and the last missing.
TEST(Generator, LongChainWithoutItsEndIsAnEmptyRuleAtTheEnd) {
    Grammar g = chain(3000);
    g.erase("<c3000>");
    std::srand(5);
    EXPECT_THROW(gen_sentence(g), std::logic_error);
    const int next = std::rand();
    std::srand(5);
    for (int draws = 0; draws < 3001; ++draws) std::rand();
    EXPECT_EQ(std::rand(), next);
}

// Nothing of one call's grammar may linger into the next.
TEST(Generator, SameGrammarObjectWithOtherContentsGivesTheNewSentences) {
    Grammar g = nested;
    std::srand(8);
    gen_sentence(g);
    g["<verb>"] = {{"<subject>", "sleeps"}};
    g["<adjective>"] = {{"red"}};
    g.erase("<object>");
    for (unsigned seed = 0; seed < 20; ++seed) {
        std::srand(seed);
        Rule expected;
        try {
            expected = model_sentence(g);
        } catch (const std::logic_error&) {
            expected = {"empty rule"};
        }
        std::srand(seed);
        Rule got;
        try {
            got = gen_sentence(g);
        } catch (const std::logic_error& e) {
            got = {e.what()};
        }
        EXPECT_EQ(got, expected) << "seed " << seed;
    }
}

TEST(Generator, DeepChainNeedsNoCallStack) {
    const Rule sentence = gen_sentence(chain(100000));
    ASSERT_EQ(sentence.size(), 100001U);
    EXPECT_EQ(sentence.front(), "end");
    EXPECT_EQ(sentence.back(), "w");
}

TEST(Generator, TwoMillionWordSentence) {
    Grammar g = {{"<sentence>", {{"<l0>"}}}, {"<l21>", {{"cat"}, {"dog"}}}};
    for (int i = 0; i < 21; ++i)
        g["<l" + std::to_string(i) + ">"] = {Rule(2, "<l" + std::to_string(i + 1) + ">")};
    std::srand(1);
    const Rule sentence = gen_sentence(g);
    EXPECT_EQ(sentence.size(), 2097152U);
    std::srand(1);
    EXPECT_EQ(sentence, model_sentence(g));
}

TEST(Generator, RunawayGrammarsHitTheBound) {
    const std::vector<Rule> runaway = {
        {"<sentence>"},
        {"<sentence>", "<sentence>"},
        {"<sentence>", "a", "<sentence>"},
        {"<sentence>", "<sentence>", "<sentence>"},
        Rule(20, "<sentence>"),
        {"a", "<sentence>"},
        {"<sentence>", "a"},
        {"a", "<sentence>", "<sentence>"},
        {"<e>", "<sentence>", "<e>"},
        {std::string(200, 'x'), "<sentence>"},  // stopped by its characters before its words
    };
    for (const Rule& alternative : runaway) {
        const Grammar g = {{"<sentence>", {alternative}}, {"<e>", {{}}}};
        try {
            gen_sentence(g);
            ADD_FAILURE() << "no error for " << ::testing::PrintToString(alternative);
        } catch (const std::length_error& e) {
            EXPECT_STREQ(e.what(), "sentence too long");
        }
    }
}

TEST(WriteSentence, LineFeedThenEveryWordWithABlankAcrossAnyLength) {
    std::vector<Rule> sentences = {{}, {"one"}, {"a", "", "b"}, {std::string(100'000, 'x'), "y"}};
    Rule many;  // long enough to be written in several pieces, of uneven words
    for (int i = 0; i < 50'000; ++i) many.push_back(std::string(static_cast<std::size_t>(i % 7), 'w') + "z");
    sentences.push_back(many);
    for (const Rule& sentence : sentences) {
        std::string expected = sentence.empty() ? "" : "\n";
        for (const std::string& word : sentence) expected += word + " ";
        std::ostringstream os;
        write_sentence(os, sentence);
        EXPECT_EQ(os.str(), expected) << sentence.size() << " words";
    }
}

}  // namespace
