// SPDX-License-Identifier: MIT
// grammar-check's command line: what a grammar file will do before it is run, or a picture of its categories.
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "core/messages.h"
#include "core/reader.h"
#include "report/answers.h"
#include "report/findings.h"
#include "report/length_texts.h"
#include "report/picture.h"
#include "run/run.h"

namespace {

struct Options {
    bool dot = false;
    bool lengths = false;
    std::vector<std::string> sentences;  // --satz, each
    std::string sentence_file;           // --saetze
    bool sentences_given = false;
    std::string file = grammar_file_name;
};

// The options, or the status to leave with at once.
struct Parsed {
    Options options;
    int status = -1;
};

// --satz TEXT or --saetze FILE at argv[i], which moves past its value; false
// when it has none.
bool take_sentences(Options& options, int& i, int argc, char** argv) {
    const std::string_view option = argv[i];
    if (i + 1 == argc) {
        std::cerr << missing_argument(option);
        return false;
    }
    (option == "--satz" ? options.sentences.emplace_back() : options.sentence_file) = argv[++i];
    options.sentences_given = true;
    return true;
}

// Whether the options cannot go together; says why.
bool refused(const Options& options) {
    if (int(options.dot) + int(options.lengths) + int(options.sentences_given) > 1) {
        std::cerr << outputs_together();
        return true;
    }
    if (options.file == "-" && options.sentence_file == "-") {
        std::cerr << both_from_standard_input();
        return true;
    }
    return false;
}

// The grammar's file name; false, saying why, when there is one already or it is empty.
bool take_file(Options& options, std::string_view arg, bool& file_given) {
    if (file_given) {
        std::cerr << second_file(arg);
        return false;
    }
    if (arg.empty()) {
        std::cerr << empty_file_name();
        return false;
    }
    options.file = arg;
    file_given = true;
    return true;
}

// The option at argv[i], which moves past its value: -1 to go on, else the
// status to leave with at once.
int take_option(Options& options, int& i, int argc, char** argv) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") {
        std::cout << (arg == "--version" ? std::string(check_version)
                                         : std::string(check_usage) + check_help());
        return output_written() ? 0 : 2;
    }
    if (arg == "--dot" || arg == "--laengen") {
        (arg == "--dot" ? options.dot : options.lengths) = true;
        return -1;
    }
    if (arg == "--satz" || arg == "--saetze") return take_sentences(options, i, argc, argv) ? -1 : 2;
    std::cerr << unknown_option(arg);
    return 2;
}

Parsed parse(int argc, char** argv) {
    Parsed parsed;
    bool file_given = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && arg.size() > 1 && arg.front() == '-') {
            parsed.status = take_option(parsed.options, i, argc, argv);
            if (parsed.status >= 0) return parsed;
        } else if (!take_file(parsed.options, arg, file_given)) {
            return {parsed.options, 2};
        }
    }
    if (refused(parsed.options)) parsed.status = 2;
    return parsed;
}

// The file read, or the status to leave with when it cannot be read.
struct Opened {
    File_grammar file;
    int status = -1;
};

Opened open_and_read(const std::string& name) {
    Opened opened;
    opened.file = name == "-" ? read_grammar_file(std::cin, true) : read_named_file(name.c_str(), true);
    if (opened.file.open_error != 0) return {{}, 2};
    if (opened.file.reading.end == Reading_end::read_error) {
        std::cerr << read_error_line(name, opened.file.reading.line_number);
        opened.status = 2;
    }
    return opened;
}

// The --saetze file's lines after the --satz sentences, or the status to leave with.
struct Sentences {
    std::vector<std::string> sentences;
    int status = -1;
};

Sentences sentences_of(const Options& options) {
    Sentences s{options.sentences, -1};
    if (options.sentence_file.empty()) return s;
    Opened_file file;
    std::istream* in = &std::cin;
    if (options.sentence_file != "-") {
        file = open_for_reading(options.sentence_file.c_str());
        if (file.error != 0) {
            std::cerr << open_failure(options.sentence_file, file.error);
            return {{}, 2};
        }
        in = &file.in;
    }
    for (std::string line; std::getline(*in, line);) s.sentences.push_back(line);
    if (in->bad()) {
        std::cerr << read_error_line(options.sentence_file, static_cast<long>(s.sentences.size()) + 1);
        return {{}, 2};
    }
    return s;
}

int answer_sentences(const Options& options, const File_grammar& file) {
    const Sentences s = sentences_of(options);
    if (s.status >= 0) return s.status;
    const Answers answers = answers_for(file, s.sentences);
    std::cout << answers.text;
    if (!output_written() || !answers.all_checked) return 2;
    return answers.all_written ? 0 : 1;
}

int check(int argc, char** argv) {
    const Parsed parsed = parse(argc, argv);
    if (parsed.status >= 0) return parsed.status;
    const Opened opened = open_and_read(parsed.options.file);
    if (opened.status >= 0) return opened.status;
    if (parsed.options.sentences_given) return answer_sentences(parsed.options, opened.file);
    if (parsed.options.lengths) {
        const Sentence_grammar sg = sentence_grammar(opened.file.grammar);
        std::cout << lengths_text(sg, length_distribution(sg));
        return output_written() ? 0 : 2;
    }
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
    end_without_memory_on_terminate(2);
    try {
        std::ios::sync_with_stdio(false);
    } catch (const std::bad_alloc&) {
        end_without_memory(2);  // the standard streams are switched halfway: none of them is safe
    }
    return status_unless_out_of_memory([&] { return check(argc, argv); }, 2);
}
