// SPDX-License-Identifier: MIT
// The checker: the built program's exact findings, statuses and picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "analysis/analysis.h"
#include "capped_run.h"
#include "case_name.h"
#include "core/reader.h"
#include "grammar_errors.h"
#include "grammar_fixtures.h"
#include "report/findings.h"
#include "report/picture.h"
#include "sanitizer.h"
#include "scratch_folder.h"

namespace {

using namespace std::string_literals;

// Holds the checker to exact results in two ways. The process tests build on this fixture: a test
// writes a grammar into its scratch folder, `run` turns the arguments into a Launch and hands it
// to run_program, and the Outcome carries output, errors and status back. The grammar must be on
// disk before the run, since the arguments name it relative to that folder. The tests of bounds
// and of the picture's lines stay in this process instead: they read a grammar from text, analyse
// it, and look at the findings, the generated sentence or the picture directly.
class Checker : public ::testing::Test {
protected:
    // Declared before `dir`, because members are initialised in the order of their declaration and
    // `dir` is read from this one.
    Scratch_folder scratch;
    std::string dir = scratch.path;

    // How the checker is started in the scratch folder with `arguments` and
    // standard input from `input`.
    Launch checker(const std::string& arguments, const std::string& input = "/dev/null") const {
        // Fields of Launch not set here keep their defaults, so a test that needs another output
        // or a shell prefix takes this value, changes it and calls run_program itself.
        Launch how;
        how.program = GRAMMAR_CHECK_BINARY;
        how.arguments = arguments;
        // A shell redirection. The single quotes keep a path with blanks in one piece; the path
        // itself must not hold a single quote.
        how.stdin_from = "< '" + input + "'";
        return how;
    }
    // The usual way in. With no `input` the checker gets /dev/null, so a run that reads standard
    // input by mistake meets its end at once and cannot hang the test.
    Outcome run(const std::string& arguments, const std::string& input = "/dev/null") const {
        return run_program(dir, checker(arguments, input));
    }
};

// One run of the checker and what must come of it. `out` and `err` are compared whole, so a
// finding too many fails a case as surely as one missing. In the cases below the status is 0
// without a Fehler, 1 with at least one, and 2 where the command line is refused or a file cannot
// be opened or read.
struct Check_case {
    const char* what;
    std::string grammar;  // written to grammatik.txt
    // Pasted into a shell command as it stands, so quotes in it are the shell's: '' passes one
    // empty argument, while an empty string passes none and the checker falls back to
    // grammatik.txt.
    std::string arguments;
    std::string out, err;
    int status;
};

// gtest finds this by the argument's type and prints the case's name in its messages; without it
// gtest would dump the bytes of the struct.
void PrintTo(const Check_case& c, std::ostream* os) { *os << c.what; }

// Checker is a Test already, so only the parameter interface is added. TestWithParam would bring
// in a second Test base.
class Checker_runs : public Checker, public ::testing::WithParamInterface<Check_case> {};

TEST_P(Checker_runs, FindsExactly) {
    write_file(dir + "/grammatik.txt", GetParam().grammar);
    // The grammar is offered on standard input as well as on disk, so the case with the argument -
    // reads the same text as the others and differs only in the name its findings carry.
    const Outcome r = run(GetParam().arguments, dir + "/grammatik.txt");
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(r.status, GetParam().status);
}

// The summary of a run without Fehler and Warnungen; Hinweise are not counted in it.
const std::string clean = "0 Fehler, 0 Warnungen\n";
// 256 characters, one more than the 255 a line may have, so the reader stops at it. The line break
// is not among the 256.
const std::string long_line = std::string(256, 'z') + "\n";

// Expected reports run by line and, within a line, from Fehler over Warnung to Hinweis. The first
// word of a grammar line is the category defined, the rest one alternative, and alternatives are
// equally likely. So for <x> with the alternatives a and <x> <x> <x>, the chance p of ending
// solves p = 1/2 + p^3/2, whose smallest root is 0.618: the 61,8 % told. gtest needs distinct test
// names, so two `what` texts must differ in more than their punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Checker_runs,
    ::testing::Values(
        Check_case{
            "a sound grammar", "<sentence> the <noun>\n<noun> cat\n<noun> big dog\n", "",
            "grammatik.txt:1: Hinweis: 2 Kategorien, 3 Alternativen; der kuerzeste Satz hat 2 Woerter, "
            "im Mittel 2,5 Woerter\n"
            "grammatik.txt:1: Hinweis: bis zu 2 verschiedene Saetze; zwei Saetze gleichen sich mit "
            "Wahrscheinlichkeit von mindestens 50 %\n" +
                clean,
            "", 0},
        Check_case{"a sentence that may never end", "<sentence> <x>\n<x> a\n<x> <x> <x> <x>\n", "",
                   "grammatik.txt:1: Fehler: ein Satz endet nur mit Wahrscheinlichkeit 61,8 %\n"
                   "1 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"a ring just above critical", nearly_critical_ring_text(), "",
                   "grammatik.txt:1: Fehler: ein Satz endet nur mit Wahrscheinlichkeit 97,3 %\n"
                   "1 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"a growth no certificate shows", unshown_growth_text(), "",
                   "grammatik.txt:1: Warnung: ob ein Satz sicher endet, bleibt offen; er endet mit "
                   "Wahrscheinlichkeit von mindestens 99,9 %\n"
                   "0 Fehler, 1 Warnung\n",
                   "", 0},
        // The start's own chance is bounded to its digit, but what it uses is not.
        Check_case{"a chance through a growth no certificate shows",
                   "<sentence> <a> <n0>\n<a> x\n<a> <a> <a> <a>\n" +
                       unshown_growth_text().substr(unshown_growth_text().find('\n') + 1),
                   "",
                   "grammatik.txt:1: Fehler: ein Satz endet nur mit Wahrscheinlichkeit 61,8 % (Naeherung)\n"
                   "1 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"a critical grammar", "<sentence> <x>\n<x> a\n<x> <x> <x>\n", "",
                   "grammatik.txt:1: Warnung: ein Satz endet mit Wahrscheinlichkeit 100 %, aber seine "
                   "erwartete Laenge ist unendlich\n"
                   "grammatik.txt:1: Hinweis: unendlich viele verschiedene Saetze; zwei Saetze gleichen sich "
                   "mit Wahrscheinlichkeit von mindestens 26 %\n"
                   "0 Fehler, 1 Warnung\n",
                   "", 0},
        Check_case{"a typo", "<sentence> the <nuon>\n<sentence> a <noun>\n<noun> cat\n", "",
                   "grammatik.txt:1: Fehler: Kategorie <nuon> ist nicht definiert (benutzt in <sentence>); "
                   "gemeint ist vielleicht <noun>\n"
                   "grammatik.txt:1: Hinweis: ein Satz endet nur mit Wahrscheinlichkeit 50,0 %, weil "
                   "<nuon> nicht definiert ist\n"
                   "1 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"categories that never end",
                   "<sentence> <a>\n<sentence> done\n<a> x <b>\n<b> <a> y\n<u> <u>\n", "",
                   "grammatik.txt:1: Fehler: ein Satz endet nur mit Wahrscheinlichkeit 50,0 %\n"
                   "grammatik.txt:3: Fehler: Kategorie <a> kann nie enden\n"
                   "grammatik.txt:4: Fehler: Kategorie <b> kann nie enden\n"
                   "grammatik.txt:5: Warnung: Kategorie <u> wird von <sentence> aus nie erreicht\n"
                   "3 Fehler, 1 Warnung\n",
                   "", 1},
        // Only what <sentence> reaches is to blame; a misspelt definition is told
        // at the category that is never reached.
        Check_case{
            "a misspelt definition",
            "<sentence> the <animal>\n<sentence> a <bird>\n<bird> owl\n<animall> cat\n<old> <gone>\n", "",
            "grammatik.txt:1: Fehler: Kategorie <animal> ist nicht definiert (benutzt in <sentence>); "
            "gemeint ist vielleicht <animall>\n"
            "grammatik.txt:1: Hinweis: ein Satz endet nur mit Wahrscheinlichkeit 50,0 %, weil <animal> "
            "nicht definiert ist\n"
            "grammatik.txt:4: Warnung: Kategorie <animall> wird von <sentence> aus nie erreicht; gemeint "
            "ist vielleicht das benutzte <animal>\n"
            "grammatik.txt:5: Warnung: Kategorie <old> wird von <sentence> aus nie erreicht\n"
            "1 Fehler, 2 Warnungen\n",
            "", 1},
        Check_case{
            "an endless category names the undefined word it waits on",
            "<sentence> <a>\n<a> x <b>\n<b> <c>\n<c> <missing> y\n", "",
            "grammatik.txt:1: Hinweis: Kategorie <sentence> kann nie enden, weil <missing> nicht "
            "definiert ist\n"
            "grammatik.txt:2: Hinweis: Kategorie <a> kann nie enden, weil <missing> nicht definiert ist\n"
            "grammatik.txt:3: Hinweis: Kategorie <b> kann nie enden, weil <missing> nicht definiert ist\n"
            "grammatik.txt:4: Fehler: Kategorie <missing> ist nicht definiert (benutzt in <c>)\n"
            "grammatik.txt:4: Hinweis: Kategorie <c> kann nie enden, weil <missing> nicht definiert ist\n"
            "1 Fehler, 0 Warnungen\n",
            "", 1},
        // An undefined word is told at the first line that uses it, among the
        // categories reached.
        Check_case{"the line of a first use", "<sentence> a\n<b> <oops>\n<sentence> <c>\n<c> <oops>\n<c> d\n",
                   "",
                   "grammatik.txt:1: Hinweis: ein Satz endet nur mit Wahrscheinlichkeit 75,0 %, weil "
                   "<oops> nicht definiert ist\n"
                   "grammatik.txt:2: Warnung: Kategorie <b> wird von <sentence> aus nie erreicht\n"
                   "grammatik.txt:4: Fehler: Kategorie <oops> ist nicht definiert (benutzt in <c>)\n"
                   "1 Fehler, 1 Warnung\n",
                   "", 1},
        // <c> comes first in the grammar, <d> first in the file; <d> names <oops> twice.
        Check_case{
            "the first use among several categories",
            "<sentence> <d> <c>\n<c> x\n<d> <oops> <oops>\n<c> <oops>\n", "",
            "grammatik.txt:1: Hinweis: Kategorie <sentence> kann nie enden, weil <oops> nicht definiert "
            "ist\n"
            "grammatik.txt:3: Fehler: Kategorie <oops> ist nicht definiert (benutzt in <c>, <d>)\n"
            "grammatik.txt:3: Hinweis: Kategorie <d> kann nie enden, weil <oops> nicht definiert ist\n"
            "1 Fehler, 0 Warnungen\n",
            "", 1},
        // Two names whose 64-bit hashes are equal are still two names.
        Check_case{"names of one hash", "<sentence> <RcrvuN7Z5YK>\n<OG56Zl1esZL> x\n", "",
                   "grammatik.txt:1: Fehler: Kategorie <RcrvuN7Z5YK> ist nicht definiert (benutzt in "
                   "<sentence>)\n"
                   "grammatik.txt:1: Hinweis: Kategorie <sentence> kann nie enden, weil <RcrvuN7Z5YK> nicht "
                   "definiert ist\n"
                   "grammatik.txt:2: Warnung: Kategorie <OG56Zl1esZL> wird von <sentence> aus nie erreicht\n"
                   "1 Fehler, 1 Warnung\n",
                   "", 1},
        Check_case{"control bytes in names", "<sentence> <\x1b[31mred>\n<a\\b\x7f> x\n", "",
                   "grammatik.txt:1: Fehler: Kategorie <\\x1b[31mred> ist nicht definiert (benutzt in "
                   "<sentence>)\n"
                   "grammatik.txt:1: Hinweis: Kategorie <sentence> kann nie enden, weil <\\x1b[31mred> nicht "
                   "definiert ist\n"
                   "grammatik.txt:2: Warnung: Kategorie <a\\\\b\\x7f> wird von <sentence> aus nie erreicht\n"
                   "1 Fehler, 1 Warnung\n",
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
            "grammatik.txt:1: Hinweis: bis zu 3 verschiedene Saetze; zwei Saetze gleichen sich mit "
            "Wahrscheinlichkeit von mindestens 37 %\n"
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
                   "grammatik.txt:1: Hinweis: nur ein moeglicher Satz; zwei Saetze gleichen sich mit "
                   "Wahrscheinlichkeit von mindestens 100 %\n"
                   "grammatik.txt:2: Warnung: die Zeile ist laenger als 255 Zeichen; sie und alle folgenden "
                   "Zeilen werden ignoriert\n"
                   "0 Fehler, 1 Warnung\n",
                   "", 0},
        // What a cut file's lines use may stand in the lines ignored: the cut is the one fault.
        Check_case{"a cut file", "<sentence> a <b>\n<b>" + std::string(300, 'x') + "\n<b> c\n", "",
                   "grammatik.txt:2: Fehler: die Zeile ist laenger als 255 Zeichen; sie und alle folgenden "
                   "Zeilen werden ignoriert; die gelesenen Zeilen ergeben keinen Satz, und was fehlt, steht "
                   "vielleicht im ignorierten Teil\n"
                   "1 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"a cut file whose sentences may end",
                   "<sentence> a\n<sentence> <b>\n<x> <y>\n" + long_line + "<b> c\n", "",
                   "grammatik.txt:3: Warnung: Kategorie <x> wird von <sentence> aus nie erreicht\n"
                   "grammatik.txt:4: Fehler: die Zeile ist laenger als 255 Zeichen; sie und alle folgenden "
                   "Zeilen werden ignoriert; die gelesenen Zeilen ergeben nicht immer einen Satz, und was "
                   "fehlt, steht vielleicht im ignorierten Teil\n"
                   "1 Fehler, 1 Warnung\n",
                   "", 1},
        // One typo is one Fehler, at the word misspelt; the odds it costs only say why.
        Check_case{"a typo far from its definition",
                   "<sentence> <np> sleeps\n<np> the <adjective> <noun>\n<np> the <noun>\n<noun> cat\n"
                   "<noun> dog\n<noun> owl\n<adjectve> big\n<adjectve> small\n",
                   "",
                   "grammatik.txt:1: Hinweis: ein Satz endet nur mit Wahrscheinlichkeit 50,0 %, weil "
                   "<adjective> nicht definiert ist\n"
                   "grammatik.txt:2: Fehler: Kategorie <adjective> ist nicht definiert (benutzt in <np>); "
                   "gemeint ist vielleicht <adjectve>\n"
                   "grammatik.txt:7: Warnung: Kategorie <adjectve> wird von <sentence> aus nie erreicht; "
                   "gemeint ist vielleicht das benutzte <adjective>\n"
                   "1 Fehler, 1 Warnung\n",
                   "", 1},
        // Where the odds fall short by growth as well, they stay a fault of their own.
        Check_case{"odds short by growth and by a missing word",
                   "<sentence> <x>\n<x> a\n<x> <x> <x> <x> <x>\n<x> <oops>\n", "",
                   "grammatik.txt:1: Fehler: ein Satz endet nur mit Wahrscheinlichkeit 33,8 %\n"
                   "grammatik.txt:4: Fehler: Kategorie <oops> ist nicht definiert (benutzt in <x>)\n"
                   "2 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{"undefined words that alone keep sentences from ending",
                   "<sentence> <a>\n<sentence> <b>\n<sentence> c\n<a> <x>\n<b> <y>\n", "",
                   "grammatik.txt:1: Hinweis: ein Satz endet nur mit Wahrscheinlichkeit 33,3 %, weil <x>, "
                   "<y> nicht definiert sind\n"
                   "grammatik.txt:4: Fehler: Kategorie <x> ist nicht definiert (benutzt in <a>)\n"
                   "grammatik.txt:4: Hinweis: Kategorie <a> kann nie enden, weil <x> nicht definiert ist\n"
                   "grammatik.txt:5: Fehler: Kategorie <y> ist nicht definiert (benutzt in <b>)\n"
                   "grammatik.txt:5: Hinweis: Kategorie <b> kann nie enden, weil <y> nicht definiert ist\n"
                   "2 Fehler, 0 Warnungen\n",
                   "", 1},
        Check_case{
            "a byte-order mark", "\xEF\xBB\xBF<sentence> a\n", "",
            "grammatik.txt:1: Fehler: die Datei beginnt mit einer UTF-8-Byte-Order-Mark; sie wird Teil "
            "des ersten Wortes der Zeile\n"
            "grammatik.txt:1: Fehler: Startkategorie <sentence> ist nicht definiert\n"
            "grammatik.txt:1: Warnung: Kategorie \\xef\\xbb\\xbf<sentence> hat keine spitzen Klammern; die "
            "Erzeugung setzt sie nie ein\n"
            "2 Fehler, 1 Warnung\n",
            "", 1},
        // The mark hides the first line's <sentence> only; the next line defines it.
        Check_case{
            "a byte-order mark hiding a category defined later",
            "\xEF\xBB\xBF<sentence> a\n<sentence> b <c>\n<c> d\n", "",
            "grammatik.txt:1: Fehler: die Datei beginnt mit einer UTF-8-Byte-Order-Mark; sie wird Teil "
            "des ersten Wortes der Zeile\n"
            "grammatik.txt:1: Warnung: Kategorie \\xef\\xbb\\xbf<sentence> hat keine spitzen Klammern; "
            "die Erzeugung setzt sie nie ein\n"
            "grammatik.txt:2: Hinweis: 3 Kategorien, 3 Alternativen; der kuerzeste Satz hat 2 Woerter, "
            "im Mittel 2,0 Woerter\n"
            "grammatik.txt:2: Hinweis: nur ein moeglicher Satz; zwei Saetze gleichen sich mit "
            "Wahrscheinlichkeit von mindestens 100 %\n"
            "1 Fehler, 1 Warnung\n",
            "", 1},
        // U+009B is a terminal's CSI, as a character and as a byte of its own.
        Check_case{
            "C1 controls in names",
            "<sentence> <x\xc2\x9b"
            "2J>\n<\x9b> x\n",
            "",
            "grammatik.txt:1: Fehler: Kategorie <x\\xc2\\x9b2J> ist nicht definiert (benutzt in "
            "<sentence>)\n"
            "grammatik.txt:1: Hinweis: Kategorie <sentence> kann nie enden, weil <x\\xc2\\x9b2J> nicht "
            "definiert ist\n"
            "grammatik.txt:2: Warnung: Kategorie <\\x9b> wird von <sentence> aus nie erreicht\n"
            "1 Fehler, 1 Warnung\n",
            "", 1},
        Check_case{"C1 controls in a file name", "", "'n\xc2\x9b\x9b.txt'", "",
                   "Fehler beim Oeffnen der Datei n\\xc2\\x9b\\x9b.txt\nDie Datei existiert nicht\n", 2},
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
                   "grammar-check: unbekannte Option --dott\nAufruf: grammar-check [--dot | --laengen | "
                   "--satz TEXT... | --saetze DATEI] [DATEI]\n",
                   2},
        Check_case{"two files", "", "a.txt b.txt", "",
                   "grammar-check: nur eine Datei wird geprueft, nicht auch b.txt\n"
                   "Aufruf: grammar-check [--dot | --laengen | --satz TEXT... | --saetze DATEI] [DATEI]\n",
                   2},
        Check_case{"the version", "", "--version", "grammar-check 1.0\n", "", 0},
        Check_case{"an empty file name", "", "''", "",
                   "grammar-check: der Dateiname ist leer; ohne Angabe wird grammatik.txt geprueft\n"
                   "Aufruf: grammar-check [--dot | --laengen | --satz TEXT... | --saetze DATEI] [DATEI]\n",
                   2},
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
                   "", 1},  // <oops> is a Fehler, drawn or not
        Check_case{"the picture greys what is never reached",
                   "<sentence> <a>\n<a> x\n<u> <sentence> <sentence> <a>\n", "--dot",
                   "digraph grammar {\n"
                   "  node [shape=box, fontname=\"Helvetica\"];\n"
                   "  edge [fontname=\"Helvetica\", fontsize=10];\n"
                   "  n0 [label=\"<a>\"];\n"
                   "  n1 [label=\"<sentence>\", style=bold];\n"
                   "  n2 [label=\"<u>\", color=grey, fontcolor=grey];\n"
                   "  n1 -> n0 [label=\"1\"];\n"
                   "  n2 -> n1 [label=\"2\", color=grey, fontcolor=grey];\n"
                   "  n2 -> n0 [label=\"1\", color=grey, fontcolor=grey];\n"
                   "}\n",
                   "", 0},
        // Labels show names as the findings write them: dot would read the
        // entities, and a terminal the CSI.
        Check_case{"names in the picture",
                   "<sentence> <a&amp;b> <&#x3c;script&#x3e;> <\\q\"> <\xef\xbb\xbfz> <\x9b>\n<a&amp;b> x\n",
                   "--dot",
                   "digraph grammar {\n"
                   "  node [shape=box, fontname=\"Helvetica\"];\n"
                   "  edge [fontname=\"Helvetica\", fontsize=10];\n"
                   "  n0 [label=\"<a&amp;amp;b>\"];\n"
                   "  n1 [label=\"<sentence>\", style=bold];\n"
                   "  n2 [label=\"<&amp;#x3c;script&amp;#x3e;>\", style=dashed, color=red, fontcolor=red];\n"
                   "  n3 [label=\"<\\\\\\\\q\\\">\", style=dashed, color=red, fontcolor=red];\n"
                   "  n4 [label=\"<\\\\xef\\\\xbb\\\\xbfz>\", style=dashed, color=red, fontcolor=red];\n"
                   "  n5 [label=\"<\\\\x9b>\", style=dashed, color=red, fontcolor=red];\n"
                   "  n1 -> n0 [label=\"1\"];\n"
                   "  n1 -> n2 [label=\"1\"];\n"
                   "  n1 -> n3 [label=\"1\"];\n"
                   "  n1 -> n4 [label=\"1\"];\n"
                   "  n1 -> n5 [label=\"1\"];\n"
                   "}\n",
                   "", 1}),
    case_name);

