// What to tell the writer of a grammar when generation fails: which categories
// are missing, which can never finish, which are recursive, and why a sentence
// that can finish still grew too long.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis.h"
#include "bounds.h"
#include "grammar.h"

std::map<std::string, std::vector<std::string>> undefined_categories(const Grammar& g) {
    std::map<std::string, std::vector<std::string>> ret;
    for (const auto& [name, alternatives] : g)
        for (const Rule& r : alternatives)
            for (const std::string& w : r) {
                if (!bracketed(w) || g.count(w) != 0) continue;
                std::vector<std::string>& users = ret[w];
                if (users.empty() || users.back() != name) users.push_back(name);  // met in order
            }
    if (g.count("<sentence>") == 0) ret["<sentence>"];
    return ret;
}

std::map<std::string, std::size_t> min_expansions(const Grammar& g) {
    const std::vector<std::size_t> least = least_costs(g, category_graph(g), Measure::words);
    std::map<std::string, std::size_t> ret;
    auto words = least.begin();
    for (const auto& [name, alternatives] : g) ret.emplace_hint(ret.end(), name, *words++);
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
// `limit`, else limit + 1. A common beginning and end need no edits and are
// skipped, since names often share long ones; of the rest only a band of the
// table around its diagonal is filled, so a comparison costs time in proportion
// to the shorter word.
std::size_t edits_within(std::string_view a, std::string_view b, std::size_t limit) {
    while (!a.empty() && !b.empty() && a.front() == b.front()) {
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    while (!a.empty() && !b.empty() && a.back() == b.back()) {
        a.remove_suffix(1);
        b.remove_suffix(1);
    }
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > limit) return limit + 1;
    const std::size_t far = limit + 1;
    std::vector<std::size_t> row(b.size() + 1, far);
    std::vector<std::size_t> next(b.size() + 1, far);
    for (std::size_t j = 0; j <= std::min(b.size(), limit); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        const std::size_t from = i > limit ? i - limit : 1;
        const std::size_t to = std::min(b.size(), i + limit);
        next[from - 1] = from == 1 ? std::min(i, far) : far;  // the cells just outside the band
        if (to < b.size()) next[to + 1] = far;
        std::size_t best = next[from - 1];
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

namespace {

// Where a search for a word's nearest category stands; a name found by letter
// case alone has 0 edits and is final.
struct Nearest {
    const std::string* name = nullptr;
    std::size_t edits = SIZE_MAX;
};

}  // namespace

std::vector<const std::string*> nearest_categories(const Grammar& g,
                                                   const std::vector<const std::string*>& words) {
    constexpr std::size_t most_edits = 2;
    std::vector<Nearest> nearest(words.size(), Nearest{nullptr, most_edits + 1});
    for (const auto& [name, alternatives] : g) {
        if (!bracketed(name)) continue;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& word = *words[i];
            if (nearest[i].edits == 0 || name == word) continue;
            const std::size_t edits =
                equal_ignoring_case(name, word) ? 0 : edits_within(name, word, most_edits);
            if (edits < nearest[i].edits) nearest[i] = {&name, edits};
        }
    }
    std::vector<const std::string*> ret(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) ret[i] = nearest[i].name;
    return ret;
}

std::string nearest_category(const Grammar& g, const std::string& word) {
    const std::string* const nearest = nearest_categories(g, {&word}).front();
    return nearest != nullptr ? *nearest : std::string();
}

// The start category's name is fixed, so a near one is the misspelling.
std::string nearest_hint(bool start_category, std::string_view shown_name) {
    const std::string name(shown_name);
    return start_category ? "; vielleicht ist " + name + " falsch geschrieben"
                          : "; gemeint ist vielleicht " + name;
}

namespace {

// What is said stays short whatever the grammar: at most this many lines of one
// kind, this many names on a line, and this many bytes of a name. With names of
// up to 40 bytes the longest diagnosis takes under 6.4 KB, which leaves room for
// the other messages of a run within 8 KB.
constexpr std::size_t most_lines = 10;
constexpr std::size_t most_names = 10;
constexpr std::size_t widest_name = 40;

bool continues_a_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A name as shown: a longer one keeps its beginning and its end, where names
// usually differ, and is cut between UTF-8 characters.
std::string shown(std::string_view name) {
    if (name.size() <= widest_name) return std::string(name);
    constexpr std::size_t part = (widest_name - 3) / 2;
    std::size_t head = part;
    while (head > 0 && continues_a_character(name[head])) --head;
    std::size_t tail = name.size() - part;
    while (tail < name.size() && continues_a_character(name[tail])) ++tail;
    return std::string(name.substr(0, head)) + "..." + std::string(name.substr(tail));
}

// Up to most_names names, then how many more there are.
std::string listed(const std::vector<const std::string*>& names, std::size_t count) {
    std::string ret;
    for (const std::string* name : names) ret += (ret.empty() ? "" : ", ") + shown(*name);
    if (count > names.size()) ret += ", und " + std::to_string(count - names.size()) + " weitere";
    return ret;
}

// Each line is built whole, then written: if memory runs out on the way, what
// was said so far stays whole.
void say(std::ostream& os, const std::string& line) {
    os.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void say_how_many_more(std::ostream& os, std::size_t count) {
    if (count <= most_lines) return;
    const std::size_t more = count - most_lines;
    say(os, "und " + std::to_string(more) + (more == 1 ? " weitere Kategorie\n" : " weitere Kategorien\n"));
}

// The undefined bracketed words (with "<sentence>" when it is missing): how many
// there are, and the first in byte-wise order.
struct Undefined_words {
    std::size_t count = 0;
    std::vector<const std::string*> first;
};

const std::string start_category = "<sentence>";

Undefined_words undefined_words(const Category_graph& graph) {
    Undefined_words ret;
    const auto meet = [&](const std::string* w) {
        ++ret.count;
        const auto at = std::lower_bound(ret.first.begin(), ret.first.end(), w,
                                         [](const std::string* x, const std::string* y) { return *x < *y; });
        if (at - ret.first.begin() >= static_cast<std::ptrdiff_t>(most_lines)) return;
        ret.first.insert(at, w);
        if (ret.first.size() > most_lines) ret.first.pop_back();
    };
    if (start_of(graph) == graph.names.size()) meet(&start_category);
    for (std::size_t c = graph.defined; c < graph.names.size(); ++c) meet(graph.names[c]);
    return ret;
}

// The categories that use one undefined word: how many, and the first by name.
struct Users {
    std::size_t count = 0;
    std::vector<const std::string*> first;
    const std::string* last = nullptr;  // categories come in order, so a repeat is the last one met
};

// Only the words shown are looked for, among themselves: they are undefined.
std::vector<Users> users_of(const Grammar& g, const std::vector<const std::string*>& words) {
    std::vector<Users> ret(words.size());
    const auto by_text = [](const std::string* x, const std::string& y) { return *x < y; };
    for (const auto& [name, alternatives] : g)
        for (const Rule& r : alternatives)
            for (const std::string& w : r) {
                if (!bracketed(w)) continue;
                const auto at = std::lower_bound(words.begin(), words.end(), w, by_text);
                if (at == words.end() || **at != w) continue;
                Users& users = ret[static_cast<std::size_t>(at - words.begin())];
                if (users.last == &name) continue;
                users.last = &name;
                if (users.count++ < most_names) users.first.push_back(&name);
            }
    return ret;
}

// A category whose name begins with a UTF-8 byte-order mark: the mark the file
// began with, read as part of its first word; null when there is none, or when
// the mark hid no category that is now missing.
const std::string* marked_category(const Grammar& g) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    const auto found = g.lower_bound(std::string(mark));
    if (found == g.end() || std::string_view(found->first).substr(0, mark.size()) != mark) return nullptr;
    const std::string hidden = found->first.substr(mark.size());
    const bool to_blame = hidden.empty() || (bracketed(hidden) && g.count(hidden) == 0);
    return to_blame ? &found->first : nullptr;
}

std::string undefined_line(const std::string& word, const Users& users, const std::string* nearest) {
    std::string line = "Kategorie " + shown(word) + " ist nicht definiert (";
    if (word == start_category) line += users.count == 0 ? "Startkategorie" : "Startkategorie, ";
    if (users.count != 0) line += "benutzt in " + listed(users.first, users.count);
    line += ")";
    if (nearest != nullptr) line += nearest_hint(word == start_category, shown(*nearest));
    return line + "\n";
}

std::string mark_line(const std::string& name) {
    const std::string rest = shown(std::string_view(name).substr(3));
    return "Die Datei beginnt mit einer Byte-Order-Mark (EF BB BF); sie wurde " +
           (rest.empty() ? std::string("ein Wort fuer sich") : "Teil des ersten Wortes " + rest) + "\n";
}

// A count in plain digits; one that reached the ceiling of the counting may be larger.
std::string counted(std::size_t n) { return (n == never_ends - 1 ? "mindestens " : "") + std::to_string(n); }

// What keeps the shortest sentence from fitting its bounds: one line for each
// bound that even the fewest words, characters or expansions exceed.
std::vector<std::string> bounds_exceeded(const Grammar& g, const Category_graph& graph, Index start,
                                         std::size_t words) {
    std::vector<std::string> ret;
    if (words > max_sentence_words)
        ret.push_back("Der kuerzeste Satz aus <sentence> hat " + counted(words) + " Woerter; erlaubt sind " +
                      std::to_string(max_sentence_words) + "\n");
    const std::size_t characters = least_costs(g, graph, Measure::characters)[start];
    if (characters > max_sentence_characters)
        ret.push_back("Der kuerzeste Satz aus <sentence> hat " + counted(characters) +
                      " Zeichen in seinen Woertern; erlaubt sind " + std::to_string(max_sentence_characters) +
                      "\n");
    const std::size_t expansions = least_costs(g, graph, Measure::expansions)[start];
    if (expansions > max_expansions)
        ret.push_back("Jeder Satz aus <sentence> braucht " + counted(expansions) +
                      " Ersetzungen von Kategorien; erlaubt sind " + std::to_string(max_expansions) + "\n");
    return ret;
}

}  // namespace

void explain_undefined(std::ostream& os, const Grammar& g) {
    const Undefined_words undefined = undefined_words(category_graph(g));
    const std::vector<Users> users = users_of(g, undefined.first);
    const std::vector<const std::string*> nearest = nearest_categories(g, undefined.first);
    for (std::size_t i = 0; i < undefined.first.size(); ++i)
        say(os, undefined_line(*undefined.first[i], users[i], nearest[i]));
    say_how_many_more(os, undefined.count);
    if (const std::string* marked = marked_category(g)) say(os, mark_line(*marked));
}

namespace {

constexpr std::string_view all_can_end =
    "Jede Kategorie kann enden; der Satz wurde durch Zufall oder durch Wachstum im Mittel zu lang\n";

// Why a sentence whose shortest form fits still grew too long: it may end only
// with a probability below 1, or surely but with an infinite mean length; only
// otherwise was it chance.
std::string odds_line(const Category_graph& graph, const Components& components,
                      const std::vector<bool>& can_end, Index start) {
    if (start >= graph.defined) return std::string(all_can_end);
    const Odds o = odds(graph, components, can_end);
    if (!o.ends_surely[start])
        return "Ein Satz aus <sentence> endet nur mit Wahrscheinlichkeit " +
               percent_below_one(o.ends[start]) + (o.converged ? "" : " (Naeherung)") + "\n";
    if (o.mean_words[start] == std::numeric_limits<double>::infinity())
        return "Ein Satz aus <sentence> endet sicher, ist aber im Mittel unendlich lang\n";
    return std::string(all_can_end);
}

// What stops here: the categories that can never end, or the bounds that even
// the shortest sentence exceeds. Empty when neither holds.
struct Told {
    bool stopped = false;
    std::vector<bool> can_end;
};

Told tell_what_cannot_end(std::ostream& os, const Grammar& g, const Category_graph& graph, Index start) {
    const std::vector<std::size_t> least = least_costs(g, graph, Measure::words);
    std::size_t endless = 0;
    for (Index c = 0; c < graph.defined; ++c) {
        if (least[c] != never_ends || !bracketed(*graph.names[c])) continue;
        if (++endless <= most_lines) say(os, "Kategorie " + shown(*graph.names[c]) + " kann nie enden\n");
    }
    say_how_many_more(os, endless);
    if (endless != 0) return {true, {}};
    if (start < graph.defined) {
        const std::vector<std::string> exceeded = bounds_exceeded(g, graph, start, least[start]);
        for (const std::string& line : exceeded) say(os, line);
        if (!exceeded.empty()) return {true, {}};
    }
    return {false, can_end(least)};
}

}  // namespace

void explain_runaway(std::ostream& os, const Grammar& g) {
    const Category_graph graph = category_graph(g);
    const Index start = start_of(graph);
    const Told told = tell_what_cannot_end(os, g, graph, start);
    if (told.stopped) return;
    const Components components = strong_components(graph);
    std::vector<const std::string*> recursive;
    std::size_t count = 0;
    for (Index c = 0; c < graph.defined; ++c)
        if (components.cyclic[c] && bracketed(*graph.names[c]) && count++ < most_names)
            recursive.push_back(graph.names[c]);
    say(os, odds_line(graph, components, told.can_end, start) + "Rekursive Kategorien: " +
                (count == 0 ? std::string("keine") : listed(recursive, count)) + "\n");
}
