// SPDX-License-Identifier: MIT
// The program: read grammatik.txt, seed from the clock, write 24 sentences, name a failure's culprits.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/bounds.h"
#include "core/generator.h"
#include "core/names.h"
#include "core/reader.h"
#include "grammar_types.h"
#include "run/run.h"

Grammar gr;
long sek;

namespace {

// The grammar is resolved once for all sentences, and the sentence's room is
// kept from one to the next. Once standard output has failed no further
// sentence is made.
bool write_sentences(const Grammar& g) {
    const Plan plan = plan_for(g, category_names(g), start_category);
    std::vector<const std::string*> sentence;
    const bool all_written = make_sentences([&] {
        sentence.clear();
        generate(plan, sentence, generation_bounds);
        return write_sentence_line(sentence);
    });
    return all_written && output_written();
}

// Keeps every sentence already written, then says what went wrong and who is to blame.
int report_failure(const Failure& failure) {
    output_written();
    write_failure(failure, gr);
    return 1;
}

}  // namespace

int main() {
    bool grammar_read = false;
    end_without_memory_on_terminate(1);
    try {
        File_grammar file = read_and_list(grammar_file_name);
        if (file.open_error == ENOMEM) return 1;  // its reason said that memory ran out
        grammar_read = read_whole(file);
        gr = std::move(file.grammar);
        if (!output_ok()) return 1;
        sek = std::time(nullptr);
        std::srand(static_cast<unsigned>(sek));
        return write_sentences(gr) ? 0 : 1;
    } catch (const std::exception&) {
        return report_failure(failure_of_current_exception(grammar_read));
    }
}
