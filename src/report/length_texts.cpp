// SPDX-License-Identifier: MIT
// The lengths' chances written by the figures, from exact fractions where the doubles leave a digit open.
#include "report/length_texts.h"

#include "core/messages.h"
#include "numbers/ratio.h"
#include "report/figures.h"

// Text k is for sentences of exactly k words; the bounds are used unless they leave a digit open.
std::vector<std::string> length_texts(const Sentence_grammar& sg, const Length_distribution& d) {
    std::vector<std::string> texts;
    std::vector<Ratio> exact;
    bool sought = false;
    for (std::size_t k = 0; k < d.exactly.size(); ++k) {
        // The first open length fetches the fractions for all lengths, at most once; inside the
        // loop d.exactly is not empty, so size() - 1 cannot wrap.
        if (two_digits_open(d.exactly[k]) && !sought) {
            exact = exact_lengths(sg, d.exactly.size() - 1);
            sought = true;
        }
        // exact_percent needs a fraction above 0, so a zero or absent one falls back to the
        // bounds.
        const bool known = k < exact.size() && !is_zero(exact[k].num);
        texts.push_back(known && two_digits_open(d.exactly[k]) ? exact_percent(exact[k])
                                                               : chance_percent(d.exactly[k]));
    }
    return texts;
}

std::string lengths_text(const Sentence_grammar& sg, const Length_distribution& d) {
    const std::vector<std::string> texts = length_texts(sg, d);
    std::string out;
    for (std::size_t k = 0; k < texts.size(); ++k)
        out += with_noun(k, "Wort", "Woerter") + ": " + texts[k] + "\n";
    // The chance of never ending is written from its bounds alone.
    return out + "endet nie: " + chance_percent(d.never) + "\n";
}
