// What to tell the writer of a grammar when generation fails: which categories
// are missing, which can never finish, which are recursive, and why a sentence
// that can finish still grew too long.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <queue>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bounds.h"
#include "grammar.h"

namespace {

// Positions, counts and offsets: 32 bits keep the tables small, and a grammar of
// four billion alternatives would not fit in memory anyway.
using Index = std::uint32_t;
constexpr Index no_category = UINT32_MAX;

Index index_of(std::size_t n) {
    if (n >= no_category) throw std::bad_alloc();
    return static_cast<Index>(n);
}

// Linear probing in a table that always has a free slot: the slot holding the
// entry for `word` (as `holds` tells), or the free slot where it belongs.
template <typename Slot, typename Holds>
std::size_t slot_of(const std::vector<Slot>& slots, std::string_view word, Holds holds) {
    std::size_t i = std::hash<std::string_view>{}(word) % slots.size();
    while (slots[i] != Slot{} && !holds(slots[i])) i = (i + 1) % slots.size();
    return i;
}

// The categories by position in the grammar's order, and a table that finds a
// position by name: a few words per category and no copy of any name, because
// the diagnosis may take no more than half the memory of the grammar itself.
struct Category_positions {
    std::vector<const std::string*> names;
    std::vector<Index> slots;  // position + 1; 0 when free
};

Category_positions positions_of(const Grammar& g) {
    Category_positions p;
    p.names.reserve(index_of(g.size()));
    p.slots.assign(2 * g.size() + 1, 0);
    for (const auto& category : g) {
        p.names.push_back(&category.first);
        p.slots[slot_of(p.slots, category.first, [](Index) { return false; })] = index_of(p.names.size());
    }
    return p;
}

Index position_of(const Category_positions& p, std::string_view word) {
    const std::size_t slot = slot_of(p.slots, word, [&](Index held) { return *p.names[held - 1] == word; });
    return p.slots[slot] == 0 ? no_category : p.slots[slot] - 1;
}

// Only the alternatives that name a category wait for others to be settled; they
// alone are numbered and kept track of, since alternatives of plain words only
// (empty ones above all) may be most of a grammar. Calls `f(category, number,
// rule)` for each alternative, with `number` no_number for those of plain words.
constexpr Index no_number = UINT32_MAX;

template <typename F>
void for_each_alternative(const Grammar& g, F f) {
    Index category = 0;
    Index waiting = 0;
    for (const auto& [name, alternatives] : g) {
        for (const Rule& r : alternatives)
            f(category, std::any_of(r.begin(), r.end(), bracketed) ? waiting++ : no_number, r);
        ++category;
    }
}

// Who names whom: per numbered alternative its category; per category the
// numbered alternatives that name it, once per occurrence, as ranges of one flat
// array: category c's are users[first_use[c]] up to users[first_use[c + 1]].
struct Uses {
    std::vector<Index> owner;
    std::vector<Index> first_use;
    std::vector<Index> users;
};

Uses uses_of(const Grammar& g, const Category_positions& p) {
    std::size_t waiting = 0;
    std::size_t category_words = 0;
    for (const auto& [name, rules] : g)
        for (const Rule& r : rules) {
            const auto words = static_cast<std::size_t>(std::count_if(r.begin(), r.end(), bracketed));
            waiting += words != 0 ? 1 : 0;
            category_words += words;
        }
    Uses u;
    u.owner.resize(index_of(waiting));
    u.first_use.assign(g.size() + 1, 0);
    std::vector<Index> named;  // what each bracketed word names, looked up once
    named.reserve(index_of(category_words));
    for_each_alternative(g, [&](Index category, Index a, const Rule& r) {
        if (a == no_number) return;
        u.owner[a] = category;
        for (const std::string& w : r) {
            if (!bracketed(w)) continue;
            named.push_back(position_of(p, w));
            if (named.back() != no_category) ++u.first_use[named.back()];
        }
    });
    Index end = 0;
    for (Index& first : u.first_use) first = end += first;  // for now, one past the last
    u.users.resize(end);
    auto next = named.begin();
    for_each_alternative(g, [&](Index, Index a, const Rule& r) {
        for (const std::string& w : r)
            if (bracketed(w) && *next++ != no_category) u.users[--u.first_use[next[-1]]] = a;
    });
    return u;
}

std::size_t saturating_add(std::size_t a, std::size_t b) {
    return a < never_ends - 1 - b ? a + b : never_ends - 1;
}

// The least cost of each category, by position; never_ends where no draws end
// it. An alternative costs `per_expansion`, plus `word_cost` of each plain word,
// plus the least cost of each category it names. Found the way shortest paths
// are: a category is settled once the cheapest of its alternatives whose
// categories are all settled is the cheapest of all that remain.
template <typename Word_cost>
std::vector<std::size_t> least_costs(const Grammar& g, const Uses& u, std::size_t per_expansion,
                                     Word_cost word_cost) {
    std::vector<std::size_t> least(u.first_use.size() - 1, never_ends);  // the best found so far
    std::vector<std::size_t> cost(u.owner.size());
    std::vector<Index> unsettled(u.owner.size());  // bracketed words, defined or not, not yet settled
    for_each_alternative(g, [&](Index category, Index a, const Rule& r) {
        std::size_t plain = per_expansion;
        Index categories = 0;
        for (const std::string& w : r)
            if (bracketed(w)) {
                ++categories;
            } else {
                plain = saturating_add(plain, word_cost(w));
            }
        if (a == no_number) {
            least[category] = std::min(least[category], plain);
        } else {
            cost[a] = plain;
            unsettled[a] = categories;
        }
    });

    std::vector<bool> settled(least.size(), false);
    using Candidate = std::pair<std::size_t, Index>;  // cost, category
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> candidates;
    const auto offer = [&](Index a) {
        if (unsettled[a] != 0 || cost[a] >= least[u.owner[a]]) return;
        least[u.owner[a]] = cost[a];
        candidates.emplace(cost[a], u.owner[a]);
    };
    for (Index c = 0; c < least.size(); ++c)
        if (least[c] != never_ends) candidates.emplace(least[c], c);
    while (!candidates.empty()) {
        const auto [best, category] = candidates.top();
        candidates.pop();
        if (settled[category] || best != least[category]) continue;
        settled[category] = true;
        for (Index k = u.first_use[category]; k < u.first_use[category + 1]; ++k) {
            const Index a = u.users[k];
            cost[a] = saturating_add(cost[a], best);
            --unsettled[a];
            offer(a);
        }
    }
    return least;
}

std::vector<std::size_t> least_words(const Grammar& g, const Uses& u) {
    return least_costs(g, u, 0, [](const std::string&) { return std::size_t{1}; });
}

// Takes the component whose first category is `root` off the stack; its categories
// are on a cycle when there are several of them, or when `root` names itself.
void close_component(Index root, const Uses& u, std::vector<Index>& component, std::vector<bool>& on_stack,
                     std::vector<bool>& cyclic) {
    bool cycle = component.back() != root;
    for (Index k = u.first_use[root]; k < u.first_use[root + 1]; ++k)
        cycle = cycle || u.owner[u.users[k]] == root;
    Index w = 0;
    do {
        w = component.back();
        component.pop_back();
        on_stack[w] = false;
        cyclic[w] = cycle;
    } while (w != root);
}

// Tarjan's strongly connected components, walked with a stack of its own (a
// grammar may chain thousands of categories): the categories on a cycle. It
// follows each edge backwards, from a category to those that name it; the
// components are the same.
std::vector<bool> on_a_cycle(const Uses& u) {
    constexpr Index unvisited = UINT32_MAX;
    const Index n = index_of(u.first_use.size() - 1);
    std::vector<Index> index(n, unvisited);
    std::vector<Index> low(n, 0);
    std::vector<bool> on_stack(n, false);
    std::vector<bool> cyclic(n, false);
    std::vector<Index> component;
    std::vector<std::pair<Index, Index>> walk;  // category, next use to look at
    component.reserve(n);  // each holds a category at most once, and growing would double them
    walk.reserve(n);
    Index next_index = 0;
    const auto visit = [&](Index v) {
        index[v] = low[v] = next_index++;
        component.push_back(v);
        on_stack[v] = true;
        walk.emplace_back(v, u.first_use[v]);
    };
    for (Index root = 0; root < n; ++root) {
        if (index[root] == unvisited) visit(root);
        while (!walk.empty()) {
            const auto [v, k] = walk.back();
            if (k < u.first_use[v + 1]) {
                const Index w = u.owner[u.users[k]];
                ++walk.back().second;
                if (index[w] == unvisited) {
                    visit(w);
                } else if (on_stack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            walk.pop_back();
            if (!walk.empty()) low[walk.back().first] = std::min(low[walk.back().first], low[v]);
            if (low[v] == index[v]) close_component(v, u, component, on_stack, cyclic);
        }
    }
    return cyclic;
}

}  // namespace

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
    const Category_positions p = positions_of(g);
    const std::vector<std::size_t> least = least_words(g, uses_of(g, p));
    std::map<std::string, std::size_t> ret;
    auto words = least.begin();
    for (const auto& [name, alternatives] : g) ret.emplace_hint(ret.end(), name, *words++);
    return ret;
}

std::vector<std::string> recursive_categories(const Grammar& g) {
    const std::vector<bool> cyclic = on_a_cycle(uses_of(g, positions_of(g)));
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

// What nearest_category finds, for several words in one walk through the grammar;
// a name found by letter case alone has 0 edits and is final.
struct Nearest {
    const std::string* name = nullptr;
    std::size_t edits = SIZE_MAX;
};

std::vector<Nearest> nearest_categories(const Grammar& g, const std::vector<const std::string*>& words) {
    constexpr std::size_t most_edits = 2;
    std::vector<Nearest> ret(words.size(), Nearest{nullptr, most_edits + 1});
    for (const auto& [name, alternatives] : g) {
        if (!bracketed(name)) continue;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& word = *words[i];
            if (ret[i].edits == 0 || name == word) continue;
            const std::size_t edits =
                equal_ignoring_case(name, word) ? 0 : edits_within(name, word, most_edits);
            if (edits < ret[i].edits) ret[i] = {&name, edits};
        }
    }
    return ret;
}

}  // namespace

