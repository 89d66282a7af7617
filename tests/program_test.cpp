// SPDX-License-Identifier: MIT
// Runs the built program in a scratch folder and compares every byte it writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "capped_run.h"
#include "captured_streams.h"
#include "case_name.h"
#include "grammar_fixtures.h"
#include "model_generator.h"
#include "sanitizer.h"
#include "scratch_folder.h"

namespace {

std::string sentence_line(const Rule& sentence) {
    if (sentence.empty()) return "";
    std::string line = "\n";
    for (const std::string& w : sentence) line += w + " ";
    return line;
}

// What the program must write after the listing for a given second, and whether
// generation fails on the way.
std::string model_sentences(const Grammar& g, long second, bool& fails) {
    std::srand(static_cast<unsigned>(second));
    std::string out;
    fails = false;
    try {
        for (int i = 0; i < 24; ++i) out += sentence_line(model_sentence(g));
    } catch (const std::logic_error&) {
        fails = true;
    }
    return out;
}

struct Shipped {
    Grammar grammar;
    std::string listing;
};

class Program : public ::testing::Test {
protected:
    Scratch_folder scratch;
    std::string dir = scratch.path;

    // Puts the grammar file in place and returns what the program will make of it.
    Shipped ship(const std::string& text) const {
        const std::string path = dir + "/grammatik.txt";
        write_file(path, text);
        Captured_streams streams;
        Grammar g = read_file(path.c_str());
        return {g, streams.out.str()};
    }
    Outcome run(long second = 1700000000, const std::string& stdout_to = "> out") const {
        Launch how;
        how.second = second;
        how.stdout_to = stdout_to;
        return run_program(dir, how);
    }
};

TEST_F(Program, ShippedGrammarGivesTheListingAnd24SentencesOfItsSecond) {
    const std::string shipped = read_whole_file(GRAMMAR_SOURCE_DIR "/grammatik.txt");
    ASSERT_FALSE(shipped.empty());
    const auto [g, listing] = ship(shipped);
    for (long second : {0L, 1L, 1700000000L, 1766400000L}) {
        bool fails = true;
        const std::string sentences = model_sentences(g, second, fails);
        ASSERT_FALSE(fails);
        const Outcome r = run(second);
        EXPECT_EQ(r.out, listing + sentences) << "second " << second;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.back(), ' ');
    }
    EXPECT_EQ(run(42).out, run(42).out);
    EXPECT_NE(run(42).out, run(43).out);
}

struct Run_case {
    const char* what;
    std::optional<std::string> grammar;  // none: no grammar file at all
    std::string out, err;
    int status;
};

void PrintTo(const Run_case& c, std::ostream* os) { *os << c.what; }

class Program_runs : public Program, public ::testing::WithParamInterface<Run_case> {};

