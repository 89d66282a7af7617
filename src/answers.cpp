// SPDX-License-Identifier: MIT
// Answer blocks for typed sentences, with chances right in their last printed digit.
#include "answers.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "figures.h"
#include "file_lines.h"
#include "messages.h"

namespace {

// digits 10^exponent, digits of `places` figures.
struct Decimal {
    // The value is the product of both fields: 12 with exponent -1 is 1.2.
    std::uint64_t digits = 0;
    int exponent = 0;
};

std::uint64_t power_of_ten(int k) {
    std::uint64_t p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

// x rounded to `places` significant digits. Logarithms and powers are off by far
// less than the margin, which the bounds' agreement then covers.
Decimal rounded(const Scaled& x, int places, double margin) {
    // Adding logarithms avoids forming m times 2^e, which may lie outside a double's range. x must
    // be above zero, as the logarithm of zero is not finite.
    const double l = std::log10(x.m) + static_cast<double>(x.e) * std::log10(2.0);
    double d = std::floor(l);
    const double mantissa = std::pow(10.0, l - d) * (1 + margin);
    const auto top = power_of_ten(places);
    // Scales the mantissa to `places` digits before the point and rounds to nearest: 12.34 at two
    // places has mantissa 1.234, giving 12.34 + 0.5, cut to 12, with exponent 0.
    auto k = static_cast<std::uint64_t>(std::floor(mantissa * static_cast<double>(top) / 10 + 0.5));
    // Rounding up can add a digit: mantissa 9.96 at two places gives 100, which becomes 10 with
    // the power one higher.
    if (k >= top) k /= 10, d += 1;
    if (k < top / 10) k = top / 10;  // a mantissa just below 1 from the logarithm's rounding
    return {k, static_cast<int>(d) - places + 1};
}

// Each bound is first pushed outward by the margin. Rounding keeps order, so when both ends give
// the same decimal, every value between them does too. The exponent has to match as well, since
// 1.0 and 10 share the digits 10.
std::optional<Decimal> agreed(const Bounded& x, int places) {
    const Decimal low = rounded(x.low, places, -1e-9);
    const Decimal high = rounded(x.high, places, 1e-9);
    if (low.digits != high.digits || low.exponent != high.exponent) return std::nullopt;
    return low;
}

std::string with_comma(std::uint64_t digits, int exponent) {
    std::string s = std::to_string(digits);
    if (exponent >= 0) return s + std::string(static_cast<std::size_t>(exponent), '0');
    const auto places = static_cast<std::size_t>(-exponent);
    // Pads with zeros so that one digit is left before the comma: 12 with exponent -3 becomes 0012
    // and then 0,012.
    if (s.size() <= places) s.insert(0, places + 1 - s.size(), '0');
    return s.insert(s.size() - places, ",");
}

constexpr int smallest_plain = -6;  // 0,0001 % and above are written out

// The value is already a percentage, hence the 2 added to a limit given for the plain chance.
// Smaller values get one digit before the comma: digits 12 with exponent -6 at two places lead at
// 10^-5 and print as 1,2 times that power.
std::string decimal_text(const Decimal& d, int places) {
    const int leading = d.exponent + places - 1;  // the first digit's power of ten
    if (leading >= smallest_plain + 2) return with_comma(d.digits, d.exponent);
    return with_comma(d.digits, 1 - places) + "\u00b710^" + std::to_string(leading);
}

}  // namespace

// Prints the fewest digits, from two up to eight, on which both bounds agree, so wider bounds
// never yield a digit they do not support.
std::string chance_percent(const Bounded& chance) {
    if (!positive(chance)) return "0 %";
    const Scaled one = scaled(1);
    // Certainty is claimed only when neither bound lies on the wrong side of 1; a chance merely
    // close to 1 goes on to the rounding below.
    if (!(chance.low < one) && !(one < chance.high)) return "100 %";
    const Bounded percent = chance * exactly(100);
    for (int places = 2; places <= 8; ++places) {
        const std::optional<Decimal> d = agreed(percent, places);
        if (!d) continue;
        if (d->exponent + places - 1 >= 2) return "ueber 99 %";  // rounds to 100 without being sure
        return decimal_text(*d, places) + " %";
    }
    // Even eight places did not make the bounds agree, so the text rests on the lower bound alone.
    const Decimal low = rounded(percent.low, 2, -1e-9);
    return "mindestens " + decimal_text(low, 2) + " %";
}

// Matches lines to alternatives by order: the nth line of a category belongs to its nth
// alternative. With line categories 0, 1, 0, the third line goes to the second alternative of
// category 0. Alternatives without a line keep 0.
std::vector<long> alternative_lines(const Category_graph& graph, const std::vector<Index>& line_categories) {
    std::vector<long> lines(graph.plain_words.size(), 0);
    std::vector<Index> seen(graph.names.defined, 0);
    long line = 0;
    for (const Index c : line_categories) {
        ++line;
        // Such a line gives no alternative but has already been counted, so later line numbers
        // stay true to the file.
        if (c >= graph.names.defined) continue;
        const Index a = graph.first_alternative[c] + seen[c]++;
        // Surplus lines of a category must not spill into the alternatives of the next one.
        if (a < graph.first_alternative[c + 1]) lines[a] = line;
    }
    return lines;
}

namespace {

std::string quoted_sentence(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : " ") + escaped(w);
    return "\"" + s + "\"";
}

// Alternatives are numbered through the whole graph, so the category's first is subtracted to get
// the position in its rule list. The lookup is not checked: `graph` must come from `g`, and the
// category must be defined there.
const Rule& rule_of(const Grammar& g, const Category_graph& graph, const Derivation& d) {
    return g.find(*graph.names.names[d.category])
        ->second[d.alternative - graph.first_alternative[d.category]];
}

// Writes a node before its children, each level indented two columns further; the recursion goes
// as deep as the derivation.
void tree_lines(std::string& out, const Grammar& g, const Sentence_grammar& sg,
                const std::vector<long>& lines, const Derivation& d, std::size_t depth) {
    out += std::string(4 + 2 * depth, ' ') + escaped(*sg.graph.names.names[d.category]) + " ->";
    for (const std::string& w : rule_of(g, sg.graph, d)) out += ' ' + escaped(w);
    const long line = d.alternative < lines.size() ? lines[d.alternative] : 0;
    out += "  (Zeile " + std::to_string(line) + ")\n";
    for (const Derivation& child : d.children) tree_lines(out, g, sg, lines, child, depth + 1);
}

std::string ways_text(const Derivations& d) { return d.endless ? "unendlich viele" : count_text(d.count); }

std::string written_block(const Grammar& g, const Sentence_grammar& sg, const std::vector<long>& lines,
                          const Sentence_answer& a) {
    std::string out = "  Chance: " + chance_percent(a.chance) + "\n";
    out += "  Ableitungen: " + ways_text(a.derivations) + "\n";
    out += "  Wahrscheinlichste Ableitung:\n";
    tree_lines(out, g, sg, lines, a.likeliest, 0);
    return out;
}

std::string next_line(const Sentence_answer& a) {
    if (a.next_count == 0) return "  Danach kann kein Wort folgen.\n";
    std::string out = "  Folgen koennte:";
    for (const std::string& w : a.next) out += ' ' + escaped(w);
    // `next` may hold fewer words than `next_count` tells: with 10 listed out of 12, the line ends
    // by naming 2 more.
    if (a.next_count > a.next.size())
        out += " (und " + std::to_string(a.next_count - a.next.size()) + " weitere)";
    return out + "\n";
}

std::string words_count(std::size_t n) { return std::to_string(n) + (n == 1 ? " Wort" : " Woerter"); }
// "dem ersten Wort", "den ersten 3 Woertern"
std::string first_words(std::size_t n) {
    return n == 1 ? "dem ersten Wort" : "den ersten " + std::to_string(n) + " Woertern";
}

// Why the sentence cannot be written, where it leaves the grammar's sentences.
std::string why_not(const Sentence_grammar& sg, const std::vector<std::string>& words,
                    const Sentence_answer& a) {
    // The order of these tests matters: the start must be a valid defined index before `can_end`
    // is read with it.
    if (sg.start >= size_of(sg.graph) || sg.start >= sg.graph.names.defined)
        return "  Die Grammatik hat keine Kategorie " + start_category + ".\n";
    if (!sg.can_end[sg.start]) return "  Kein Satz der Grammatik kann enden.\n";
    if (a.too_long)
        return "  Der Satz hat " + words_count(words.size()) + "; geprueft werden hoechstens " +
               std::to_string(longest_sentence) + ".\n";
    // All words fit the beginning of a sentence, but it is not complete. Returning here also keeps
    // `words[a.begins]` below within range.
    if (a.begins == words.size()) {
        const std::string start = words.empty() ? "  Dem leeren Satz" : "  Nach " + first_words(a.begins);
        return start + " fehlt noch etwas.\n" + next_line(a);
    }
    const std::string& w = words[a.begins];
    std::string out = a.begins == 0
                          ? std::string("  Kein Satz beginnt mit Wort 1 \"") + escaped(w) + "\""
                          : "  Mit " + first_words(a.begins) + " beginnt ein Satz, mit Wort " +
                                std::to_string(a.begins + 1) + " \"" + escaped(w) + "\" keiner mehr";
    // The first reason that applies is given, and a known word that merely does not fit here gets
    // none. The binary search needs `sg.words` sorted.
    if (bracketed(w))
        out += ": es ist eine Kategorie, und die steht nie in einem Satz";
    else if (w.size() > longest_line)
        out += ": es ist laenger als eine Zeile der Datei";
    else if (!std::binary_search(sg.words.begin(), sg.words.end(), std::string_view(w)))
        out += ": die Grammatik kennt es nicht";
    out += ".\n";
    if (a.may_end && a.begins > 0)
        out += a.begins == 1 ? "  Das erste Wort ist schon ein ganzer Satz.\n"
                             : "  Die ersten " + words_count(a.begins) + " sind schon ein ganzer Satz.\n";
    return out + next_line(a);
}

}  // namespace