std::string nearest_category(const Grammar& g, const std::string& word) {
    const Nearest nearest = nearest_categories(g, {&word}).front();
    return nearest.name != nullptr ? *nearest.name : std::string();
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
    if (count > most_lines) say(os, "und " + std::to_string(count - most_lines) + " weitere Kategorien\n");
}

// The undefined bracketed words (with "<sentence>" when it is missing): how many
// there are, and the first in byte-wise order.
struct Undefined_words {
    std::size_t count = 0;
    std::vector<const std::string*> first;
};

const std::string start_category = "<sentence>";

// Each distinct word goes once into a table with room for every bracketed word,
// so that counting them costs a pointer or two per word and no copies.
Undefined_words undefined_words(const Grammar& g, const Category_positions& p) {
    std::size_t category_words = 1;
    for (const auto& [name, alternatives] : g)
        for (const Rule& r : alternatives)
            category_words += static_cast<std::size_t>(std::count_if(r.begin(), r.end(), bracketed));
    std::vector<const std::string*> seen(category_words + category_words / 2 + 1, nullptr);
    Undefined_words ret;
    const auto meet = [&](const std::string& w) {
        const std::size_t slot = slot_of(seen, w, [&w](const std::string* held) { return *held == w; });
        if (seen[slot] != nullptr) return;
        seen[slot] = &w;
        ++ret.count;
        const auto at = std::lower_bound(ret.first.begin(), ret.first.end(), &w,
                                         [](const std::string* x, const std::string* y) { return *x < *y; });
        if (at - ret.first.begin() >= static_cast<std::ptrdiff_t>(most_lines)) return;
        ret.first.insert(at, &w);
        if (ret.first.size() > most_lines) ret.first.pop_back();
    };
    if (position_of(p, start_category) == no_category) meet(start_category);
    for (const auto& [name, alternatives] : g)
        for (const Rule& r : alternatives)
            for (const std::string& w : r)
                if (bracketed(w) && position_of(p, w) == no_category) meet(w);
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
// began with, read as part of its first word; null when there is none.
const std::string* marked_category(const Grammar& g) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    const auto found = g.lower_bound(std::string(mark));
    return found != g.end() && std::string_view(found->first).substr(0, mark.size()) == mark ? &found->first
                                                                                             : nullptr;
}

