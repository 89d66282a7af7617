// What to tell the writer of a grammar when generation fails: which categories
// are missing, which can never finish, which are recursive.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis.h"
#include "grammar.h"

namespace {

std::size_t saturating_add(std::size_t a, std::size_t b) {
    return a < never_ends - 1 - b ? a + b : never_ends - 1;
}

}  // namespace

std::map<std::string, std::vector<std::string>> undefined_categories(const Grammar& g) {
    std::map<std::string, std::set<std::string>> users;
    for (const auto& [name, alternatives] : g)
        for (const Rule& r : alternatives)
            for (const std::string& w : r)
                if (bracketed(w) && g.count(w) == 0) users[w].insert(name);
    if (g.count("<sentence>") == 0) users["<sentence>"];
    std::map<std::string, std::vector<std::string>> ret;
    for (const auto& [word, names] : users) ret[word].assign(names.begin(), names.end());
    return ret;
}

namespace {

// Per alternative: its category, its plain words, and its category words not yet
// settled (a word without a category stays unsettled for good); per category:
// the alternatives that name it, once per occurrence.
void describe_alternatives(const Grammar& g, std::vector<std::size_t>& owner,
                           std::vector<std::size_t>& length, std::vector<std::size_t>& unsettled,
                           std::vector<std::vector<std::size_t>>& used_by) {
    const auto position = positions_of(g);
    used_by.assign(g.size(), {});
    for (const auto& [name, alternatives] : g) {
        for (const Rule& r : alternatives) {
            const std::size_t a = owner.size();
            owner.push_back(position.at(name));
            length.push_back(0);
            unsettled.push_back(0);
            for (const std::string& w : r) {
                const auto found = position.find(w);
                if (!bracketed(w)) {
                    ++length[a];
                } else if (++unsettled[a]; found != position.end()) {
                    used_by[found->second].push_back(a);
                }
            }
        }
    }
}

}  // namespace

// The least number of words each category can expand to, found the way shortest
// paths are: a category is settled once the cheapest of its alternatives whose
// categories are all settled is the cheapest of all that remain.
std::map<std::string, std::size_t> min_expansions(const Grammar& g) {
    std::vector<std::size_t> owner, length, unsettled;  // NOLINT(readability-isolate-declaration)
    std::vector<std::vector<std::size_t>> used_by;
    describe_alternatives(g, owner, length, unsettled, used_by);

    using Candidate = std::pair<std::size_t, std::size_t>;  // length, category
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> candidates;
    for (std::size_t a = 0; a < owner.size(); ++a)
        if (unsettled[a] == 0) candidates.emplace(length[a], owner[a]);
    std::vector<std::size_t> least(g.size(), never_ends);
    while (!candidates.empty()) {
        const auto [words, category] = candidates.top();
        candidates.pop();
        if (least[category] != never_ends) continue;
        least[category] = words;
        for (const std::size_t a : used_by[category]) {
            length[a] = saturating_add(length[a], words);
            if (--unsettled[a] == 0) candidates.emplace(length[a], owner[a]);
        }
    }

    std::map<std::string, std::size_t> ret;
    auto settled = least.begin();
    for (const auto& [name, alternatives] : g) ret.emplace_hint(ret.end(), name, *settled++);
    return ret;
}

std::vector<std::string> recursive_categories(const Grammar& g) {
    const std::vector<bool> cyclic = strong_components(category_graph(g)).cyclic;
    std::vector<std::string> ret;
    auto on_cycle = cyclic.begin();
    for (const auto& [name, alternatives] : g)
        if (*on_cycle++ && bracketed(name)) ret.push_back(name);
    return ret;
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Edit distance (insertions, deletions, substitutions) when it is at most
// `limit`, else limit + 1; only a band of the table is filled, so a comparison
// costs time in proportion to the shorter word.
std::size_t edits_within(std::string_view a, std::string_view b, std::size_t limit) {
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > limit) return limit + 1;
    const std::size_t far = limit + 1;
    std::vector<std::size_t> row(b.size() + 1);
    std::vector<std::size_t> next(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = std::min(j, far);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        const std::size_t from = i > limit ? i - limit : 1;
        const std::size_t to = std::min(b.size(), i + limit);
        next.assign(b.size() + 1, far);
        next[0] = std::min(i, far);
        std::size_t best = next[0];
        for (std::size_t j = from; j <= to; ++j) {
            const std::size_t substitution = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            next[j] = std::min({substitution, row[j] + 1, next[j - 1] + 1, far});
            best = std::min(best, next[j]);
        }
        if (best > limit) return far;
        std::swap(row, next);
    }
    return row[b.size()];
}

}  // namespace

std::string nearest_category(const Grammar& g, const std::string& word) {
    constexpr std::size_t most_edits = 2;
    std::string nearest;
    std::size_t nearest_edits = most_edits + 1;
    for (const auto& [name, alternatives] : g) {
        if (!bracketed(name) || name == word) continue;
        if (equal_ignoring_case(name, word)) return name;
        const std::size_t edits = edits_within(name, word, most_edits);
        if (edits < nearest_edits) {
            nearest = name;
            nearest_edits = edits;
        }
    }
    return nearest;
}

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string ret;
    for (const std::string& name : names) ret += (ret.empty() ? "" : ", ") + name;
    return ret;
}

}  // namespace

void explain_undefined(std::ostream& os, const Grammar& g) {
    for (const auto& [word, users] : undefined_categories(g)) {
        os << "Kategorie " << word << " ist nicht definiert (";
        if (word == "<sentence>") os << "Startkategorie" << (users.empty() ? "" : ", ");
        if (!users.empty()) os << "benutzt in " << joined(users);
        os << ")\n";
    }
}

void explain_runaway(std::ostream& os, const Grammar& g) {
    bool all_can_end = true;
    for (const auto& [name, words] : min_expansions(g)) {
        if (words != never_ends || !bracketed(name)) continue;
        os << "Kategorie " << name << " kann nie enden\n";
        all_can_end = false;
    }
    if (!all_can_end) return;
    const std::vector<std::string> recursive = recursive_categories(g);
    os << "Jede Kategorie kann enden; der Satz wurde durch Zufall oder durch Wachstum im Mittel zu lang\n"
       << "Rekursive Kategorien: " << (recursive.empty() ? "keine" : joined(recursive)) << "\n";
}