// A report stays bounded whatever the grammar: past 100 findings of a kind one
// more counts the rest, and near names are sought only for what is shown, so
// that a large grammar's errors cost no square of its size.
TEST_F(Checker, ReportsAtMostAHundredFindingsOfAKind) {
    std::string text;
    std::string defined;
    for (int i = 0; i <= 1000; ++i) {
        // The closing bracket is left off: the use adds z> and the definition >, giving for
        // example <k10000z> and <k10000>.
        const std::string name = "<k" + std::to_string(10'000 + i);  // of one length, so in order
        text += "<sentence> " + name + "z>\n";
        defined += name + "> x\n";
    }
    write_file(dir + "/grammatik.txt", text + defined);
    const Outcome r = run("");
    // Counts the places where `part` starts, stepping on by one character after each, so
    // overlapping matches would count too.
    const auto count = [&](const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = r.out.find(part); at != std::string::npos; at = r.out.find(part, at + 1)) ++n;
        return n;
    };
    // Each name begins with k1, so this counts the findings that also carry a suggestion. It is
    // 100 of 1001: the rest are not told singly.
    EXPECT_EQ(count("ist nicht definiert (benutzt in <sentence>); gemeint ist vielleicht <k1"), 100U);
    EXPECT_EQ(count("wird von <sentence> aus nie erreicht; gemeint ist vielleicht das benutzte <k1"), 100U);
    EXPECT_NE(r.out.find("grammatik.txt:101: Fehler: und 901 weitere Befunde dieser Art\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("grammatik.txt:1102: Warnung: und 901 weitere Befunde dieser Art\n"),
              std::string::npos);
    // Line breaks stand for lines of the report: 100 Fehler and their rest, 100 Warnungen and
    // their rest, one Hinweis and the summary make 204. A finding of another kind would show here,
    // even if the searches above passed.
    EXPECT_EQ(count("\n"), 100 + 1 + 100 + 1 + 1 + 1U) << "and the endless <sentence> and the summary";
    EXPECT_NE(r.out.find("\n1001 Fehler, 1001 Warnungen\n"), std::string::npos)
        << "what is untold counts too";
    EXPECT_EQ(r.status, 1);
}

// A million repeated lines make one note, not a million.
TEST_F(Checker, RepeatedLinesGiveOneNote) {
    write_file(dir + "/grammatik.txt",
               repeat("<sentence> the <noun>\n", 500'000) + repeat("<noun> cat\n", 500'000));
    const Outcome r = run("");
    // The size is checked first and the message cut to 4096 characters, so that a report that did
    // grow with the grammar would not flood the test log.
    EXPECT_LT(r.out.size(), 4096U) << r.out.substr(0, 4096);
    EXPECT_NE(
        r.out.find("grammatik.txt:2: Hinweis: gleiche Alternative wie in Zeile 1 und 499998 weitere gleiche "
                   "Alternativen; sie geben <sentence> 499999 weitere Anteile an der Wahl\n"),
        std::string::npos)
        << r.out;
    // Repeats only shift the odds, so they are Hinweise and leave the status at 0.
    EXPECT_EQ(r.status, 0);
}

// `count` copies of `word`, each after a blank.
std::string times(int count, const std::string& word) { return repeat(" " + word, count); }

// Grammars at a bound of the program's and one past it: the checker gives the
// second a Fehler and the first none, and generation agrees.
struct Limit_case {
    const char* what;
    // Meets the bound exactly, which is still allowed; `past_it` adds a single word or expansion,
    // so the pair pins down on which side of the comparison equality falls.
    std::string at_the_limit;
    std::string past_it;
    // The one bound that `past_it` breaks. It selects the wording of the finding and must be the
    // bound named by the exception, so a grammar here has to stay well below the other two.
    Bound bound;
    std::string diagnosis;  // what the program says after failing on past_it
};

// Lets gtest name the case in messages in place of the raw bytes of its strings.
void PrintTo(const Limit_case& c, std::ostream* os) { *os << c.what; }

// Needs no scratch folder: its tests call the reader, the analysis and the generator in this
// process.
class At_the_bounds : public ::testing::TestWithParam<Limit_case> {};

// The checker's way from text to findings without a process, files or a report. Lines are counted
// within `text`, starting at 1, which is what tests rely on when they compare the line of a
// finding.
std::vector<Finding> findings_of_text(const std::string& text) {
    std::istringstream in(text);
    const File_grammar file = read_grammar_file(in, true);
    return findings_of(file, analyse(file.grammar));
}

bool has_error_at_start(const std::vector<Finding>& findings, const std::string& part) {
    return std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.level == Level::fehler && f.line == 1 && f.text.find(part) != std::string::npos;
    });
}

