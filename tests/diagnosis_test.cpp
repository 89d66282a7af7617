// SPDX-License-Identifier: MIT
// What is said after a failed generation: the culprits, their number and their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/suggestions.h"
#include "case_name.h"
#include "grammar_diagnosis.h"
#include "grammar_fixtures.h"

namespace {

// One grammar is run through both reports, and each expected string is the whole output, line
// breaks included. A changed word, another order of lines or one extra line therefore fails the
// case.
struct Diagnosis_case {
    const char* what;
    std::string grammar;
    std::string undefined;  // what follows "empty rule"
    std::string runaway;    // what follows "sentence too long"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Diagnosis_case. Without it a failure would print the parameter as raw bytes instead of the
// case's short title.
void PrintTo(const Diagnosis_case& c, std::ostream* os) { *os << c.what; }

class Diagnosis : public ::testing::TestWithParam<Diagnosis_case> {};

TEST_P(Diagnosis, NamesTheCulprits) {
    const Grammar g = grammar_of_text(GetParam().grammar);
    // Two streams keep the reports apart, so a line printed by the wrong function fails both
    // comparisons instead of passing in a joined text.
    std::ostringstream undefined, runaway;
    explain_undefined(undefined, g);
    explain_runaway(runaway, g);
    EXPECT_EQ(undefined.str(), GetParam().undefined);
    EXPECT_EQ(runaway.str(), GetParam().runaway);
}

// The expectations put this line ahead of the one starting with "Rekursive Kategorien:". It stands
// for grammars in which neither an endless category nor a broken bound accounts for the length.
const std::string all_can_end =
    "Jede Kategorie kann enden; der Satz wurde durch Zufall oder durch Wachstum im Mittel zu lang\n";

// Zero padding makes the order of the names as strings the same as their order by number: <c02>
// sorts before <c10>, while <c2> would not. The expected lists depend on that. The number must be
// non-negative and have at most `digits` digits, since a longer one makes the unsigned subtraction
// wrap and the string constructor throw. For example, ("c", 7, 6) gives <c000007>.
std::string numbered(const std::string& prefix, int i, int digits = 2) {
    std::string number = std::to_string(i);
    return "<" + prefix + std::string(static_cast<std::size_t>(digits) - number.size(), '0') + number + ">";
}

// <sentence> -> <a`levels`>, <a_k> -> <a_{k-1}> <a_{k-1}>, and `bottom` the lines of <a0>:
// the shortest sentence doubles with each level.
std::string doubling(int levels, const std::string& bottom) {
    // With n levels, <a0> is expanded 2^n times and all the <a...> together 2^(n+1) - 1 times;
    // <sentence> adds one more. So 40 levels over a one-word <a0> give 2^40 = 1099511627776 words
    // and 2^41 = 2199023255552 expansions, and 25 levels give 2^26 = 67108864 expansions even when
    // <a0> is empty.
    std::string text = "<sentence> <a" + std::to_string(levels) + ">\n" + bottom;
    for (int k = 1; k <= levels; ++k) {
        const std::string below = "<a" + std::to_string(k - 1) + ">";
        text += "<a" + std::to_string(k) + "> " + below + " " + below + "\n";
    }
    return text;
}

// `count` categories <c...> in a cycle, each also naming the undefined <nix>.
std::string cycle_with_an_undefined_word(int count, int digits) {
    // <sentence> enters the cycle but is not part of it and does not name <nix>. It therefore
    // counts among the endless categories but not among the users of <nix>: a count of 11 gives 12
    // endless categories and 11 users.
    std::string text = "<sentence> " + numbered("c", 0, digits) + "\n";
    // The modulo leads the last category back to the first. The cycle alone keeps every one of
    // them from ending, whether <nix> is defined or not, which is why the expected lines give no
    // undefined word as the reason. `digits` has to be wide enough for count - 1.
    for (int i = 0; i < count; ++i)
        text += numbered("c", i, digits) + " " + numbered("c", (i + 1) % count, digits) + " <nix>\n";
    return text;
}

// `line_end` carries its own line break. Only <c...> names appear here because <sentence> sorts
// after them and falls into the counted rest: 11 + 1 - 10 = 2 for the small cycle, 200000 + 1 - 10
// = 199991 for the large one.
std::string first_ten(int digits, const std::string& line_end) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "Kategorie " + numbered("c", i, digits) + line_end;
    return text;
}

// Ten users are named and the others only counted, so `count` must be above 10. With 11 the list
// ends in "und 1 weitere".
std::string nix_used_by(int count, int digits) {
    std::string users;
    for (int i = 0; i < 10; ++i) users += numbered("c", i, digits) + ", ";
    return "Kategorie <nix> ist nicht definiert (benutzt in " + users + "und " + std::to_string(count - 10) +
           " weitere)\n";
}

// Put directly before the first word, the three bytes become part of it, so the grammar defines a
// category with the mark in its name and <sentence> stays undefined unless a later line defines
// it. Followed by a space, they are a word of their own.
const std::string bom = "\xEF\xBB\xBF";

// Each letter is one character of two bytes, so a cut at a fixed byte can fall inside one. A name
// of 30 letters has 62 bytes with its brackets. A piece of 18 bytes would split the ninth letter,
// so each side keeps the bracket and eight letters, 17 bytes. A count of zero or less gives an
// empty string.
std::string two_byte_letters(int count) {
    std::string letters;
    while (count-- > 0) letters += "\xC3\xA4";
    return letters;
}

// <sentence> using only `name`, which no category defines, shown as `shown`.
Diagnosis_case undefined_in_start(const char* what, const std::string& name, const std::string& shown) {
    // As <sentence> has a single rule, the one missing word is both what gets reported and the
    // reason it cannot end. `name` goes into the grammar and `shown` into both expectations, so
    // the two reports have to shorten a name alike.
    return {what, "<sentence> " + name + "\n",
            "Kategorie " + shown + " ist nicht definiert (benutzt in <sentence>)\n",
            "Kategorie <sentence> kann nie enden, weil " + shown + " nicht definiert ist\n"};
}

// Two brackets, 26 small letters and 12 capitals make 40 bytes, the longest name shown whole. One
// letter more and the name is cut to 18 bytes from each end around three dots, 39 in all.
const std::string forty_bytes = "<abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL>";
const std::string forty_one_bytes = "<abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLM>";

// Some expectations come from sums. 10000 endings against 10001 doublings of <x> give q = (10000 +
// 10001 q^2) / 20001, whose smaller root 10000/10001 is 99.99 %, which one decimal would round to
// 100. Twenty levels over a word of 200 letters need 2^20 * 200 = 209715200 characters, too many;
// with "a b c" as another choice, 3 * 2^20 = 3145728 words of one letter stay within both bounds.
// The cut of a name counts its raw bytes, before a stray byte is written out as four characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, Diagnosis,
    ::testing::Values(
        Diagnosis_case{"a typo",
                       "<sentence> the <noun> <verb>\n<sentence> <verb> <noun>\n<noun> cat\n<verb> <sleps>\n"
                       "<other> <sleps> <nuon>\n",
                       // <other> is never reached: neither it nor its <nuon> is to blame.
                       "Kategorie <sleps> ist nicht definiert (benutzt in <verb>)\n",
                       "Kategorie <sentence> kann nie enden, weil <sleps> nicht definiert ist\n"
                       "Kategorie <verb> kann nie enden, weil <sleps> nicht definiert ist\n"},
        Diagnosis_case{"a missing start", "<noun> cat\n<x> <sentence>\n",
                       "Kategorie <sentence> ist nicht definiert (Startkategorie, benutzt in <x>)\n",
                       "Kategorie <x> kann nie enden, weil <sentence> nicht definiert ist\n"},
        Diagnosis_case{"an empty grammar", "", "Kategorie <sentence> ist nicht definiert (Startkategorie)\n",
                       all_can_end + "Rekursive Kategorien: keine\n"},
        Diagnosis_case{"mutual recursion without exit",
                       "<sentence> <a>\n<sentence> done\n<a> x <b>\n<b> <a> y\n", "",
                       "Kategorie <a> kann nie enden\nKategorie <b> kann nie enden\n"},
        // q = (1 + q^4) / 2 has the smallest root 0.618..., the golden ratio less one.
        Diagnosis_case{"recursion with exit that grows on average",
                       "<sentence> <x>\n<x> a\n<x> <x> <x> <x>\n<y> q\n", "",
                       "Ein Satz aus <sentence> endet nur mit Wahrscheinlichkeit 61,8 %\n"
                       "Rekursive Kategorien: <x>\n"},
        // <loop> neither ends nor is reached, so nothing it does explains the run.
        Diagnosis_case{"what the start does not reach is left out",
                       "<sentence> <x>\n<x> a\n<x> <x> <x> <x>\n<loop> <loop>\n", "",
                       "Ein Satz aus <sentence> endet nur mit Wahrscheinlichkeit 61,8 %\n"
                       "Rekursive Kategorien: <x>\n"},
        Diagnosis_case{"a ring just above critical", nearly_critical_ring_text(), "",
                       "Ein Satz aus <sentence> endet nur mit Wahrscheinlichkeit 97,3 %\n"
                       "Rekursive Kategorien: <n0>, <n10>, <n11>, <n12>, <n13>, <n14>, <n15>, <n16>, <n17>, "
                       "<n18>, und 52 weitere\n"},
        Diagnosis_case{
            "a growth no certificate shows", unshown_growth_text(), "",
            "Ob ein Satz aus <sentence> sicher endet, bleibt offen; er endet mit Wahrscheinlichkeit "
            "von mindestens 99,9 %\n"
            "Rekursive Kategorien: <n0>, <n10>, <n11>, <n12>, <n13>, <n14>, <n15>, <n16>, <n17>, "
            "<n18>, und 14 weitere\n"},
        // One use on average: it ends surely, but its expected length is infinite.
        Diagnosis_case{"critical recursion", "<sentence> <x>\n<x> a\n<x> <x> <x>\n", "",
                       "Ein Satz aus <sentence> endet sicher, ist aber im Mittel unendlich lang\n"
                       "Rekursive Kategorien: <x>\n"},
        Diagnosis_case{"a probability that rounds to 100 % is not shown as 100",
                       "<sentence> <x>\n" + repeat("<x> a\n", 10000) + repeat("<x> <x> <x>\n", 10001), "",
                       "Ein Satz aus <sentence> endet nur mit Wahrscheinlichkeit ueber 99,9 %\n"
                       "Rekursive Kategorien: <x>\n"},
        Diagnosis_case{"none of these",
                       "<sentence> <noun> <verb>\n<noun> cat\n<noun> big <noun>\n<verb> <\n<verb> x>\n"
                       "noun <never-looked-at>\n",
                       "", all_can_end + "Rekursive Kategorien: <noun>\n"},
        Diagnosis_case{
            "suggestions for the start and by case", "<Sentence> <Noun>\n<noun> cat\n<Sentence> <sentense>\n",
            "Kategorie <Noun> ist nicht definiert (benutzt in <Sentence>); gemeint ist vielleicht "
            "<noun>\n"
            "Kategorie <sentence> ist nicht definiert (Startkategorie); vielleicht ist <Sentence> falsch "
            "geschrieben\n"
            "Kategorie <sentense> ist nicht definiert (benutzt in <Sentence>); gemeint ist "
            "vielleicht <Sentence>\n",
            "Kategorie <Sentence> kann nie enden, weil <Noun> nicht definiert ist\n"},
        Diagnosis_case{"eleven of each", cycle_with_an_undefined_word(11, 2), nix_used_by(11, 2),
                       first_ten(2, " kann nie enden\n") + "und 2 weitere Kategorien\n"},
        Diagnosis_case{"200,000 of each", cycle_with_an_undefined_word(200'000, 6), nix_used_by(200'000, 6),
                       first_ten(6, " kann nie enden\n") + "und 199991 weitere Kategorien\n"},
        Diagnosis_case{"eleven undefined words",
                       [] {
                           // Each rule of <x> consists of one undefined word, so all eleven have
                           // the same single user and the list of words, not that of users, is
                           // what overflows. The other report names just the first of them,
                           // <undefined00>, as the reason.
                           std::string text = "<sentence> <x>\n";
                           for (int i = 0; i < 11; ++i) text += "<x> " + numbered("undefined", i) + "\n";
                           return text;
                       }(),
                       [] {
                           std::string text;
                           for (int i = 0; i < 10; ++i)
                               text += "Kategorie " + numbered("undefined", i) +
                                       " ist nicht definiert (benutzt in <x>)\n";
                           // One left over takes the singular "Kategorie"; the other cases, with
                           // two or more left, expect "Kategorien".
                           return text + "und 1 weitere Kategorie\n";
                       }(),
                       "Kategorie <sentence> kann nie enden, weil <undefined00> nicht definiert ist\n"
                       "Kategorie <x> kann nie enden, weil <undefined00> nicht definiert ist\n"},
        Diagnosis_case{"eleven recursive categories",
                       [] {
                           // Every <r..> either ends or becomes its successor and itself, with
                           // equal chance. That is two uses half of the time, one on average, the
                           // critical point where a sentence ends surely but has no finite mean
                           // length. The modulo closes the ring, though each category is recursive
                           // by itself already.
                           std::string text = "<sentence> " + numbered("r", 0) + "\n";
                           for (int i = 0; i < 11; ++i)
                               text += numbered("r", i) + " end\n" + numbered("r", i) + " " +
                                       numbered("r", (i + 1) % 11) + " " + numbered("r", i) + "\n";
                           return text;
                       }(),
                       "",
                       "Ein Satz aus <sentence> endet sicher, ist aber im Mittel unendlich lang\n"
                       "Rekursive Kategorien: <r00>, <r01>, <r02>, <r03>, <r04>, <r05>, <r06>, "
                       "<r07>, <r08>, <r09>, und 1 weitere\n"},
        Diagnosis_case{"a shortest sentence of 2^40 words", doubling(40, "<a0> w\n"), "",
                       "Jeder Satz hat mindestens 1099511627776 Woerter; erlaubt sind 4000000\n"
                       "Jeder Satz hat mindestens 1099511627776 Zeichen in seinen Woertern; erlaubt sind "
                       "128000000\n"
                       "Jeder Satz braucht mindestens 2199023255552 Ersetzungen von Kategorien; erlaubt sind "
                       "20000000\n"},
        Diagnosis_case{"too many characters, though few words",
                       doubling(20, "<a0> " + std::string(200, 'c') + "\n"), "",
                       "Jeder Satz hat mindestens 209715200 Zeichen in seinen Woertern; erlaubt sind "
                       "128000000\n"},
        Diagnosis_case{"the fewest characters need more words, and fit",
                       doubling(20, "<a0> " + std::string(200, 'c') + "\n<a0> a b c\n"), "",
                       all_can_end + "Rekursive Kategorien: keine\n"},
        Diagnosis_case{"no words, but too many expansions", doubling(25, "<a0>\n"), "",
                       "Jeder Satz braucht mindestens 67108864 Ersetzungen von Kategorien; erlaubt sind "
                       "20000000\n"},
        Diagnosis_case{
            "counts past what 64 bits hold",
            [] {
                // Each of the 100 levels multiplies by four, so the count passes 64 bits after 32
                // of them, as 4^32 = 2^64. The whole is 4^100 = 2^200, about 1.6 * 10^60 words of
                // one letter each. The expansions are the sum of all powers up to 4^100, about 2.1
                // * 10^60.
                std::string text = "<sentence> <l0>\n<l100> w\n";
                for (int i = 0; i < 100; ++i) {
                    const std::string next = "<l" + std::to_string(i + 1) + ">";
                    text +=
                        "<l" + std::to_string(i) + "> " + next + " " + next + " " + next + " " + next + "\n";
                }
                return text;
            }(),
            "",
            // 4^100 words, a third more expansions: past 10^60, short of 10^61
            "Jeder Satz hat mehr als 10^60 Woerter; erlaubt sind 4000000\n"
            "Jeder Satz hat mehr als 10^60 Zeichen in seinen Woertern; erlaubt sind 128000000\n"
            "Jeder Satz braucht mehr als 10^60 Ersetzungen von Kategorien; erlaubt sind 20000000\n"},
        Diagnosis_case{"each bound can be met, but not all at once", bounds_apart(), "",
                       "Kein Satz haelt die Grenzen fuer Woerter (4000000) und Ersetzungen von Kategorien "
                       "(20000000) zugleich ein\n"},
        // <C> fits, but no sentence found does.
        Diagnosis_case{
            "no sentence found fits, and none is ruled out",
            three_ways(doubling_lines("D", 15, repeat(" w", 110)), doubling_lines("E", 23, "")), "",
            "Keiner der sparsamsten Saetze haelt die Grenzen fuer Woerter (4000000), Zeichen "
            "(128000000) und Ersetzungen von Kategorien (20000000) zugleich ein; vielleicht tut es "
            "kein Satz\n" +
                all_can_end + "Rekursive Kategorien: keine\n"},
        Diagnosis_case{"a byte-order mark", bom + "<sentence> hallo\n<x> <fehlt>\n",
                       "Kategorie <fehlt> ist nicht definiert (benutzt in <x>)\n"
                       "Kategorie <sentence> ist nicht definiert (Startkategorie)\n"
                       "Die Datei beginnt mit einer Byte-Order-Mark (EF BB BF); sie wurde Teil des ersten "
                       "Wortes <sentence>\n",
                       "Kategorie <x> kann nie enden, weil <fehlt> nicht definiert ist\n"},
        Diagnosis_case{"a byte-order mark that hid no category", bom + "hallo <b>\n<sentence> <c>\n",
                       "Kategorie <c> ist nicht definiert (benutzt in <sentence>)\n",
                       "Kategorie <sentence> kann nie enden, weil <c> nicht definiert ist\n"},
        Diagnosis_case{"a byte-order mark hiding a category defined later",
                       bom + "<sentence> hallo\n<sentence> <fehlt>\n",
                       "Kategorie <fehlt> ist nicht definiert (benutzt in <sentence>)\n",
                       "Kategorie <sentence> kann nie enden, weil <fehlt> nicht definiert ist\n"},
        Diagnosis_case{"a byte-order mark on its own", bom + " <sentence> hallo\n",
                       "Kategorie <sentence> ist nicht definiert (Startkategorie, benutzt in "
                       "\\xef\\xbb\\xbf)\n"
                       "Die Datei beginnt mit einer Byte-Order-Mark (EF BB BF); sie wurde ein Wort fuer "
                       "sich\n",
                       all_can_end + "Rekursive Kategorien: keine\n"},
        undefined_in_start("a name of 40 bytes is shown whole", forty_bytes, forty_bytes),
        undefined_in_start("one of 41 is cut", forty_one_bytes, "<abcdefghijklmnopq...wxyzABCDEFGHIJKLM>"),
        // <c> comes first in the grammar, <d> first in the file; <d> names <oops> twice.
        Diagnosis_case{"an undefined word of several categories, twice in one",
                       "<sentence> <d> <c>\n<c> x\n<d> <oops> <oops>\n<c> <oops>\n",
                       "Kategorie <oops> ist nicht definiert (benutzt in <c>, <d>)\n",
                       "Kategorie <d> kann nie enden, weil <oops> nicht definiert ist\n"
                       "Kategorie <sentence> kann nie enden, weil <oops> nicht definiert ist\n"},
        Diagnosis_case{"long names are cut between characters", "<sentence> <" + two_byte_letters(30) + ">\n",
                       "Kategorie <" + two_byte_letters(8) + "..." + two_byte_letters(8) +
                           "> ist nicht definiert (benutzt in <sentence>)\n",
                       "Kategorie <sentence> kann nie enden, weil <" + two_byte_letters(8) + "..." +
                           two_byte_letters(8) + "> nicht definiert ist\n"},
        // Stray bytes are characters of their own: the cut keeps the brackets.
        Diagnosis_case{"long names of stray bytes", "<sentence> <" + std::string(60, '\x9b') + ">\n",
                       "Kategorie <" + repeat("\\x9b", 17) + "..." + repeat("\\x9b", 17) +
                           "> ist nicht definiert (benutzt in <sentence>)\n",
                       "Kategorie <sentence> kann nie enden, weil <" + repeat("\\x9b", 17) + "..." +
                           repeat("\\x9b", 17) + "> nicht definiert ist\n"}),
    case_name);

