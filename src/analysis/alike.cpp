// SPDX-License-Identifier: MIT
// Finding the alternatives of a category that repeat one before them, and counting each kind.
#include "analysis/alike.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// A summary of an alternative's words that alike alternatives share: sorting by
// it first leaves the words themselves to compare only where summaries agree.
// The length and the ends of each word tell most words apart without reading
// them whole.
std::size_t summary_of(const Rule& r) {
    std::size_t summary = r.size();
    for (const std::string& w : r) {
        summary = summary * 1'000'003U + w.size();
        if (!w.empty())
            summary = (summary * 257U + static_cast<unsigned char>(w.front())) * 257U +
                      static_cast<unsigned char>(w.back());
    }
    return summary;
}

}  // namespace

std::vector<Index> first_alike(const Grammar& g) {
    std::vector<Index> first;
    std::vector<std::pair<std::size_t, Index>> order;  // summary, alternative within its category
    for (const auto& category : g) {
        const Rule_collection& alternatives = category.second;
        const Index begin = checked_index(first.size());
        first.resize(first.size() + alternatives.size());
        order.clear();
        for (Index k = 0; k < alternatives.size(); ++k) order.emplace_back(summary_of(alternatives[k]), k);
        std::sort(order.begin(), order.end(), [&](const auto& x, const auto& y) {
            if (x.first != y.first) return x.first < y.first;
            if (alternatives[x.second] != alternatives[y.second])
                return alternatives[x.second] < alternatives[y.second];
            return x.second < y.second;
        });
        for (std::size_t k = 0; k < order.size(); ++k) {
            const bool repeat = k > 0 && order[k - 1].first == order[k].first &&
                                alternatives[order[k - 1].second] == alternatives[order[k].second];
            first[begin + order[k].second] =
                repeat ? first[begin + order[k - 1].second] : begin + order[k].second;
        }
    }
    return first;
}

std::vector<Index> kinds_of(const std::vector<Index>& first_alike) {
    std::vector<Index> kinds(first_alike.size(), 0);
    for (const Index first : first_alike) ++kinds[first];
    return kinds;
}

std::vector<Index> kinds_of(const Grammar& g) { return kinds_of(first_alike(g)); }