std::string undefined_line(const std::string& word, const Users& users, const Nearest& nearest) {
    std::string line = "Kategorie " + shown(word) + " ist nicht definiert (";
    if (&word == &start_category) line += users.count == 0 ? "Startkategorie" : "Startkategorie, ";
    if (users.count != 0) line += "benutzt in " + listed(users.first, users.count);
    line += ")";
    if (nearest.name != nullptr) line += "; gemeint ist vielleicht " + shown(*nearest.name);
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
std::vector<std::string> bounds_exceeded(const Grammar& g, const Uses& u, Index start, std::size_t words) {
    std::vector<std::string> ret;
    if (words > max_sentence_words)
        ret.push_back("Der kuerzeste Satz aus <sentence> hat " + counted(words) + " Woerter; erlaubt sind " +
                      std::to_string(max_sentence_words) + "\n");
    const std::size_t characters = least_costs(g, u, 0, [](const std::string& w) { return w.size(); })[start];
    if (characters > max_sentence_characters)
        ret.push_back("Der kuerzeste Satz aus <sentence> hat " + counted(characters) +
                      " Zeichen in seinen Woertern; erlaubt sind " + std::to_string(max_sentence_characters) +
                      "\n");
    const std::size_t expansions =
        least_costs(g, u, 1, [](const std::string&) { return std::size_t{0}; })[start];
    if (expansions > max_expansions)
        ret.push_back("Jeder Satz aus <sentence> braucht " + counted(expansions) +
                      " Ersetzungen von Kategorien; erlaubt sind " + std::to_string(max_expansions) + "\n");
    return ret;
}

}  // namespace

