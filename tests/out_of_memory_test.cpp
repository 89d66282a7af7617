// SPDX-License-Identifier: MIT
// Runs of the built programs short of memory, by failed allocations or a small address space.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "capped_run.h"
#include "case_name.h"
#include "grammar_fixtures.h"
#include "scratch_folder.h"

namespace {

const std::string memory_message = "Nicht genug Speicher";

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// What standard error may hold before the memory message: the start of what the
// run says when it has memory enough, perhaps with a line cut short and ended,
// or the open failure that lack of memory caused.
bool said_before_memory_ran_out(const std::string& before, const std::string& normal_err) {
    if (starts_with(normal_err, before)) return true;
    if (!before.empty() && before.back() == '\n' &&
        starts_with(normal_err, before.substr(0, before.size() - 1)))
        return true;
    return before == "Fehler beim Oeffnen der Datei grammatik.txt\n";
}

// A run cut short by lack of memory keeps what it wrote, ends standard error with
// the memory message and exits 1; a run that got over its failed allocation
// writes exactly what it writes with memory enough.
void expect_cut_short_or_whole(const Outcome& r, const Outcome& normal, const std::string& run) {
    ASSERT_LT(r.status, 128) << run << " ended by signal " << r.status - 128 << ": " << r.err;
    EXPECT_EQ(r.out, normal.out.substr(0, r.out.size())) << run;
    if (r.out == normal.out && r.err == normal.err && r.status == normal.status) return;
    const std::size_t last_line = r.err.rfind('\n', r.err.size() - 2) + 1;  // npos + 1 is 0
    EXPECT_TRUE(starts_with(r.err.substr(last_line), memory_message)) << run << ": " << r.err;
    EXPECT_TRUE(said_before_memory_ran_out(r.err.substr(0, last_line), normal.err)) << run << ": " << r.err;
    EXPECT_EQ(r.status, 1) << run;
}

struct Grammar_case {
    const char* what;
    std::string grammar;
};

void PrintTo(const Grammar_case& c, std::ostream* os) { *os << c.what; }

// A parameterised test with a scratch folder of its own.
template <class Case>
class In_scratch_folder : public ::testing::TestWithParam<Case> {
protected:
    Scratch_folder scratch;
    std::string dir = scratch.path;
};

class Out_of_memory : public In_scratch_folder<Grammar_case> {};

// The way the most trusted libraries test their paths for lack of memory: the
// Nth allocation fails, alone or with every one after it, for each N up to the
// first that the run no longer reaches.
TEST_P(Out_of_memory, EveryFailedAllocationEndsTheRunWithItsMessage) {
    write_file(dir + "/grammatik.txt", GetParam().grammar);
    const std::string report = dir + "/failed";
    Launch how;
    how.second = 7;
    how.preload = FAILING_MALLOC_LIBRARY;
    const Outcome normal = run_program(dir, how);
    for (const char* mode : {"", "FAIL_FROM_THEN_ON=1 "}) {
        long n = 1;
        for (;; ++n) {
            std::filesystem::remove(report);
            how.environment =
                mode + std::string("FAIL_REPORT='") + report + "' FAIL_ALLOCATION=" + std::to_string(n);
            const Outcome r = run_program(dir, how);
            if (!std::filesystem::exists(report)) {
                EXPECT_EQ(r.out, normal.out);
                EXPECT_EQ(r.err, normal.err);
                break;
            }
            expect_cut_short_or_whole(r, normal, how.environment);
            if (HasFatalFailure() || n > 100'000) break;
        }
        EXPECT_GT(n, 20) << "allocations in a whole run " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Out_of_memory,
    ::testing::Values(
        Grammar_case{"a grammar that succeeds",
                     "<sentence> the <noun> <verb>\n<noun> cat\n<noun> <adjective> dog\n<adjective>\n"
                     "<adjective> extraordinarily_enormous\n<verb> sleeps\n<verb> sleeps\n\n"},
        Grammar_case{
            "an undefined category",
            "<sentence> the <noun> <verb>\n<noun> cat\n<noun> <oops>\n<verb> <sleeps_in_the_garden>\n"
            "<other> <sleeps_in_the_garden> <nuon>\n"},
        // Ten categories to an alternative reach the bounds fast.
        Grammar_case{"a grammar that never ends",
                     "<sentence> a" + repeat(" <sentence>", 10) + "\n<noun> <noun> <verb>\n<verb> sleeps\n"}),
    case_name);

TEST(Out_of_memory_file, OpenThatFailsForLackOfMemorySaysSo) {
    const Scratch_folder scratch;
    const std::string& dir = scratch.path;
    write_file(dir + "/grammatik.txt", "<sentence> w\n");
    Launch how;
    how.preload = FAILING_MALLOC_LIBRARY;
    how.environment = "FAIL_ALLOCATION=1";  // the C library's, to open the file
    const Outcome r = run_program(dir, how);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Fehler beim Oeffnen der Datei grammatik.txt\n" + memory_message + "\n");
    EXPECT_EQ(r.status, 1);
}

struct Checker_run {
    const char* what;
    const char* arguments;
    int status;
};

void PrintTo(const Checker_run& c, std::ostream* os) { *os << c.what; }

class Out_of_memory_checker : public In_scratch_folder<Checker_run> {};

// The checker likewise, from the first allocation of its start-up on: however
// early memory runs out, it says so and ends with its own status, never by a
// signal; with the findings, answering a sentence or writing the lengths.
TEST_P(Out_of_memory_checker, EveryFailedAllocationEndsWithItsMessageAndStatusTwo) {
    write_file(dir + "/grammatik.txt", "<sentence> the <noun>\n<noun> cat\n<noun> <nuon>\n<old> dog\n");
    const std::string report = dir + "/failed";
    const Checker_run& c = GetParam();
    Launch how;
    how.program = GRAMMAR_CHECK_BINARY;
    how.preload = FAILING_MALLOC_LIBRARY;
    how.arguments = c.arguments;
    const Outcome normal = run_program(dir, how);
    ASSERT_EQ(normal.status, c.status) << c.arguments << ": " << normal.out;
    for (const char* mode : {"", "FAIL_FROM_THEN_ON=1 "}) {
        long n = 1;
        for (; n < 100'000; ++n) {
            std::filesystem::remove(report);
            how.environment =
                mode + std::string("FAIL_REPORT='") + report + "' FAIL_ALLOCATION=" + std::to_string(n);
            const Outcome r = run_program(dir, how);
            if (!std::filesystem::exists(report)) break;
            const std::string run = std::string(c.arguments) + " " + how.environment + ": " + r.err;
            ASSERT_LT(r.status, 128) << run;
            EXPECT_EQ(r.out, normal.out.substr(0, r.out.size())) << run;
            if (r.status == normal.status && r.out == normal.out && r.err.empty()) continue;  // got over it
            EXPECT_EQ(r.status, 2) << run;
            EXPECT_TRUE(r.err == memory_message + "\n" ||
                        r.err == "Fehler beim Oeffnen der Datei grammatik.txt\n" + memory_message + "\n")
                << run;
        }
        EXPECT_GT(n, 20) << "allocations in a whole run " << c.arguments << " " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, Out_of_memory_checker,
                         ::testing::Values(Checker_run{"findings", "", 1},
                                           Checker_run{"sentences", "--satz 'the cat' --satz 'the dog'", 1},
                                           Checker_run{"lengths", "--laengen", 0}),
                         case_name);

struct Limited_case {
    const char* what;
    std::string grammar;
    int kilobytes;
};

void PrintTo(const Limited_case& c, std::ostream* os) { *os << c.what; }

class Small_address_space : public In_scratch_folder<Limited_case> {};

// The program owns no memory it does not use: in a small address space the run
// is whole, byte for byte what it is without a limit.
TEST_P(Small_address_space, RunIsWhole) {
    write_file(dir + "/grammatik.txt", GetParam().grammar);
    Launch how;
    how.caps.output_bytes = 64L << 20;  // 24 sentences of the tree's 2^19 words: 48 MB
    const Outcome normal = run_program(dir, how);
    ASSERT_EQ(normal.status, 0);
    how.shell = "ulimit -v " + std::to_string(GetParam().kilobytes) + " && ";
    const Outcome r = run_program(dir, how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, normal.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Small_address_space,
    ::testing::Values(Limited_case{"the shipped grammar in 16 MB",
                                   read_whole_file(GRAMMAR_SOURCE_DIR "/grammatik.txt"), 16384},
                      Limited_case{"a 19-level tree in 256 MB", tree_grammar_text(19), 262144}),
    case_name);

// A sentence of the 21-level tree takes about 16 MB, twice that while its room
// doubles; below that memory runs out on the way, above it the run is whole.
// Below about 5 MB the C library cannot even be loaded.
TEST(Out_of_memory_limit, LimitedAddressSpaceEndsTheRunWithItsMessage) {
    const Scratch_folder scratch;
    const std::string& dir = scratch.path;
    write_file(dir + "/grammatik.txt", tree_grammar_text(21));
    Launch how;
    how.caps.output_bytes = 256L << 20;  // 24 sentences of 2^21 words: 192 MB
    const Outcome normal = run_program(dir, how);
    ASSERT_EQ(normal.status, 0);
    bool some_ran_out = false;
    for (const int megabytes : {8, 16, 24, 32, 64}) {
        how.shell = "ulimit -v " + std::to_string(megabytes * 1024) + " && ";
        const Outcome r = run_program(dir, how);
        expect_cut_short_or_whole(r, normal, how.shell);
        some_ran_out = some_ran_out || r.status == 1;
    }
    EXPECT_TRUE(some_ran_out);
}

// At the smallest limits the C++ runtime cannot set aside its reserve for
// exceptions, and then not even the one that says memory ran out can be made.
// Below about 3.5 MB the C library itself cannot be loaded (status 127): that is
// before the program starts.
TEST(Out_of_memory_limit, NoLimitAbortsTheRun) {
    const Scratch_folder scratch;
    const std::string& dir = scratch.path;
    write_file(dir + "/grammatik.txt", "<sentence> the <noun>\n<noun> extraordinarily_enormous_cat\n");
    Launch how;
    const Outcome normal = run_program(dir, how);
    for (int kilobytes = 2048; kilobytes <= 8192; kilobytes += 16) {
        how.shell = "ulimit -v " + std::to_string(kilobytes) + " && ";
        const Outcome r = run_program(dir, how);
        if (r.status == 127) continue;
        expect_cut_short_or_whole(r, normal, how.shell);
        if (HasFatalFailure()) break;
    }
}

}  // namespace
