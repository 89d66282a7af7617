// SPDX-License-Identifier: MIT
// The playground's WebAssembly module: the library's listing, findings, picture, sentences and answers for
// the page.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/alternative_lines.h"
#include "analysis/analysis.h"
#include "analysis/derivation.h"
#include "analysis/lengths.h"
#include "analysis/sentence_parse.h"
#include "core/bounds.h"
#include "core/generator.h"
#include "core/listing.h"
#include "core/messages.h"
#include "core/reader.h"
#include "core/sentence_writer.h"
#include "report/answers.h"
#include "report/figures.h"
#include "report/findings.h"
#include "report/length_texts.h"
#include "report/picture.h"
#include "run/run.h"

using emscripten::val;

namespace {

// A derivation shows at most so many nodes: a long sentence's tree is read, not scrolled through.
constexpr std::size_t most_nodes = 2000;

// The first `most` bytes of `text`, ended after the last line feed among them
// where there is one, and never inside a UTF-8 character.
std::string head_of(const std::string& text, std::size_t most) {
    if (text.size() <= most) return text;
    const std::size_t line_end = text.rfind('\n', most - 1);
    if (line_end != std::string::npos) return text.substr(0, line_end + 1);
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The page hands over and takes back bytes, never JavaScript strings: those
// would pass through UTF-8 on their way and lose every byte that is not.
std::string bytes_from(const val& array) {
    std::string bytes(array["length"].as<std::size_t>(), '\0');
    val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<unsigned char*>(bytes.data())))
        .call<void>("set", array);
    return bytes;
}

val bytes_of(const std::string& text) {
    return val(emscripten::typed_memory_view(text.size(),
                                             reinterpret_cast<const unsigned char*>(text.data())))
        .call<val>("slice");
}

// Each category's name as the findings write it, in the order of the picture's
// nodes: dot would read entities in its labels, so the page puts these in instead.
val node_labels(const Analysis& analysis) {
    val labels = val::array();
    for (const std::string* name : analysis.graph.names.names)
        labels.call<void>("push", bytes_of(name->empty() ? std::string(empty_name_label) : escaped(*name)));
    return labels;
}