// Exactly a hundred findings of a kind are all told; one more is told as one.
TEST(Checker_findings, AHundredOfAKindAreToldAndTheHundredAndFirstIsCounted) {
    // Run at the limit and one past it, so that both an early and a late cut would fail.
    for (const std::size_t words : {100U, 101U}) {
        std::string text;
        // One word to a line, so word i stands in line i + 1. Counting from 100 keeps the names at
        // three digits, <u100> to <u200>.
        for (std::size_t i = 0; i < words; ++i) text += "<sentence> <u" + std::to_string(100 + i) + ">\n";
        const std::vector<Finding> findings = findings_of_text(text);
        // Counts the findings told singly. The line that counts the rest does not contain this
        // phrase, so it cannot make up for one that is lost.
        const auto told = std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
            return f.text.find(" ist nicht definiert (benutzt in <sentence>)") != std::string::npos;
        });
        EXPECT_EQ(told, 100) << words;
        // The word looked for is also the beginning of weiterer, so this finds the rest in its
        // singular form as well as in the plural.
        const auto rest = std::find_if(findings.begin(), findings.end(), [](const Finding& f) {
            return f.text.find("weitere") != std::string::npos;
        });
        if (words == 100) {
            // `rest` is dereferenced only when the expectation fails, since gtest evaluates the
            // message just then, and in that event `rest` does point at a finding.
            EXPECT_EQ(rest, findings.end()) << rest->text;
        } else {
            // Has to be an ASSERT: the checks after it dereference `rest`.
            ASSERT_NE(rest, findings.end());
            EXPECT_EQ(rest->line, 101);
            EXPECT_EQ(rest->level, Level::fehler);
            EXPECT_EQ(rest->text, "und 1 weiterer Befund dieser Art");
        }
        const std::string report = report_of("g", findings).text;
        // Takes the last line of the report. The search for a line break starts two characters
        // before the end, which skips the one that closes the last line; adding 1 steps past the
        // break found.
        EXPECT_EQ(report.substr(report.rfind('\n', report.size() - 2) + 1),
                  std::to_string(words) + " Fehler, 0 Warnungen\n")
            << "the untold count too";
    }
}

