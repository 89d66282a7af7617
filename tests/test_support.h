// SPDX-License-Identifier: MIT
// Helpers shared by the tests: files, captured streams, runs of the programs and a model generator.
#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "grammar.h"

// AddressSanitizer's shadow memory counts against limits on memory.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

inline std::string make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "grammar-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string repeat(const std::string& s, int times) {
    std::string r;
    while (times-- > 0) r += s;
    return r;
}

// The grammar that the stream reader makes of `text`.
inline Grammar grammar_of_text(const std::string& text) {
    std::istringstream in(text);
    return read_grammar(in);
}

// The text of `levels` categories <l0> ... from "<sentence> <l0>", each rewriting
// to two of the next, the last to cat or dog: 2^levels words a sentence.
inline std::string tree_grammar_text(int levels) {
    const std::string last = "<l" + std::to_string(levels - 1) + ">";
    std::string tree = "<sentence> <l0>\n" + last + " cat\n" + last + " dog\n";
    for (int i = 0; i + 1 < levels; ++i) {
        const std::string next = "<l" + std::to_string(i + 1) + ">";
        tree += "<l" + std::to_string(i) + "> " + next + " " + next + "\n";
    }
    return tree;
}

// The lines of `levels` doublings from <P0> down to <P`levels`>, whose one
// alternative is `leaf` (its words after a blank each): <P0> makes 2^levels leaves.
inline std::string doubling_lines(const std::string& p, int levels, const std::string& leaf) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        const std::string next = "<" + p + std::to_string(i + 1) + ">";
        text += "<" + p + std::to_string(i) + "> " + next + " " + next + "\n";
    }
    return text + "<" + p + std::to_string(levels) + ">" + leaf + "\n";
}

// The lines of a chain from <P0> through <P`length - 1`>, which is empty.
inline std::string chain_lines(const std::string& p, int length) {
    std::string text;
    for (int i = 0; i + 1 < length; ++i)
        text += "<" + p + std::to_string(i) + "> <" + p + std::to_string(i + 1) + ">\n";
    return text + "<" + p + std::to_string(length - 1) + ">\n";
}

// Three of <C>, each either 16777215 expansions and no words or 3932160 words:
// each bound can be met alone, but no sentence meets those on words and
// expansions at once.
inline std::string bounds_apart() {
    return "<sentence> <C> <C> <C>\n<C> <A0>\n<C> <B0>\n" + doubling_lines("A", 23, "") +
           doubling_lines("B", 15, repeat(" w", 120));
}

// <sentence> <X>, and <X> takes one of <A0>: no words, 33554431 expansions, far
// past their bound; <B0>: 6029312 words, past theirs, and few expansions; or <C>,
// which takes the words of `d_lines` (for <D0>) and the expansions of `e_lines`
// (for <E0>).
inline std::string three_ways(const std::string& d_lines, const std::string& e_lines) {
    return "<sentence> <X>\n<X> <A0>\n<X> <B0>\n<X> <C>\n<C> <D0> <E0>\n" + doubling_lines("A", 24, "") +
           doubling_lines("B", 16, repeat(" w", 92)) + d_lines + e_lines;
}

// A ring of 62 categories <n0> .. <n61> from "<sentence> <n0>": at the even steps
// up to 22 a category names the next three times, at the even steps from 24 once
// or not at all, at the odd steps once. Its mean grows by 3^12 / 2^19 a round, so
// little above 1 that only a certificate tells it apart from critical.
inline std::string nearly_critical_ring_text() {
    std::string text = "<sentence> <n0>\n";
    for (int i = 0; i < 62; ++i) {
        const std::string name = "<n" + std::to_string(i) + ">";
        const std::string next = " <n" + std::to_string((i + 1) % 62) + ">";
        if (i % 2 == 1)
            text += name + next + "\n";
        else if (i <= 22)
            text += name + next + next + next + "\n";
        else
            text += name + next + "\n" + name + "\n";
    }
    return text;
}

// A ring of 24 categories <n0> .. <n23> from "<sentence> <n0>": the first 12 name
// the next three times in one of two draws, the others twice in one of three. The
// mean is critical, but neither the counts nor a small whole vector shows it, and
// what is not shown to grow or shrink stays open.
inline std::string unshown_growth_text() {
    std::string text = "<sentence> <n0>\n";
    for (int i = 0; i < 24; ++i) {
        const std::string name = "<n" + std::to_string(i) + ">";
        const std::string next = " <n" + std::to_string((i + 1) % 24) + ">";
        text += i < 12 ? name + next + next + next + "\n" + name + "\n"
                       : name + next + next + "\n" + name + "\n" + name + " z\n";
    }
    return text;
}