// The most that can be said, in names as long as a line of the file allows: twelve
// undefined words, each used by twelve endless categories and one edit from a
// defined category, a byte-order mark, and no <sentence>.
TEST(Diagnosis, StaysShortWhateverTheNames) {
    // Starting at 10 keeps the number at two or three digits, for 254 or 255 bytes with the
    // brackets. The number also keeps the names distinct, although their first 251 bytes are the
    // same for each kind.
    const auto name = [](char kind, int i) {
        return "<" + std::string(250, kind) + std::to_string(10 + i) + ">";
    };
    Grammar g;
    for (int word = 0; word < 12; ++word) {
        // 12 * word + user gives every word its own twelve users, 144 in all. Each user has one
        // rule holding only the undefined word, so it cannot end. As there is no <sentence> to
        // reach them from, all 144 count as endless.
        for (int user = 0; user < 12; ++user) g[name('c', 12 * word + user)].push_back({name('u', word)});
        std::string near = name('u', word);
        // Index 0 is the bracket, so this replaces the first letter only. The defined name is then
        // one substitution away from the undefined word and must turn up as its suggestion.
        near[1] = 'd';
        g[near] = {{"x"}};
    }
    // The mark is part of this defined name, which brings out the extra line about it. The name
    // behind the mark is not <sentence>, so the start stays undefined and makes a thirteenth
    // missing category.
    g[bom + "<" + std::string(250, 's') + ">"] = {{"x"}};
    std::ostringstream undefined, runaway;
    explain_undefined(undefined, g);
    explain_runaway(runaway, g);
    for (const std::string& said : {undefined.str(), runaway.str()}) {
        // The byte limit holds only if long names are cut and lists of users stop at ten. Twelve
        // lines are ten categories, the line counting the rest and the one on the byte-order mark.
        EXPECT_LE(said.size(), 7U * 1024) << said;
        EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 12) << said;
    }
    EXPECT_NE(undefined.str().find("gemeint ist vielleicht <duuuuuuu"), std::string::npos) << undefined.str();
    EXPECT_NE(undefined.str().find("Byte-Order-Mark"), std::string::npos);
    // Of the twelve users of a word ten are named. Likewise ten of the thirteen undefined
    // categories get a line, which leaves 3, and ten of the 144 endless ones, which leaves 134.
    EXPECT_NE(undefined.str().find(", und 2 weitere)"), std::string::npos);
    EXPECT_NE(undefined.str().find("\nund 3 weitere Kategorien\n"), std::string::npos);
    EXPECT_NE(runaway.str().find("\nund 134 weitere Kategorien\n"), std::string::npos) << runaway.str();
}