TEST_P(At_the_bounds, OnePastTheLimitIsAnErrorAndStopsEveryRun) {
    // The findings use another verb for expansions than for words and characters, so the phrase to
    // look for depends on the bound.
    const char* says =
        GetParam().bound == Bound::expansions ? "jeder Satz braucht mindestens" : "jeder Satz hat mindestens";
    // Both sides are asked with the same phrase. If the wording changed, this line would pass for
    // no reason, but the one after it would fail and show that.
    EXPECT_FALSE(has_error_at_start(findings_of_text(GetParam().at_the_limit), says));
    EXPECT_TRUE(has_error_at_start(findings_of_text(GetParam().past_it), says));
    // Kept because it is used twice, for the explanation and for the sentence; the grammar past
    // the bound is built anew at each use.
    const Grammar at = grammar_of_text(GetParam().at_the_limit);
    std::ostringstream at_said, past_said;
    // The explanation given after a failed run is asked for both grammars. The one at the limit
    // must not mention what is allowed, or it would blame a grammar that generation accepts.
    explain_runaway(at_said, at);
    explain_runaway(past_said, grammar_of_text(GetParam().past_it));
    EXPECT_EQ(at_said.str().find("erlaubt sind"), std::string::npos) << at_said.str();
    EXPECT_NE(past_said.str().find(GetParam().diagnosis), std::string::npos) << past_said.str();
    // Makes the run repeatable. The grammars here have one alternative to a category, so no choice
    // can lead to a shorter or a longer sentence.
    std::srand(1);
    // The analysis and the generator count separately, so this checks that they agree at the limit
    // itself: a sentence of exactly 4000000 words, for instance, must still be made.
    EXPECT_NO_THROW(gen_sentence(at));
    // Written out in place of EXPECT_THROW, because the exception's bound is needed too. Were a
    // sentence finished, ADD_FAILURE would report it; an exception of another type leaves the
    // block and fails the test.
    try {
        gen_sentence(grammar_of_text(GetParam().past_it));
        ADD_FAILURE() << "a sentence past the bound was made";
    } catch (const Sentence_too_long& e) {
        // Breaking some bound is not enough: had a case passed another one first, the finding and
        // the exception would speak of different things.
        EXPECT_EQ(e.bound(), GetParam().bound);
    }
}

