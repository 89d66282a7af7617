// SPDX-License-Identifier: MIT
// The checker's findings as data (line, level, text) and its report.
#ifndef GRAMMAR_FINDINGS_H
#define GRAMMAR_FINDINGS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "core/bounds.h"
#include "core/messages.h"
#include "core/reader.h"

struct Finding {
    long line;
    Level level;
    std::string text;
    std::size_t count = 1;  // of findings it tells of: more where it stands for those left untold
};

// Every finding on a file read with its line categories kept, ordered by line;
// `bounds` are those the program generates under (tests pass smaller ones).
std::vector<Finding> findings_of(const File_grammar& file, const Analysis& analysis,
                                 const Amounts& bounds = generation_bounds);

// How many Fehler and Warnungen the findings tell of, those left untold too.
struct Finding_counts {
    std::size_t errors = 0;
    std::size_t warnings = 0;
};
Finding_counts counts_of(const std::vector<Finding>& findings);

// The findings as grammar-check writes them, with the summary line; and whether
// there was no Fehler.
struct Report {
    std::string text;
    bool clean = true;
};
Report report_of(std::string_view file_name, const std::vector<Finding>& findings);

#endif
