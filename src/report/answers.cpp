// SPDX-License-Identifier: MIT
// Answer blocks for typed sentences, their chances written by the figures.
#include "report/answers.h"

#include <limits>
#include <utility>

#include "analysis/alternative_lines.h"
#include "core/file_lines.h"
#include "core/messages.h"
#include "report/figures.h"

namespace {

// The sentence in quotes, after its first `most` words cut with " ...".
std::string quoted_sentence(const std::vector<std::string>& words,
                            std::size_t most = std::numeric_limits<std::size_t>::max()) {
    // A list of exactly `most` words is quoted whole; one word more brings the " ...". With the
    // default limit nothing is cut, and no words at all give a bare pair of quotes.
    std::string s;
    for (std::size_t i = 0; i < words.size() && i < most; ++i) s += (i == 0 ? "" : " ") + escaped(words[i]);
    return "\"" + s + (words.size() > most ? " ..." : "") + "\"";
}

// A sentence too long to check is quoted by its beginning: a million words would
// make a block of megabytes.
constexpr std::size_t words_quoted_unchecked = 10;

// Alternatives are numbered through the whole grammar, so the category's first number is taken off
// to index its own list: alternative 7 of a category that starts at 5 is its entry 2. The category
// must be defined in g, since the result of find is used unchecked, and the returned reference
// points into g.
const Rule& rule_of(const Grammar& g, const Category_graph& graph, const Derivation& d) {
    return g.find(*graph.names.names[d.category])
        ->second[d.alternative - graph.first_alternative[d.category]];
}

// Endlessness is asked first; the count is looked at only when the derivations are finite in
// number.
std::string ways_text(const Derivations& d) { return d.endless ? "unendlich viele" : count_text(d.count); }

// Meant for an answer with `written` set, as answer_block calls it.
std::string written_block(const Grammar& g, const Sentence_grammar& sg, const std::vector<long>& lines,
                          const Sentence_answer& a) {
    std::string out = "  Chance: " + chance_percent(a.chance) + "\n";
    out += "  Ableitungen: " + ways_text(a.derivations) + "\n";
    out += "  Wahrscheinlichste Ableitung:\n";
    // The cast gives the largest size_t, so the tree is written to its last node. The root is
    // indented by 4 spaces, a node at depth 2 by 8.
    for (const Tree_node& node : tree_nodes(g, sg.graph, lines, a.likeliest, static_cast<std::size_t>(-1)))
        out += std::string(4 + 2 * node.depth, ' ') + node.text + "  (Zeile " + std::to_string(node.line) +
               ")\n";
    return out;
}

// `next` may hold fewer words than next_count counts; the difference is told as a number: 12
// counted and 10 listed end in "(und 2 weitere)".
std::string next_line(const Sentence_answer& a) {
    if (a.next_count == 0) return "Danach kann kein Wort folgen.";
    std::string out = "Folgen koennte:";
    for (const std::string& w : a.next) out += ' ' + escaped(w);
    if (a.next_count > a.next.size())
        out += " (und " + std::to_string(a.next_count - a.next.size()) + " weitere)";
    return out;
}

// "dem ersten Wort", "den ersten 3 Woertern"
std::string first_words(std::size_t n) {
    return n == 1 ? "dem ersten Wort" : "den ersten " + std::to_string(n) + " Woertern";
}

// Where the sentence leaves the grammar's sentences: at word `a.begins`, or at its end.
std::string where_it_leaves(const Sentence_grammar& sg, const std::vector<std::string>& words,
                            const Sentence_answer& a) {
    // This must come before words[a.begins], which would otherwise read past the end. An empty
    // sentence ends here too, with begins and size both 0.
    if (a.begins == words.size())
        return (words.empty() ? "Dem leeren Satz" : "Nach " + first_words(a.begins)) + " fehlt noch etwas.";
    const std::string& w = words[a.begins];
    // begins is both the number of leading words that still fit and the zero-based index of the
    // first that does not: at 2, the first 2 words begin a sentence and word 3 is blamed.
    std::string out = a.begins == 0
                          ? std::string("Kein Satz beginnt mit Wort 1 \"") + escaped(w) + "\""
                          : "Mit " + first_words(a.begins) + " beginnt ein Satz, mit Wort " +
                                std::to_string(a.begins + 1) + " \"" + escaped(w) + "\" keiner mehr";
    // The first cause that applies is the one told. The binary search relies on sg.words being
    // sorted. A word the grammar knows, but not at this place, gets no further cause.
    if (bracketed(w))
        out += ": es ist eine Kategorie, und die steht nie in einem Satz";
    else if (w.size() > longest_line)
        out += ": es ist laenger als eine Zeile der Datei";
    else if (!std::binary_search(sg.words.begin(), sg.words.end(), std::string_view(w)))
        out += ": die Grammatik kennt es nicht";
    return out + ".";
}

}  // namespace

