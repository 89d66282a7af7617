// SPDX-License-Identifier: MIT
// Any bytes as a grammar file: one passed without a Fehler yields 24 sentences, or a Warnung says why not.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/generator.h"
#include "core/names.h"
#include "core/reader.h"
#include "grammar_errors.h"
#include "report/findings.h"

namespace {

// Small bounds, so that grammars reach them in a few thousand steps; the checker judges by the same.
const Amounts small{2'000, 400, 12'800};

// Whether the 24 sentences of a run from `seed` are all made.
bool whole_run(const Plan& plan, unsigned seed) {
    std::srand(seed);
    std::vector<const std::string*> sentence;
    for (int i = 0; i < 24; ++i) {
        sentence.clear();
        try {
            generate(plan, sentence, small);
        } catch (const Sentence_too_long&) {
            return false;
        }
    }
    return true;
}

// Warnings about categories and lines say nothing of how long sentences grow.
bool tells_why_runs_may_fail(const Finding& f) {
    return f.level == Level::warnung && f.text.rfind("Kategorie ", 0) != 0 &&
           f.text != line_too_long_finding();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const File_grammar file = read_grammar_file(in, true);
    const std::vector<Finding> findings = findings_of(file, analyse(file.grammar), small);
    const auto said = [&](auto what) { return std::any_of(findings.begin(), findings.end(), what); };
    if (said([](const Finding& f) { return f.level == Level::fehler; }) || said(tells_why_runs_may_fail))
        return 0;
    const Plan plan = plan_for(file.grammar, category_names(file.grammar), start_category);
    for (const unsigned seed : {1U, 2U, 3U, 4U})
        if (whole_run(plan, seed)) return 0;
    std::abort();  // every run failed, and the checker passed the grammar in silence
}
