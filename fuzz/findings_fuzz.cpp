// SPDX-License-Identifier: MIT
// Any bytes as a grammar file for the checker: its findings, report and picture must hold what they promise.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/generator.h"
#include "core/reader.h"
#include "grammar_errors.h"
#include "report/findings.h"
#include "report/picture.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Small bounds, so that grammars reach them in a few thousand steps.
const Amounts small{2'000, 400, 12'800};

// What a report may hold at most: a hundred findings of each kind and one that
// counts the rest, each a line of a name or two of at most ten names.
void require_bounded(const std::string& report) {
    constexpr long kinds = 12;
    require(std::count(report.begin(), report.end(), '\n') <= kinds * 101 + 1);
}

// Every byte of the picture is printable, or a line feed, and what is not ASCII
// is valid UTF-8: dot copies labels into XML as they are.
void require_printable(const std::string& dot) {
    for (std::size_t i = 0; i < dot.size(); ++i) {
        const auto byte = static_cast<unsigned char>(dot[i]);
        require(byte >= 0x20 || byte == '\n');
        require(byte != 0x7F);
        if (byte < 0x80) continue;
        std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        require(byte >= 0xC2 && byte <= 0xF4 && i + length <= dot.size());
        for (std::size_t k = 1; k < length; ++k)
            require((static_cast<unsigned char>(dot[i + k]) & 0xC0) == 0x80);
        i += length - 1;
    }
}

bool says_no_sentence_fits(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.level == Level::fehler && (f.text.rfind("der kuerzeste Satz hat mindestens", 0) == 0 ||
                                            f.text.rfind("jeder Satz braucht mindestens", 0) == 0);
    });
}

// A grammar told that no sentence fits never yields one.
void require_no_sentence(const Grammar& g) {
    const Plan plan = plan_for(g, category_names(g), "<sentence>");
    std::srand(1);
    for (int i = 0; i < 4; ++i) {
        std::vector<const std::string*> sentence;
        try {
            generate(plan, sentence, small);
        } catch (const std::exception&) {
            continue;
        }
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const File_grammar file = read_grammar_file(in, true);
    const Analysis analysis = analyse(file.grammar);
    const std::vector<Finding> findings = findings_of(file, analysis, small);
    for (const Finding& f : findings) require(f.line >= 1 && f.text.find('\n') == std::string::npos);
    require_bounded(report_of("grammatik.txt", findings).text);
    require_printable(dot_picture(analysis));
    if (says_no_sentence_fits(findings)) require_no_sentence(file.grammar);
    return 0;
}