// 40 * 40 * 50 * 50 words; 250 characters * 8 * 40^3; and 20,000,000 expansions
// from 1 + 5 * 3938461 + 4 * 65641 + 27 * 1641 + 20 * 41 + 3 of <a> to <e>.
const std::string words_grammar =
    "<b>" + times(50, "<c>") + "\n<c>" + times(40, "<d>") + "\n<d>" + times(40, "w") + "\n";
// With 40 <b> in <sentence> this makes 40 * 40 * 40 * 8 = 512000 words of 250 letters, so
// 128000000 characters. The words, and the 577641 expansions, stay far below their own bounds. The
// line of <e> has 254 characters, just within the 255 a line may have; longer words would be cut
// off by the reader.
const std::string characters_grammar = "<b>" + times(40, "<c>") + "\n<c>" + times(40, "<d>") + "\n<d>" +
                                       times(8, "<e>") + "\n<e> " + std::string(250, 'c') + "\n";
// The empty <e> makes sentences without words, so only expansions count. From the inside out: <e>
// takes 1, <d> 1 + 40 = 41, <c> 1 + 40 * 41 = 1641, <b> 1 + 40 * 1641 = 65641 and <a> 1 + 60 *
// 65641 = 3938461.
const std::string expansions_grammar = "<a>" + times(60, "<b>") + "\n<b>" + times(40, "<c>") + "\n<c>" +
                                       times(40, "<d>") + "\n<d>" + times(40, "<e>") + "\n<e>\n";
// Left without its line break, so that the case past the limit can add one more <e>, which is
// exactly one more expansion. At 246 characters, or 250 with that <e>, the line still fits the
// reader's 255.
const std::string expansions_start =
    "<sentence>" + times(5, "<a>") + times(4, "<b>") + times(27, "<c>") + times(20, "<d>") + times(3, "<e>");

// Each pair differs by one x or one <e>, so the diagnosis ends in the bound plus one: 4000001,
// 128000001, 20000001. The x also adds one character or one word to the other measures, which are
// nowhere near their bounds.
INSTANTIATE_TEST_SUITE_P(
    Cases, At_the_bounds,
    ::testing::Values(
        Limit_case{"words", "<sentence>" + times(50, "<b>") + "\n" + words_grammar,
                   "<sentence>" + times(50, "<b>") + " x\n" + words_grammar, Bound::words,
                   "Jeder Satz hat mindestens 4000001 Woerter; erlaubt sind 4000000\n"},
        Limit_case{
            "characters", "<sentence>" + times(40, "<b>") + "\n" + characters_grammar,
            "<sentence>" + times(40, "<b>") + " x\n" + characters_grammar, Bound::characters,
            "Jeder Satz hat mindestens 128000001 Zeichen in seinen Woertern; erlaubt sind 128000000\n"},
        Limit_case{
            "expansions", expansions_start + "\n" + expansions_grammar,
            expansions_start + " <e>\n" + expansions_grammar, Bound::expansions,
            "Jeder Satz braucht mindestens 20000001 Ersetzungen von Kategorien; erlaubt sind 20000000\n"}),
    case_name);

// Where only some choices cannot fit, the first of them is a warning, and runs
// that avoid it are whole.
TEST(Checker_bounds, AnAlternativeThatCannotFitIsAWarningAtItsLine) {
    const std::string text =
        "<sentence> short\n<sentence> <big>\n<big>" + times(50, "<b>") + " x\n" + words_grammar;
    const std::vector<Finding> findings = findings_of_text(text);
    // rfind from position 0 that yields 0 is a test for a prefix: the text must begin with the
    // phrase. find_if stops at the first such warning in the order of the findings.
    const auto warning = std::find_if(findings.begin(), findings.end(), [](const Finding& f) {
        return f.level == Level::warnung && f.text.rfind("ein Satz mit dieser Alternative", 0) == 0;
    });
    // An ASSERT, as the lines below read through `warning`.
    ASSERT_NE(warning, findings.end());
    EXPECT_EQ(warning->line, 2);  // the first alternative that must take <big>
    EXPECT_EQ(
        warning->text,
        "ein Satz mit dieser Alternative hat mindestens 4000001 Woerter; erlaubt sind 4000000; ein Lauf, der "
        "sie waehlt, bricht ab");
    // A Fehler is for grammars of which no sentence fits; with one way out left there must be
    // none.
    EXPECT_EQ(std::count_if(findings.begin(), findings.end(),
                            [](const Finding& f) { return f.level == Level::fehler; }),
              0);
}

// A grammar near or past the bounds and what is told of it. An empty `said` is an expectation too:
// no Fehler and no Warnung at all. An empty `shortest` means that the summary is not looked at.
struct Fit_case {
    const char* what;
    std::string grammar;
    std::vector<std::string> said;  // the Fehler and Warnungen, each with its line
    std::string shortest;           // what the summary says of the fewest words, where given
};

// Keeps gtest's messages to the name, where the grammars can run to thousands of lines.
void PrintTo(const Fit_case& c, std::ostream* os) { *os << c.what; }

// Works on findings in this process, so a case can expect just the Fehler and Warnungen and leave
// the Hinweise out.
class Fitting_the_bounds : public ::testing::TestWithParam<Fit_case> {};

TEST_P(Fitting_the_bounds, IsToldAsFarAsItIsKnown) {
    std::vector<std::string> said;
    std::string summary;
    for (const Finding& f : findings_of_text(GetParam().grammar)) {
        // The line goes in front and the level is left out, so a Fehler and a Warnung of the same
        // text look alike here. Hinweise are dropped, among them the summary, which is picked up
        // separately below.
        if (f.level != Level::hinweis) said.push_back(std::to_string(f.line) + ": " + f.text);
        // Stays empty if no finding gives the shortest sentence; a case that names one then fails,
        // with an empty message.
        if (f.text.find("; der kuerzeste Satz hat ") != std::string::npos) summary = f.text;
    }
    // Compares the whole list, so the order of the findings counts as well as their number.
    EXPECT_EQ(said, GetParam().said);
    if (!GetParam().shortest.empty()) {
        // The number is tied to the words on both sides, so 4000000 would not match within a
        // longer number.
        EXPECT_NE(summary.find("der kuerzeste Satz hat " + GetParam().shortest + " Woerter"),
                  std::string::npos)
            << summary;
    }
}

