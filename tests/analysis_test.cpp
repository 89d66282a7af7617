// SPDX-License-Identifier: MIT
// The analyses on grammars with closed-form odds, means and variety, and figures at rounding edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "../bench/grammar_families.h"
#include "analysis/analysis.h"
#include "analysis/exact_branching.h"
#include "analysis/lengths.h"
#include "analysis/sentence_parse.h"
#include "analysis/undefined_words.h"
#include "case_name.h"
#include "grammar_fixtures.h"
#include "model_generator.h"
#include "numbers/whole.h"
#include "report/figures.h"

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
const double golden = (std::sqrt(5.0) - 1) / 2;  // q = (1 + q^3) / 2, the root below 1

// A cycle of `length` categories <a0> .. <a(length-1)>, each ending with "x" or
// going on with `onward` uses of the next.
std::string cycle(int length, int onward) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        const std::string name = "<a" + std::to_string(i) + ">";
        const std::string next = "<a" + std::to_string((i + 1) % length) + ">";
        text += name + " x\n" + name + repeat(" " + next, onward) + "\n";
    }
    return text;
}

// A ring of `length` categories <r0> ..., each ending four times in nine and going
// on with two of the next five times: q = (4 + 5 q^2) / 9 has the roots 4/5 and 1.
std::string ring_of_fifths(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        const std::string name = "<r" + std::to_string(i) + ">";
        const std::string next = " <r" + std::to_string((i + 1) % length) + ">";
        text += repeat(name + " x\n", 4) + repeat(name + next + next + "\n", 5);
    }
    return text;
}

// The chance of the ring, by bisection on the round trip with 60 digits.
constexpr double nearly_critical_ring_ends = 0.97320200686082887;

struct Odds_case {
    const char* what;
    std::string grammar;
    std::string category;
    double ends;
    bool surely;
    double mean_words;
};

void PrintTo(const Odds_case& c, std::ostream* os) { *os << c.what; }

class Closed_forms : public ::testing::TestWithParam<Odds_case> {};

// The bounds hold the closed form, itself a double within a few steps of the
// truth, and are narrow.
void expect_bounds(double low, double high, double exact) {
    const double slack = 4 * std::numeric_limits<double>::epsilon() * exact;
    EXPECT_LE(low, exact + slack);
    EXPECT_GE(high, exact - slack);
    EXPECT_LE(high - low, 1e-9 * std::max(1.0, exact));
}