std::size_t lines_in(const std::string& text) {
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

// A sentence as the program writes it, without the line feed before it; past
// `most_words` words only the first ones and the count of all.
std::string shown_sentence(const std::vector<const std::string*>& sentence, std::size_t most_words) {
    std::ostringstream os;
    if (sentence.size() <= most_words) {
        write_words(os, sentence);
    } else {
        const std::vector<const std::string*> head(
            sentence.begin(), sentence.begin() + static_cast<std::ptrdiff_t>(most_words));
        write_words(os, head);
        os << "... (" << sentence.size() << " Woerter)";
    }
    std::string text = os.str();
    if (!text.empty() && text.front() == '\n') text.erase(0, 1);
    return text;
}

// A derivation's nodes for the page: each its depth, text and file line.
val tree_of(const std::vector<Tree_node>& nodes) {
    val tree = val::array();
    for (const Tree_node& node : nodes) {
        val shown = val::object();
        shown.set("depth", node.depth);
        shown.set("text", bytes_of(node.text));
        shown.set("line", static_cast<double>(node.line));
        tree.call<void>("push", shown);
    }
    return tree;
}

// Byte offsets and node numbers for the page: a Uint32Array in this 32-bit module.
val numbers_of(const std::vector<std::size_t>& numbers) {
    return val(emscripten::typed_memory_view(numbers.size(), numbers.data())).call<val>("slice");
}

// The picture's text and where its lines end, so that the page cuts a part of it without reading DOT:
// the edges as triples of the nodes they join and their line's end.
val picture_of(const Dot_lines& dot) {
    std::vector<std::size_t> edges(3 * dot.edges.size());
    for (std::size_t i = 0; i < dot.edges.size(); ++i) {
        edges[3 * i] = dot.edges[i].from;
        edges[3 * i + 1] = dot.edges[i].to;
        edges[3 * i + 2] = dot.edges[i].end;
    }
    val shown = val::object();
    shown.set("bytes", bytes_of(dot.text));
    shown.set("headEnd", dot.head_end);
    shown.set("nodeEnds", numbers_of(dot.node_ends));
    shown.set("edges", numbers_of(edges));
    return shown;
}

// A chance as a number for drawing, and as the checker writes it.
val chance_of(const Bounded& chance) {
    val shown = val::object();
    const Scaled& x = chance.low;
    shown.set("share", x.e < -2000 ? 0.0 : std::ldexp(x.m, static_cast<int>(x.e)));
    shown.set("text", bytes_of(chance_percent(chance)));
    return shown;
}

// One text of the editor, read once with the file reader's rules, and what its views made of it so
// far; the page asks for each of its views in turn. A struct with free functions over it: embind needs
// a registered type for the handle the page holds, not a class of behaviour.
struct Text_views {
    File_grammar file;
    bool read = true;
    std::optional<Analysis> analysis;
    std::optional<Sentence_grammar> parsing;
    std::vector<long> lines;
};

// The page's handle, owned by embind until the page calls delete() on it.
Text_views* read_text(const val& bytes) {
    auto* views = new Text_views();
    try {
        std::istringstream in(bytes_from(bytes));
        views->file = read_grammar_file(in, true);
    } catch (const std::bad_alloc&) {
        views->file = File_grammar{};
        views->read = false;
    }
    return views;
}

// Fills `result` by `work`; when memory ran out, in the reading or in `work`, sets its messages to the
// memory message instead.
template <class Work>
void unless_out_of_memory_in(const Text_views& views, val& result, Work&& work) {
    unless_out_of_memory(
        [&] {
            if (!views.read) throw std::bad_alloc();
            work();
        },
        [&](const std::string& said) { result.set("messages", bytes_of(said)); });
}

// Made once per text: the sentences, the answers and the lengths share it.
const Sentence_grammar& parsing(Text_views& views) {
    if (!views.parsing) {
        views.parsing.emplace(sentence_grammar(views.file.grammar));
        views.lines = alternative_lines(views.parsing->graph, views.file.line_categories);
    }
    return *views.parsing;
}

// What grammar writes before its sentences: the listing on standard output
// (its first `most_bytes`) and a cut file's warning on standard error.
val listing(const Text_views& views, std::size_t most_bytes) {
    val result = val::object();
    unless_out_of_memory_in(views, result, [&] {
        std::ostringstream os;
        write_listing(os, views.file.grammar);
        const std::string text = os.str();
        const std::string shown = head_of(text, most_bytes);
        result.set("text", bytes_of(shown));
        result.set("bytes", text.size());
        result.set("lines", lines_in(text));
        result.set("shownLines", lines_in(shown));
        result.set("messages", bytes_of(reading_cut(grammar_file_name, views.file.reading)));
    });
    return result;
}

// The line grammar-check's report ends with, without its line feed: the page shows it as a line of its own.
std::string summary_line(const std::vector<Finding>& findings) {
    const Finding_counts counts = counts_of(findings);
    std::string line = findings_summary(counts.errors, counts.warnings);
    line.pop_back();
    return line;
}

// grammar-check's findings (the first `most` of them), how many there are, the
// summary line its report ends with, and the picture in DOT with where its lines end.
// Each finding's rank is its level's place in Level, which lists the gravest first: the editor marks a
// line by its gravest finding.
val check(Text_views& views, std::size_t most) {
    val result = val::object();
    unless_out_of_memory_in(views, result, [&] {
        if (!views.analysis) views.analysis.emplace(analyse(views.file.grammar));
        const std::vector<Finding> findings = findings_of(views.file, *views.analysis);
        val shown = val::array();
        for (std::size_t i = 0; i < findings.size() && i < most; ++i) {
            val finding = val::object();
            finding.set("line", static_cast<double>(findings[i].line));
            finding.set("level", std::string(level_name(findings[i].level)));
            finding.set("rank", static_cast<int>(findings[i].level));
            finding.set("text", bytes_of(findings[i].text));
            shown.call<void>("push", finding);
        }
        result.set("findings", shown);
        result.set("count", findings.size());
        result.set("summary", bytes_of(summary_line(findings)));
        result.set("picture", picture_of(dot_lines(*views.analysis)));
        result.set("labels", node_labels(*views.analysis));
    });
    return result;
}

// The sentences grammar writes after srand(seed), each cut to `most_words`
// words, and what it writes on standard error when a sentence fails.
val sentences(Text_views& views, unsigned seed, std::size_t most_words) {
    val result = val::object();
    val shown = val::array();
    result.set("sentences", shown);
    std::string message;
    try {
        if (!views.read) throw std::bad_alloc();
        std::srand(seed);
        const Sentence_grammar& sg = parsing(views);
        const Plan plan = plan_for(views.file.grammar, sg.graph.names, start_category);
        make_sentences([&] {
            Derived_sentence made = generate_derived(plan, sg.graph);
            val one = val::object();
            one.set("text", bytes_of(shown_sentence(made.words, most_words)));
            one.set("words", made.words.size());
            one.set("tree", tree_of(tree_nodes(views.file.grammar, sg.graph, views.lines, made.derivation,
                                               most_nodes)));
            dismantle(made.derivation);
            shown.call<void>("push", one);
            return true;
        });
    } catch (const std::exception&) {
        message = failure_text(failure_of_current_exception(read_whole(views.file)), views.file.grammar);
    }
    result.set("messages", bytes_of(message));
    return result;
}

// For each typed sentence (as bytes) the checker's verdict, and whether it can be written and was
// checked at all: its reasons where it cannot, a line each, or its chance and the likeliest
// derivation's nodes.
val answers(Text_views& views, const val& typed) {
    val result = val::object();
    unless_out_of_memory_in(views, result, [&] {
        const Sentence_grammar& sg = parsing(views);
        val shown = val::array();
        const auto count = typed["length"].as<std::size_t>();
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<std::string> words = sentence_words(bytes_from(typed[i]));
            const Sentence_answer a = answer(sg, words);
            val one = val::object();
            one.set("written", a.written);
            one.set("checked", !a.too_long);
            one.set("verdict", bytes_of(verdict(a, words.size())));
            val reasons = val::array();
            for (const std::string& reason : reasons_not_written(sg, words, a))
                reasons.call<void>("push", bytes_of(reason));
            one.set("reasons", reasons);
            if (a.written) {
                one.set("chance", chance_of(a.chance));
                one.set("tree", tree_of(tree_nodes(views.file.grammar, sg.graph, views.lines, a.likeliest,
                                                   most_nodes)));
            }
            shown.call<void>("push", one);
        }
        result.set("answers", shown);
    });
    return result;
}

// The chance of each number of words, and of never ending; and how many sentences a run makes, whose
// lengths the page marks below.
val lengths(Text_views& views) {
    val result = val::object();
    unless_out_of_memory_in(views, result, [&] {
        const Length_distribution d = length_distribution(parsing(views));
        const std::vector<std::string> texts = length_texts(parsing(views), d);
        val exactly = val::array();
        for (std::size_t k = 0; k < d.exactly.size(); ++k) {
            val shown = chance_of(d.exactly[k]);
            shown.set("text", bytes_of(texts[k]));
            exactly.call<void>("push", shown);
        }
        result.set("exactly", exactly);
        result.set("never", chance_of(d.never));
        result.set("sentencesPerRun", sentences_per_run);
    });
    return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(playground) {
    emscripten::class_<Text_views>("Playground")
        .constructor(&read_text)
        .function("listing", &listing)
        .function("check", &check)
        .function("sentences", &sentences)
        .function("answers", &answers)
        .function("lengths", &lengths);
}