TEST(Min_expansions, CountsTheCheapestWords) {
    const Grammar g = grammar_of_text(
        "<sentence> <a> <a> x\n<a> <b> <b>\n<a> p q r s t\n<b> y\n<b> <b> y\n<loop> <loop>\n<bad> "
        "<undefined>\n"
        "plain <a>\n");
    // The values are words of the shortest text, not steps. <b> needs 1, so <a> takes <b> <b> for
    // 2 rather than the five plain words, and <sentence> comes to 2 + 2 + 1 = 5. A loop without
    // exit and a rule with an undefined word both give never_ends. A category without brackets has
    // an entry too.
    const std::map<std::string, std::size_t> expected = {
        {"<sentence>", 5},     {"<a>", 2},  {"<b>", 1}, {"<loop>", never_ends},
        {"<bad>", never_ends}, {"plain", 2}};
    EXPECT_EQ(min_expansions(g), expected);
}

TEST(Min_expansions, SaturatesInsteadOfOverflowing) {
    // Only the last link ends. The links above it multiply by four each, far past what std::size_t
    // holds.
    Grammar g = {{"<l100>", {{"w"}}}};
    for (int i = 0; i < 100; ++i)
        g["<l" + std::to_string(i) + ">"] = {Rule(4, "<l" + std::to_string(i + 1) + ">")};  // 4^100 words
    // The sum stops one short of never_ends, so a huge but finite length can still be told from a
    // category that cannot end. A wrapped sum could look small, and one that reached never_ends
    // would report the category as endless.
    EXPECT_EQ(min_expansions(g).at("<l0>"), never_ends - 1);
}

