// SPDX-License-Identifier: MIT
// The file reader and the listing: the file rules, byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "captured_streams.h"
#include "case_name.h"
#include "core/messages.h"
#include "grammar.h"
#include "scratch_folder.h"

namespace {

// Feeds the reader small and large files and pins down the listing, the warnings and the grammar
// it makes of them. The Reader fixture writes a text to a scratch file, reads it back with both
// streams captured and hands all three results to the test. Parameterised cases cover what a line
// may hold, and single tests cover cut lines, large files and files that cannot be opened or read.
// The last tests need no file: they check the messages' wording, the escaping of names, and when
// the listing flushes.
struct Read_result {
    Grammar grammar;
    std::string out, err;
};

class Reader : public ::testing::Test {
protected:
    // Declared first because members are initialised in order of declaration: dir is taken from
    // scratch, and path from dir.
    Scratch_folder scratch;
    std::string dir = scratch.path;
    std::string path = dir + "/grammatik.txt";

    // Writes the file before the capture begins, so the streams hold just what the reading says.
    // Their texts are taken out as strings while the capture still lives. Each call uses the same
    // path, so a second call in one test replaces the first file.
    Read_result read(const std::string& content) {
        write_file(path, content);
        Captured_streams streams;
        Grammar g = read_file(path.c_str());
        return {g, streams.out.str(), streams.err.str()};
    }

    // Lines count from 1, and blank lines count too. The path is part of the text, so the warning
    // has to be built for each scratch folder.
    std::string cut_warning(int line) const {
        return "Zeile " + std::to_string(line) + " der Datei " + path +
               " ist laenger als 255 Zeichen; sie und alle folgenden Zeilen werden ignoriert\n";
    }
};

TEST_F(Reader, ListsTheMixedExampleFile) {
    const Read_result r = read(
        "<sentence> the <noun> <verb>\n"
        "<noun> cat\n"
        "\n"
        "<noun> big dog\n"
        "   \t \n"
        "<verb> sleeps\r\n"
        "<noun> cat\n"
        "<a_very_long_category> x y\n"
        "<empty>\n"
        "<verb> runs");
    // A name is padded to 12 characters and followed by a blank. After the arrow, each word brings
    // a blank and each alternative ends in " | ", so an empty alternative shows as nothing but its
    // bar. The two blank lines thus give the empty name two bars.
    EXPECT_EQ(r.out,
              "             <-  |  | \n"
              "<a_very_long_category> <- x y  | \n"
              "<empty>      <-  | \n"
              "<noun>       <- cat  | big dog  | cat  | \n"
              "<sentence>   <- the <noun> <verb>  | \n"
              "<verb>       <- sleeps  | runs  | \n");
    EXPECT_EQ(r.err, "");
    // Alternatives keep the order of the file, and a repeated one stays: "cat" stands twice under
    // <noun>, which doubles its share when one is drawn evenly by position.
    const Grammar expected = {
        {"", {{}, {}}},
        {"<a_very_long_category>", {{"x", "y"}}},
        {"<empty>", {{}}},
        {"<noun>", {{"cat"}, {"big", "dog"}, {"cat"}}},
        {"<sentence>", {{"the", "<noun>", "<verb>"}}},
        {"<verb>", {{"sleeps"}, {"runs"}}},
    };
    EXPECT_EQ(r.grammar, expected);
}

struct Line_case {
    const char* what;
    // A std::string and not a char pointer, so that a case can hold a NUL byte.
    std::string content;
    std::string listing;
};

// With the four characters of "<a> " in front, 251 makes a line of exactly 255 characters, the
// longest accepted, and 252 makes one of 256, the shortest that is cut.
const std::string x251(251, 'x');
const std::string x252(252, 'x');

// GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of
// its raw content.
void PrintTo(const Line_case& c, std::ostream* os) { *os << c.what; }

// Reader already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Reader_lines : public Reader, public ::testing::WithParamInterface<Line_case> {};

TEST_P(Reader_lines, ListsWhatTheLinesSay) {
    const Read_result r = read(GetParam().content);
    EXPECT_EQ(r.out, GetParam().listing);
    EXPECT_EQ(r.err, "");
}

// The NUL cases pass their length (16 and 7), as the constructor would otherwise stop at the NUL.
// Padding counts bytes, not letters: the two-byte name \xC3\xA4 gets ten blanks to fill 12 and
// then the separating one. It sorts last because bytes compare as unsigned.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reader_lines,
    ::testing::Values(
        Line_case{"empty file", "", ""}, Line_case{"category alone", "<x>\n", "<x>          <-  | \n"},
        Line_case{"two blank lines", "\n\n", "             <-  |  | \n"},
        Line_case{"surrounding and repeated white space", "  <a>   b\t\tc  \n", "<a>          <- b c  | \n"},
        Line_case{"every C white space byte but line feed", "<a>\vb\fc\rd\te f\n",
                  "<a>          <- b c d e f  | \n"},
        Line_case{"same line twice", "<a> b\n<a> b\n", "<a>          <- b  | b  | \n"},
        Line_case{"CR LF line end", "<a> b\r\n<a> c\r\n", "<a>          <- b  | c  | \n"},
        Line_case{"NUL ends the line", std::string("<a> b\0c d\n<a> e\n", 16),
                  "<a>          <- b  | e  | \n"},
        Line_case{"NUL first", std::string("\0<a> b\n", 7), "             <-  | \n"},
        Line_case{"255 characters", "<a> " + x251 + "\n", "<a>          <- " + x251 + "  | \n"},
        Line_case{"255 characters, no final line feed", "<a> " + x251, "<a>          <- " + x251 + "  | \n"},
        Line_case{"byte-wise order", "<a> 1\n<Z> 2\n<nouns> 3\n<noun> 4\n\xC3\xA4 5\n<z> 6\n\n",
                  "             <-  | \n"
                  "<Z>          <- 2  | \n"
                  "<a>          <- 1  | \n"
                  "<noun>       <- 4  | \n"
                  "<nouns>      <- 3  | \n"
                  "<z>          <- 6  | \n"
                  "\xC3\xA4           <- 5  | \n"},
        Line_case{"names around the field width", "<eleven_11> a\n<exactly_12> b\n<thirteen_13> c\n",
                  "<eleven_11>  <- a  | \n"
                  "<exactly_12> <- b  | \n"
                  "<thirteen_13> <- c  | \n"},
        Line_case{"brackets mean nothing to the reader", "noun cat\n> <\n",
                  ">            <- <  | \n"
                  "noun         <- cat  | \n"}),
    case_name);