void explain_undefined(std::ostream& os, const Grammar& g) {
    const Category_positions p = positions_of(g);
    const Undefined_words undefined = undefined_words(g, p);
    const std::vector<Users> users = users_of(g, undefined.first);
    const std::vector<Nearest> nearest = nearest_categories(g, undefined.first);
    for (std::size_t i = 0; i < undefined.first.size(); ++i)
        say(os, undefined_line(*undefined.first[i], users[i], nearest[i]));
    say_how_many_more(os, undefined.count);
    if (const std::string* marked = marked_category(g)) say(os, mark_line(*marked));
}

void explain_runaway(std::ostream& os, const Grammar& g) {
    const Category_positions p = positions_of(g);
    const Uses u = uses_of(g, p);
    const Index start = position_of(p, start_category);
    std::size_t endless = 0;
    std::size_t start_words = never_ends;
    {
        const std::vector<std::size_t> least = least_words(g, u);
        if (start != no_category) start_words = least[start];
        for (Index c = 0; c < least.size(); ++c) {
            if (least[c] != never_ends || !bracketed(*p.names[c])) continue;
            if (++endless <= most_lines) say(os, "Kategorie " + shown(*p.names[c]) + " kann nie enden\n");
        }
    }
    say_how_many_more(os, endless);
    if (endless != 0) return;
    if (start != no_category) {
        const std::vector<std::string> exceeded = bounds_exceeded(g, u, start, start_words);
        for (const std::string& line : exceeded) say(os, line);
        if (!exceeded.empty()) return;
    }
    const std::vector<bool> cyclic = on_a_cycle(u);
    std::vector<const std::string*> recursive;
    std::size_t count = 0;
    for (Index c = 0; c < cyclic.size(); ++c)
        if (cyclic[c] && bracketed(*p.names[c]) && count++ < most_names) recursive.push_back(p.names[c]);
    say(os,
        "Jede Kategorie kann enden; der Satz wurde durch Zufall oder durch Wachstum im Mittel zu lang\n"
        "Rekursive Kategorien: " +
            (count == 0 ? std::string("keine") : listed(recursive, count)) + "\n");
}