TEST(Recursive_categories, FindsCyclesOfAnyLengthAndSelfReference) {
    // <a>, <b> and <c> form a cycle of three, and <self> one of its own. <tail> only leads into a
    // cycle and is not on one. Words without brackets are plain text, so neither "a" in <plainref>
    // nor the rule that repeats its own name makes a recursion.
    const Grammar g = grammar_of_text(
        "<sentence> <a>\n<a> <b>\n<b> <c>\n<c> <a>\n<c> end\n<self> <self>\n<self> x\n<tail> <a>\n"
        "<plainref> a\nnot-bracketed not-bracketed\n");
    EXPECT_EQ(recursive_categories(g), (std::vector<std::string>{"<a>", "<b>", "<c>", "<self>"}));
}

TEST(Recursive_categories, HandlesALongChainWithoutRecursion) {
    // Each category names just the next one, so a search that recursed once per category would go
    // some 200000 calls deep and could exhaust the stack.
    Grammar g = {{"<c0>", {{"<c1>"}}}};
    for (int i = 1; i < 200000; ++i)
        g["<c" + std::to_string(i) + ">"] = {{"<c" + std::to_string(i + 1) + ">"}};
    // The last link goes back to <c0> and turns the chain into one ring. All 200001 categories, 0
    // to 200000, are then recursive, and as no rule offers a way out, none can end.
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
    // The categories compete with each other: <nouns> is one edit from <noun>, and <Adjektiv>
    // resembles <adjective>, so the search has to rank and not just accept. Counting characters
    // matters for <n\xc3\xb6un>: it is four characters and one substitution from <noun>, but in
    // bytes it would be two edits with only one allowed.
    const Grammar g = grammar_of_text(
        "<sentence> x\n<noun> a\n<verb> b\n<Adjektiv> c\nnoum plain\n<nouns> d\n<ab> e\n<adjective> f\n");
    EXPECT_EQ(nearest_category(g, GetParam().word), GetParam().nearest);
}

