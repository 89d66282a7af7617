// SPDX-License-Identifier: MIT
// The program: read grammatik.txt, seed from the clock, write 24 sentences, name a failure's culprits.
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/generator.h"
#include "core/messages.h"
#include "core/reader.h"
#include "core/sentence_writer.h"
#include "grammar.h"
#include "grammar_diagnosis.h"
#include "grammar_errors.h"
#include "report/diagnosis.h"

Grammar gr;
long sek;

namespace {

// Whether standard output has a line without its line feed, as every sentence is.
bool output_line_open = false;

// A message on standard error, on a line of its own when it shares a terminal
// with a sentence; files and pipes get the bytes as they are.
void say(std::string_view message) {
    if (output_line_open && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO)) std::cerr << '\n';
    output_line_open = false;
    std::cerr << message << '\n';
}

// Whether all output so far arrived; says so when it did not.
bool output_ok() {
    if (std::cout) return true;
    say(write_error);
    return false;
}

bool output_written() {
    std::cout.flush();
    return output_ok();
}

// The grammar is resolved once for all sentences, and the sentence's room is
// kept from one to the next. Each sentence is written as soon as it is made,
// and once standard output has failed no further sentence is made.
bool write_sentences(const Grammar& g) {
    const Plan plan = plan_for(g, category_names(g), start_category);
    std::vector<const std::string*> sentence;
    for (int lp = 24; lp > 0; --lp) {
        sentence.clear();
        generate(plan, sentence, Bounds{});
        write_words(std::cout, sentence);
        if (!sentence.empty()) output_line_open = true;
        if (!output_ok()) return false;
    }
    return output_written();
}

// Writes what was gathered; a line cut short by a failure is ended first.
void write_lines(std::stringstream& text) {
    const std::streamoff size = text.tellp();
    if (size <= 0) return;
    text.seekg(size - 1);
    const bool cut = text.peek() != '\n';
    text.seekg(0);
    std::cerr << text.rdbuf();
    if (cut) std::cerr << '\n';
}

// The culprits are gathered before they are written, so that when memory runs
// out on the way the lines said so far stay and the memory message ends them.
void name_culprits(Explanation explain) {
    std::stringstream said;
    const bool whole = explained_whole(said, explain, gr);
    write_lines(said);
    if (!whole) say(out_of_memory);
}

// The runtime ends the program here when it has no memory even for the exception
// that says memory ran out.
[[noreturn]] void exception_could_not_be_made() { end_without_memory(1); }

// Keeps every sentence already written, then says what went wrong and who is to
// blame; there is no one to blame in a grammar whose file did not read whole.
int report_failure(std::string_view what, Explanation explain = nullptr) {
    output_written();
    say(what);
    if (explain != nullptr) name_culprits(explain);
    return 1;
}

}  // namespace

int main() {
    bool grammar_read = false;
    std::set_terminate(exception_could_not_be_made);
    try {
        Loaded_grammar file = load_grammar("grammatik.txt");
        if (file.error == ENOMEM) return 1;  // its reason said that memory ran out
        grammar_read = file.whole;
        gr = std::move(file.grammar);
        if (!output_ok()) return 1;
        sek = std::time(nullptr);
        std::srand(static_cast<unsigned>(sek));
        return write_sentences(gr) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        return report_failure(out_of_memory);
    } catch (const Undefined_category& e) {
        return report_failure(e.what(), grammar_read ? explain_undefined : nullptr);
    } catch (const Sentence_too_long& e) {
        return report_failure(e.what(), grammar_read ? explain_runaway : nullptr);
    } catch (const std::exception& e) {
        return report_failure(e.what());
    }
}