TEST_P(Closed_forms, GiveTheProbabilityOfEndingAndTheMeanLength) {
    const Grammar g = grammar_of_text(GetParam().grammar);
    const Analysis analysis = analyse(g);
    const Index c = number_of(names_of(g), GetParam().category);
    ASSERT_NE(c, no_category);
    const Branching& odds = analysis.odds;
    EXPECT_NEAR(odds.ends[c], GetParam().ends, 1e-9);
    EXPECT_EQ(odds.ends_surely[c], GetParam().surely);
    expect_bounds(odds.ends_low[c], odds.ends_high[c], GetParam().ends);
    if (std::isinf(GetParam().mean_words)) {
        EXPECT_TRUE(std::isinf(odds.mean_words[c])) << odds.mean_words[c];
        EXPECT_FALSE(odds.mean_finite[c]);
    } else {
        EXPECT_NEAR(odds.mean_words[c], GetParam().mean_words, 1e-9);
        EXPECT_TRUE(odds.mean_finite[c]);
        expect_bounds(odds.mean_low[c], odds.mean_high[c], GetParam().mean_words);
    }
    EXPECT_TRUE(odds.converged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Closed_forms,
    ::testing::Values(
        Odds_case{"golden ratio", "<x> a\n<x> <x> <x> <x>\n", "<x>", golden, false, infinite},
        Odds_case{"golden ratio with an empty alternative", "<x>\n<x> <x> <x> <x>\n", "<x>", golden, false,
                  infinite},
        Odds_case{"golden ratio squared", "<s> <x> <x>\n<x> a\n<x> <x> <x> <x>\n", "<s>", golden* golden,
                  false, infinite},
        Odds_case{"critical", "<x> a\n<x> <x> <x>\n", "<x>", 1, true, infinite},
        Odds_case{"one half", "<x> a\n<x> <x> <x>\n<x> <x> <x>\n", "<x>", 0.5, false, infinite},
        // q = (1000 + 1001 q^2) / 2001 has the roots 1 and 1000/1001, where plain
        // iteration from 0 would crawl.
        Odds_case{"just above critical", repeat("<x> a\n", 1000) + repeat("<x> <x> <x>\n", 1001), "<x>",
                  1000.0 / 1001, false, infinite},
        Odds_case{"geometric", "<x> a\n<x> a <x>\n", "<x>", 1, true, 2},
        Odds_case{"geometric, two of three", "<x> a\n<x> a\n<x> <x> <x>\n", "<x>", 1, true, 2},
        Odds_case{"plain words only", "<s> the <n> <n>\n<n> cat\n<n> big dog\n", "<s>", 1, true, 4},
        Odds_case{"two categories, shrinking", "<a> x\n<a> <b>\n<b> y\n<b> <a> <a>\n", "<b>", 1, true, 2},
        Odds_case{"two categories, critical", "<a> x\n<a> <b> <b>\n<b> <a>\n", "<a>", 1, true, infinite},
        Odds_case{"two categories, one half", "<a> x\n<a> <b> <b>\n<a> <b> <b>\n<b> <a>\n", "<b>", 0.5, false,
                  infinite},
        Odds_case{"an undefined word counts 0", "<s> a\n<s> <oops>\n", "<s>", 0.5, false, infinite},
        Odds_case{"never ends", "<x> <x>\n", "<x>", 0, false, infinite},
        Odds_case{"a cycle whose other category never ends", "<c> a\n<c> <d>\n<d> <c> <z>\n", "<c>", 0.5,
                  false, infinite},
        Odds_case{"a long cycle, shrinking", cycle(2000, 1), "<a7>", 1, true, 1},
        Odds_case{"a long cycle, critical", cycle(2000, 2), "<a7>", 1, true, infinite},
        // A v = v for v = (3, 2), which no count shows.
        Odds_case{"two categories critical by a whole vector",
                  "<a> <b> <b> <b>\n<a>\n<b> <a> <a>\n<b>\n<b> z\n", "<a>", 1, true, infinite},
        Odds_case{"a ring just above critical", nearly_critical_ring_text(), "<n0>",
                  nearly_critical_ring_ends, false, infinite},
        Odds_case{"a ring of 5000 fifths", ring_of_fifths(5000), "<r9>", 0.8, false, infinite}),
    case_name);

TEST(Analysis, ComponentsComeAfterWhatTheyUse) {
    const Grammar g = grammar_of_text("<sentence> <a> <oops>\n<a> <b>\n<b> <a>\n<b> <c>\n<c> z\n<u> <u>\n");
    const Analysis analysis = analyse(g);
    const Category_graph& graph = analysis.graph;
    ASSERT_EQ(size_of(graph), 6U);  // five defined, then <oops>
    EXPECT_EQ(*graph.names.names[5], "<oops>");
    EXPECT_EQ(*graph.names.names[analysis.start], "<sentence>");
    for (std::size_t c = 0; c < size_of(graph); ++c)
        for (std::size_t u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u)
            EXPECT_LE(analysis.components.of[graph.uses[u]], analysis.components.of[c]);
    // <a> <b> <c> <sentence> <u> <oops>
    const std::vector<bool> cyclic{true, true, false, false, true, false};
    EXPECT_EQ(analysis.components.cyclic, cyclic);
    const std::vector<bool> reachable{true, true, true, true, false, true};
    EXPECT_EQ(analysis.reachable, reachable);
    EXPECT_EQ(recursive_categories(g), (std::vector<std::string>{"<a>", "<b>", "<u>"}));
}

// Each use is listed once, repeats within an alternative included, in the graph's
// order; alternatives without categories are neither listed nor numbered.
TEST(Analysis, UsersListEveryUseOfACategoryInOrder) {
    // Alternatives: 0 <a> <b> <b>, 1 x, 2 <b> <oops>, 3 <a>; categories <a> <b> <s>, then <oops>.
    const Grammar g = grammar_of_text("<a> <a> <b> <b>\n<b> x\n<s> <b> <oops>\n<s> <a>\n");
    const Category_graph graph = category_graph(g);
    const Category_users by_alternative = users_of(graph);
    EXPECT_EQ(by_alternative.first, (std::vector<Index>{0, 2, 5, 5, 6}));
    EXPECT_EQ(by_alternative.users, (std::vector<Index>{0, 3, 0, 0, 2, 2}));
    Index next = 0;
    const Category_users numbered = users_of(graph, [&](Index) { return next++; });
    EXPECT_EQ(numbered.first, by_alternative.first);
    EXPECT_EQ(numbered.users, (std::vector<Index>{0, 2, 0, 0, 1, 1}));
}

// Undefined words by name, not by first use; each user once, in the grammar's
// order; what is not considered neither uses nor is listed.
TEST(Analysis, UndefinedWordsComeByNameWithTheirUsers) {
    const Grammar g =
        grammar_of_text("<sentence> <z> <b>\n<b> <y> <z> <z>\n<b> <y>\n<c> <x> <z>\n<sentence> <y>\n");
    const Category_graph graph = category_graph(g);  // its names point into g
    const std::vector<Undefined_word> used = undefined_words_used(graph, considered(graph, start_of(graph)));
    std::vector<std::string> words;
    for (const Undefined_word& u : used) words.push_back(*graph.names.names[u.word]);
    EXPECT_EQ(words, (std::vector<std::string>{"<y>", "<z>"}));
    ASSERT_EQ(used.size(), 2U);
    const Index b = number_of(graph.names, "<b>");
    const Index sentence = number_of(graph.names, "<sentence>");
    EXPECT_EQ(used[0].users, (std::vector<Index>{b, sentence}));
    EXPECT_EQ(used[1].users, (std::vector<Index>{b, sentence}));
}

// Names found by their number: alike in their first eight bytes, one the other's
// beginning, or with bytes past 127, which sort after the others.
TEST(Names, FindEveryNameWhateverItsBeginning) {
    const std::vector<std::string> names{"<a>",         "<category>",        "<category_a>", "<category_b>",
                                         "<categoryz>", "<categor\xc3\xa9>", "<\xc3\xa9>",   "<z>"};
    std::string text;
    for (const std::string& n : names) text += n + " <undefined_" + n.substr(1) + "\n";
    const Grammar g = grammar_of_text(text);
    const Names found = names_of(g);
    for (const std::string& n : names) {
        const Index number = number_of(found, n);
        ASSERT_LT(number, found.defined) << n;
        EXPECT_EQ(*found.names[number], n);
        const Index undefined = number_of(found, "<undefined_" + n.substr(1));
        ASSERT_NE(undefined, no_category) << n;
        EXPECT_GE(undefined, found.defined);
    }
    for (const char* absent : {"<categor>", "<category_>", "<category_c>", "<", ""})
        EXPECT_EQ(number_of(found, absent), no_category) << absent;
}

// The graph numbers all uses in one pass over them sorted by their first eight
// bytes; each must come out as the search of its name alone gives it, among
// names that share those bytes, undefined ones, uses repeated, and a use one
// byte longer than a name of eight.
TEST(Names, NumberEveryUseAsItsOwnSearchDoes) {
    const std::vector<std::string> words{
        "<category_b>", "<category_a>",      "<categor>", "<category>",   "<categoryz>",
        "<category_c>", "<categor\xc3\xa9>", "<a>",       "<category_a>", "<b>",
        "<a>",          "<categor>",         "<catego>",  "<catego>>"};
    std::string text = "<sentence>";
    for (const std::string& w : words) text += " " + w;
    text += "\n<category_a> <category_b> x <category_a>\n<category_b>\n<category> <b> <categoryz>\n";
    text += "<categoryz> <categor\xc3\xa9>\n<a> <category_c>\n<catego> y\n";
    const Grammar g = grammar_of_text(text);
    const Category_graph graph = category_graph(g);
    std::vector<Index> searched;
    for (const auto& [name, alternatives] : g)
        for (const Rule& r : alternatives)
            for (const std::string& w : r)
                if (bracketed(w)) searched.push_back(number_of(graph.names, w));
    EXPECT_EQ(graph.uses, searched);
    EXPECT_EQ(std::count(searched.begin(), searched.end(), no_category), 0);
}

// Alternatives alike only in their words' ends and lengths, or only in their
// words' order, are not alike; empty ones are; and numbers run on across categories.
TEST(Analysis, FindsTheFirstAlikeAlternative) {
    const Grammar g = grammar_of_text(
        "<a> x y\n<a> xay\n<a> x y\n<a> y x\n<a> xby\n<b>\n<b> xay\n<b>\n<a> x y\n<b> xay\n<a>\n");
    // <a>: x y, xay, x y, y x, xby, x y, (empty); <b>: (empty), xay, (empty), xay
    const std::vector<Index> first{0, 1, 0, 3, 4, 0, 6, 7, 8, 7, 8};
    EXPECT_EQ(analyse(g).first_alike, first);
}

// The mean of the shipped grammar, against the average of sentences drawn by the
// independent model; the seed is fixed, so the comparison always sees the same draws.
TEST(Analysis, MeanLengthMatchesTheDrawnSentences) {
    std::ifstream shipped(GRAMMAR_SOURCE_DIR "/grammatik.txt");
    const Grammar g = read_grammar(shipped);
    const Analysis analysis = analyse(g);
    ASSERT_TRUE(analysis.odds.ends_surely[analysis.start]);
    std::srand(12345);
    constexpr int draws = 40000;
    double words = 0;
    for (int i = 0; i < draws; ++i) words += static_cast<double>(model_sentence(g).size());
    EXPECT_NEAR(analysis.odds.mean_words[analysis.start], words / draws, 0.2);
}

// Categories <l0> ... <l(levels)>, each but the last a or b before the next:
// 2^levels different sentences of levels + 1 words.
std::string doubling_choices(int levels) {
    std::string text = "<sentence> <l0>\n<l" + std::to_string(levels) + "> end\n";
    for (int i = 0; i < levels; ++i) {
        const std::string name = "<l" + std::to_string(i) + ">";
        const std::string next = " <l" + std::to_string(i + 1) + ">";
        text += name + " a" + next + "\n" + name + " b" + next + "\n";
    }
    return text;
}

// <sentence> <l0>, <lK> <lK+1> <lK+1> for `levels` levels, the last a or b: a
// sentence is one of 2^(2^levels).
std::string squaring_choices(int levels) {
    std::string text =
        "<sentence> <l0>\n<l" + std::to_string(levels) + "> a\n<l" + std::to_string(levels) + "> b\n";
    for (int i = 0; i < levels; ++i) {
        const std::string next = " <l" + std::to_string(i + 1) + ">";
        text += "<l" + std::to_string(i) + ">" + next + next + "\n";
    }
    return text;
}

// <d>, one of ten digits.
const std::string ten_words = "<d> 0\n<d> 1\n<d> 2\n<d> 3\n<d> 4\n<d> 5\n<d> 6\n<d> 7\n<d> 8\n<d> 9\n";

// <sentence> <l0>, <lK> <lK+1> <lK+1> for `levels` levels, the last a word: a
// sentence has 2^levels words.
std::string doubling_words(int levels) {
    std::string text = "<sentence> <l0>\n<l" + std::to_string(levels) + "> w\n";
    for (int i = 0; i < levels; ++i) {
        const std::string next = " <l" + std::to_string(i + 1) + ">";
        text += "<l" + std::to_string(i) + ">" + next + next + "\n";
    }
    return text;
}

// <sentence> <n0> on a ring of `length` categories, each going on to the next
// with a word, <n0> in `onward` of its `onward` + 1 lines, the last a word alone.
std::string ring_of(int length, int onward) {
    std::string text = "<sentence> <n0>\n" + repeat("<n0> <n1> w\n", onward) + "<n0> w\n";
    for (int i = 1; i < length; ++i)
        text += "<n" + std::to_string(i) + "> <n" + std::to_string((i + 1) % length) + "> w\n";
    return text;
}

// <sentence> one of 10^n sentences, each equally likely, by hundreds, tens and
// single digits of its n digits.
std::string powers_of_ten(int n) {
    return "<sentence>" + repeat(" <h>", n / 100) + repeat(" <t>", n % 100 / 10) + repeat(" <d>", n % 10) +
           "\n<h>" + repeat(" <t>", 10) + "\n<t>" + repeat(" <d>", 10) + "\n" + ten_words;
}

struct Text_case {
    const char* what;
    std::string grammar;
    std::string mean, chance;  // of <sentence>
};

void PrintTo(const Text_case& c, std::ostream* os) { *os << c.what; }

class Figure_texts : public ::testing::TestWithParam<Text_case> {};

TEST_P(Figure_texts, AreRightInTheirLastDigit) {
    const Analysis analysis = analyse(grammar_of_text(GetParam().grammar));
    EXPECT_EQ(mean_text(analysis, analysis.start), GetParam().mean);
    EXPECT_EQ(chance_text(analysis, analysis.start), GetParam().chance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Figure_texts,
    ::testing::Values(
        // 93 words over 20 alternatives: 4.65 exactly, which the sum of twentieths misses.
        Text_case{"a mean of 4.65 rounds up",
                  repeat("<sentence> a b c d e\n", 13) + repeat("<sentence> a b c d\n", 7), "4,7", "100 %"},
        // 1.75 is a double; printf would round the tie to even.
        Text_case{"a mean of 1.75 rounds up", "<sentence> a\n" + repeat("<sentence> a b\n", 3), "1,8",
                  "100 %"},
        // <a> is 2 words (b, b or itself and two more): a repeated line counts twice.
        Text_case{"a mean of 3 through a cycle",
                  "<sentence> <a> x\n<sentence> <a> y\n<a> b\n<a> b\n<a> <a> c d\n", "3,0", "100 %"},
        Text_case{"the golden ratio", "<sentence> <x>\n<x> a\n<x> <x> <x> <x>\n", "unendlich", "61,8 %"},
        Text_case{"1/4000 is not 0", "<sentence> a\n" + repeat("<sentence> <oops>\n", 3999), "unendlich",
                  "unter 0,1 %"},
        // 1/2000 is 0.05 %, on the edge: half up.
        Text_case{"a chance of 1/2000 rounds up", "<sentence> a\n" + repeat("<sentence> <oops>\n", 1999),
                  "unendlich", "0,1 %"},
        // <x> and <z> end with 1/2, <y> with q = (1 + q) / 3 = 1/2: 1/8 is 12.5 %, on the edge.
        Text_case{"a chance of 1/8 through a cycle rounds up",
                  "<sentence> <y> <x> <z>\n<x> a\n<x> <oops>\n<y> b\n<y> <y> c\n<y> <oops>\n"
                  "<z> d\n<z> <oops>\n",
                  "unendlich", "12,5 %"},
        Text_case{"a ring just above critical", nearly_critical_ring_text(), "unendlich", "97,3 %"},
        Text_case{"10000/10001 is not 100",
                  "<sentence> <x>\n" + repeat("<x> a\n", 10000) + repeat("<x> <x> <x>\n", 10001), "unendlich",
                  "ueber 99,9 %"},
        Text_case{"critical", "<sentence> <x>\n<x> a\n<x> <x> <x>\n", "unendlich", "100 %"},
        Text_case{"never ends", "<sentence> <x>\n<x> <x> a\n", "unendlich", "0 %"},
        Text_case{"a finite mean past a double's range", doubling_words(1100), "mehr als 10^308", "100 %"},
        // 2^60 words: more digits than the bounds decide, not more than the fractions hold.
        Text_case{"a mean of 2^60", doubling_words(60), "1152921504606846976,0", "100 %"},
        // x = (93 + x) / 21 solves to 93/20 through the use of itself.
        Text_case{"a mean of 4.65 through a self-use rounds up",
                  repeat("<sentence> a b c d e\n", 13) + repeat("<sentence> a b c d\n", 7) +
                      "<sentence> <sentence>\n",
                  "4,7", "100 %"},
        // A = (13 + B) / 3, B = (2 + A) / 7: A = 93/20 on a cycle of two.
        Text_case{"a mean of 4.65 on a cycle of two rounds up",
                  "<sentence> <a>\n<a> w w w w w <b>\n<a> w w w w\n<a> w w w w\n<b> <a>\n<b> x\n<b> y\n" +
                      repeat("<b>\n", 4),
                  "4,7", "100 %"},
        // Each round of the ring is 100 words, and <n0> ends it once in 3001 visits.
        Text_case{"a near-critical ring", ring_of(100, 3000), "300001,0", "100 %"},
        Text_case{"a cycle fed by an infinite mean",
                  "<sentence> <a>\n<a> <b> y\n<a> z <a>\n<a> w\n<b> a\n<b> <b> <b>\n", "unendlich", "100 %"},
        Text_case{"a chance of exactly 10 %", "<sentence> a\n" + repeat("<sentence> <oops>\n", 9),
                  "unendlich", "10,0 %"},
        // x = (101 + y) / 2001 and y = x: 101/2000 is 5.05 %, on the edge.
        Text_case{"a chance of 101/2000 on a cycle of two rounds up",
                  "<sentence> <x>\n" + repeat("<x> a\n", 101) + "<x> <y>\n" + repeat("<x> <oops>\n", 1899) +
                      "<y> <x>\n",
                  "unendlich", "5,1 %"},
        // Past the members that are eliminated exactly, with the sweeps far from settled.
        Text_case{"a near-critical ring of 101", ring_of(101, 3000), "303001,0", "100 %"},
        Text_case{"a near-critical ring of 500", ring_of(500, 3000), "1500001,0", "100 %"},
        Text_case{"a near-critical ring of 1000", ring_of(1000, 3000), "3000001,0", "100 %"},
        // q = (1 + 2000 q^3) / 2001 is 0.04998 %: one decimal, never two.
        Text_case{"a chance just below 0.05 %", "<sentence> <x>\n<x> a\n" + repeat("<x> <x> <x>\n", 2000),
                  "unendlich", "unter 0,1 %"}),
    case_name);

// Past the members that are eliminated exactly, a mean on a rounding edge says
// it is a lower bound: <n0> ends in 20 of 21 lines, else goes round the ring of
// 101 with a word a step, which makes 1 + 101/20 = 6.05 words.
TEST(Figure_texts, AnUnsettledMeanIsALowerBound) {
    std::string ring = "<sentence> <n0>\n<n0> <n1> w\n" + repeat("<n0> w\n", 20);
    for (int i = 1; i <= 100; ++i)
        ring += "<n" + std::to_string(i) + "> <n" + std::to_string((i + 1) % 101) + "> w\n";
    const Analysis analysis = analyse(grammar_of_text(ring));
    EXPECT_EQ(mean_text(analysis, analysis.start), "mindestens 6,0");
}

// Bounds far apart, as an iteration that stopped early leaves them, on a chance
// that is no fraction (q = (1 + q^3) / 2): each text says which way it is off,
// and none is a bound of 0,0 %.
TEST(Figure_texts, LooseBoundsOnAChanceSayWhichWayTheyAreOff) {
    struct Loose {
        double low, high;
        std::string chance, at_least;  // at_least where it has one above 0
    };
    for (const Loose& c :
         {Loose{0.5004, 0.7, "mindestens 50,0 %", "50,0 %"},
          Loose{0.000123, 0.7, "mindestens 0,012 %", "0,012 %"},
          Loose{0.000495, 0.0006, "unter 0,1 %", "0,049 %"}, Loose{0, 0.3751, "hoechstens 37,6 %", ""},
          Loose{0.9991, 1, "ueber 99,9 %", "99,9 %"}}) {
        Analysis analysis = analyse(grammar_of_text("<sentence> <x>\n<x> a\n<x> <x> <x> <x>\n"));
        analysis.odds.ends_low[analysis.start] = c.low;
        analysis.odds.ends_high[analysis.start] = c.high;
        EXPECT_EQ(chance_text(analysis, analysis.start), c.chance) << c.low;
        if (!c.at_least.empty()) {
            EXPECT_EQ(chance_at_least_text(analysis.odds, analysis.start), c.at_least);
        }
    }
}

// Past the members that are eliminated densely the estimate comes from
// iteration, and its bounds still hold the mean within a fifth of a word.
TEST(Figure_texts, ALongRingBoundsItsMeanClosely) {
    const Analysis analysis = analyse(grammar_of_text(ring_of(3000, 3000)));
    const Branching& odds = analysis.odds;
    EXPECT_LE(odds.mean_low[analysis.start], 9000001.0);
    EXPECT_GE(odds.mean_high[analysis.start], 9000001.0);
    EXPECT_LT(odds.mean_high[analysis.start] - odds.mean_low[analysis.start], 0.2);
}

// x >= 0 as the fraction it is exactly: its 53-bit mantissa times a power of 2.
Ratio exact_double(double x) {
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);
    Ratio r{whole(static_cast<std::uint64_t>(std::ldexp(fraction, 53))), whole(1)};
    for (int k = exponent - 53; k > 0; --k) r.num = r.num * whole(2);
    for (int k = exponent - 53; k < 0; ++k) r.den = r.den * whole(2);
    return r;
}

double value_of(const Scaled& s) { return std::ldexp(s.m, static_cast<int>(s.e)); }

// Whether low <= r <= high, compared exactly.
bool within(const Ratio& r, double low, double high) {
    const Ratio l = exact_double(low);
    const Ratio h = exact_double(high);
    return compare(l.num * r.den, r.num * l.den) <= 0 && compare(r.num * h.den, h.num * r.den) <= 0;
}

// Small random grammars of up to five categories that use each other, a word or
// an undefined one: each exact fraction found lies within the bounds of the
// doubles, and so the two computations, done apart, check each other.
TEST(Exact_fractions, LieWithinTheBoundsOfTheDoubles) {
    std::mt19937 draw(7);
    int chances = 0;
    int means = 0;
    int lengths = 0;
    for (int t = 0; t < 500; ++t) {
        const int n = 1 + static_cast<int>(draw() % 5);
        std::string text = "<sentence> <c0>\n";
        for (int i = 0; i < n; ++i) {
            for (auto a = 1 + draw() % 4; a > 0; --a) {
                text += "<c" + std::to_string(i) + ">" + (draw() % 2 == 0 ? " w" : "");
                for (auto k = draw() % 3; k > 0; --k) {
                    const auto r = static_cast<int>(draw() % 7);
                    text += r < n ? " <c" + std::to_string(r) + ">" : r == n ? " <oops>" : " x";
                }
                text += "\n";
            }
        }
        const Grammar g = grammar_of_text(text);
        const Analysis analysis = analyse(g);
        const Branching& odds = analysis.odds;
        const Index s = analysis.start;
        if (const auto chance = exact_chance(analysis, s)) {
            ++chances;
            EXPECT_TRUE(within(*chance, odds.ends_low[s], odds.ends_high[s])) << text;
        }
        if (const auto mean = odds.mean_finite[s] ? exact_mean(analysis, s) : std::nullopt) {
            ++means;
            EXPECT_TRUE(within(*mean, odds.mean_low[s], odds.mean_high[s])) << text;
        }
        const Sentence_grammar sg = sentence_grammar(g);
        const Length_distribution d = length_distribution(sg);
        if (d.exactly.empty()) continue;
        const std::vector<Ratio> exact = exact_lengths(sg, d.exactly.size() - 1);
        lengths += exact.empty() ? 0 : 1;
        for (std::size_t k = 0; k < exact.size(); ++k) {
            EXPECT_TRUE(within(exact[k], value_of(d.exactly[k].low), value_of(d.exactly[k].high)))
                << k << " words\n"
                << text;
        }
    }
    // Most of them have fractions to check.
    EXPECT_GT(chances, 400);
    EXPECT_GT(means, 200);
    EXPECT_GT(lengths, 300);
}

struct Variety_case {
    const char* what;
    std::string grammar;
    bool infinite;
    std::string sentences;    // when finite
    std::string coincidence;  // two significant digits, rounded down
};

void PrintTo(const Variety_case& c, std::ostream* os) { *os << c.what; }

class Varieties : public ::testing::TestWithParam<Variety_case> {};

TEST_P(Varieties, TellHowManyAndHowAlike) {
    const Analysis analysis = analyse(grammar_of_text(GetParam().grammar));
    const Variety& v = analysis.variety;
    ASSERT_TRUE(v.known);
    EXPECT_EQ(v.infinite, GetParam().infinite);
    if (!GetParam().infinite) {
        EXPECT_EQ(count_text(v.sentences), GetParam().sentences);
    }
    EXPECT_EQ(coincidence_text(v), GetParam().coincidence);
    EXPECT_LE(v.coincidence_low, v.coincidence_high);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Varieties,
    ::testing::Values(
        // s = 1/4 + s/4 on the derivations big, <a> big, ...: all of them one sentence.
        Variety_case{"a category that is big or itself", "<sentence> <a>\n<a> big\n<a> <a>\n", false, "1",
                     "33 %"},
        // s = (1 + s^2) / 4, s = 2 - sqrt(3).
        Variety_case{"a cycle of empty alternatives", "<sentence> <a>\n<a>\n<a> <a> <a>\n", false, "1",
                     "26 %"},
        Variety_case{"a cycle that adds words", "<sentence> <a>\n<a> x\n<a> <a> y\n", true, "", "33 %"},
        Variety_case{"a cycle that adds another category's words",
                     "<sentence> <a>\n<a> x\n<a> <b> <a>\n<b> y\n<b>\n", true, "", "28 %"},
        Variety_case{"a cycle beside a category of no words", "<sentence> <a>\n<a> x\n<a> <b> <a>\n<b>\n",
                     false, "1", "33 %"},
        Variety_case{"a cycle of two categories that adds nothing",
                     "<sentence> <a>\n<a> x\n<a> <b>\n<b> y\n<b> <a>\n", false, "2", "33 %"},
        // <n> is a or b, the repeated b merged; <v> is c, d or e. s = (1/4 + 4/9)(1/3).
        Variety_case{"alike alternatives merged",
                     "<sentence> <n> <v>\n<n> a\n<n> b\n<n> b\n<v> c\n<v> d\n<v> e\n", false, "6", "18 %"},
        // (2/5)^2 + 3 (1/5)^2 = 7/25 exactly: rounding down must not lose the last digit.
        Variety_case{"28 %", "<sentence> a\n<sentence> a\n<sentence> b\n<sentence> c\n<sentence> d\n", false,
                     "4", "28 %"},
        // s_a = 1/2 on the cycle, s = 1/4 exactly at the start.
        Variety_case{"25 % through a cycle",
                     "<sentence> <a> x\n<sentence> <a> y\n<a> b\n<a> b\n<a> <a> c d\n", true, "", "25 %"},
        // Each level halves the coincidence: 2^-59 and 2^-60.
        Variety_case{"18 digits are exact", doubling_choices(59), false, "576460752303423488",
                     "0,00000000000000017 %"},
        Variety_case{"20 are", doubling_choices(64), false, "mehr als 10^19", "0,0000000000000000054 %"},
        Variety_case{"exactly 10^18", "<sentence>" + repeat(" <d>", 18) + "\n" + ten_words, false,
                     "1000000000000000000", "0,00000000000000010 %"},
        // 10^-19 is 10^-17 %: the fraction, not the double below it, gives the digits.
        Variety_case{"a coincidence of exactly 10^-19", "<sentence>" + repeat(" <d>", 19) + "\n" + ten_words,
                     false, "10000000000000000000", "0,000000000000000010 %"},
        // Below a double's range the fraction still gives the digits of a power of ten.
        Variety_case{"a coincidence of exactly 10^-332", powers_of_ten(332), false, "mehr als 10^331",
                     "0," + std::string(329, '0') + "10 %"},
        // A cycle of two categories has no fraction: a bound scaled past a double's range
        // gives the digits of 10^-350 / 3.
        Variety_case{"a coincidence below a double's range through a cycle",
                     "<sentence> <p> <a>\n<p>" + powers_of_ten(350).substr(std::strlen("<sentence>")) +
                         "<a> x\n<a> <b>\n<b> y\n<b> <a>\n",
                     false, "mehr als 10^350", "0," + std::string(348, '0') + "33 %"},
        Variety_case{"a coincidence of exactly 10^-401", powers_of_ten(401), false, "mehr als 10^400",
                     "0," + std::string(398, '0') + "10 %"},
        Variety_case{"a coincidence of exactly 10^-402", powers_of_ten(402), false, "mehr als 10^401",
                     "10^-400 %"},
        // 2^-4096 is 9.5 10^-1232 %: past 400 decimals the power of ten below it.
        Variety_case{"a coincidence of 2^-4096", squaring_choices(12), false, "mehr als 10^1233",
                     "10^-1232 %"},
        // 2^-65536, past a double's range and the fractions' length: 10^-19726.3 %.
        Variety_case{"a coincidence of 2^-65536", squaring_choices(16), false, "mehr als 10^19728",
                     "10^-19727 %"},
        // 2^-(2^40) is 10^-330985980539.9 %: far past an int's decimals.
        Variety_case{"a coincidence of 2^-(2^40)", squaring_choices(40), false, "mehr als 10^330985980541",
                     "10^-330985980540 %"},
        // 1/4 + 10^-24 / 4: rounded down it is 25 %, which the doubles miss.
        Variety_case{"a coincidence just above 1/4",
                     "<sentence> <a>\n<sentence> <b>\n<a> a\n<b>" + repeat(" <d>", 24) + "\n" + ten_words,
                     false, "mehr als 10^23", "25 %"},
        Variety_case{"far past them", doubling_words(1100), false, "1", "100 %"}),
    case_name);

// Each level squares the count: 2^(2^40) = 10^330985980541.906..., whose
// logarithm the rounding on the way must not lower by a whole power.
TEST(Variety, AHugeCountKeepsItsPowerOfTen) {
    EXPECT_EQ(count_text(analyse(grammar_of_text(squaring_choices(40))).variety.sentences),
              "mehr als 10^330985980541");
    // 2^(2^200): its bound saturates, but stays a bound.
    EXPECT_EQ(count_text(analyse(grammar_of_text(squaring_choices(200))).variety.sentences),
              "mehr als 10^(10^17)");
}

// Its chance lies just below 1, where a double keeps few digits of what is missing.
TEST(Analysis, ANearCriticalCycleIsBoundedToItsLastDigit) {
    const Grammar g = grammar_of_text(families::near_critical(5'000));
    const Analysis analysis = analyse(g);
    const Branching& odds = analysis.odds;
    EXPECT_TRUE(odds.converged);
    EXPECT_LT(odds.ends_high[analysis.start], 1);
    EXPECT_LE(odds.ends_high[analysis.start] - odds.ends_low[analysis.start], 1e-12);
    EXPECT_EQ(chance_text(analysis, analysis.start), "ueber 99,9 %");
}

// Undecided is not surely: the bounds say only what is shown, and the figure is a
// lower bound.
TEST(Analysis, GrowthNotShownLeavesOpenWhetherASentenceEnds) {
    const Grammar g = grammar_of_text(unshown_growth_text());  // the names point into it
    const Analysis analysis = analyse(g);
    const Branching& odds = analysis.odds;
    for (const char* name : {"<sentence>", "<n0>", "<n13>"}) {
        const Index c = number_of(analysis.graph.names, name);
        EXPECT_TRUE(odds.surely_undecided[c]) << name;
        EXPECT_FALSE(odds.ends_surely[c]) << name;
        EXPECT_EQ(odds.ends_high[c], 1) << name;
        EXPECT_GT(odds.ends_low[c], 0.999) << name;
    }
    EXPECT_FALSE(odds.converged);
    EXPECT_EQ(chance_at_least_text(odds, analysis.start), "99,9 %");
}

TEST(Variety, IsUnknownUnlessTheStartEndsSurely) {
    EXPECT_FALSE(analyse(grammar_of_text("<sentence> <x>\n<x> a\n<x> <x> <x> <x>\n")).variety.known);
    EXPECT_FALSE(analyse(grammar_of_text("<x> a\n")).variety.known);
}

TEST(Variety, OfTheShippedGrammar) {
    std::ifstream shipped(GRAMMAR_SOURCE_DIR "/grammatik.txt");
    const Analysis analysis = analyse(read_grammar(shipped));
    EXPECT_TRUE(analysis.variety.infinite);  // <adjectives> goes on with more adjectives
    EXPECT_EQ(coincidence_text(analysis.variety), "0,012 %");
}

}  // namespace
