// SPDX-License-Identifier: MIT
// What the program, the checker and the page share about a run: sentences, output, memory, failures.
#ifndef GRAMMAR_RUN_H
#define GRAMMAR_RUN_H

#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "grammar_types.h"

// Makes a run's sentences with `make_next`, one after the other, so that each is
// handed on before the next is drawn; stops at the first that `make_next` says
// could not be (false), and says whether all were made.
bool make_sentences(const std::function<bool()>& make_next);

// A message on standard error, on a line of its own when it shares a terminal
// with a sentence's line; files and pipes get the bytes as they are.
void write_message(std::string_view message);
// Whether all output so far arrived; says so when it did not.
bool output_ok();
// The same once standard output is flushed.
bool output_written();
// Writes a sentence on standard output as the program does, its line left open;
// whether it arrived.
bool write_sentence_line(const std::vector<const std::string*>& sentence);

// Writes what standard output holds and the memory message without asking for
// memory, and ends the process with `status`: for when not even the exception
// that says memory ran out can be made.
[[noreturn]] void end_without_memory(int status);

// From here on, when the runtime has no memory even for the exception that says
// memory ran out, the process ends with the memory message and `status`.
void end_without_memory_on_terminate(int status);

// The memory message on a line of its own, as the page shows it.
std::string out_of_memory_line();

// Does `work`; when memory runs out in it, hands `say` the memory message on a
// line of its own instead.
template <class Work, class Say>
void unless_out_of_memory(Work&& work, Say&& say) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        say(out_of_memory_line());
    }
}

// `work`'s status; when memory runs out in it, the output made so far is kept,
// the memory message said and `status` returned.
int status_unless_out_of_memory(const std::function<int()>& work, int status);

// What names the culprits of a failed run on a grammar: explain_undefined or explain_runaway.
using Explanation = void (*)(std::ostream&, const Grammar&);

// What a failed run says: the message, and the diagnosis that names the culprits,
// if any.
struct Failure {
    const char* message = nullptr;  // lives as long as the exception it tells of
    Explanation explain = nullptr;
};
// The failure that the exception being handled tells of; to be called in a handler
// of std::exception. There is no one to blame in a grammar whose file did not read
// whole: what is missing may stand in the lines not read.
Failure failure_of_current_exception(bool file_read_whole);

// What a failed run on g says on standard error: the failure's message on a line
// of its own, then its culprits.
void write_failure(const Failure& failure, const Grammar& g);
// The same as text, for the page.
std::string failure_text(const Failure& failure, const Grammar& g);

#endif