TEST_F(Reader, LineOf256CharactersEndsTheReadingWithAWarning) {
    const Read_result r = read("<a> b\n<a> " + x252 + "\n<a> c\n");
    EXPECT_EQ(r.out, "<a>          <- b  | \n");
    EXPECT_EQ(r.err, cut_warning(2));
    EXPECT_EQ(r.grammar, (Grammar{{"<a>", {{"b"}}}}));
}

TEST_F(Reader, LongLastLineWithoutLineFeedIsCutToo) {
    const Read_result r = read("<a> b\n\n<a> " + x252);
    EXPECT_EQ(r.out, "             <-  | \n<a>          <- b  | \n");
    EXPECT_EQ(r.err, cut_warning(3));
}

TEST_F(Reader, LongFirstLineLeavesAnEmptyGrammar) {
    const Read_result r = read(std::string(300, 'y') + "\n<a> b\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, cut_warning(1));
    EXPECT_TRUE(r.grammar.empty());
}

// Files far larger than one read, with lines of every length up to 255 falling
// across the places where one read ends and the next begins.
TEST_F(Reader, LargeFilesReadLikeTheirText) {
    std::string text;
    // The longest line has a two-digit category: "<c55> " is 6 characters and 249 more make 255,
    // so no line is cut. Where i % 250 is 0, the alternative is empty.
    for (int i = 0; text.size() < 300'000; ++i)
        text +=
            "<c" + std::to_string(i % 97) + "> " + std::string(static_cast<std::size_t>(i % 250), 'w') + "\n";
    // The stream reader serves as the reference for the file reader.
    std::istringstream in(text);
    const Grammar expected = read_grammar(in);
    const Read_result r = read(text);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.grammar, expected);
    text.pop_back();  // a last line without line feed
    EXPECT_EQ(read(text).grammar, expected);
}

TEST_F(Reader, LongLineBeyondTheFirstReadIsFoundWithItsNumber) {
    std::string text;
    int lines = 0;
    // Each line takes 205 bytes, so the loop stops after 342 lines at 70110 bytes, and the long
    // line is number 343.
    for (; text.size() < 70'000; ++lines) text += "<a> " + std::string(200, 'b') + "\n";
    const Read_result r = read(text + "<a> " + x252 + "\n<a> c\n");
    EXPECT_EQ(r.err, cut_warning(lines + 1));
    // An assertion that ends the test, since at() below would throw if <a> were absent.
    ASSERT_EQ(r.grammar.size(), 1U);
    EXPECT_EQ(r.grammar.at("<a>").size(), static_cast<std::size_t>(lines));
}

TEST_F(Reader, MissingFileIsReportedAndGivesNothing) {
    Captured_streams streams;
    // Calls read_file directly, because read() would first create the file.
    const Grammar g = read_file((path + ".missing").c_str());
    EXPECT_TRUE(g.empty());
    EXPECT_EQ(streams.out.str(), "");
    EXPECT_EQ(streams.err.str(),
              "Fehler beim Oeffnen der Datei " + path + ".missing\nDie Datei existiert nicht\n");
}

TEST(Open_error_reason, IsGermanForTheCommonCausesElseTheCLibrarysText) {
    EXPECT_EQ(open_error_reason(ENOENT), "Die Datei existiert nicht");
    EXPECT_EQ(open_error_reason(EACCES), "Keine Berechtigung zum Lesen der Datei");
    EXPECT_EQ(open_error_reason(ENOMEM), "Nicht genug Speicher");
    EXPECT_EQ(open_error_reason(ELOOP), std::strerror(ELOOP));
}

// What messages, findings and pictures show of a name: no byte that steers a
// terminal or hides, and no two names shown alike.
TEST(Escaped, ShowsControlsInvisiblesAndStrayBytesSoThatNoNameCanPassForAnother) {
    // Every byte to be hidden becomes \x and two lower-case hex digits, and a backslash is doubled
    // so that the result stays unambiguous. Some literals are split because a hex escape takes in
    // every hex digit after it: \x9b followed by 2 would be read as one number.
    const std::pair<std::string, std::string> cases[] = {
        {"<noun>", "<noun>"},
        {"<\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80>", "<\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80>"},
        {"<\x1b[31mred>", "<\\x1b[31mred>"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1f\x7f\t\r", "\\x1f\\x7f\\x09\\x0d"},
        {"a\\x41", "a\\\\x41"},  // a backslash and x41 is not the byte 0x41
        // C1 controls as characters and as stray bytes: U+009B is a terminal's CSI
        {"<x\xc2\x9b"
         "2J\xc2\x9bH>",
         "<x\\xc2\\x9b2J\\xc2\\x9bH>"},
        {"\xc2\x80\xc2\x9f\xc2\xa0", "\\xc2\\x80\\xc2\\x9f\xc2\xa0"},  // U+00A0 is seen
        {"<\x9b"
         "2J>",
         "<\\x9b2J>"},
        // invisible and direction characters, each at the ends of its range
        {"\xef\xbb\xbf<sentence>", "\\xef\\xbb\\xbf<sentence>"},
        {"\xc2\xad\xc2\xac\xc2\xae", "\\xc2\\xad\xc2\xac\xc2\xae"},
        {"\xe2\x80\x8a\xe2\x80\x8b\xe2\x80\x8f\xe2\x80\x90",
         "\xe2\x80\x8a\\xe2\\x80\\x8b\\xe2\\x80\\x8f\xe2\x80\x90"},
        {"\xe2\x80\xa7\xe2\x80\xa8\xe2\x80\xae\xe2\x80\xaf",
         "\xe2\x80\xa7\\xe2\\x80\\xa8\\xe2\\x80\\xae\xe2\x80\xaf"},
        {"\xe2\x81\x9f\xe2\x81\xa0\xe2\x81\xa4\xe2\x81\xa5",
         "\xe2\x81\x9f\\xe2\\x81\\xa0\\xe2\\x81\\xa4\xe2\x81\xa5"},
        {"\xe2\x81\xa6\xe2\x81\xaf\xe2\x81\xb0", "\\xe2\\x81\\xa6\\xe2\\x81\\xaf\xe2\x81\xb0"},
        // bytes that are not UTF-8, and what XML text cannot hold
        {"\xff\xc3", "\\xff\\xc3"},                             // a stray byte, a cut sequence
        {"\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},  // overlong, a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},           // past U+10FFFF
        {"\xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd", "\\xef\\xbf\\xbe\\xef\\xbf\\xbf\xef\xbf\xbd"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(escaped(name), shown) << shown;
    // The line feed in the path is escaped, while the message keeps its own two.
    EXPECT_EQ(open_failure("a\nb", ENOENT),
              "Fehler beim Oeffnen der Datei a\\x0ab\nDie Datei existiert nicht\n");
}

TEST_F(Reader, ReadErrorIsReportedLikeACut) {
    std::filesystem::create_directory(path);  // opens, but every read fails
    Captured_streams streams;
    const Grammar g = read_file(path.c_str());
    EXPECT_TRUE(g.empty());
    EXPECT_EQ(streams.out.str(), "");
    EXPECT_EQ(streams.err.str(), "Fehler beim Lesen der Datei " + path +
                                     " in Zeile 1; sie und alle folgenden Zeilen werden ignoriert\n");
}

// Records what had been written each time the stream was flushed.
class Flush_recorder : public std::stringbuf {
public:
    // Each entry is the whole text so far, not just what came since the last flush.
    std::vector<std::string> at_flush;

protected:
    // std::ostream::flush ends up here through pubsync. Returning 0 reports success; -1 would set
    // badbit and fail the check of good() below.
    int sync() override {
        at_flush.push_back(str());
        return 0;
    }
};

TEST(Listing, FlushesAfterEveryCategoryAndWritesNothingForAnEmptyGrammar) {
    Flush_recorder buffer;
    std::ostream os(&buffer);
    // <b> is given first but <a> is listed first, as the map sorts its keys. Two flushes are
    // expected in all, so the empty grammar must cause none.
    os << Grammar{} << Grammar{{"<b>", {{"x"}, {}}}, {"<a>", {{}}}};
    EXPECT_EQ(buffer.at_flush, (std::vector<std::string>{"<a>          <-  | \n",
                                                         "<a>          <-  | \n<b>          <- x  |  | \n"}));
    EXPECT_TRUE(os.good());
}

}  // namespace
