// SPDX-License-Identifier: MIT
// Any bytes as grammatik.txt: reading, listing, sentences and what failures say must never misbehave.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "grammar.h"
#include "grammar_diagnosis.h"

namespace {

const std::string& scratch_file() {
    static const std::string path = [] {
        char name[] = "/tmp/grammar-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(name);
    }();
    return path;
}

// Swallows the listing and the messages without keeping them.
std::ostream& discard() {
    static std::ofstream null("/dev/null");
    return null;
}

// Text that both readers must read alike: no NUL, no line without words, no line
// longer than 255 characters.
bool plain_text(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 255 || line.find('\0') != std::string::npos || split(line).empty()) return false;
    }
    return true;
}

// Whatever the grammar, a failed run says at most 40 lines and 8 KB.
void check_short(const std::string& standard_error) {
    if (standard_error.size() > 8192 || std::count(standard_error.begin(), standard_error.end(), '\n') > 40)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::ostringstream reading;  // what the reader says: part of what a run writes to standard error
    std::streambuf* out = std::cout.rdbuf(discard().rdbuf());
    std::streambuf* err = std::cerr.rdbuf(reading.rdbuf());
    const Grammar g = read_file(scratch_file().c_str());
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);

    const std::string text(reinterpret_cast<const char*>(data), size);
    if (plain_text(text)) {
        std::istringstream in(text);
        if (read_grammar(in) != g) std::abort();
    }

    for (const auto& [name, alternatives] : g) {
        if (alternatives.empty()) std::abort();
        for (const Rule& r : alternatives)
            for (const std::string& w : r)
                if (w.empty()) std::abort();
    }

    std::srand(static_cast<unsigned>(size));
    for (int i = 0; i < 4; ++i) {
        try {
            const std::vector<std::string> sentence = gen_sentence(g);
            for (const std::string& w : sentence)
                if (w.empty() || bracketed(w)) std::abort();  // only plain words come out
        } catch (const std::length_error& e) {
            std::ostringstream said;
            explain_runaway(said, g);
            check_short(reading.str() + e.what() + "\n" + said.str());
        } catch (const std::logic_error& e) {
            if (std::string(e.what()) != "empty rule") std::abort();
            if (undefined_categories(g).empty()) std::abort();  // something must be to blame
            std::ostringstream said;
            explain_undefined(said, g);
            check_short(reading.str() + e.what() + "\n" + said.str());
        }
    }
    return 0;
}
