// SPDX-License-Identifier: MIT
// grammar-check's command line: what a grammar file will do before it is run, or a picture of its categories.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "analysis.h"
#include "findings.h"
#include "messages.h"
#include "reader.h"

namespace {

// Whether standard output took everything; says so when it did not.
bool output_written() {
    std::cout.flush();
    if (std::cout) return true;
    std::cerr << write_error << '\n';
    return false;
}

struct Options {
    bool dot = false;
    std::string file = "grammatik.txt";
};

// The options, or the status to leave with at once.
struct Parsed {
    Options options;
    int status = -1;
};

Parsed parse(int argc, char** argv) {
    Parsed parsed;
    bool file_given = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && (arg == "--help" || arg == "-h")) {
            std::cout << check_usage << check_help;
            return {parsed.options, output_written() ? 0 : 2};
        } else if (!options_ended && arg == "--version") {
            std::cout << check_version;
            return {parsed.options, output_written() ? 0 : 2};
        } else if (!options_ended && arg == "--dot") {
            parsed.options.dot = true;
        } else if (!options_ended && arg.size() > 1 && arg.front() == '-') {
            std::cerr << unknown_option(arg);
            return {parsed.options, 2};
        } else if (file_given) {
            std::cerr << second_file(arg);
            return {parsed.options, 2};
        } else if (arg.empty()) {
            std::cerr << empty_file_name();
            return {parsed.options, 2};
        } else {
            parsed.options.file = arg;
            file_given = true;
        }
    }
    return parsed;
}

// The file read, or the status to leave with when it cannot be read.
struct Opened {
    File_grammar file;
    int status = -1;
};

Opened open_and_read(const std::string& name) {
    Opened opened;
    if (name == "-") {
        opened.file = read_grammar_file(std::cin, true);
    } else {
        Opened_file file = open_for_reading(name.c_str());
        if (file.error != 0) {
            std::cerr << open_failure(name, file.error);
            return {{}, 2};
        }
        opened.file = read_grammar_file(file.in, true);
    }
    if (opened.file.reading.end == Reading_end::read_error) {
        std::cerr << read_error_line(name, opened.file.reading.line_number);
        opened.status = 2;
    }
    return opened;
}

// The runtime ends the program here when it has no memory even for the
// exception that says memory ran out.
[[noreturn]] void exception_could_not_be_made() { end_without_memory(2); }

int check(int argc, char** argv) {
    const Parsed parsed = parse(argc, argv);
    if (parsed.status >= 0) return parsed.status;
    const Opened opened = open_and_read(parsed.options.file);
    if (opened.status >= 0) return opened.status;
    const Analysis analysis = analyse(opened.file.grammar);
    // The picture ends with the findings' status too, so that scripts can rely on it.
    const Report report = report_of(parsed.options.file, findings_of(opened.file, analysis));
    std::cout << (parsed.options.dot ? dot_picture(analysis) : report.text);
    const bool clean = report.clean;
    if (!output_written()) return 2;
    return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::set_terminate(exception_could_not_be_made);
    try {
        std::ios::sync_with_stdio(false);
    } catch (const std::bad_alloc&) {
        end_without_memory(2);  // the standard streams are switched halfway: none of them is safe
    }
    try {
        return check(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << out_of_memory << '\n';
        return 2;
    }
}
