// SPDX-License-Identifier: MIT
// Answers to typed sentences: closed-form chances, counts of derivations, where a sentence breaks off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/lengths.h"
#include "analysis/sentence_parse.h"
#include "grammar_fixtures.h"
#include "report/answers.h"
#include "report/figures.h"
#include "report/length_texts.h"
#include "scratch_folder.h"

namespace {

double value_of(const Scaled& s) { return std::ldexp(s.m, static_cast<int>(s.e)); }

struct Chance_case {
    const char* what;
    std::string grammar;
    std::string sentence;
    double chance;
};

TEST(SentenceParse, ChancesInClosedForm) {
    const Chance_case cases[] = {
        {"one word of two", "<sentence> a\n<sentence> b\n", "a", 0.5},
        {"a repeated line counts twice", "<sentence> a\n<sentence> a\n<sentence> b\n", "a", 2.0 / 3},
        {"two derivations share it", "<sentence> <x> <y>\n<x> a\n<x> a b\n<y> b c\n<y> c\n", "a b c", 0.5},
        // s = 1/2 s + 1/2 a: every number of unit steps first, chance 1.
        {"unit cycle", "<sentence> <sentence>\n<sentence> a\n", "a", 1.0},
        // e = 1/2 + 1/2 e^2 has least root 1; s = 1/3 (a) + 1/3 s e + 1/3 e: s = 1/3 / (1 - 1/3) = 1/2.
        {"empty cycle", "<sentence> a\n<sentence> <sentence> <e>\n<sentence> <e>\n<e>\n<e> <e> <e>\n", "a",
         0.5},
        {"empty sentence", "<sentence>\n<sentence> a\n", "", 0.5},
        {"a plain word that names a category", "<sentence> noun\nnoun cat\n", "noun", 1.0},
    };
    for (const Chance_case& c : cases) {
        const Grammar g = grammar_of_text(c.grammar);
        const Sentence_grammar sg = sentence_grammar(g);
        const Sentence_answer a = answer(sg, sentence_words(c.sentence));
        ASSERT_TRUE(a.written) << c.what;
        EXPECT_LE(value_of(a.chance.low), c.chance * (1 + 1e-12)) << c.what;
        EXPECT_GE(value_of(a.chance.high), c.chance * (1 - 1e-12)) << c.what;
        EXPECT_LT(value_of(a.chance.high) - value_of(a.chance.low), 1e-7) << c.what;
        EXPECT_EQ(words_of(g, sg.graph, a.likeliest), sentence_words(c.sentence)) << c.what;
    }
}

struct Count_case {
    const char* what;
    std::string grammar;
    std::string sentence;
    std::string ways;  // "unendlich" or the exact count
};

TEST(SentenceParse, CountsDerivations) {
    const Count_case cases[] = {
        {"one way", "<sentence> a <x>\n<x> b\n", "a b", "1"},
        {"identical lines are one derivation", "<sentence> a\n<sentence> a\n", "a", "1"},
        {"two splits", "<sentence> <x> <y>\n<x> a\n<x> a b\n<y> b c\n<y> c\n", "a b c", "2"},
        {"a unit cycle", "<sentence> <sentence>\n<sentence> a\n", "a", "unendlich"},
        {"an empty cycle beside a word", "<sentence> a <e>\n<e>\n<e> <e>\n", "a", "unendlich"},
        {"two empty categories", "<sentence> <e> a <e>\n<e>\n<e> <f>\n<f>\n", "a", "4"},
        // Catalan: the bracketings of four words.
        {"ambiguous sums", "<sentence> <sentence> <sentence>\n<sentence> a\n", "a a a a", "5"},
    };
    for (const Count_case& c : cases) {
        const Grammar g = grammar_of_text(c.grammar);
        const Sentence_grammar sg = sentence_grammar(g);
        const Sentence_answer a = answer(sg, sentence_words(c.sentence));
        ASSERT_TRUE(a.written) << c.what;
        EXPECT_EQ(a.derivations.endless ? "unendlich" : std::to_string(a.derivations.count.exact), c.ways)
            << c.what;
        EXPECT_EQ(words_of(g, sg.graph, a.likeliest), sentence_words(c.sentence)) << c.what;
    }
}

struct Break_case {
    const char* what;
    std::string sentence;
    std::size_t begins;
    std::vector<std::string> next;
    std::size_t next_count;
};

TEST(SentenceParse, WhereASentenceLeavesTheLanguage) {
    const Grammar g = grammar_of_text(
        "<sentence> the <noun> sleeps\n<sentence> a <noun> <verb>\n<noun> cat\n<noun> big <noun>\n"
        "<noun> dog\n<verb> runs\n<verb> <undefined>\n<verb> <verb> <verb>\n");
    const Sentence_grammar sg = sentence_grammar(g);
    const Break_case cases[] = {
        {"an unknown word", "the cow sleeps", 1, {"big", "cat"}, 3},
        {"a known word in the wrong place", "the cat runs", 2, {"sleeps"}, 1},
        {"a category", "the <noun> sleeps", 1, {"big", "cat"}, 3},
        {"ends too early", "a big", 2, {"big", "cat"}, 3},
        {"the first word", "sleeps", 0, {"a", "the"}, 2},
        {"empty", "", 0, {"a", "the"}, 2},
        {"past the end", "the cat sleeps sleeps", 3, {}, 0},
    };
    for (const Break_case& c : cases) {
        const Sentence_answer a = answer(sg, sentence_words(c.sentence), 2);
        EXPECT_FALSE(a.written) << c.what;
        EXPECT_EQ(a.begins, c.begins) << c.what;
        EXPECT_EQ(a.next, c.next) << c.what;
        EXPECT_EQ(a.next_count, c.next_count) << c.what;
    }
    // An undefined category never helps, and a cycle that adds words works.
    EXPECT_TRUE(answer(sg, sentence_words("a dog runs runs runs")).written);
}

TEST(SentenceParse, GrammarsWithoutSentences) {
    const char* grammars[] = {"<noun> cat\n", "<sentence> <sentence>\n", "<sentence> a <missing>\n"};
    for (const char* text : grammars) {
        const Grammar g = grammar_of_text(text);
        const Sentence_grammar sg = sentence_grammar(g);
        const Sentence_answer a = answer(sg, sentence_words("a"));
        EXPECT_FALSE(a.written) << text;
        EXPECT_FALSE(positive(a.chance)) << text;
    }
}

// Past the longest sentence checked, the first words still say where a sentence
// breaks off; where they do not, it is neither written nor not.
TEST(SentenceParse, LongSentences) {
    const Grammar g = grammar_of_text("<sentence> a <sentence>\n<sentence> a\n");
    const Sentence_grammar sg = sentence_grammar(g);
    const struct {
        std::size_t words, b_at;
        bool written, too_long;
        std::size_t begins;
    } cases[] = {
        {longest_sentence, 0, true, false, 0},
        {longest_sentence + 1, 0, false, true, 0},
        {1'000'000, 0, false, true, 0},
        {1'000'000, 499, false, false, 499},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words(c.words, "a");
        if (c.b_at > 0) words[c.b_at] = "b";
        const Sentence_answer a = answer(sg, words);
        EXPECT_EQ(a.written, c.written) << c.words;
        EXPECT_EQ(a.too_long, c.too_long) << c.words;
        EXPECT_EQ(a.begins, c.begins) << c.words;
    }
    std::istringstream in("<sentence> a <sentence>\n<sentence> a\n");
    const Answers a = answers_for(read_grammar_file(in, true), {"a", repeat("a ", longest_sentence + 1)});
    EXPECT_FALSE(a.all_checked);
    EXPECT_FALSE(a.all_written);
    EXPECT_NE(
        a.text.find("\n\"a a a a a a a a a a ...\": zu lang zum Pruefen: 1001 Woerter, hoechstens 1000\n"),
        std::string::npos);
    EXPECT_NE(a.text.find("\n1 von 1 Satz kann entstehen; 1 Satz ist zu lang zum Pruefen\n"),
              std::string::npos);
}

// The chance of a long sentence lies far below a double's range and still shows.
TEST(SentenceParse, TinyChancesStayPositive) {
    const Grammar g = grammar_of_text("<sentence> <w> <sentence>\n<sentence> <w>\n" + repeat("<w> a\n", 1) +
                                      "<w> b\n<w> c\n<w> d\n");
    const Sentence_grammar sg = sentence_grammar(g);
    const Sentence_answer a = answer(sg, std::vector<std::string>(400, "a"));
    ASSERT_TRUE(a.written);
    EXPECT_GT(a.chance.low.m, 0);
    EXPECT_NEAR(static_cast<double>(a.chance.low.e), -1199, 1);  // (1/2 1/4)^400 = 0.5 2^-1199
}

// Two significant digits to the nearest, ties up, wherever the bounds decide them;
// a digit more where they leave it open, and a bound where even that fails.
TEST(SentenceParse, ChanceTexts) {
    const double one_up = above(1.0);
    const struct {
        double low, high;
        const char* text;
    } cases[] = {
        {0.4, 0.4, "40 %"},
        {0.08, 0.08, "8,0 %"},
        {0.0000042, 0.0000042, "0,00042 %"},
        {3.8e-9, 3.8e-9, "3,8\u00b710^-7 %"},
        {1.0 / 3, 1.0 / 3, "33 %"},
        {0, 0, "0 %"},
        {1, 1, "100 %"},
        {below(1.0), one_up, "100 %"},  // a certain event whose bounds are not tight
        {0.9999, 0.9999, "100 %"},
        {0.125, 0.125, "13 %"},  // ties up
        {0.0625, 0.0625, "6,3 %"},
        {below(0.125), above(0.125), "12,5 %"},  // the bounds leave the tie open
        {0.123, 0.456, "mindestens 12 %"},
        {0, 1.0 / 64, "hoechstens 1,6 %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chance_percent({scaled(c.low), scaled(c.high)}), c.text) << c.low << " " << c.high;
}

// A sentence drawn with its derivation is the one gen_sentence draws from the same
// seed; its tree rebuilds it, and the parser finds it with a chance above 0.
TEST(SentenceParse, GeneratedSentencesAndTheirDerivations) {
    const std::string grammars[] = {read_whole_file(std::string(GRAMMAR_SOURCE_DIR) + "/grammatik.txt"),
                                    "<sentence> <np> <vp>\n<np> <d> <n>\n<np> <d> <n>\n<np> <np> and "
                                    "<np>\n<d> the\n<d>\n<n> cat\n<n> dog\n<vp> sleeps\n"
                                    "<vp> <vp> <vp>\n<vp> <e> runs\n<e>\n<e> <e>\n"};
    for (const std::string& text : grammars) {
        const Grammar g = grammar_of_text(text);
        const Sentence_grammar sg = sentence_grammar(g);
        const Plan plan = plan_for(g, sg.graph.names, start_category);
        for (unsigned seed = 1; seed <= 40; ++seed) {
            std::srand(seed);
            const std::vector<std::string> made = gen_sentence(g);
            const int next = std::rand();
            std::srand(seed);
            const Derived_sentence d = generate_derived(plan, sg.graph);
            ASSERT_EQ(std::rand(), next) << "the same draws";
            std::vector<std::string> words;
            for (const std::string* w : d.words) words.push_back(*w);
            ASSERT_EQ(words, made);
            EXPECT_EQ(words_of(g, sg.graph, d.derivation), made);
            if (made.size() > longest_sentence) continue;
            const Sentence_answer a = answer(sg, made);
            ASSERT_TRUE(a.written) << seed;
            EXPECT_GT(a.chance.low.m, 0);
            EXPECT_EQ(words_of(g, sg.graph, a.likeliest), made);
        }
    }
}

// Bad input gets a plain answer in its block, never a positive chance for a
// sentence that cannot be written.
// A runaway sentence's derivation is a chain as long as the expansions allowed;
// freed node within node it would overrun the call stack.
TEST(SentenceParse, DeepDerivationsAreFreedWithoutRecursion) {
    Derivation root;
    Derivation* at = &root;
    for (int depth = 0; depth < 1'000'000; ++depth) at = &at->children.emplace_back();
    dismantle(root);
    EXPECT_TRUE(root.children.empty());
}

// The last line counts in the number each count takes.
TEST(Answers, SummaryAgreesWithItsCounts) {
    const struct {
        std::size_t written, checked, unchecked;
        const char* line;
    } cases[] = {
        {1, 1, 0, "1 von 1 Satz kann entstehen\n"},
        {0, 1, 0, "0 von 1 Satz kann entstehen\n"},
        {1, 3, 0, "1 von 3 Saetzen kann entstehen\n"},
        {2, 3, 0, "2 von 3 Saetzen koennen entstehen\n"},
        {1, 1, 1, "1 von 1 Satz kann entstehen; 1 Satz ist zu lang zum Pruefen\n"},
        {0, 0, 2, "0 von 0 Saetzen koennen entstehen; 2 Saetze sind zu lang zum Pruefen\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answers_summary(c.written, c.checked, c.unchecked), c.line)
            << c.written << " " << c.checked << " " << c.unchecked;
}

TEST(Answers, BadInputGetsAPlainAnswer) {
    const struct {
        const char* what;
        std::string grammar;
        std::string sentence;
        std::string said;
    } cases[] = {
        {"no <sentence>", "<noun> cat\n", "cat", "Die Grammatik hat keine Kategorie <sentence>."},
        {"never ends", "<sentence> a <sentence>\n", "a", "Kein Satz der Grammatik kann enden."},
        {"undefined on the only path", "<sentence> a <missing>\n", "a",
         "Kein Satz der Grammatik kann enden."},
        {"empty sentence", "<sentence> a\n", "", "Dem leeren Satz fehlt noch etwas.\n  Folgen koennte: a\n"},
        {"a word longer than a line", "<sentence> a\n", std::string(300, 'x'),
         "\": es ist laenger als eine Zeile der Datei."},
        {"control bytes", "<sentence> a\n", "a \x07", "mit Wort 2 \"\\x07\" keiner mehr"},
        {"invalid UTF-8", "<sentence> a\n", "\xff", "Kein Satz beginnt mit Wort 1 \"\\xff\""},
        {"a category", "<sentence> <a>\n<a> b\n", "<a>",
         "es ist eine Kategorie, und die steht nie in einem Satz"},
        {"a million words", "<sentence> a\n", repeat("a ", 1'000'000), "mit Wort 2 \"a\" keiner mehr"},
        {"a whole sentence and more", "<sentence> a\n", "a b",
         "\n  Das erste Wort ist schon ein ganzer Satz.\n"},
        {"two words a whole sentence", "<sentence> a a\n", "a a b",
         "\n  Die ersten 2 Woerter sind schon ein ganzer Satz.\n"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.grammar);
        const File_grammar file = read_grammar_file(in, true);
        const Answers a = answers_for(file, {c.sentence});
        EXPECT_FALSE(a.all_written) << c.what;
        EXPECT_NE(a.text.find(c.said), std::string::npos) << c.what << "\n" << a.text.substr(0, 400);
        EXPECT_EQ(a.text.find("Chance"), std::string::npos) << c.what;
        // The page shows the reasons alone: indented a line each, they are the block after its first line.
        const Sentence_grammar sg = sentence_grammar(file.grammar);
        const std::vector<std::string> words = sentence_words(c.sentence);
        std::string reasons;
        for (const std::string& r : reasons_not_written(sg, words, answer(sg, words)))
            reasons += "  " + r + "\n";
        EXPECT_EQ(a.text, a.text.substr(0, a.text.find('\n') + 1) + reasons + answers_summary(0, 1, 0))
            << c.what;
    }
    const Grammar g = grammar_of_text("<sentence> a <sentence>\n<sentence> a\n");
    const Sentence_grammar sg = sentence_grammar(g);
    for (const std::string& sentence : {std::string("a a"), repeat("a ", longest_sentence + 1)}) {
        const std::vector<std::string> words = sentence_words(sentence);
        EXPECT_TRUE(reasons_not_written(sg, words, answer(sg, words)).empty()) << words.size() << " words";
    }
}

// s = 1/3 + 1/3 z s + 1/3 s, an empty line and a unit cycle: s = 1 / (2 - z), so
// exactly k words with chance 2^-(k+1); and a grammar that ends with chance 0,618.
TEST(Lengths, HandWorkedDistributions) {
    const Grammar g = grammar_of_text("<sentence>\n<sentence> a <sentence>\n<sentence> <sentence>\n");
    const Sentence_grammar sg = sentence_grammar(g);
    const Length_distribution d = length_distribution(sg);
    ASSERT_EQ(d.exactly.size(), 10U);  // 1 - 2^-10 is the first sum past 99,9 %
    for (std::size_t k = 0; k < d.exactly.size(); ++k) {
        const double want = std::ldexp(1.0, -static_cast<int>(k) - 1);
        EXPECT_LE(value_of(d.exactly[k].low), want) << k;
        EXPECT_GE(value_of(d.exactly[k].high), want) << k;
        EXPECT_LT(value_of(d.exactly[k].high) - value_of(d.exactly[k].low), 1e-9 * want) << k;
    }
    EXPECT_EQ(chance_percent(d.never), "0 %");
    // The unit cycle's shares of 1/3 leave the ties open, and the fractions decide them.
    EXPECT_EQ(
        lengths_text(sg, d).rfind("0 Woerter: 50 %\n1 Wort: 25 %\n2 Woerter: 13 %\n3 Woerter: 6,3 %\n", 0),
        0U);
    const struct {
        std::string grammar;
        const char* text;
    } exact[] = {
        {"<sentence> a\n", "0 Woerter: 0 %\n1 Wort: 100 %\nendet nie: 0 %\n"},
        {"<sentence>\n<sentence> a <w>\n<w>\n<w> b <v>\n<v>\n<v> c\n",
         "0 Woerter: 50 %\n1 Wort: 25 %\n2 Woerter: 13 %\n3 Woerter: 13 %\nendet nie: 0 %\n"},
        {"<sentence> a <s>\n<s> <s> b\n", "endet nie: 100 %\n"},  // not a thousand lines of 0 %
        // Ties the bounds leave open, decided up: unit cycles make halves of thirds,
        // 3/8 and 5/8; and 21/200 and 179/200.
        {"<sentence> <sentence>\n<sentence> x x\n<sentence> <t>\n<t> <t>\n<t> y\n<t> <u>\n<u> <u>\n<u> y\n"
         "<u> z z\n",
         "0 Woerter: 0 %\n1 Wort: 38 %\n2 Woerter: 63 %\nendet nie: 0 %\n"},
        {repeat("<sentence> a\n", 21) + repeat("<sentence> a b\n", 179),
         "0 Woerter: 0 %\n1 Wort: 11 %\n2 Woerter: 90 %\nendet nie: 0 %\n"},
    };
    for (const auto& e : exact) {
        const Grammar eg = grammar_of_text(e.grammar);
        const Sentence_grammar esg = sentence_grammar(eg);
        EXPECT_EQ(lengths_text(esg, length_distribution(esg)), e.text) << e.grammar;
    }

    const Grammar runaway = grammar_of_text("<sentence> a\n<sentence> <sentence> <sentence> <sentence>\n");
    const Length_distribution r = length_distribution(sentence_grammar(runaway));
    EXPECT_EQ(chance_percent(r.never), "38 %");  // 1 - (sqrt 5 - 1) / 2
    EXPECT_EQ(chance_percent(r.exactly[1]), "50 %");
    EXPECT_EQ(chance_percent(r.exactly[2]), "0 %");    // three words at a time
    EXPECT_EQ(chance_percent(r.exactly[3]), "6,3 %");  // 1/2 (1/2)^3, a tie
    const Grammar none = grammar_of_text("<a> b\n");
    const Length_distribution n = length_distribution(sentence_grammar(none));
    EXPECT_TRUE(n.exactly.empty());
    EXPECT_EQ(chance_percent(n.never), "100 %");
}

}  // namespace