// Said of a mean that reaches a 24th of a bound.
const std::string runs_may_stop = "; ein Lauf von 24 Saetzen kann daran abbrechen";

const std::string a_past =
    "2: ein Satz mit dieser Alternative braucht mindestens 33554432 Ersetzungen von "
    "Kategorien; erlaubt sind 20000000; ein Lauf, der sie waehlt, bricht ab";
const std::string b_past =
    "3: ein Satz mit dieser Alternative hat mindestens 6029312 Woerter; erlaubt sind "
    "4000000; ein Lauf, der sie waehlt, bricht ab";

// `levels` doublings down to one word: 2^levels words and characters, twice as
// many expansions, less one.
Fit_case doublings(const char* what, int levels, const std::string& words, const std::string& expansions) {
    // A word is one letter, so words and characters share the same count. 2^63 is still told in
    // full, as 9223372036854775808, while 2^64 is only told as more than 10^19. The shortest
    // sentence is given without the leading mindestens and its blank, 11 characters, because the
    // summary states the number alone; a text beginning with mehr als is kept whole.
    return {what,
            "<sentence> <d0>\n" + doubling_lines("d", levels, " w"),
            {"1: jeder Satz hat " + words + " Woerter; erlaubt sind 4000000",
             "1: jeder Satz hat " + words + " Zeichen in seinen Woertern; erlaubt sind 128000000",
             "1: jeder Satz braucht " + expansions + " Ersetzungen von Kategorien; erlaubt sind 20000000"},
            words.compare(0, 11, "mindestens ") == 0 ? words.substr(11) : words};
}

// A mean past a bound is told plainly; one at the bound or below it carries runs_may_stop. For the
// chains of 40: the doublings and <sentence> take 2 * 2^20 expansions, and half of the 2^20 leaves
// take 40 more, so the mean is 22 * 2^20 = 23068672. For the alternative with 2^100 words, the
// other sentence has one word, so the mean is (1 + 2^100) / 2 = 2^99 + 0.5, which is where the ,5
// comes from.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fitting_the_bounds,
    ::testing::Values(
        Fit_case{"each bound can be met, but not all at once",
                 bounds_apart(),
                 {"1: kein Satz haelt die Grenzen fuer Woerter (4000000) und Ersetzungen von Kategorien "
                  "(20000000) zugleich ein"},
                 "0"},
        // Each sentence is past a bound; of the mixtures of words and characters only
        // those near two thirds of words to one of characters rule them all out.
        Fit_case{
            "only a mixture between the fixed ones rules every sentence out",
            "<sentence> <C> <C> <C>\n<C> <A0>\n<C> <B0>\n" + doubling_lines("A", 21, " a") +
                doubling_lines("B", 19, " " + std::string(200, 'b')),
            {"1: kein Satz haelt die Grenzen fuer Woerter (4000000) und Zeichen (128000000) zugleich ein"},
            ""},
        // <C> takes 1802240 words and 8388607 expansions: no single measure finds it.
        Fit_case{
            "a sentence of neither the fewest words nor expansions fits",
            three_ways(doubling_lines("D", 14, repeat(" w", 110)), doubling_lines("E", 22, "")),
            {"1: ein Satz hat im Mittel 2610517,3 Woerter; erlaubt sind 4000000" + runs_may_stop,
             "1: ein Satz braucht im Mittel 14035627,7 Ersetzungen von Kategorien; erlaubt sind 20000000" +
                 runs_may_stop,
             a_past, b_past},
            ""},
        // <C> takes 3604480 words and 16777215 expansions, which fits; but no
        // weighted sum finds it, nor rules it out.
        Fit_case{
            "no sentence found fits, and none is ruled out",
            three_ways(doubling_lines("D", 15, repeat(" w", 110)), doubling_lines("E", 23, "")),
            {"1: keiner der sparsamsten Saetze haelt die Grenzen fuer Woerter (4000000), Zeichen "
             "(128000000) und Ersetzungen von Kategorien (20000000) zugleich ein; vielleicht tut es kein "
             "Satz",
             "1: ein Satz hat im Mittel 3211264,0 Woerter; erlaubt sind 4000000" + runs_may_stop,
             "1: ein Satz braucht im Mittel 16842753,0 Ersetzungen von Kategorien; erlaubt sind 20000000" +
                 runs_may_stop,
             a_past, b_past},
            ""},
        // Half the 2^23 leaves are a word.
        Fit_case{"more words on average than allowed",
                 "<sentence> <d0>\n" + doubling_lines("d", 23, "") + "<d23> w\n",
                 {"1: ein Satz hat im Mittel 4194304,0 Woerter; erlaubt sind 4000000"},
                 "0"},
        // 50 * 50 * 50 * 4 * 8 words on average: exactly the bound, so about half the sentences break it.
        Fit_case{"exactly as many words on average as allowed",
                 "<sentence>" + repeat(" <b>", 50) + "\n<b>" + repeat(" <c>", 50) + "\n<c>" +
                     repeat(" <d>", 50) + "\n<d> <x> <x> <x> <x>\n<x> a\n<x>" + repeat(" a", 15) + "\n",
                 {"1: ein Satz hat im Mittel 4000000,0 Woerter; erlaubt sind 4000000" + runs_may_stop},
                 "500000"},
        // Half the 2^21 leaves are a word of 240 letters.
        Fit_case{"more characters on average than allowed",
                 "<sentence> <d0>\n" + doubling_lines("d", 21, "") + "<d21> " + std::string(240, 'c') + "\n",
                 {"1: ein Satz hat im Mittel 251658240,0 Zeichen in seinen Woertern; erlaubt sind 128000000"},
                 "0"},
        // Every sentence has exactly the 4 * 10^6 words allowed: no run stops.
        Fit_case{"every sentence just at the word bound",
                 "<sentence>" + repeat(" <k0>", 4) + "\n<k0>" + repeat(" <k1>", 10) + "\n<k1>" +
                     repeat(" <k2>", 10) + "\n<k2>" + repeat(" <k3>", 10) + "\n<k3>" + repeat(" <k4>", 10) +
                     "\n<k4>" + repeat(" <k5>", 10) + "\n<k5>" + repeat(" w", 10) + "\n",
                 {},
                 "4000000"},
        // Half the 2^20 leaves are a chain of 40 categories.
        Fit_case{
            "more expansions on average than allowed",
            "<sentence> <d0>\n" + doubling_lines("d", 20, "") + "<d20> <e0>\n" + chain_lines("e", 40),
            {"1: ein Satz braucht im Mittel 23068672,0 Ersetzungen von Kategorien; erlaubt sind 20000000"},
            "0"},
        // A sentence that takes the second alternative has 2^100 words.
        Fit_case{
            "an alternative past the counting",
            "<sentence> w\n<sentence> <d0>\n" + doubling_lines("d", 100, " w"),
            {"1: ein Satz hat im Mittel 633825300114114700748351602688,5 Woerter; erlaubt sind 4000000",
             "1: ein Satz hat im Mittel 633825300114114700748351602688,5 Zeichen in seinen Woertern; "
             "erlaubt sind 128000000",
             "1: ein Satz braucht im Mittel 1267650600228229401496703205376,5 Ersetzungen von Kategorien; "
             "erlaubt sind 20000000",
             "2: ein Satz mit dieser Alternative hat mehr als 10^30 Woerter; erlaubt sind 4000000; ein "
             "Lauf, der sie waehlt, bricht ab",
             "2: ein Satz mit dieser Alternative hat mehr als 10^30 Zeichen in seinen Woertern; erlaubt "
             "sind 128000000; ein Lauf, der sie waehlt, bricht ab",
             "2: ein Satz mit dieser Alternative braucht mehr als 10^30 Ersetzungen von Kategorien; "
             "erlaubt sind 20000000; ein Lauf, der sie waehlt, bricht ab"},
            ""},
        doublings("63 doublings are counted exactly", 63, "mindestens 9223372036854775808", "mehr als 10^19"),
        doublings("64 doublings pass the counting", 64, "mehr als 10^19", "mehr als 10^19"),
        doublings("100 doublings", 100, "mehr als 10^30", "mehr als 10^30"),
        doublings("1100 doublings", 1100, "mehr als 10^308", "mehr als 10^308")),
    case_name);

