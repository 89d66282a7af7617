// SPDX-License-Identifier: MIT
// The checker: the built program's exact findings, statuses and picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "test_support.h"

namespace {

using namespace std::string_literals;

struct Outcome {
    std::string out, err;
    int status = -1;
};

class Checker : public ::testing::Test {
protected:
    std::string dir = make_temp_dir();
    ~Checker() override { std::filesystem::remove_all(dir); }

    // Runs the checker in the scratch folder with `arguments` and standard input from `input`.
    Outcome run(const std::string& arguments, const std::string& input = "/dev/null") const {
        const std::string command =
            "cd '" + dir + "' && '" GRAMMAR_CHECK_BINARY "' " + arguments + " > out 2> err < '" + input + "'";
        const int wait_status = std::system(command.c_str());
        return {read_whole_file(dir + "/out"), read_whole_file(dir + "/err"),
                WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status)};
    }
};

struct Check_case {
    const char* what;
    std::string grammar;  // written to grammatik.txt
    std::string arguments;
    std::string out, err;
    int status;
};

void PrintTo(const Check_case& c, std::ostream* os) { *os << c.what; }

class Checker_runs : public Checker, public ::testing::WithParamInterface<Check_case> {};

TEST_P(Checker_runs, FindsExactly) {
    write_file(dir + "/grammatik.txt", GetParam().grammar);
    const Outcome r = run(GetParam().arguments, dir + "/grammatik.txt");
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(r.status, GetParam().status);
}