TEST_P(Program_runs, WritesExactly) {
    if (GetParam().grammar) ship(*GetParam().grammar);
    const Outcome r = run();
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(r.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Program_runs,
    ::testing::Values(
        Run_case{"one word", "<sentence> w\n", "<sentence>   <- w  | \n" + repeat("\nw ", 24), "", 0},
        Run_case{"empty sentences", "<sentence>\n", "<sentence>   <-  | \n", "", 0},
        Run_case{"missing file", std::nullopt, "",
                 "Fehler beim Oeffnen der Datei grammatik.txt\nDie Datei existiert nicht\nempty rule\n", 1},
        Run_case{"no start category", "<noun> cat\n", "<noun>       <- cat  | \n",
                 "empty rule\nKategorie <sentence> ist nicht definiert (Startkategorie)\n", 1},
        Run_case{"undefined category", "<sentence> a <oops>\n", "<sentence>   <- a <oops>  | \n",
                 "empty rule\nKategorie <oops> ist nicht definiert (benutzt in <sentence>)\n", 1},
        Run_case{"long line", "<sentence> w\n<x> y\n" + std::string(256, 'z') + "\n<sentence> v\n",
                 "<sentence>   <- w  | \n<x>          <- y  | \n" + repeat("\nw ", 24),
                 "Zeile 3 der Datei grammatik.txt ist laenger als 255 Zeichen; sie und alle folgenden "
                 "Zeilen werden ignoriert\n",
                 0},
        // What is missing may stand in the lines ignored.
        Run_case{"a cut file", "<sentence> a <b>\n<b>" + std::string(300, 'x') + "\n<b> c\n",
                 "<sentence>   <- a <b>  | \n",
                 "Zeile 2 der Datei grammatik.txt ist laenger als 255 Zeichen; sie und alle folgenden "
                 "Zeilen werden ignoriert\nempty rule\n",
                 1},
        Run_case{"byte-order mark", "\xEF\xBB\xBF<sentence> hallo\n", "\xEF\xBB\xBF<sentence> <- hallo  | \n",
                 "empty rule\nKategorie <sentence> ist nicht definiert (Startkategorie)\n"
                 "Die Datei beginnt mit einer Byte-Order-Mark (EF BB BF); sie wurde Teil des ersten Wortes "
                 "<sentence>\n",
                 1},
        Run_case{"runaway", "<sentence> <sentence> a\n", "<sentence>   <- <sentence> a  | \n",
                 "sentence too long\nKategorie <sentence> kann nie enden\n", 1},
        // The listing keeps the bytes; the message cannot recolour the terminal.
        Run_case{"control bytes in a name", "<sentence> a <\x1b[31mred\\x>\n",
                 "<sentence>   <- a <\x1b[31mred\\x>  | \n",
                 "empty rule\nKategorie <\\x1b[31mred\\\\x> ist nicht definiert (benutzt in <sentence>)\n",
                 1},
        Run_case{"a C1 control in a name",
                 "<sentence> a <\xc2\x9b"
                 "2J>\n",
                 "<sentence>   <- a <\xc2\x9b"
                 "2J>  | \n",
                 "empty rule\nKategorie <\\xc2\\x9b2J> ist nicht definiert (benutzt in <sentence>)\n", 1}),
    case_name);

TEST_F(Program, FailureKeepsTheSentencesWrittenBeforeIt) {
    const auto [g, listing] = ship("<sentence> ok\n<sentence> fine\n<sentence> <oops>\n");
    long second = 0;
    bool fails = false;
    std::string sentences;
    do sentences = model_sentences(g, ++second, fails);
    while (!fails || sentences.size() < 20);
    const Outcome r = run(second);
    EXPECT_EQ(r.out, listing + sentences);
    EXPECT_EQ(r.err, "empty rule\nKategorie <oops> ist nicht definiert (benutzt in <sentence>)\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Program, GrowthOnAverageIsToldApartFromCategoriesThatCannotEnd) {
    const auto [g, listing] = ship("<sentence> <x>\n<x> a\n<x> <x> <x> <x>\n<y> <y>\n<y> q\n");
    const Outcome r = run(3);
    EXPECT_EQ(r.out.substr(0, listing.size()), listing);
    EXPECT_EQ(r.err,
              "sentence too long\n"
              "Ein Satz aus <sentence> endet nur mit Wahrscheinlichkeit 61,8 %\n"
              "Rekursive Kategorien: <x>\n");  // <y> is never reached
    EXPECT_EQ(r.status, 1);
}

// Growth so slight that only a certificate shows it: the run fails, and the
// diagnosis must not say that a sentence ends surely.
TEST_F(Program, GrowthJustAboveCriticalIsToldAsAChanceBelowOne) {
    const auto [g, listing] = ship(nearly_critical_ring_text());
    const Outcome r = run();
    EXPECT_EQ(r.out.substr(0, listing.size()), listing);
    EXPECT_EQ(r.err.substr(0, r.err.find("Rekursive")),
              "sentence too long\nEin Satz aus <sentence> endet nur mit Wahrscheinlichkeit 97,3 %\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Program, AShortestSentencePastTheBoundsIsNotBlamedOnChance) {
    std::string text = "<sentence> <a40>\n<a0> w\n";
    for (int k = 1; k <= 40; ++k)
        text += "<a" + std::to_string(k) + "> <a" + std::to_string(k - 1) + "> <a" + std::to_string(k - 1) +
                ">\n";
    const auto [g, listing] = ship(text);
    const Outcome r = run();
    EXPECT_EQ(r.out, listing);
    EXPECT_EQ(r.err,
              "sentence too long\n"
              "Jeder Satz hat mindestens 1099511627776 Woerter; erlaubt sind 4000000\n"
              "Jeder Satz hat mindestens 1099511627776 Zeichen in seinen Woertern; erlaubt sind 128000000\n"
              "Jeder Satz braucht mindestens 2199023255552 Ersetzungen von Kategorien; erlaubt sind "
              "20000000\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Program, RunawayGrammarsStopWithinTheirBounds) {
    const std::string twenty = "<sentence>" + repeat(" <sentence>", 20) + "\n";
    for (const std::string& text :
         {std::string("<sentence> <sentence>\n"), std::string("<sentence> a <sentence>\n"),
          std::string("<sentence> <sentence> <sentence>\n"), twenty}) {
        const auto [g, listing] = ship(text);
        const Outcome r = run();
        EXPECT_EQ(r.out, listing) << text;
        EXPECT_EQ(r.err, "sentence too long\nKategorie <sentence> kann nie enden\n") << text;
        EXPECT_EQ(r.status, 1) << text;
#ifndef UNDER_ADDRESS_SANITIZER  // its shadow memory would count too
        EXPECT_LT(r.peak_kb, 80L * 1024) << "KB at the peak of the run, " << text;
#endif
    }
}

const std::string two_hundred(200, 'w');
const std::string file_limit = "ulimit -f 2 && trap '' XFSZ && ";

// A file that cannot be read as a grammar is to blame, not a category of it.
TEST_F(Program, OpenFailureGivesItsReasonAndBlamesNoCategory) {
    std::filesystem::create_symlink("grammatik.txt", dir + "/grammatik.txt");  // a loop
    const Outcome r = run();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Fehler beim Oeffnen der Datei grammatik.txt\n" + std::string(std::strerror(ELOOP)) +
                         "\nempty rule\n");
    EXPECT_EQ(r.status, 1);
}

// A file that cannot be read on is to blame too: what is missing may stand in
// the part that was never read.
TEST_F(Program, ReadErrorBlamesNoCategory) {
    std::filesystem::create_directory(dir + "/grammatik.txt");
    const Outcome r = run();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Fehler beim Lesen der Datei grammatik.txt in Zeile 1; sie und alle folgenden Zeilen werden "
              "ignoriert\nempty rule\n");
    EXPECT_EQ(r.status, 1);
}

struct Output_case {
    const char* what;
    std::string grammar;
    std::string shell;  // run before the program, as `ulimit -f 2 && `
    std::string stdout_to;
    std::string err;
    std::size_t sentences_before_failure = 0;  // at least, when generation fails
};

void PrintTo(const Output_case& c, std::ostream* os) { *os << c.what; }

class Program_output : public Program, public ::testing::WithParamInterface<Output_case> {};

// What arrives is always the start of what was to be written, and the first
// failure stops the work: a grammar whose listing went nowhere is never
// expanded, so it never comes to say "empty rule".
TEST_P(Program_output, FailureIsReportedAndEndsTheRun) {
    const Output_case& c = GetParam();
    const auto [g, listing] = ship(c.grammar);
    Launch how;
    how.shell = c.shell;
    how.stdout_to = c.stdout_to;
    bool fails = false;
    std::string sentences;
    how.second = 0;
    do sentences = model_sentences(g, ++how.second, fails);
    while (c.sentences_before_failure > 0 &&
           (!fails || sentences.size() < c.sentences_before_failure * (two_hundred.size() + 2) ||
            sentences.size() > 19 * (two_hundred.size() + 2)));
    const std::string whole = listing + sentences;
    write_file(dir + "/out", "");
    const Outcome r = run_program(dir, how);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.out.size(), whole.size());
    EXPECT_EQ(r.out, whole.substr(0, r.out.size()));
}

// `ulimit -f 2` allows 1024 or 2048 bytes (the shell counts blocks of 512 or
// 1024); the listing fits, 24 sentences of 202 bytes do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Program_output,
    ::testing::Values(Output_case{"full device", "<sentence> w\n", "", "> /dev/full",
                                  "Fehler beim Schreiben der Ausgabe\n"},
                      Output_case{"closed output", "<sentence> w\n", "", ">&-",
                                  "Fehler beim Schreiben der Ausgabe\n"},
                      Output_case{"undefined category into a full device", "<sentence> <oops>\n", "",
                                  "> /dev/full", "Fehler beim Schreiben der Ausgabe\n"},
                      Output_case{"only the sentences fail", "<sentence> " + two_hundred + "\n", file_limit,
                                  "> out", "Fehler beim Schreiben der Ausgabe\n"},
                      // Up to 19 sentences wait in the C library's 4 KB output buffer, so the
                      // failure to write them comes to light only after generation has failed.
                      Output_case{"generation fails, then the output",
                                  "<sentence> " + two_hundred + "\n<sentence> <oops>\n", file_limit, "> out",
                                  "Fehler beim Schreiben der Ausgabe\nempty rule\n"
                                  "Kategorie <oops> ist nicht definiert (benutzt in <sentence>)\n",
                                  10}),
    case_name);