// Output that cannot be written is a failure, whatever was to be written.
TEST_F(Checker, LostOutputEndsWithStatusTwo) {
    write_file(dir + "/grammatik.txt", "<sentence> a\n");
    // The help, the version, the report and the picture are written at different points of the
    // program, so each is tried on its own.
    for (const char* arguments : {"--help", "--version", "grammatik.txt", "--dot grammatik.txt"}) {
        Launch how = checker(arguments);
        // On Linux a write to this device fails as if the disk were full. Output is buffered, so
        // the program may learn of it only when it flushes; a check before that would miss the
        // loss.
        how.stdout_to = "> /dev/full";
        const Outcome r = run_program(dir, how);
        // The grammar is sound and the options are valid, so the status would be 0 if the lost
        // output went unnoticed.
        EXPECT_EQ(r.status, 2) << arguments;
        EXPECT_EQ(r.err, "Fehler beim Schreiben der Ausgabe\n") << arguments;
    }
}

#ifndef UNDER_ADDRESS_SANITIZER
// Out of memory the checker says so and ends with status 2, never by a signal.
TEST_F(Checker, LackOfMemoryIsReported) {
    // A chain in which <c0> leads to <c1> and so on, up to <c400000>, which has no line of its
    // own. With 400000 categories to store, the memory allowed below runs out.
    std::string text = "<sentence> <c0>\n";
    for (int i = 0; i < 400'000; ++i)
        text += "<c" + std::to_string(i) + "> word <c" + std::to_string(i + 1) + ">\n";
    write_file(dir + "/grammatik.txt", text);
    Launch how = checker("");
    // Put before the command, so that the limit holds for the shell and the checker it starts but
    // not for the tests. The unit is KiB, which gives about 30 MB of address space.
    // AddressSanitizer reserves far more than that for itself, so such a build could not even
    // start.
    how.shell = "ulimit -v 30000 && ";
    const Outcome r = run_program(dir, how);
    EXPECT_EQ(r.status, 2);
    // The whole of standard error, so nothing of the runtime's own message about an uncaught
    // exception may appear.
    EXPECT_EQ(r.err, "Nicht genug Speicher\n");
}
#endif

TEST_F(Checker, HelpTellsTheUsage) {
    const Outcome r = run("--help");
    // The first line with its line break. This is the same usage line that the refusals in the
    // cases above print to standard error; asked for with --help it goes to standard output with
    // status 0.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "Aufruf: grammar-check [--dot | --laengen | --satz TEXT... | --saetze DATEI] [DATEI]\n");
    EXPECT_NE(r.out.find("--dot"), std::string::npos);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    const Outcome short_form = run("-h");
    // Compared with the long form and not with a fixed text, so the help can grow without a change
    // here.
    EXPECT_EQ(short_form.out, r.out);
    EXPECT_EQ(short_form.err, "");
    EXPECT_EQ(short_form.status, 0);
}

// Names with quotes, backslashes, control bytes, bytes that are not UTF-8 and
// characters XML cannot hold must still make a graph that dot reads and an SVG
// that an XML reader takes; the shipped grammar's picture must render.
TEST_F(Checker, PictureRendersWithDot) {
    // command -v ends with 0 only if the shell finds the program. Without dot there is nothing to
    // test, and GTEST_SKIP leaves the test at this point.
    if (run_capped(dir, "command -v dot > /dev/null").status != 0)
        GTEST_SKIP() << "Graphviz's dot is not installed";
    // Less strict than for dot: where xmllint is absent, only the check that the SVG is well
    // formed is left out.
    const bool xmllint = run_capped(dir, "command -v xmllint > /dev/null").status == 0;
    // Each name is broken in its own way: a quote, a backslash, a control byte beside a byte that
    // is never UTF-8, U+FFFE, which is valid UTF-8 but barred from XML, an encoded surrogate, an
    // overlong slash, and a code point past U+10FFFF. The last line adds names without brackets
    // and one with a vertical tab.
    write_file(dir + "/odd.txt",
               "<sentence> <a\"b> <c\\d> <\x01\xff\xc3\xa4> <\xef\xbf\xbe> <\xed\xa0\x80> <\xc0\xaf> "
               "<\xf4\x90\x80\x80>\n"
               "<a\"b> x <a&amp;b>\n\x7f\x1b[31m <\x0b>\n");
    // The shipped grammar is copied in, so the checker finds it under a plain name in the folder
    // it runs in, and nothing is written beside the original.
    std::filesystem::copy_file(GRAMMAR_SOURCE_DIR "/grammatik.txt", dir + "/grammatik.txt");
    for (const char* file : {"odd.txt", "grammatik.txt"}) {
        Launch how = checker(std::string("--dot ") + file);
        // Taken off so that the picture flows into the pipe to dot.
        how.stdout_to = "";
        // The status of a pipe is that of its last command, here dot. That matters for odd.txt:
        // its undefined words are Fehler, so the checker itself ends with 1 though the picture is
        // complete.
        const std::string command = program_command(how) + " | dot -Tsvg > " + file + ".svg 2> dot.err";
        EXPECT_EQ(run_capped(dir, command).status, 0) << file;
        // dot can complain about a label and still end with 0, so its standard error must be empty
        // as well.
        EXPECT_EQ(read_whole_file(dir + "/dot.err"), "") << file;
        EXPECT_NE(read_whole_file(dir + "/" + file + ".svg").find("<svg"), std::string::npos) << file;
        if (xmllint) {
            EXPECT_EQ(run_capped(dir, "xmllint --noout " + std::string(file) + ".svg").status, 0) << file;
        }
    }
    // dot writes the hyphen of <noun-phrase> as an entity of its own in the SVG, hence the &#45;
    // in the text looked for.
    EXPECT_NE(read_whole_file(dir + "/grammatik.txt.svg").find("&lt;noun&#45;phrase&gt;"), std::string::npos);
    // dot reads the entity once: the picture shows <a&amp;b>, as the findings do.
    EXPECT_NE(read_whole_file(dir + "/odd.txt.svg").find(">&lt;a&amp;amp;b&gt;<"), std::string::npos);
}

// The page cuts a category's neighbours out of the picture by where its lines end: the head, a line
// per category in order, a line per edge between the categories it names, and the close.
TEST(Picture, LinesEndWhereTheirPartsDo) {
    // An undefined word with a loop and a category never reached, names that need escaping and an
    // edge back to <sentence>, and a grammar without <sentence>. Escaped names matter most, since
    // a raw line break or quote in a label would move the ends.
    for (const char* text : {"<sentence> <x> <x> <oops>\n<x> a\n<x> <x> <x> <x>\n<u> \"q\\\n",
                             "<sentence> <a\"b> <c\\d>\n<a\"b> x <a&amp;b> <sentence>\n", "<u> x\n"}) {
        const Grammar g = grammar_of_text(text);
        const Analysis analysis = analyse(g);
        const Dot_lines dot = dot_lines(analysis);
        // The text that comes with the offsets must be the very one the checker prints with --dot,
        // or the offsets would point into another picture.
        EXPECT_EQ(dot.text, dot_picture(analysis));
        // An ASSERT, since the walk below takes position c in node_ends for category c; with
        // another size the lines would be matched to the wrong categories. Undefined words have a
        // node too.
        ASSERT_EQ(dot.node_ends.size(), size_of(analysis.graph)) << text;
        EXPECT_EQ(dot.text.rfind("digraph grammar {\n", 0), 0U);
        // Checks that the characters from `start` up to but not including `end` are one line: they
        // begin as told, and their first line break is their last character. An end that is one
        // line too late fails the second check, an empty piece the first.
        const auto line_from = [&](std::size_t start, std::size_t end, const std::string& begins) {
            const std::string line = dot.text.substr(start, end - start);
            EXPECT_EQ(line.rfind(begins, 0), 0U) << line;
            EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        };
        // Each end is the start of the next piece, so walking from here leaves no gap: a line that
        // belongs to no category or edge would turn up in the piece after it and fail there.
        std::size_t start = dot.head_end;
        for (std::size_t c = 0; c < dot.node_ends.size(); ++c) {
            line_from(start, dot.node_ends[c], "  n" + std::to_string(c) + " [label=");
            start = dot.node_ends[c];
        }
        for (const Dot_edge& e : dot.edges) {
            // The edge's own from and to must be the numbers in its line, as they are what ties an
            // edge to the two categories it joins.
            line_from(start, e.end, "  n" + std::to_string(e.from) + " -> n" + std::to_string(e.to) + " [");
            start = e.end;
        }
        // After the last edge only the closing brace may be left, which shows that neither a node
        // nor an edge is missing from the lists.
        EXPECT_EQ(dot.text.substr(start), "}\n") << text;
    }
}

}  // namespace

