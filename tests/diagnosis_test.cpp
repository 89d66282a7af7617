#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_support.h"

namespace {

Grammar grammar_of_text(const std::string& text) {
    std::istringstream in(text);
    return read_grammar(in);
}

struct Diagnosis_case {
    const char* what;
    std::string grammar;
    std::string undefined;  // what follows "empty rule"
    std::string runaway;    // what follows "sentence too long"
};

void PrintTo(const Diagnosis_case& c, std::ostream* os) { *os << c.what; }

class Diagnosis : public ::testing::TestWithParam<Diagnosis_case> {};

TEST_P(Diagnosis, NamesTheCulprits) {
    const Grammar g = grammar_of_text(GetParam().grammar);
    std::ostringstream undefined, runaway;
    explain_undefined(undefined, g);
    explain_runaway(runaway, g);
    EXPECT_EQ(undefined.str(), GetParam().undefined);
    EXPECT_EQ(runaway.str(), GetParam().runaway);
}

const std::string all_can_end =
    "Jede Kategorie kann enden; der Satz wurde durch Zufall oder durch Wachstum im Mittel zu lang\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Diagnosis,
    ::testing::Values(
        Diagnosis_case{"a typo",
                       "<sentence> the <noun> <verb>\n<sentence> <verb> <noun>\n<noun> cat\n<verb> <sleps>\n"
                       "<other> <sleps> <nuon>\n",
                       "Kategorie <nuon> ist nicht definiert (benutzt in <other>)\n"
                       "Kategorie <sleps> ist nicht definiert (benutzt in <other>, <verb>)\n",
                       "Kategorie <other> kann nie enden\n"
                       "Kategorie <sentence> kann nie enden\n"
                       "Kategorie <verb> kann nie enden\n"},
        Diagnosis_case{"a missing start", "<noun> cat\n<x> <sentence>\n",
                       "Kategorie <sentence> ist nicht definiert (Startkategorie, benutzt in <x>)\n",
                       "Kategorie <x> kann nie enden\n"},
        Diagnosis_case{"an empty grammar", "", "Kategorie <sentence> ist nicht definiert (Startkategorie)\n",
                       all_can_end + "Rekursive Kategorien: keine\n"},
        Diagnosis_case{"mutual recursion without exit",
                       "<sentence> <a>\n<sentence> done\n<a> x <b>\n<b> <a> y\n", "",
                       "Kategorie <a> kann nie enden\nKategorie <b> kann nie enden\n"},
        Diagnosis_case{"recursion with exit that grows on average",
                       "<sentence> <x>\n<x> a\n<x> <x> <x> <x>\n<y> q\n", "",
                       all_can_end + "Rekursive Kategorien: <x>\n"},
        Diagnosis_case{"none of these",
                       "<sentence> <noun> <verb>\n<noun> cat\n<noun> big <noun>\n<verb> <\n<verb> x>\n"
                       "noun <never-looked-at>\n",
                       "Kategorie <never-looked-at> ist nicht definiert (benutzt in noun)\n",
                       all_can_end + "Rekursive Kategorien: <noun>\n"}),
    case_name);

TEST(Min_expansions, CountsTheCheapestWords) {
    const Grammar g = grammar_of_text(
        "<sentence> <a> <a> x\n<a> <b> <b>\n<a> p q r s t\n<b> y\n<b> <b> y\n<loop> <loop>\n<bad> "
        "<undefined>\n"
        "plain <a>\n");
    const std::map<std::string, std::size_t> expected = {
        {"<sentence>", 5},     {"<a>", 2},  {"<b>", 1}, {"<loop>", never_ends},
        {"<bad>", never_ends}, {"plain", 2}};
    EXPECT_EQ(min_expansions(g), expected);
}

TEST(Min_expansions, SaturatesInsteadOfOverflowing) {
    Grammar g = {{"<l100>", {{"w"}}}};
    for (int i = 0; i < 100; ++i)
        g["<l" + std::to_string(i) + ">"] = {Rule(4, "<l" + std::to_string(i + 1) + ">")};  // 4^100 words
    EXPECT_EQ(min_expansions(g).at("<l0>"), never_ends - 1);
}

TEST(Recursive_categories, FindsCyclesOfAnyLengthAndSelfReference) {
    const Grammar g = grammar_of_text(
        "<sentence> <a>\n<a> <b>\n<b> <c>\n<c> <a>\n<c> end\n<self> <self>\n<self> x\n<tail> <a>\n"
        "<plainref> a\nnot-bracketed not-bracketed\n");
    EXPECT_EQ(recursive_categories(g), (std::vector<std::string>{"<a>", "<b>", "<c>", "<self>"}));
}

TEST(Recursive_categories, HandlesALongChainWithoutRecursion) {
    Grammar g = {{"<c0>", {{"<c1>"}}}};
    for (int i = 1; i < 200000; ++i)
        g["<c" + std::to_string(i) + ">"] = {{"<c" + std::to_string(i + 1) + ">"}};
    g["<c200000>"] = {{"<c0>"}};
    EXPECT_EQ(recursive_categories(g).size(), 200001U);
    EXPECT_EQ(min_expansions(g).at("<c0>"), never_ends);
}

}  // namespace

namespace {

struct Nearest_case {
    const char* what;
    std::string word, nearest;
};

void PrintTo(const Nearest_case& c, std::ostream* os) { *os << c.what; }

class Nearest : public ::testing::TestWithParam<Nearest_case> {};

TEST_P(Nearest, SuggestsTheCategoryMeant) {
    const Grammar g =
        grammar_of_text("<sentence> x\n<noun> a\n<verb> b\n<Adjektiv> c\nnoum plain\n<nouns> d\n<ab> e\n");
    EXPECT_EQ(nearest_category(g, GetParam().word), GetParam().nearest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Nearest,
    ::testing::Values(Nearest_case{"one swapped pair", "<nuon>", "<noun>"},
                      Nearest_case{"one letter off", "<nour>", "<noun>"},
                      Nearest_case{"two edits", "<vrb_>", "<verb>"},
                      Nearest_case{"three edits is too far", "<vxxb_>", ""},
                      Nearest_case{"case alone, however many letters", "<ADJEKTIV>", "<Adjektiv>"},
                      Nearest_case{"a missing bracket counts as an edit", "<noun", "<noun>"},
                      Nearest_case{"plain names are never suggested", "<noum>", "<noun>"},
                      Nearest_case{"short words", "<a>", "<ab>"},
                      Nearest_case{"nothing near", "<completely_else>", ""}),
    case_name);

}  // namespace
