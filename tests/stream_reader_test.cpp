// SPDX-License-Identifier: MIT
// The stream reader and the word splitter.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>
#include <string>

#include "captured_streams.h"
#include "grammar_fixtures.h"
#include "scratch_folder.h"

namespace {

struct Split_case {
    std::string text;
    Rule words;
};

TEST(Split, CutsAtCLocaleWhiteSpaceOnly) {
    // The texts with NUL pass an explicit length, since a string built from the bare literal would
    // end at that byte.
    const std::vector<Split_case> cases = {
        {"", {}},
        {" \t ", {}},
        {" \t\n\v\f\r", {}},
        {"a", {"a"}},
        {"  a  bc ", {"a", "bc"}},
        {"a\tb\nc\vd\fe\rf g", {"a", "b", "c", "d", "e", "f", "g"}},
        {"<noun>\r", {"<noun>"}},
        {std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
        {std::string("\0", 1), {std::string("\0", 1)}},
        {"\xA0x\x85 \xFF", {"\xA0x\x85", "\xFF"}},  // no-break space and NEL are bytes like any other
    };
    for (const Split_case& c : cases) EXPECT_EQ(split(c.text), c.words) << ::testing::PrintToString(c.text);
}

TEST(Split, SeparatesAtExactlyTheBytesIsspaceReports) {
    // An int counter reaches 255 and keeps the argument of isspace within the unsigned char range,
    // where a plain char could be negative.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text = std::string("a") + static_cast<char>(byte) + "b";
        // A separator leaves "a" and "b", two words; any other byte, NUL included, joins them into
        // one of three bytes.
        EXPECT_EQ(split(text).size(), std::isspace(byte) ? 2U : 1U) << "byte " << byte;
    }
}

TEST(Read_grammar, SkipsLinesWithoutWords) {
    EXPECT_EQ(grammar_of_text("<noun> cat\n\n<noun> dog\n \t\r\n"),
              (Grammar{{"<noun>", {{"cat"}, {"dog"}}}}));
    // With no words at all there is no category either, so the result is an empty grammar.
    EXPECT_EQ(grammar_of_text("\n\n"), Grammar{});
}

TEST(Read_grammar, HasNoLineLimitAndUsesALastLineWithoutLineFeed) {
    const Rule long_alternative(498, "x");
    std::string line = "<a>";
    for (const std::string& w : long_alternative) line += " " + w;
    line += " ";
    // 3 bytes of "<a>", 498 times 2 for " x" and the closing blank make 3 + 996 + 1 = 1000.
    ASSERT_EQ(line.size(), 1000U);
    const Grammar g = grammar_of_text(line + "\n<a> last");
    EXPECT_EQ(g, (Grammar{{"<a>", {long_alternative, {"last"}}}}));
}

TEST(Read_grammar, KeepsNulAsAWordByte) {
    EXPECT_EQ(grammar_of_text(std::string("<a> b\0c d\n", 10)),
              (Grammar{{"<a>", {{std::string("b\0c", 3), "d"}}}}));
}

TEST(Read_grammar, LeavesTheStreamToTheCallerAndWritesNothing) {
    std::istringstream in("<a> b\n");
    in.get();
    // Bytes are still left after the "<" taken above, so a reader that cleared the state would
    // find words and return a grammar that is not empty.
    in.setstate(std::ios::eofbit);
    Captured_streams streams;
    EXPECT_EQ(read_grammar(in), Grammar{});  // already at its end
    std::istringstream fresh("<a> b\n<c>\n");
    // A category alone on its line gets one alternative without words, which is not the same as
    // having no alternative.
    EXPECT_EQ(read_grammar(fresh), (Grammar{{"<a>", {{"b"}}}, {"<c>", {{}}}}));
    EXPECT_EQ(streams.out.str() + streams.err.str(), "");
}

// A random grammar text that both readers must agree on: every line has a word,
// none holds NUL and none is longer than the file reader accepts.
std::string random_grammar_text(std::mt19937& rng) {
    // Line feed is left out, as it would end the line early and could leave one without a word.
    static const std::string separators = " \t\v\f\r";
    static const std::string word_bytes = "<>abcxyzXYZ019_-|,.\x80\xC3\xA4\xFF";
    std::string text;
    const int lines = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int l = 0; l < lines; ++l) {
        std::string line;
        const int words = std::uniform_int_distribution<int>(1, 8)(rng);
        for (int w = 0; w < words; ++w) {
            // Only the gap before the first word may be empty; a later one has at least one
            // separator, or two words would run together.
            line.append(std::uniform_int_distribution<std::size_t>(w == 0 ? 0 : 1, 3)(rng),
                        separators[rng() % separators.size()]);
            const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 12)(rng);
            for (std::size_t i = 0; i < length; ++i) line += word_bytes[rng() % word_bytes.size()];
        }
        line.append(rng() % 3, separators[rng() % separators.size()]);
        // Eight words of at most 3 + 12 bytes and 2 closing separators give 122 bytes; larger
        // ranges above have to be weighed against this cut.
        text += line.substr(0, 255);
        // The last line goes without its line feed about half the time, so the readers are
        // compared on both endings.
        if (l + 1 < lines || rng() % 2 == 0) text += '\n';
    }
    return text;
}

TEST(Readers, AgreeOnOrdinaryGrammarText) {
    const Scratch_folder scratch;
    const std::string path = scratch.path + "/grammatik.txt";
    std::mt19937 rng(2026);
    for (int i = 0; i < 300; ++i) {
        const std::string text = random_grammar_text(rng);
        write_file(path, text);
        // Declared outside the block so that it outlives the capture, which ends before the
        // comparison.
        Grammar from_file;
        {
            Captured_streams quiet;
            from_file = read_file(path.c_str());
        }
        // Stops at the first disagreement and prints the text that caused it.
        ASSERT_EQ(grammar_of_text(text), from_file) << ::testing::PrintToString(text);
    }
}

}  // namespace