// A word of n characters between its brackets may be max(1, n / 3) edits and
// fewer than n away; a swap of neighbours is one edit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Nearest,
    ::testing::Values(Nearest_case{"one swapped pair", "<nuon>", "<noun>"},
                      Nearest_case{"one letter off", "<nour>", "<noun>"},
                      Nearest_case{"two edits of four letters is too far", "<vrb_>", ""},
                      Nearest_case{"two swaps of nine letters", "<ajdectiev>", "<adjective>"},
                      Nearest_case{"three edits of nine letters", "<adjxctxvx>", "<adjective>"},
                      Nearest_case{"four edits of nine letters is too far", "<xdjxctxvx>", ""},
                      Nearest_case{"case alone, however many letters", "<ADJEKTIV>", "<Adjektiv>"},
                      Nearest_case{"a missing bracket counts as an edit", "<noun", "<noun>"},
                      Nearest_case{"plain names are never suggested", "<noum>", "<noun>"},
                      Nearest_case{"two letters, one off", "<xb>", "<ab>"},
                      Nearest_case{"one letter is never near another", "<a>", ""},
                      Nearest_case{"characters, not bytes", "<n\xc3\xb6un>", "<noun>"},
                      Nearest_case{"nothing near", "<completely_else>", ""}),
    case_name);