// Sends std::cout and std::cerr into strings for the lifetime of the object.
struct Captured_streams {
    std::ostringstream out, err;
    std::streambuf* old_out = std::cout.rdbuf(out.rdbuf());
    std::streambuf* old_err = std::cerr.rdbuf(err.rdbuf());
    Captured_streams() = default;
    Captured_streams(const Captured_streams&) = delete;
    Captured_streams& operator=(const Captured_streams&) = delete;
    ~Captured_streams() {
        std::cout.rdbuf(old_out);
        std::cerr.rdbuf(old_err);
    }
};

#ifdef GRAMMAR_BINARY

// The most a run may write to any one file, the seconds it may take and the
// address space each of its processes may have, far above what a test needs; a
// test that means a run to write more says so.
struct Caps {
    long output_bytes = 16L << 20;
    int seconds = 60;
#ifdef UNDER_ADDRESS_SANITIZER
    int megabytes = 0;  // its shadow memory would count; its own limit holds instead
#else
    int megabytes = 4096;
#endif
};

// How a run of a shell command ended.
struct Ended {
    int status = -1;   // its exit status, or 128 and the signal that ended it
    long peak_kb = 0;  // the largest resident size of the run, in KB
};

// Runs `command` with the shell in the folder `dir`, under `caps` (capped.sh
// sets them): every run of a program in the tests goes through here.
inline Ended run_capped(const std::string& dir, const std::string& command, const Caps& caps = {}) {
    const std::string bytes = std::to_string(caps.output_bytes);
    const std::string seconds = std::to_string(caps.seconds);
    const std::string megabytes = std::to_string(caps.megabytes);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) == 0)
            execl(CAPPED_RUN, CAPPED_RUN, bytes.c_str(), seconds.c_str(), megabytes.c_str(), "/bin/sh", "-c",
                  command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int wait_status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &wait_status, 0, &usage) != pid) throw std::runtime_error("no run");
    return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status), usage.ru_maxrss};
}

// How a program is started: time() answers `second`; `shell` runs before it in
// the same shell (limits, traps), `environment` and `preload` are for it alone.
struct Launch {
    const char* program = GRAMMAR_BINARY;
    long second = 1700000000;
    std::string stdout_to = "> out";  // the shell redirections of its streams
    std::string stderr_to = "2> err";
    std::string stdin_from = "< /dev/null";
    std::string shell;
    std::string environment;
    std::string preload;  // libraries preloaded besides fake_time
    std::string arguments;
    Caps caps;
};

// The shell command that starts the program as `how` says.
inline std::string program_command(const Launch& how) {
    return how.shell + " FAKE_TIME=" + std::to_string(how.second) + " LD_PRELOAD='" FAKE_TIME_LIBRARY " " +
           how.preload + "' " + how.environment + " '" + how.program + "' " + how.arguments + " " +
           how.stdout_to + " " + how.stderr_to + " " + how.stdin_from;
}

// What one run of a built program wrote, and how it ended.
struct Outcome {
    std::string out, err;
    int status = -1;   // its exit status, or 128 and the signal that ended it
    long peak_kb = 0;  // the largest resident size of the run, in KB
};

// Runs the program in `dir`, by default with no input, its standard output in
// dir/out and its standard error in dir/err.
inline Outcome run_program(const std::string& dir, const Launch& how = {}) {
    const Ended ended = run_capped(dir, program_command(how), how.caps);
    return {read_whole_file(dir + "/out"), read_whole_file(dir + "/err"), ended.status, ended.peak_kb};
}

#endif

// Names a parameterised test after its case's `what`, in the letters gtest allows.
inline const auto case_name = [](const auto& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
};

// The generator written the obvious recursive way, drawing from rand() in the
// same order; the program's iterative version must agree with it draw for draw.
inline int model_pick(std::size_t n) {
    const int bucket = RAND_MAX / static_cast<int>(n);
    int r = 0;
    do r = std::rand() / bucket;
    while (r >= static_cast<int>(n));
    return r;
}

inline void model_expand(const Grammar& g, const std::string& word, Rule& out) {
    if (!(word.size() > 1 && word.front() == '<' && word.back() == '>')) {
        out.push_back(word);
        return;
    }
    const auto category = g.find(word);
    if (category == g.end()) throw std::logic_error("empty rule");
    const Rule& chosen = category->second[static_cast<std::size_t>(model_pick(category->second.size()))];
    for (const std::string& w : chosen) model_expand(g, w, out);
}

inline Rule model_sentence(const Grammar& g) {
    Rule out;
    model_expand(g, "<sentence>", out);
    return out;
}

#endif