namespace {

// Typed sentences: only the answers, one block each, and a status that says whether all can be written.
TEST_F(Checker, AnswersTypedSentences) {
    write_file(dir + "/grammatik.txt", "<sentence> the <noun> sleeps\n<noun> cat\n<noun> big <noun>\n");
    write_file(dir + "/saetze", "the cat sleeps\nthe dog sleeps\n");
    // A sentence from the command line and two from a file are answered together in one run, the
    // typed one first. Its chance is traced through the grammar: <sentence> has one alternative,
    // <noun> takes big <noun> with 1/2 and then cat with 1/2, so 1/2 * 1/2 = 25 %; the cat alone
    // needs one such choice, 50 %.
    const Outcome both = run("--satz 'the big cat sleeps' --saetze saetze");
    EXPECT_EQ(
        both.out,
        "\"the big cat sleeps\": kann entstehen\n"
        "  Chance: 25 %\n"
        "  Ableitungen: 1\n"
        "  Wahrscheinlichste Ableitung:\n"
        "    <sentence> -> the <noun> sleeps  (Zeile 1)\n"
        "      <noun> -> big <noun>  (Zeile 3)\n"
        "        <noun> -> cat  (Zeile 2)\n"
        "\"the cat sleeps\": kann entstehen\n"
        "  Chance: 50 %\n"
        "  Ableitungen: 1\n"
        "  Wahrscheinlichste Ableitung:\n"
        "    <sentence> -> the <noun> sleeps  (Zeile 1)\n"
        "      <noun> -> cat  (Zeile 2)\n"
        "\"the dog sleeps\": kann nicht entstehen\n"
        "  Mit dem ersten Wort beginnt ein Satz, mit Wort 2 \"dog\" keiner mehr: die Grammatik kennt es "
        "nicht.\n"
        "  Folgen koennte: big cat\n"
        "2 von 3 Saetzen koennen entstehen\n");
    // One sentence of the three cannot be made, which is enough for status 1.
    EXPECT_EQ(both.status, 1);
    // Here the dash stands for the sentences and not for the grammar, which is named separately.
    // With a single sentence possible, the summary changes to the singular verb.
    const Outcome from_input = run("--saetze - grammatik.txt", dir + "/saetze");
    EXPECT_EQ(from_input.status, 1);
    EXPECT_NE(from_input.out.find("1 von 2 Saetzen kann entstehen"), std::string::npos);
    EXPECT_EQ(run("--satz 'the cat sleeps'").status, 0);
    // The backslash reaches the shell's printf, which turns \033 into a real escape byte inside
    // the argument. The answer quotes the sentence, so the byte has to come out as \x1b and must
    // not act on a terminal.
    const Outcome control = run("--satz \"$(printf 'the \\033cat')\"");
    EXPECT_NE(control.out.find("\\x1b"), std::string::npos) << control.out;
    // A sentence too long to check fails the run as an error, not as a sentence that cannot be.
    const Outcome long_one =
        run("--satz 'the cat sleeps' --satz \"the$(printf ' big%.0s' $(seq 1000)) cat sleeps\"");
    // seq gives printf 1000 arguments, and %.0s uses each up without printing it, so big appears
    // 1000 times. With the, cat and sleeps that makes 1003 words. The other sentence can be made,
    // yet the status is 2 and not 0; the long one is left out of the count, hence 1 von 1.
    EXPECT_EQ(long_one.status, 2);
    EXPECT_NE(long_one.out.find(": zu lang zum Pruefen: 1003 Woerter, hoechstens 1000\n"
                                "1 von 1 Satz kann entstehen; 1 Satz ist zu lang zum Pruefen\n"),
              std::string::npos);
}

TEST_F(Checker, WritesTheLengthDistribution) {
    // With two equal alternatives a sentence stops after each word with chance 1/2, so n words
    // have chance 1/2^n: 50 % for one word, 25 % for two. At least one word is always made, so
    // none has 0 %.
    write_file(dir + "/grammatik.txt", "<sentence> a\n<sentence> a <sentence>\n");
    const Outcome o = run("--laengen");
    EXPECT_EQ(o.status, 0);
    // Only the beginning is compared, because the list goes on for longer sentences. The singular
    // Wort for one word is part of what is checked.
    EXPECT_EQ(o.out.rfind("0 Woerter: 0 %\n1 Wort: 50 %\n2 Woerter: 25 %\n", 0), 0U) << o.out;
    // The chance of never ending is that of taking the second alternative for ever, the limit of
    // 1/2^n, which is 0.
    EXPECT_NE(o.out.find("\nendet nie: 0 %\n"), std::string::npos) << o.out;
}

TEST_F(Checker, RefusesOutputsTogether) {
    write_file(dir + "/grammatik.txt", "<sentence> a\n");
    // Two outputs asked for at once in either order, the grammar and the sentences both wanted
    // from standard input, which can be read only once, and an option without its text.
    for (const char* arguments :
         {"--satz a --dot", "--dot --saetze x", "--satz a --laengen", "- --saetze -", "--satz"}) {
        const Outcome o = run(arguments);
        EXPECT_EQ(o.status, 2) << arguments;
        // The refusal has to come before anything is written, so that half an answer is never
        // taken for a whole one.
        EXPECT_EQ(o.out, "") << arguments;
        EXPECT_NE(o.err.find("grammar-check: "), std::string::npos) << arguments;
    }
    // The options are in order here and the grammar is there, but the file of sentences does not
    // exist: this too is status 2, not the 1 of a sentence that cannot be made.
    EXPECT_EQ(run("--saetze missing").status, 2);
}

}  // namespace