const std::string clean = "0 Fehler, 0 Warnungen\n";
const std::string long_line = std::string(256, 'z') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Checker_runs,
    ::testing::Values(
        Check_case{
            "a sound grammar", "<sentence> the <noun>\n<noun> cat\n<noun> big dog\n", "",
            "grammatik.txt:1: Hinweis: 2 Kategorien, 3 Alternativen; der kuerzeste Satz hat 2 Woerter, "
            "im Mittel 2,5 Woerter\n" +
                clean,
            "", 0},
        Check_case{"a sentence that may never end", "<sentence> <x>\n<x> a\n<x> <x> <x> <x>\n", "",
                   "grammatik.txt:1: Fehler: ein Satz endet nur mit Wahrscheinlichkeit 61,8 %\n"
                   "1 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"a critical grammar", "<sentence> <x>\n<x> a\n<x> <x> <x>\n", "",
                   "grammatik.txt:1: Warnung: ein Satz endet mit Wahrscheinlichkeit 100 %, aber seine "
                   "erwartete Laenge ist unendlich\n"
                   "0 Fehler, 1 Warnung\n",
                   "", 0},
        Check_case{"a typo", "<sentence> the <nuon>\n<sentence> a <noun>\n<noun> cat\n", "",
                   "grammatik.txt:1: Fehler: Kategorie <nuon> ist nicht definiert (benutzt in <sentence>); "
                   "gemeint ist vielleicht <noun>\n"
                   "grammatik.txt:1: Fehler: ein Satz endet nur mit Wahrscheinlichkeit 50,0 %\n"
                   "2 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"categories that never end",
                   "<sentence> <a>\n<sentence> done\n<a> x <b>\n<b> <a> y\n<u> <u>\n", "",
                   "grammatik.txt:1: Fehler: ein Satz endet nur mit Wahrscheinlichkeit 50,0 %\n"
                   "grammatik.txt:3: Fehler: Kategorie <a> kann nie enden\n"
                   "grammatik.txt:4: Fehler: Kategorie <b> kann nie enden\n"
                   "grammatik.txt:5: Warnung: Kategorie <u> wird von <sentence> aus nie erreicht\n"
                   "3 Fehler, 1 Warnung\n",
                   "", 1},
        // Two names whose 64-bit hashes are equal are still two names.
        Check_case{"names of one hash", "<sentence> <RcrvuN7Z5YK>\n<OG56Zl1esZL> x\n", "",
                   "grammatik.txt:1: Fehler: Kategorie <RcrvuN7Z5YK> ist nicht definiert (benutzt in "
                   "<sentence>)\n"
                   "grammatik.txt:1: Fehler: Kategorie <sentence> kann nie enden\n"
                   "grammatik.txt:2: Warnung: Kategorie <OG56Zl1esZL> wird von <sentence> aus nie erreicht\n"
                   "2 Fehler, 1 Warnung\n",
                   "", 1},
        Check_case{"control bytes in names", "<sentence> <\x1b[31mred>\n<a\\b\x7f> x\n", "",
                   "grammatik.txt:1: Fehler: Kategorie <\\x1b[31mred> ist nicht definiert (benutzt in "
                   "<sentence>)\n"
                   "grammatik.txt:1: Fehler: Kategorie <sentence> kann nie enden\n"
                   "grammatik.txt:2: Warnung: Kategorie <a\\\\b\\x7f> wird von <sentence> aus nie erreicht\n"
                   "2 Fehler, 1 Warnung\n",
                   "", 1},
        Check_case{"no start category", "<noun> cat\n<x> <Sentence>\n", "",
                   "grammatik.txt:1: Fehler: Startkategorie <sentence> ist nicht definiert\n"
                   "grammatik.txt:2: Fehler: Kategorie <Sentence> ist nicht definiert (benutzt in <x>)\n"
                   "2 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"the start used but not defined", "<Sentence> a\n<x> <sentence>\n", "",
                   "grammatik.txt:2: Fehler: Startkategorie <sentence> ist nicht definiert (benutzt in <x>); "
                   "vielleicht ist <Sentence> falsch geschrieben\n"
                   "1 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{
            "what the reader makes of odd lines",
            "<sentence> a\n\n<sentence> a\nplain words\n  \t\n<sentence> b\r\n<sentence> c\0<oops>\n"s, "",
            "grammatik.txt:1: Hinweis: 3 Kategorien, 7 Alternativen; der kuerzeste Satz hat 1 Wort, im "
            "Mittel 1,0 Woerter\n"
            "grammatik.txt:2: Hinweis: Leerzeile (die erste von 2): Leerzeilen geben der Kategorie mit "
            "dem leeren Namen leere Alternativen; sie wird nie benutzt\n"
            "grammatik.txt:3: Hinweis: gleiche Alternative wie in Zeile 1; sie gibt <sentence> einen "
            "weiteren Anteil an der Wahl\n"
            "grammatik.txt:4: Warnung: Kategorie plain hat keine spitzen Klammern; die Erzeugung setzt "
            "sie nie ein\n"
            "0 Fehler, 1 Warnung\n",
            "", 0},
        Check_case{"an over-long line", "<sentence> w\n" + long_line + "<sentence> <oops>\n", "",
                   "grammatik.txt:1: Hinweis: 1 Kategorie, 1 Alternative; der kuerzeste Satz hat 1 Wort, im "
                   "Mittel 1,0 Woerter\n"
                   "grammatik.txt:2: Warnung: die Zeile ist laenger als 255 Zeichen; sie und alle folgenden "
                   "Zeilen werden ignoriert\n"
                   "0 Fehler, 1 Warnung\n",
                   "", 0},
        Check_case{
            "a byte-order mark", "\xEF\xBB\xBF<sentence> a\n", "",
            "grammatik.txt:1: Fehler: die Datei beginnt mit einer UTF-8-Byte-Order-Mark; sie wird Teil "
            "des ersten Wortes der Zeile\n"
            "grammatik.txt:1: Fehler: Startkategorie <sentence> ist nicht definiert\n"
            "grammatik.txt:1: Warnung: Kategorie \xEF\xBB\xBF<sentence> hat keine spitzen Klammern; die "
            "Erzeugung setzt sie nie ein\n"
            "2 Fehler, 1 Warnung\n",
            "", 1},
        Check_case{"an empty file", "", "",
                   "grammatik.txt:1: Fehler: Startkategorie <sentence> ist nicht definiert\n"
                   "1 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"standard input and another name", "<sentence> <x>\n<x> a\n<x> <x> <x> <x>\n", "-",
                   "-:1: Fehler: ein Satz endet nur mit Wahrscheinlichkeit 61,8 %\n1 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"a missing file", "", "nichts.txt", "",
                   "Fehler beim Oeffnen der Datei nichts.txt\nDie Datei existiert nicht\n", 2},
        Check_case{"a folder", "", ".", "", "Fehler beim Lesen der Datei . in Zeile 1\n", 2},
        Check_case{"an unknown option", "", "--dott", "",
                   "grammar-check: unbekannte Option --dott\nAufruf: grammar-check [--dot] [DATEI]\n", 2},
        Check_case{"two files", "", "a.txt b.txt", "",
                   "grammar-check: nur eine Datei wird geprueft, nicht auch b.txt\n"
                   "Aufruf: grammar-check [--dot] [DATEI]\n",
                   2},
        Check_case{"the version", "", "--version", "grammar-check 1.0\n", "", 0},
        Check_case{"the picture", "<sentence> <x> <x> <oops>\n<x> a\n<x> <x> <x> <x>\n<u> \"q\\\n", "--dot",
                   "digraph grammar {\n"
                   "  node [shape=box, fontname=\"Helvetica\"];\n"
                   "  edge [fontname=\"Helvetica\", fontsize=10];\n"
                   "  n0 [label=\"<sentence>\", style=bold];\n"
                   "  n1 [label=\"<u>\", color=grey, fontcolor=grey];\n"
                   "  n2 [label=\"<x>\", peripheries=2];\n"
                   "  n3 [label=\"<oops>\", style=dashed, color=red, fontcolor=red];\n"
                   "  n0 -> n2 [label=\"2\"];\n"
                   "  n0 -> n3 [label=\"1\"];\n"
                   "  n2 -> n2 [label=\"3\"];\n"
                   "}\n",
                   "", 0}),
    case_name);