// Every bracketed word no category defines, reached or not, with its users in
// the grammar's order, each once; the start when it is missing.
TEST(Undefined_categories, NamesEachUserOnceInTheGrammarsOrder) {
    using Users = std::map<std::string, std::vector<std::string>>;
    // In the first case <a> names <oops> three times over two rules yet is listed once, and it
    // comes before <sentence> although it stands later in the text. "plain" comes last because '<'
    // sorts before letters. <nix lacks its closing bracket, so it is an ordinary word, as are "a>"
    // and "<" in the last case.
    const struct {
        const char* what;
        std::string grammar;
        Users undefined;
    } cases[] = {
        {"several users, one of them plain",
         "<sentence> <b> <oops>\n<a> <oops> x <oops>\n<a> <oops>\n<b> <gone> <a>\nplain <oops> <nix\n"
         "<z> <b>\n",
         {{"<gone>", {"<b>"}}, {"<oops>", {"<a>", "<sentence>", "plain"}}}},
        {"the start used but missing",
         "<z> <sentence>\n<y> <sentence> <sentence>\n",
         {{"<sentence>", {"<y>", "<z>"}}}},
        {"the start missing and unused", "<a> b\n", {{"<sentence>", {}}}},
        {"nothing undefined", "<sentence> <a> a>\n<a> <\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(undefined_categories(grammar_of_text(c.grammar)), c.undefined) << c.what;
}

// Case alone makes names near however many letters differ, but only letters:
// the bytes just beside A-Z and a-z are not letters. An edit allowance counts
// characters, so a letter of two bytes is still one.
TEST(Near_enough, CaseAtTheEndsOfTheAlphabetAndCharactersNotBytes) {
    // '@' and '`' are 32 apart, just as 'A' and 'a' are, and so are '[' and '{'. Folding case by
    // flipping that bit without a range check would call those pairs equal; as real substitutions
    // they are six edits where two are allowed. In the last case three letters differ, one more
    // than six characters permit.
    const struct {
        const char* word;
        const char* name;
        bool near;
    } cases[] = {
        {"<AAAAAA>", "<aaaaaa>", true},
        {"<ZZZZZZ>", "<zzzzzz>", true},
        {"<aZaZaZ>", "<AzAzAz>", true},
        {"<@@@@@@>", "<``````>", false},
        {"<[[[[[[>", "<{{{{{{>", false},
        {"<\xc3\xa4>", "<\xc3\xb6>", false},                          // one character: no edit allowed
        {"<\xc3\xa4\xc3\xb6\xc3\xbc>", "<\xc3\xa4\xc3\xb6x>", true},  // one edit of three
        // Six characters allow two edits, not the four that twelve bytes would.
        {"<\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4>", "<\xc3\xa4\xc3\xa4\xc3\xa4xyz>", false},
    };
    // The first argument is the word whose length sets the allowance, the second the name it is
    // held against. Swapping them can change the answer when the lengths differ.
    for (const auto& c : cases) EXPECT_EQ(near_enough(c.word, c.name), c.near) << c.word << " " << c.name;
}

}  // namespace

namespace {

// A name as its characters, each one UTF-8 sequence.
using Spelling = std::vector<std::string>;

// The search under test takes plain bytes, while the reference below works on characters. Both
// start from the same spelling, so the reference does not need to decode UTF-8.
std::string text_of(const Spelling& s) {
    std::string text;
    for (const std::string& c : s) text += c;
    return text;
}

// The edits from a to b by the whole table: insertions, deletions, substitutions
// and swaps of neighbours, each one.
std::size_t plain_edits(const Spelling& a, const Spelling& b) {
    // d[i][j] is the number of edits from the first i characters of a to the first j of b. The
    // first row and column are pure insertions and deletions. Filling row by row guarantees that
    // the cells above, to the left and two back are ready when they are read.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min(
                {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap reaches back two characters in both names, hence the guard on i and j. From
            // "nuon" to "noun" it costs 1 where two substitutions would cost 2. A swapped pair is
            // not edited again, so "ca" to "abc" takes 3.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

bool plain_case_only(const std::string& a, const std::string& b) {
    // Only the ASCII letters are folded, by explicit range and without the locale. The bytes of a
    // two-byte letter lie outside the range and stay as they are, so two such letters that differ
    // in case count as different.
    const auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return lower(a) == lower(b);
}

// How near b is to the word a, or SIZE_MAX when not near enough: by the rule alone.
std::size_t plain_nearness(const Spelling& a, const Spelling& b) {
    // A name is not near itself. This has to come before the test for case, which would give equal
    // names a 0 and make every name its own best match, since the lists compared here contain the
    // word too.
    if (a == b) return SIZE_MAX;
    if (plain_case_only(text_of(a), text_of(b))) return 0;
    // The check on the size also keeps front() and back() off an empty spelling.
    const bool brackets = a.size() >= 2 && a.front() == "<" && a.back() == ">";
    const std::size_t n = a.size() - (brackets ? 2 : 0);
    // Integer division gives two to five characters one edit, six two and nine three; a single
    // character gets none, as any other letter would be near it. Only the word a sets the limit,
    // so nearness has a direction: two edits are allowed from a word of six characters but not
    // from one of five.
    const std::size_t allowed = n <= 1 ? 0 : std::max<std::size_t>(1, n / 3);
    const std::size_t edits = plain_edits(a, b);
    return edits <= allowed ? edits : SIZE_MAX;
}

// Names of 1 to 150 characters, ASCII letters of both cases and two-byte ones,
// each a few random edits away from one of a few stems, with a fixed seed.
std::vector<Spelling> generated_names() {
    // The seed makes a run repeatable with one standard library, but the distributions may draw
    // other values with another, so the checks must not rely on particular names. Any added or
    // removed draw shifts all the names after it.
    std::mt19937 draw(7);
    const std::vector<std::string> alphabet = {"a", "b", "c", "A", "B", "\xc3\xb6", "\xc3\xa9", "_"};
    // The upper limit 7 is the last index of `alphabet` and has to follow its size.
    const auto any = [&]() { return alphabet[std::uniform_int_distribution<std::size_t>(0, 7)(draw)]; };
    std::vector<Spelling> names;
    // The lengths 63, 64 and 65 lie around the block of 64 characters that the comparison takes at
    // a time, and 100 and 150 need more than one block. Ten lengths with twelve variants each make
    // 120 names.
    for (const std::size_t length : {1, 2, 4, 9, 30, 63, 64, 65, 100, 150}) {
        Spelling stem;
        for (std::size_t i = 0; i < length; ++i) stem.push_back(any());
        for (int variant = 0; variant < 12; ++variant) {
            Spelling s = stem;
            // The number of edits may exceed what the length allows by two: up to 5 for nine
            // characters, where 3 are near. So both near and too distant names arise around one
            // stem.
            const int edits = std::uniform_int_distribution<int>(0, static_cast<int>(length / 3) + 2)(draw);
            // Deletions can empty a short name. The check stops the loop then, because s.size() -
            // 1 would wrap and give a position outside the name.
            for (int e = 0; e < edits && !s.empty(); ++e) {
                const std::size_t at = std::uniform_int_distribution<std::size_t>(0, s.size() - 1)(draw);
                switch (std::uniform_int_distribution<int>(0, 3)(draw)) {
                    case 0:
                        s[at] = any();
                        break;
                    case 1:
                        s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), any());
                        break;
                    case 2:
                        s.erase(s.begin() + static_cast<std::ptrdiff_t>(at));
                        break;
                    default:
                        // At the last character there is no neighbour to swap with, and the edit
                        // is dropped.
                        if (at + 1 < s.size()) std::swap(s[at], s[at + 1]);
                }
            }
            // Every third variant stays without brackets, so bare and bracketed forms of one stem
            // meet. This exercises both ways of counting the length and brackets that count as
            // edits.
            if (variant % 3 != 0) {
                s.insert(s.begin(), "<");
                s.push_back(">");
            }
            names.push_back(s);
        }
    }
    return names;
}

// By the rule alone: the nearest of all to spellings[i], first among equals, and
// the first that spellings[i] is near enough to; none past the end.
struct Expected {
    std::size_t nearest;
    std::size_t first_near;
};

Expected expected_for(const std::vector<Spelling>& spellings, std::size_t i) {
    Expected e{spellings.size(), spellings.size()};
    std::size_t best = SIZE_MAX;
    for (std::size_t k = 0; k < spellings.size(); ++k) {
        const std::size_t nearness = plain_nearness(spellings[i], spellings[k]);
        // The strict comparison keeps the earliest of equally near names, and since `best` starts
        // at SIZE_MAX, a name that is not near enough is never taken. The comma puts both
        // assignments under the condition.
        if (nearness < best) best = nearness, e.nearest = k;
        // The arguments are turned round here: spellings[k] is the word and sets the allowance,
        // spellings[i] the name. Reusing `nearness` would be wrong where the two lengths allow
        // different numbers of edits.
        if (e.first_near == spellings.size() && plain_nearness(spellings[k], spellings[i]) != SIZE_MAX)
            e.first_near = k;
    }
    return e;
}

// The search by index and filters gives what comparing every pair by the rule gives.
TEST(NearNames, AgreeWithComparingEveryPair) {
    const std::vector<Spelling> spellings = generated_names();
    std::vector<std::string> texts;
    std::vector<const std::string*> names;
    // `names` points into `texts`, so `texts` must not reallocate while it is filled; that would
    // leave the earlier pointers dangling. The reservation has to cover every spelling.
    texts.reserve(spellings.size());
    names.reserve(spellings.size());
    for (const Spelling& s : spellings) names.push_back(&texts.emplace_back(text_of(s)));
    const std::vector<const std::string*> nearest = nearest_names(names, names);
    const std::vector<const std::string*> first = first_near_words(names, names);
    // An index past the end means that nothing is near, which the functions under test express as
    // a null pointer.
    const auto at = [&](std::size_t k) { return k < names.size() ? names[k] : nullptr; };
    std::size_t found = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Expected e = expected_for(spellings, i);
        // These compare pointers, not texts. When two entries are equally near or even spelled
        // alike, the search has to return the very one that comes first in the list.
        EXPECT_EQ(nearest[i], at(e.nearest)) << texts[i];
        EXPECT_EQ(first[i], at(e.first_near)) << texts[i];
        // Without a nearest name the word is compared with itself, which must not be near either.
        // This also avoids dereferencing the null pointer that `at` would return.
        EXPECT_EQ(near_enough(texts[i], *at(e.nearest == names.size() ? i : e.nearest)),
                  nearest[i] != nullptr);
        found += nearest[i] != nullptr ? 1 : 0;
    }
    // If all names were near or none were, the comparison above could pass without testing one
    // side of the rule.
    EXPECT_GT(found, names.size() / 2);  // the set has near names to find, not only far ones
    EXPECT_LT(found, names.size());
}

// 33 swaps of neighbours are as far as a name of 100 letters may be, wherever
// they fall, the 22nd across the 64th letter; one more is too far.
TEST(NearNames, CountEverySwapOnce) {
    std::string stem;
    // The letters repeat as abcabc, so two neighbours always differ and each swap really changes
    // the name.
    for (std::size_t i = 0; i < 100; ++i) stem += static_cast<char>('a' + i % 3);
    std::string swapped = stem;
    // The swaps start at 0, 3, 6 and so on up to 96, which makes 33, and 100 / 3 allows 33. The
    // 22nd exchanges positions 63 and 64. Counted as two substitutions each, they would come to
    // 66.
    for (std::size_t i = 0; i + 1 < stem.size(); i += 3) std::swap(swapped[i], swapped[i + 1]);
    EXPECT_TRUE(near_enough("<" + stem + ">", "<" + swapped + ">"));
    // The loop left positions 98 and 99 alone, so this is a separate 34th swap and does not undo
    // an earlier one.
    std::swap(swapped[98], swapped[99]);
    EXPECT_FALSE(near_enough("<" + stem + ">", "<" + swapped + ">"));
}

// A swap of neighbours is one edit wherever it falls, also across the 64
// characters that the comparison takes at a time: a long name with as many
// swaps as it is allowed edits is near, one more swap is not.
TEST(Near_enough, SwapsCountOneEditAnywhereInALongName) {
    std::string inner;
    // Brackets are left out so that the only ones are those at the ends. Counting up from '!' past
    // them, 68 characters end at 'f', well inside ASCII, so each is a single byte.
    for (char c = '!'; inner.size() < 68; ++c)
        if (c != '<' && c != '>') inner += c;    // no character twice, so that each swap is one edit
    const std::string word = "<" + inner + ">";  // 68 characters between the brackets: 22 edits
    std::string name = word;
    // Index 0 is the bracket, so the positions here are one higher than in `inner`. The pairs
    // begin at 3, 6 and so on to 66 and do not overlap, which keeps every swap a separate edit.
    for (std::size_t at = 3; at <= 66; at += 3) std::swap(name[at], name[at + 1]);  // 22, one at 63 and 64
    EXPECT_TRUE(near_enough(word, name));
    // Both names have 68 characters between their brackets and so the same allowance; the answer
    // has to be the same in both directions.
    EXPECT_TRUE(near_enough(name, word));
    // Positions 1 and 2 lie before the first pair and are still untouched, so this makes 23 edits
    // where 68 / 3 = 22 are allowed.
    std::swap(name[1], name[2]);
    EXPECT_FALSE(near_enough(word, name));
}

}  // namespace
