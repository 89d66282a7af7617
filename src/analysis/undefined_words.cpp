// SPDX-License-Identifier: MIT
// Listing the undefined words that the categories considered use.
#include "analysis/undefined_words.h"

#include <algorithm>
#include <utility>

std::vector<Undefined_word> undefined_words_used(const Category_graph& graph,
                                                 const std::vector<bool>& considered) {
    const Index defined = graph.names.defined;
    // Indexes from `defined` up are undefined words, so the table has one list for each of them,
    // at its index less `defined`.
    std::vector<std::vector<Index>> users(size_of(graph) - defined);
    for (Index c = 0; c < defined; ++c) {
        if (!considered[c]) continue;
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a)
            for (Index k = graph.first_use[a]; k != graph.first_use[a + 1]; ++k) {
                if (graph.uses[k] < defined) continue;
                std::vector<Index>& of_word = users[graph.uses[k] - defined];
                // Categories come in ascending order, so a repeat can only sit at the back: a
                // category that uses the word in three alternatives is still listed once.
                if (of_word.empty() || of_word.back() != c) of_word.push_back(c);
            }
    }
    std::vector<Undefined_word> used;
    for (const Index w : graph.names.undefined_by_name)
        if (!users[w - defined].empty()) used.push_back({w, std::move(users[w - defined])});
    return used;
}

// The entries point at elements of `used`, so that vector must outlive the result and must not be
// resized or reordered meanwhile.
std::vector<Undefined_told> undefined_told(const Category_graph& graph,
                                           const std::vector<Undefined_word>& used) {
    std::vector<Undefined_told> told;
    told.reserve(used.size() + 1);
    for (const Undefined_word& w : used) told.push_back({graph.names.names[w.word], &w});
    if (start_of(graph) == size_of(graph)) {
        // The binary search relies on `told` being sorted by name, which it inherits from the
        // order undefined_words_used leaves.
        const auto after =
            std::lower_bound(told.begin(), told.end(), start_category,
                             [](const Undefined_told& t, const std::string& name) { return *t.word < name; });
        told.insert(after, {&start_category, nullptr});
    }
    return told;
}