// With a stack of its own: a generated sentence's derivation may be deeper than the call stack.
std::vector<Tree_node> tree_nodes(const Grammar& g, const Category_graph& graph,
                                  const std::vector<long>& lines, const Derivation& d, std::size_t most) {
    std::vector<Tree_node> nodes;
    // The stack points into d's tree, which must stay unchanged during the call. Depth travels
    // with each node because the stack alone does not show it.
    std::vector<std::pair<const Derivation*, std::size_t>> waiting{{&d, 0}};
    while (!waiting.empty() && nodes.size() < most) {
        // The pair is copied, not referenced, so node and depth outlive the pop_back.
        const auto [node, depth] = waiting.back();
        waiting.pop_back();
        std::string text = escaped(*graph.names.names[node->category]) + " ->";
        for (const std::string& w : rule_of(g, graph, *node)) text += ' ' + escaped(w);
        const long line = node->alternative < lines.size() ? lines[node->alternative] : 0;
        nodes.push_back({depth, std::move(text), line});
        // Pushed last to first, the children come off first to last: for A and B, A and everything
        // below it is listed before B.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            waiting.emplace_back(&*child, depth + 1);
    }
    return nodes;
}

namespace {

// One sentence's block: "kann entstehen" with chance, derivations and the likeliest
// derivation as an indented tree, "kann nicht entstehen", where, why and what
// could follow, or "zu lang zum Pruefen" alone.
std::string answer_block(const Grammar& g, const Sentence_grammar& sg, const std::vector<long>& lines,
                         const std::vector<std::string>& words, const Sentence_answer& answer) {
    std::string out =
        (answer.too_long ? quoted_sentence(words, words_quoted_unchecked) : quoted_sentence(words)) + ": " +
        verdict(answer, words.size()) + "\n";
    if (answer.written) return out + written_block(g, sg, lines, answer);
    // For a sentence too long to check the list is empty, so its block is the first line alone.
    for (const std::string& reason : reasons_not_written(sg, words, answer)) out += "  " + reason + "\n";
    return out;
}

}  // namespace

std::string verdict(const Sentence_answer& answer, std::size_t words) {
    if (answer.too_long)
        return "zu lang zum Pruefen: " + with_noun(words, "Wort", "Woerter") + ", hoechstens " +
               std::to_string(longest_sentence);
    return answer.written ? "kann entstehen" : "kann nicht entstehen";
}

std::vector<std::string> reasons_not_written(const Sentence_grammar& sg,
                                             const std::vector<std::string>& words,
                                             const Sentence_answer& answer) {
    if (answer.written || answer.too_long) return {};
    // Checked before can_end is indexed with start. Numbers from names.defined on belong to no
    // defined category.
    if (sg.start >= size_of(sg.graph) || sg.start >= sg.graph.names.defined)
        return {"Die Grammatik hat keine Kategorie " + start_category + "."};
    if (!sg.can_end[sg.start]) return {"Kein Satz der Grammatik kann enden."};
    std::vector<std::string> reasons{where_it_leaves(sg, words, answer)};
    // Told only when the sentence breaks off in the middle: at begins 0 there are no leading words
    // to speak of, and at the end no word is left over.
    if (answer.may_end && answer.begins > 0 && answer.begins < words.size())
        reasons.push_back(answer.begins == 1 ? "Das erste Wort ist schon ein ganzer Satz."
                                             : "Die ersten " + with_noun(answer.begins, "Wort", "Woerter") +
                                                   " sind schon ein ganzer Satz.");
    reasons.push_back(next_line(answer));
    return reasons;
}

std::string answers_summary(std::size_t written, std::size_t checked, std::size_t unchecked) {
    // The noun follows the number checked, the verb either number: "1 von 3 Saetzen kann", "0 von
    // 1 Satz kann", "2 von 3 Saetzen koennen".
    std::string out = std::to_string(written) + " von " + std::to_string(checked) +
                      (checked == 1 ? " Satz" : " Saetzen") +
                      (written == 1 || checked == 1 ? " kann" : " koennen") + " entstehen";
    if (unchecked > 0) out += "; " + with_noun(unchecked, "Satz ist", "Saetze sind") + " zu lang zum Pruefen";
    return out + "\n";
}

Answers answers_for(const File_grammar& file, const std::vector<std::string>& sentences) {
    // Sentence grammar and line table are built once and serve every sentence.
    const Sentence_grammar sg = sentence_grammar(file.grammar);
    const std::vector<long> lines = alternative_lines(sg.graph, file.line_categories);
    Answers answers;
    std::size_t written = 0;
    std::size_t unchecked = 0;
    for (const std::string& text : sentences) {
        const std::vector<std::string> words = sentence_words(text);
        const Sentence_answer a = answer(sg, words);
        answers.text += answer_block(file.grammar, sg, lines, words, a);
        written += a.written ? 1 : 0;
        unchecked += a.too_long ? 1 : 0;
    }
    // Compared with all sentences, so one too long to check makes this false as well; with no
    // sentences both flags are true.
    answers.all_written = written == sentences.size();
    answers.all_checked = unchecked == 0;
    // Of 3 sentences with 1 written and 1 too long, the line counts 1 of 2 and names the third
    // apart.
    answers.text += answers_summary(written, sentences.size() - unchecked, unchecked);
    return answers;
}
