// Runs the built program in a scratch folder and compares every byte it writes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "test_support.h"

namespace {

struct Outcome {
    std::string out, err;
    int status = -1;
};

// `stdout_to` is the shell redirection for standard output; the default keeps it.
Outcome run_program(const std::string& dir, long second, const std::string& stdout_to = "> out",
                    const std::string& arguments = "") {
    const std::string command = "cd '" + dir + "' && FAKE_TIME=" + std::to_string(second) +
                                " LD_PRELOAD='" FAKE_TIME_LIBRARY "' '" GRAMMAR_BINARY "' " + arguments +
                                " " + stdout_to + " 2> err < /dev/null";
    const int wait_status = std::system(command.c_str());
    Outcome r;
    r.out = read_whole_file(dir + "/out");
    r.err = read_whole_file(dir + "/err");
    r.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return r;
}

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
    std::string dir = make_temp_dir();
    ~Program() override { std::filesystem::remove_all(dir); }

    // Puts the grammar file in place and returns what the program will make of it.
    Shipped ship(const std::string& text) const {
        const std::string path = dir + "/grammatik.txt";
        write_file(path, text);
        Captured_streams streams;
        Grammar g = read_file(path.c_str());
        return {g, streams.out.str()};
    }
    Outcome run(long second = 1700000000, const std::string& stdout_to = "> out") const {
        return run_program(dir, second, stdout_to);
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

std::string repeat(const std::string& s, int times) {
    std::string r;
    while (times-- > 0) r += s;
    return r;
}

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
                 "Fehler beim Oeffnen der Datei grammatik.txt\nempty rule\n"
                 "Kategorie <sentence> ist nicht definiert (Startkategorie)\n",
                 1},
        Run_case{"no start category", "<noun> cat\n", "<noun>       <- cat  | \n",
                 "empty rule\nKategorie <sentence> ist nicht definiert (Startkategorie)\n", 1},
        Run_case{"undefined category", "<sentence> a <oops>\n", "<sentence>   <- a <oops>  | \n",
                 "empty rule\nKategorie <oops> ist nicht definiert (benutzt in <sentence>)\n", 1},
        Run_case{"long line", "<sentence> w\n<x> y\n" + std::string(256, 'z') + "\n<sentence> v\n",
                 "<sentence>   <- w  | \n<x>          <- y  | \n" + repeat("\nw ", 24),
                 "Zeile 3 der Datei grammatik.txt ist laenger als 255 Zeichen; sie und alle folgenden "
                 "Zeilen werden ignoriert\n",
                 0},
        Run_case{"byte-order mark", "\xEF\xBB\xBF<sentence> hallo\n", "\xEF\xBB\xBF<sentence> <- hallo  | \n",
                 "empty rule\nKategorie <sentence> ist nicht definiert (Startkategorie)\n"
                 "Die Datei beginnt mit einer Byte-Order-Mark (EF BB BF); sie wurde Teil des ersten Wortes "
                 "<sentence>\n",
                 1},
        Run_case{"runaway", "<sentence> <sentence> a\n", "<sentence>   <- <sentence> a  | \n",
                 "sentence too long\nKategorie <sentence> kann nie enden\n", 1}),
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
              "Jede Kategorie kann enden; der Satz wurde durch Zufall oder durch Wachstum im Mittel zu lang\n"
              "Rekursive Kategorien: <x>, <y>\n");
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
              "Der kuerzeste Satz aus <sentence> hat 1099511627776 Woerter; erlaubt sind 4000000\n"
              "Der kuerzeste Satz aus <sentence> hat 1099511627776 Zeichen in seinen Woertern; erlaubt sind "
              "128000000\n"
              "Jeder Satz aus <sentence> braucht 2199023255552 Ersetzungen von Kategorien; erlaubt sind "
              "20000000\n");
    EXPECT_EQ(r.status, 1);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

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
    }
#ifndef UNDER_ADDRESS_SANITIZER  // its shadow memory would count too
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 512L * 1024) << "KB at the peak of the largest run so far";
#endif
}

TEST_F(Program, OutputThatCannotBeWrittenIsAFailure) {
    ship("<sentence> w\n");
    for (const char* target : {"> /dev/full", ">&-"}) {
        const Outcome r = run(1, target);
        EXPECT_EQ(r.err, "Fehler beim Schreiben der Ausgabe\n") << target;
        EXPECT_EQ(r.status, 1) << target;
    }
}

TEST_F(Program, IgnoresItsArguments) {
    ship("<sentence> <x>\n<x> a\n<x> b\n");
    const Outcome plain = run_program(dir, 5);
    const Outcome with_arguments = run_program(dir, 5, "> out", "--help -x grammatik.txt");
    EXPECT_EQ(with_arguments.out, plain.out);
    EXPECT_EQ(with_arguments.status, 0);
}

}  // namespace
