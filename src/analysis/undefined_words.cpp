// SPDX-License-Identifier: MIT
// Listing the undefined words that the categories considered use.
#include "analysis/undefined_words.h"

#include <algorithm>

std::vector<Undefined_word> undefined_words_used(const Category_graph& graph,
                                                 const std::vector<bool>& considered) {
    const Index defined = graph.names.defined;
    std::vector<Undefined_word> uses(size_of(graph) - defined);
    for (Index w = defined; w < size_of(graph); ++w) uses[w - defined].word = w;
    for (Index c = 0; c < defined; ++c) {
        if (!considered[c]) continue;
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a)
            for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k) {
                if (graph.uses[k] < defined) continue;
                Undefined_word& use = uses[graph.uses[k] - defined];
                if (use.users.empty() || use.users.back() != c) use.users.push_back(c);
            }
    }
    uses.erase(
        std::remove_if(uses.begin(), uses.end(), [](const Undefined_word& u) { return u.users.empty(); }),
        uses.end());
    std::sort(uses.begin(), uses.end(), [&](const Undefined_word& a, const Undefined_word& b) {
        return *graph.names.names[a.word] < *graph.names.names[b.word];
    });
    return uses;
}