std::string answer_block(const Grammar& g, const Sentence_grammar& sg, const std::vector<long>& lines,
                         const std::vector<std::string>& words, const Sentence_answer& answer) {
    std::string out = quoted_sentence(words) + ": kann " + (answer.written ? "" : "nicht ") + "entstehen\n";
    return out + (answer.written ? written_block(g, sg, lines, answer) : why_not(sg, words, answer));
}

// The verb follows the number written, except that a single sentence always takes the singular: 0
// von 1 Satz kann, but 0 von 3 Saetzen koennen.
std::string answers_summary(std::size_t written, std::size_t sentences) {
    return std::to_string(written) + " von " + std::to_string(sentences) +
           (sentences == 1 ? " Satz" : " Saetzen") + (written == 1 || sentences == 1 ? " kann" : " koennen") +
           " entstehen\n";
}

// The sentence grammar and the line table are built once and serve every sentence.
Answers answers_for(const File_grammar& file, const std::vector<std::string>& sentences) {
    const Sentence_grammar sg = sentence_grammar(file.grammar);
    const std::vector<long> lines = alternative_lines(sg.graph, file.line_categories);
    Answers answers;
    std::size_t written = 0;
    for (const std::string& text : sentences) {
        const std::vector<std::string> words = sentence_words(text);
        const Sentence_answer a = answer(sg, words);
        answers.text += answer_block(file.grammar, sg, lines, words, a);
        written += a.written ? 1 : 0;
    }
    // With no sentences at all this is true, as 0 equals 0.
    answers.all_written = written == sentences.size();
    answers.text += answers_summary(written, sentences.size());
    return answers;
}

// The index into `exactly` is the number of words, so the first line is for the empty sentence.
std::string lengths_text(const Length_distribution& d) {
    std::string out;
    for (std::size_t k = 0; k < d.exactly.size(); ++k)
        out += std::to_string(k) + (k == 1 ? " Wort: " : " Woerter: ") + chance_percent(d.exactly[k]) + "\n";
    return out + "endet nie: " + chance_percent(d.never) + "\n";
}