// Each sentence is larger than the C library's buffer, so writing it fails at
// once; a run that went on would come to the next sentence's <oops> and say so.
TEST_F(Program, NoSentenceIsMadeOnceOutputHasFailed) {
    const auto [g, listing] =
        ship("<sentence>" + repeat(" <b>", 20) + "\n<sentence> <oops>\n<b> " + std::string(240, 'b') + "\n");
    Launch how;
    how.shell = file_limit;
    bool fails = false;
    std::string sentences;
    const std::size_t one_sentence = 1 + 20 * 241;
    do sentences = model_sentences(g, ++how.second, fails);
    while (!fails || sentences.size() != one_sentence);
    ASSERT_GT(one_sentence, 4096U);
    const Outcome r = run_program(dir, how);
    EXPECT_EQ(r.err, "Fehler beim Schreiben der Ausgabe\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.out.size(), listing.size() + one_sentence);
    EXPECT_EQ(r.out, (listing + sentences).substr(0, r.out.size()));
}

std::string on_terminal(std::string text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\r\n");
    return text;
}

struct Terminal_case {
    const char* what;
    std::string grammar;
    std::string stderr_to;  // empty: the terminal too
    std::string line_feed;  // what parts the output from the first message
};

void PrintTo(const Terminal_case& c, std::ostream* os) { *os << c.what; }

class Program_on_terminal : public Program, public ::testing::WithParamInterface<Terminal_case> {};

// A message on the terminal must not be glued to the sentence before it, but
// the line feed that parts them goes only where both streams are the terminal.
TEST_P(Program_on_terminal, MessageBeginsOnALineOfItsOwn) {
    const Terminal_case& c = GetParam();
    const auto [g, listing] = ship(c.grammar);
    long second = 0;
    bool fails = false;
    std::string sentences;
    do sentences = model_sentences(g, ++second, fails);
    while (!fails || (sentences.empty() && c.grammar.find("ok") != std::string::npos));
    const std::string err = "empty rule\nKategorie <oops> ist nicht definiert (benutzt in <sentence>)\n";
    Launch how;  // every stream on the terminal that script makes, but what the case sends elsewhere
    how.second = second;
    how.stdout_to = "";
    how.stderr_to = c.stderr_to;
    how.stdin_from = "";
    const std::string command =
        "script -qec \"" + program_command(how) + "\" /dev/null > transcript < /dev/null";
    EXPECT_EQ(run_capped(dir, command).status, 1);
    const std::string transcript = read_whole_file(dir + "/transcript");
    if (c.stderr_to.empty()) {
        EXPECT_EQ(transcript, on_terminal(listing + sentences + c.line_feed + err));
    } else {
        EXPECT_EQ(transcript, on_terminal(listing + sentences));
        EXPECT_EQ(read_whole_file(dir + "/err"), err);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Program_on_terminal,
    ::testing::Values(Terminal_case{"after a sentence", "<sentence> ok\n<sentence> fine\n<sentence> <oops>\n",
                                    "", "\n"},
                      Terminal_case{"after the listing", "<sentence> <oops>\n", "", ""},
                      Terminal_case{"with messages to a file",
                                    "<sentence> ok\n<sentence> fine\n<sentence> <oops>\n", "2> err", ""}),
    case_name);

// 64 KB is less than the read buffer that once lived on the stack.
TEST_F(Program, RunsWithASmallStack) {
    const auto [g, listing] = ship(read_whole_file(GRAMMAR_SOURCE_DIR "/grammatik.txt"));
    bool fails = true;
    const std::string sentences = model_sentences(g, 9, fails);
    for (const char* kilobytes : {"128", "64"}) {
        Launch how;
        how.second = 9;
        how.shell = std::string("ulimit -s ") + kilobytes + " && ";
        const Outcome r = run_program(dir, how);
        EXPECT_EQ(r.out, listing + sentences) << kilobytes;
        EXPECT_EQ(r.err, "") << kilobytes;
        EXPECT_EQ(r.status, 0) << kilobytes;
    }
}

TEST_F(Program, IgnoresItsArguments) {
    ship("<sentence> <x>\n<x> a\n<x> b\n");
    Launch how;
    how.second = 5;
    const Outcome plain = run_program(dir, how);
    how.arguments = "--help -x grammatik.txt";
    const Outcome with_arguments = run_program(dir, how);
    EXPECT_EQ(with_arguments.out, plain.out);
    EXPECT_EQ(with_arguments.status, 0);
}

}  // namespace
