// SPDX-License-Identifier: MIT
// A run's sentences, its output checks and the messages that end a failed run.
#include "run/run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <sstream>

#include "core/bounds.h"
#include "core/messages.h"
#include "core/sentence_writer.h"
#include "grammar_diagnosis.h"
#include "grammar_errors.h"

namespace {

// Whether standard output has a line without its line feed, as every sentence is.
bool output_line_open = false;

// The status end_without_memory_on_terminate was given.
int status_without_memory = 1;

[[noreturn]] void exception_could_not_be_made() { end_without_memory(status_without_memory); }

// Ends a sentence's open line first when standard output and standard error share a terminal.
void close_shared_line() {
    if (output_line_open && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO)) std::cerr << '\n';
    output_line_open = false;
}

// Has `explain` (explain_undefined or explain_runaway) write its lines on g to
// `said`; true when they were all said, false when memory ran out on the way.
bool explained_whole(std::ostream& said, Explanation explain, const Grammar& g) {
    bool memory_ran_out = false;
    try {
        explain(said, g);
    } catch (const std::bad_alloc&) {
        memory_ran_out = true;
    }
    memory_ran_out = memory_ran_out || said.bad();  // a stream swallows what its own buffer throws
    said.clear();
    return !memory_ran_out;
}

// Writes explain's lines on g to `os`, the last ended by a line feed, and the memory
// message when memory ran out before all were said. They are gathered before they
// are written, so that what was said stays whole.
void write_culprits(std::ostream& os, Explanation explain, const Grammar& g) {
    std::stringstream said;
    const bool whole = explained_whole(said, explain, g);
    const std::streamoff size = said.tellp();
    if (size > 0) {
        said.seekg(size - 1);
        const bool cut = said.peek() != '\n';
        said.seekg(0);
        os << said.rdbuf();
        if (cut) os << '\n';
    }
    if (!whole) os << out_of_memory << '\n';
}

void write_failure_on(std::ostream& os, const Failure& failure, const Grammar& g) {
    os << failure.message << '\n';
    if (failure.explain != nullptr) write_culprits(os, failure.explain, g);
}

}  // namespace

bool make_sentences(const std::function<bool()>& make_next) {
    for (int n = 0; n < sentences_per_run; ++n)
        if (!make_next()) return false;
    return true;
}

void write_message(std::string_view message) {
    close_shared_line();
    std::cerr << message << '\n';
}

bool output_ok() {
    if (std::cout) return true;
    write_message(write_error);
    return false;
}

bool output_written() {
    std::cout.flush();
    return output_ok();
}

bool write_sentence_line(const std::vector<const std::string*>& sentence) {
    write_words(std::cout, sentence);
    if (!sentence.empty()) output_line_open = true;
    return output_ok();
}

void end_without_memory(int status) {
    std::fflush(stdout);
    const bool written = write(STDERR_FILENO, out_of_memory, std::strlen(out_of_memory)) > 0 &&
                         write(STDERR_FILENO, "\n", 1) > 0;
    static_cast<void>(written);
    std::_Exit(status);
}

void end_without_memory_on_terminate(int status) {
    status_without_memory = status;
    std::set_terminate(exception_could_not_be_made);
}

std::string out_of_memory_line() { return std::string(out_of_memory) + '\n'; }

int status_unless_out_of_memory(const std::function<int()>& work, int status) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        write_message(out_of_memory);
        return status;
    }
}

Failure failure_of_current_exception(bool file_read_whole) {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return {out_of_memory};
    } catch (const Undefined_category& e) {
        return {e.what(), file_read_whole ? explain_undefined : nullptr};
    } catch (const Sentence_too_long& e) {
        return {e.what(), file_read_whole ? explain_runaway : nullptr};
    } catch (const std::exception& e) {
        return {e.what()};
    }
}

void write_failure(const Failure& failure, const Grammar& g) {
    close_shared_line();
    write_failure_on(std::cerr, failure, g);
}

std::string failure_text(const Failure& failure, const Grammar& g) {
    std::ostringstream said;
    write_failure_on(said, failure, g);
    return said.str();
}