// Past the first 1000 undefined words no near name is sought, so that a large
// grammar's errors cost no square of its size.
TEST_F(Checker, SuggestsNearNamesForTheFirstThousandUndefinedWords) {
    std::string text;
    std::string defined;
    for (int i = 0; i <= 1000; ++i) {
        const std::string name = "<k" + std::to_string(10'000 + i);  // of one length, so in order
        text += "<sentence> " + name + "z>\n";
        defined += name + "> x\n";
    }
    write_file(dir + "/grammatik.txt", text + defined);
    const Outcome r = run("");
    std::size_t hints = 0;
    for (std::size_t at = r.out.find("gemeint ist vielleicht"); at != std::string::npos;
         at = r.out.find("gemeint ist vielleicht", at + 1))
        ++hints;
    EXPECT_EQ(hints, 1000U);
    EXPECT_NE(r.out.find("; gemeint ist vielleicht <k10999>\n"), std::string::npos);
    EXPECT_NE(r.out.find("Kategorie <k11000z> ist nicht definiert (benutzt in <sentence>)\n"),
              std::string::npos);
    EXPECT_EQ(r.status, 1);
}

TEST_F(Checker, HelpTellsTheUsage) {
    const Outcome r = run("--help");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "Aufruf: grammar-check [--dot] [DATEI]\n");
    EXPECT_NE(r.out.find("--dot"), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

// Names with quotes, backslashes, control bytes and bytes that are not UTF-8 must
// still make a graph that dot reads; the shipped grammar's picture must render.
TEST_F(Checker, PictureRendersWithDot) {
    if (std::system("command -v dot > /dev/null") != 0) GTEST_SKIP() << "Graphviz's dot is not installed";
    write_file(dir + "/odd.txt", "<sentence> <a\"b> <c\\d> <\x01\xff\xc3\xa4>\n<a\"b> x\n");
    std::filesystem::copy_file(GRAMMAR_SOURCE_DIR "/grammatik.txt", dir + "/grammatik.txt");
    for (const char* file : {"odd.txt", "grammatik.txt"}) {
        const std::string command = "cd '" + dir + "' && '" GRAMMAR_CHECK_BINARY "' --dot " + file +
                                    " | dot -Tsvg > picture.svg 2> dot.err";
        EXPECT_EQ(std::system(command.c_str()), 0) << file;
        EXPECT_EQ(read_whole_file(dir + "/dot.err"), "") << file;
        EXPECT_NE(read_whole_file(dir + "/picture.svg").find("<svg"), std::string::npos) << file;
    }
    EXPECT_NE(read_whole_file(dir + "/picture.svg").find("&lt;noun&#45;phrase&gt;"), std::string::npos);
}

}  // namespace
