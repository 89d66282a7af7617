// SPDX-License-Identifier: MIT
// A chart of the spans of a sentence, filled bottom-up and filtered by what can stand at each word.
//
// An item is a kind with its first symbols read over a span of words; its value
// is the chance those symbols write exactly the span, the number of ways and the
// likeliest way. Items of empty spans are never stored: their values depend on
// the kind alone. Steps that read no word (a category that covers the whole span
// while its neighbours write nothing) form a linear system per span, solved
// component by component of those steps.
#include "analysis/sentence_parse.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "analysis/alike.h"
#include "analysis/fixed_point.h"
#include "analysis/least_costs.h"
#include "analysis/shape.h"
#include "core/words.h"
#include "grammar_types.h"

namespace {

Derivations operator*(const Derivations& a, const Derivations& b) {
    const Count zero{};
    const bool none = (!a.endless && !a.count.huge && a.count.exact == 0) ||
                      (!b.endless && !b.count.huge && b.count.exact == 0);
    if (none) return {zero, false};
    return {a.count * b.count, a.endless || b.endless};
}
Derivations operator+(const Derivations& a, const Derivations& b) {
    return {a.count + b.count, a.endless || b.endless};
}
const Derivations one_way{Count{1, false, {}}, false};

Bounded share_of(double k, double n) { return {scaled(share_below(k, n)), scaled(share_above(k, n))}; }

// A graph of categories alone, for strong_components: one alternative each, using `targets`.
Category_graph edge_graph(const Names& names, const std::vector<Index>& first,
                          const std::vector<Index>& targets) {
    Category_graph graph;
    graph.names = names;
    const std::size_t n = names.names.size();
    for (std::size_t c = 0; c <= n; ++c) graph.first_alternative.push_back(checked_index(c));
    graph.plain_words.assign(n, 0);
    graph.first_use = first;
    graph.uses = targets;
    return graph;
}

// Lists by key in one array: the entries of key k are values[first[k], first[k + 1]).
struct Lists {
    std::vector<Index> first, values;
};
Lists lists_of(std::size_t keys, const std::vector<std::pair<Index, Index>>& pairs) {
    Lists l;
    l.first.assign(keys + 1, 0);
    for (const auto& p : pairs) ++l.first[p.first + 1];
    for (std::size_t k = 0; k < keys; ++k) l.first[k + 1] += l.first[k];
    l.values.resize(pairs.size());
    std::vector<Index> next(l.first.begin(), l.first.end() - 1);
    for (const auto& p : pairs) l.values[next[p.first]++] = p.second;
    return l;
}

void add_kinds(Sentence_grammar& sg, const Grammar& g, const std::vector<bool>& reached) {
    const std::vector<Index> kinds = kinds_of(g);
    Index a = 0;
    Index c = 0;
    for (const auto& category : g) {
        const Rule_collection& alternatives = category.second;
        sg.first_kind.push_back(checked_index(sg.alternative.size()));
        for (const Rule& r : alternatives) {
            Index use = sg.graph.first_use[a];  // the graph has the numbers of its categories in order
            if (kinds[a] != 0 && reached[c]) {
                sg.alternative.push_back(a);
                sg.owner.push_back(c);
                sg.share.push_back(share_of(kinds[a], static_cast<double>(alternatives.size())));
                sg.first_symbol.push_back(checked_index(sg.symbols.size()));
                for (const std::string& w : r) {
                    Symbol s;
                    if (bracketed(w)) {
                        s.category = sg.graph.uses[use++];
                    } else {
                        s.word = checked_index(static_cast<std::size_t>(
                            std::lower_bound(sg.words.begin(), sg.words.end(), std::string_view(w)) -
                            sg.words.begin()));
                    }
                    sg.symbols.push_back(s);
                    sg.kind_of.push_back(checked_index(sg.owner.size() - 1));
                }
            }
            ++a;
        }
        ++c;
    }
    sg.first_kind.resize(size_of(sg.graph) + 1, checked_index(sg.alternative.size()));
    sg.first_symbol.push_back(checked_index(sg.symbols.size()));
}

std::vector<std::string_view> plain_words(const Grammar& g, const std::vector<bool>& reached) {
    std::vector<std::string_view> words;
    std::size_t c = 0;
    for (const auto& category : g)
        if (reached[c++])
            for (const Rule& r : category.second)
                for (const std::string& w : r)
                    if (!bracketed(w)) words.emplace_back(w);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

bool empty_capable(const std::vector<std::size_t>& least, const Symbol& s) {
    return s.category != no_category && least[s.category] == 0;
}

// Kinds whose every symbol can write nothing.
bool all_empty_capable(const Sentence_grammar& sg, const std::vector<std::size_t>& least, Index kind) {
    for (Index p = sg.first_symbol[kind]; p != sg.first_symbol[kind + 1]; ++p)
        if (!empty_capable(least, sg.symbols[p])) return false;
    return true;
}

// The chance of writing nothing: the least fixed point of e_c = sum over kinds of
// share times the product of e of their symbols.
std::vector<Bounded> empty_chances(const Sentence_grammar& sg, const std::vector<std::size_t>& least) {
    const std::size_t n = size_of(sg.graph);
    std::vector<Index> unknown(n, no_category);
    std::vector<Index> category;
    for (Index c = 0; c < n; ++c)
        if (least[c] == 0) unknown[c] = checked_index(category.size()), category.push_back(c);
    Polynomial_system s;
    s.first_factor.push_back(0);
    for (const Index c : category) {
        s.first_term.push_back(checked_index(s.low.size()));
        for (Index k = sg.first_kind[c]; k != sg.first_kind[c + 1]; ++k) {
            if (!all_empty_capable(sg, least, k)) continue;
            s.low.push_back(sg.share[k].low.m == 0 ? 0
                                                   : std::ldexp(sg.share[k].low.m, int(sg.share[k].low.e)));
            s.high.push_back(std::ldexp(sg.share[k].high.m, int(sg.share[k].high.e)));
            for (Index p = sg.first_symbol[k]; p != sg.first_symbol[k + 1]; ++p)
                s.factors.push_back(unknown[sg.symbols[p].category]);
            s.first_factor.push_back(checked_index(s.factors.size()));
        }
    }
    s.first_term.push_back(checked_index(s.low.size()));
    const Fixed_point x = least_fixed_point(s, 1.0);
    std::vector<Bounded> e(n);
    for (std::size_t u = 0; u < category.size(); ++u) e[category[u]] = {scaled(x.low[u]), scaled(x.high[u])};
    return e;
}

// One sweep over a component's members: their ways of writing nothing, and
// whether a likeliest way improved.
bool settle_empty(Sentence_grammar& sg, const std::vector<std::size_t>& least, const Components& comps,
                  const Index* begin, const Index* end) {
    bool changed = false;
    for (const Index* c = begin; c != end; ++c) {
        if (least[*c] != 0) continue;
        Derivations ways{};
        for (Index k = sg.first_kind[*c]; k != sg.first_kind[*c + 1]; ++k) {
            if (!all_empty_capable(sg, least, k)) continue;
            Derivations w = one_way;
            Scaled best = sg.share[k].low;
            bool known = true;
            for (Index p = sg.first_symbol[k]; p != sg.first_symbol[k + 1]; ++p) {
                const Index s = sg.symbols[p].category;
                w = w * sg.empty_count[s];
                best = times_below(best, sg.empty_best[s]);
                known = known && sg.empty_kind[s] != no_category;
            }
            ways = ways + w;
            if (known && sg.empty_best[*c] < best) {
                sg.empty_best[*c] = best;
                sg.empty_kind[*c] = k;
                changed = true;
            }
        }
        sg.empty_count[*c] = ways;
        if (comps.cyclic[*c]) sg.empty_count[*c].endless = true;
    }
    return changed;
}

// The number of ways and the likeliest way of writing nothing, component by
// component of the steps between empty-capable kinds and their symbols.
void empty_ways(Sentence_grammar& sg, const std::vector<std::size_t>& least) {
    const std::size_t n = size_of(sg.graph);
    std::vector<std::pair<Index, Index>> edges;
    for (Index k = 0; k < sg.owner.size(); ++k)
        if (all_empty_capable(sg, least, k))
            for (Index p = sg.first_symbol[k]; p != sg.first_symbol[k + 1]; ++p)
                edges.emplace_back(sg.owner[k], sg.symbols[p].category);
    const Lists l = lists_of(n, edges);
    const Components comps = strong_components(edge_graph(sg.graph.names, l.first, l.values));
    sg.empty_count.assign(n, Derivations{});
    sg.empty_best.assign(n, Scaled{});
    sg.empty_kind.assign(n, no_category);
    for (Index comp = 0; comp + 1 < comps.first_member.size(); ++comp) {
        const Index* begin = comps.members.data() + comps.first_member[comp];
        const Index* end = comps.members.data() + comps.first_member[comp + 1];
        // Strict gains only: the likeliest way never goes round a cycle.
        while (settle_empty(sg, least, comps, begin, end)) {
        }
    }
}

// That a run of symbols writes nothing: its chance, its count of ways and its
// likeliest way's chance.
struct Empty_run {
    Bounded chance = exactly(1);
    Derivations count = one_way;
    Scaled best = scaled(1);
};

// The run extended by one more symbol `s`.
Empty_run empty_through(const Sentence_grammar& sg, const std::vector<std::size_t>& least,
                        const Empty_run& run, const Symbol& s) {
    if (!empty_capable(least, s)) return {Bounded{}, Derivations{}, Scaled{}};
    return {run.chance * sg.empty[s.category], run.count * sg.empty_count[s.category],
            times_below(run.best, sg.empty_best[s.category])};
}

// The values before and after each symbol position within its kind.
void neighbours(Sentence_grammar& sg, const std::vector<std::size_t>& least) {
    const std::size_t positions = sg.symbols.size() + 1;
    sg.empty_before.assign(positions, Bounded{});
    sg.empty_after.assign(positions, Bounded{});
    sg.count_before.assign(positions, Derivations{});
    sg.count_after.assign(positions, Derivations{});
    sg.best_before.assign(positions, Scaled{});
    sg.best_after.assign(positions, Scaled{});
    sg.ends_after.assign(positions, true);
    for (Index k = 0; k < sg.owner.size(); ++k) {
        const Index first = sg.first_symbol[k];
        const Index last = sg.first_symbol[k + 1];
        Empty_run run;
        for (Index p = first; p != last; ++p) {
            sg.empty_before[p] = run.chance, sg.count_before[p] = run.count, sg.best_before[p] = run.best;
            run = empty_through(sg, least, run, sg.symbols[p]);
        }
        run = Empty_run{};
        bool ends = true;
        for (Index p = last; p-- != first;) {
            sg.empty_after[p] = run.chance, sg.count_after[p] = run.count, sg.best_after[p] = run.best;
            const Symbol& s = sg.symbols[p];
            ends = ends && (s.category == no_category || sg.can_end[s.category]);
            sg.ends_after[p] = ends;
            run = empty_through(sg, least, run, s);
        }
    }
}

void corners(Sentence_grammar& sg) {
    std::vector<std::pair<Index, Index>> by_word;
    std::vector<std::pair<Index, Index>> by_category;
    std::vector<std::pair<Index, Index>> by_owner;
    for (Index p = 0; p < sg.symbols.size(); ++p) {
        if (!positive(sg.empty_before[p])) continue;
        const Symbol& s = sg.symbols[p];
        if (s.category == no_category) {
            by_word.emplace_back(s.word, p);
            continue;
        }
        by_category.emplace_back(s.category, p);
        if (positive(sg.empty_after[p])) by_owner.emplace_back(sg.owner[sg.kind_of[p]], p);
    }
    Lists l = lists_of(sg.words.size(), by_word);
    sg.first_word_corner = std::move(l.first), sg.word_corners = std::move(l.values);
    l = lists_of(size_of(sg.graph), by_category);
    sg.first_category_corner = std::move(l.first), sg.category_corners = std::move(l.values);
    l = lists_of(size_of(sg.graph), by_owner);
    sg.first_unit = std::move(l.first), sg.units = std::move(l.values);
    std::vector<Index> targets;
    for (const Index p : sg.units) targets.push_back(sg.symbols[p].category);
    const Components comps = strong_components(edge_graph(sg.graph.names, sg.first_unit, targets));
    sg.unit_component = comps.of;
    sg.unit_cyclic = comps.cyclic;
}

}  // namespace

Sentence_grammar sentence_grammar(const Grammar& g) {
    Shape shape = shape_of(g);
    Sentence_grammar sg;
    sg.graph = std::move(shape.graph);
    sg.start = shape.start;
    // Only what the start reaches can stand in a sentence: the rest is left out.
    const std::vector<bool>& reached = shape.reachable;
    sg.words = plain_words(g, reached);
    add_kinds(sg, g, reached);
    const std::vector<std::size_t>& least = shape.least_words.cost;
    sg.can_end = can_end(least);
    sg.empty = empty_chances(sg, least);
    empty_ways(sg, least);
    for (Index c = 0; c < size_of(sg.graph); ++c)  // one derivation bounds the chance from below
        if (sg.empty[c].low < sg.empty_best[c]) sg.empty[c].low = sg.empty_best[c];
    neighbours(sg, least);
    corners(sg);
    return sg;
}

std::vector<std::string> sentence_words(std::string_view text) {
    std::vector<std::string> words;
    for (std::string_view w = next_word(text); !w.empty(); w = next_word(text)) words.emplace_back(w);
    return words;
}

namespace {

// How an item or a category's value of a span [i, j) came about, for its likeliest way.
struct Value {
    Bounded chance;
    Derivations ways;
    Scaled best;
    Index back = 0;  // item: where the last symbol's span begins; category: the item or unit position
    bool unit = false;
};

void add(Value& to, const Value& v) {
    const Scaled best = to.best;
    to.chance = to.chance + v.chance;
    to.ways = to.ways + v.ways;
    if (best < v.best) {
        to.best = v.best;
        to.back = v.back;
        to.unit = v.unit;
    }
}

Value times(const Value& a, const Bounded& chance, const Derivations& ways, const Scaled& best, Index back) {
    return {a.chance * chance, a.ways * ways, times_below(a.best, best), back, false};
}

using Entries = std::vector<std::pair<Index, Value>>;  // sorted by key

const Value* find(const Entries& e, Index key) {
    const auto at = std::lower_bound(e.begin(), e.end(), key,
                                     [](const std::pair<Index, Value>& x, Index k) { return x.first < k; });
    return at != e.end() && at->first == key ? &at->second : nullptr;
}

struct Chart {
    const Sentence_grammar& sg;
    std::vector<Index> ids;  // per word of the sentence: its number among the grammar's words
    // Per span, at cells[j][i]: the items by position of their next symbol, and the categories.
    std::vector<std::vector<Entries>> items, inside;
    std::vector<std::vector<Index>> predicted;  // per word boundary, sorted
};

bool predicted_at(const Chart& ch, Index c, std::size_t i) {
    const std::vector<Index>& p = ch.predicted[i];
    return std::binary_search(p.begin(), p.end(), c);
}

bool kind_at(const Chart& ch, Index position, std::size_t i) {
    return predicted_at(ch, ch.sg.owner[ch.sg.kind_of[position]], i);
}

bool complete(const Sentence_grammar& sg, Index next) {
    return next == sg.first_symbol[sg.kind_of[next - 1] + 1];
}

// Whether the symbols after an item, whose next symbol is at `next`, can all end.
bool rest_can_end(const Sentence_grammar& sg, Index next) {
    return complete(sg, next) || sg.ends_after[next];
}

// Extends items over symbols that write nothing, in the order of their positions.
void close_over_empty(const Sentence_grammar& sg, std::map<Index, Value>& cell) {
    for (auto it = cell.begin(); it != cell.end(); ++it) {
        const Index next = it->first;
        if (complete(sg, next)) continue;
        const Symbol& s = sg.symbols[next];
        if (s.category == no_category || !positive(sg.empty[s.category])) continue;
        const Value v =
            times(it->second, sg.empty[s.category], sg.empty_count[s.category], sg.empty_best[s.category], 0);
        Value& to = cell[next + 1];
        Value with = v;
        with.back = no_category;  // the symbol wrote nothing: its span begins at the end
        add(to, with);
    }
}

// What reading words or whole spans of categories gives for the span [i, j).
void read_word(const Chart& ch, std::size_t i, std::size_t j, std::map<Index, Value>& cell) {
    const Sentence_grammar& sg = ch.sg;
    const Index id = ch.ids[j - 1];
    if (id == no_category) return;
    if (i + 1 != j) {
        for (const auto& [next, v] : ch.items[j - 1][i]) {
            if (sg.symbols[next].word != id) continue;
            Value w = v;
            w.back = checked_index(j - 1);
            add(cell[next + 1], w);
        }
        return;
    }
    for (Index k = sg.first_word_corner[id]; k != sg.first_word_corner[id + 1]; ++k) {
        const Index p = sg.word_corners[k];
        if (!kind_at(ch, p, i) || !rest_can_end(sg, p + 1)) continue;
        add(cell[p + 1],
            {sg.empty_before[p], sg.count_before[p], sg.best_before[p], checked_index(i), false});
    }
}

void read_categories(const Chart& ch, std::size_t i, std::size_t j, std::map<Index, Value>& cell) {
    const Sentence_grammar& sg = ch.sg;
    for (std::size_t m = i + 1; m < j; ++m) {
        const Entries& done = ch.inside[j][m];
        if (done.empty()) continue;
        for (const auto& [next, v] : ch.items[m][i]) {
            const Index c = sg.symbols[next].category;
            const Value* b = c == no_category ? nullptr : find(done, c);
            if (b != nullptr) add(cell[next + 1], times(v, b->chance, b->ways, b->best, checked_index(m)));
        }
    }
}

std::map<Index, Value> read_spans(const Chart& ch, std::size_t i, std::size_t j) {
    std::map<Index, Value> cell;
    read_word(ch, i, j, cell);
    read_categories(ch, i, j, cell);
    close_over_empty(ch.sg, cell);
    return cell;
}

// c's value over [i, j) before steps without words, from its kinds' complete items.
Value completed(const std::map<Index, Value>& cell, const Sentence_grammar& sg, Index c) {
    Value v;
    for (Index k = sg.first_kind[c]; k != sg.first_kind[c + 1]; ++k) {
        const auto it = cell.find(sg.first_symbol[k + 1]);
        if (it == cell.end() || sg.kind_of[it->first - 1] != k) continue;
        Value w = times(it->second, sg.share[k], one_way, sg.share[k].low, 0);
        w.back = it->first;
        add(v, w);
    }
    return v;
}

// The categories that reach the seeds by steps without words, those that `keep` admits.
std::vector<Index> unit_users(const Sentence_grammar& sg, const std::vector<Index>& seeds,
                              const std::function<bool(Index)>& keep) {
    std::vector<Index> found = seeds;
    std::map<Index, bool> met;
    for (const Index c : seeds) met[c] = true;
    for (std::size_t next = 0; next < found.size(); ++next) {
        const Index b = found[next];
        for (Index k = sg.first_category_corner[b]; k != sg.first_category_corner[b + 1]; ++k) {
            const Index p = sg.category_corners[k];
            if (!positive(sg.empty_after[p])) continue;
            const Index a = sg.owner[sg.kind_of[p]];
            if (met.count(a) != 0 || !keep(a)) continue;
            met[a] = true;
            found.push_back(a);
        }
    }
    return found;
}

Value through_unit(const Sentence_grammar& sg, Index p, const Value& b) {
    Value v =
        times(b, sg.empty_before[p] * sg.empty_after[p] * sg.share[sg.kind_of[p]],
              sg.count_before[p] * sg.count_after[p],
              times_below(times_below(sg.best_before[p], sg.best_after[p]), sg.share[sg.kind_of[p]].low), p);
    v.unit = true;
    return v;
}

// One sweep of x_a = c_a + the unit steps of a; true when some value rose.
bool sweep(const Sentence_grammar& sg, const std::vector<Index>& members, std::map<Index, Value>& x,
           const std::map<Index, Value>& base, bool high) {
    bool rose = false;
    for (const Index a : members) {
        Value v = base.count(a) ? base.at(a) : Value{};
        for (Index k = sg.first_unit[a]; k != sg.first_unit[a + 1]; ++k) {
            const Index p = sg.units[k];
            const auto it = x.find(sg.symbols[p].category);
            if (it != x.end()) add(v, through_unit(sg, p, it->second));
        }
        Value& old = x[a];
        const bool up = high ? v.chance.high < old.chance.high : old.chance.low < v.chance.low;
        const bool better = old.best < v.best;
        if (!high) {
            old.chance.low = v.chance.low;
            old.ways = v.ways;
            if (better) old.best = v.best, old.back = v.back, old.unit = v.unit;
            if (up || better) rose = true;
        } else {
            old.chance.high = v.chance.high;
            if (up) rose = true;
        }
    }
    return rose;
}

// Sweeps over a cyclic component of steps that read no word. Each sweep keeps
// the values on their side of the solution, so stopping early is safe: rising
// sweeps end once none rises, and the sweeps down from 1 take a fixed number.
constexpr int most_rising_sweeps = 10'000;
constexpr int falling_sweeps = 200;

// A cyclic component: rising sweeps from below; above, a point that the system
// does not lift, or else 1 and sweeps down from it, each of which stays above.
void solve_cycle(const Sentence_grammar& sg, const std::vector<Index>& members, std::map<Index, Value>& x,
                 const std::map<Index, Value>& base) {
    for (int s = 0; s < most_rising_sweeps && sweep(sg, members, x, base, false); ++s) {
    }
    std::map<Index, Value> trial = x;
    for (const Index a : members) {
        Scaled h = trial[a].chance.low;
        h.m = above(above(h.m * (1 + 0x1p-30)));
        if (h.m >= 1) h.m /= 2, ++h.e;
        trial[a].chance.high = h;
    }
    std::map<Index, Value> lifted = trial;
    sweep(sg, members, lifted, base, true);
    bool holds = true;
    for (const Index a : members) holds = holds && !(trial[a].chance.high < lifted[a].chance.high);
    for (const Index a : members) {
        x[a].chance.high = holds ? trial[a].chance.high : scaled(1);
        if (positive(x[a].chance) && x[a].chance.low.m > 0) x[a].ways.endless = true;
    }
    if (!holds)
        for (int s = 0; s < falling_sweeps; ++s) sweep(sg, members, x, base, true);
}

// Solves the span's system, component by component in the order they close.
Entries solve(const Sentence_grammar& sg, const std::map<Index, Value>& base,
              const std::function<bool(Index)>& keep) {
    std::vector<Index> seeds;
    seeds.reserve(base.size());
    for (const auto& e : base) seeds.push_back(e.first);
    std::vector<Index> all = unit_users(sg, seeds, keep);
    std::sort(all.begin(), all.end(), [&](Index a, Index b) {
        return sg.unit_component[a] != sg.unit_component[b] ? sg.unit_component[a] < sg.unit_component[b]
                                                            : a < b;
    });
    std::map<Index, Value> x;
    for (std::size_t first = 0; first < all.size();) {
        std::size_t last = first + 1;
        while (last < all.size() && sg.unit_component[all[last]] == sg.unit_component[all[first]]) ++last;
        const std::vector<Index> members(all.begin() + long(first), all.begin() + long(last));
        if (!sg.unit_cyclic[members[0]]) {
            sweep(sg, members, x, base, false);
            sweep(sg, members, x, base, true);
        } else {
            solve_cycle(sg, members, x, base);
        }
        first = last;
    }
    Entries out;
    for (const auto& e : x)
        if (positive(e.second.chance)) out.push_back(e);
    return out;
}

// Items for the span whose first symbols after nothing cover it whole, and all they extend to.
std::map<Index, Value> unit_items(const Chart& ch, std::size_t i, const Entries& done) {
    const Sentence_grammar& sg = ch.sg;
    std::map<Index, Value> cell;
    for (const auto& [c, v] : done) {
        for (Index k = sg.first_category_corner[c]; k != sg.first_category_corner[c + 1]; ++k) {
            const Index p = sg.category_corners[k];
            if (!kind_at(ch, p, i) || !rest_can_end(sg, p + 1)) continue;
            add(cell[p + 1],
                times(v, sg.empty_before[p], sg.count_before[p], sg.best_before[p], checked_index(i)));
        }
    }
    close_over_empty(sg, cell);
    return cell;
}

void keep_open(const Sentence_grammar& sg, std::map<Index, Value>& into, const std::map<Index, Value>& from) {
    for (const auto& [next, v] : from)
        if (!complete(sg, next) && sg.ends_after[next]) add(into[next], v);
}

void fill_span(Chart& ch, std::size_t i, std::size_t j) {
    const Sentence_grammar& sg = ch.sg;
    const std::map<Index, Value> read = read_spans(ch, i, j);
    std::map<Index, Value> base;
    for (const auto& e : read) {
        if (!complete(sg, e.first)) continue;
        const Index c = sg.owner[sg.kind_of[e.first - 1]];
        if (base.count(c) == 0) base[c] = completed(read, sg, c);
    }
    ch.inside[j][i] = solve(sg, base, [&](Index c) { return predicted_at(ch, c, i); });
    std::map<Index, Value> open;
    keep_open(sg, open, read);
    keep_open(sg, open, unit_items(ch, i, ch.inside[j][i]));
    ch.items[j][i].assign(open.begin(), open.end());
}

// What can stand at boundary j: what open items there expect, and what stands
// first in those, after nothing but symbols that can write nothing.
void predict(Chart& ch, std::size_t j) {
    const Sentence_grammar& sg = ch.sg;
    std::vector<Index> found;
    std::map<Index, bool> met;
    const auto meet = [&](Index c) {
        if (met.count(c) == 0) met[c] = true, found.push_back(c);
    };
    if (j == 0 && sg.start < size_of(sg.graph)) meet(sg.start);
    for (std::size_t i = 0; i < j; ++i)
        for (const auto& e : ch.items[j][i])
            if (sg.symbols[e.first].category != no_category) meet(sg.symbols[e.first].category);
    for (std::size_t next = 0; next < found.size(); ++next) {  // NOLINT(modernize-loop-convert): it grows
        const Index c = found[next];
        for (Index k = sg.first_kind[c]; k != sg.first_kind[c + 1]; ++k) {
            for (Index p = sg.first_symbol[k]; p != sg.first_symbol[k + 1] && positive(sg.empty_before[p]);
                 ++p) {
                const Index b = sg.symbols[p].category;
                if (b != no_category && sg.ends_after[p]) meet(b);
            }
        }
    }
    std::sort(found.begin(), found.end());
    ch.predicted[j] = std::move(found);
}

bool viable(const Chart& ch, std::size_t j) {
    for (std::size_t i = 0; i < j; ++i)
        if (!ch.items[j][i].empty() || !ch.inside[j][i].empty()) return true;
    return false;
}

// The words that may follow boundary j.
std::vector<std::string_view> next_words(const Chart& ch, std::size_t j) {
    const Sentence_grammar& sg = ch.sg;
    std::vector<Index> ids;
    for (std::size_t i = 0; i < j; ++i)
        for (const auto& e : ch.items[j][i])
            if (sg.symbols[e.first].category == no_category) ids.push_back(sg.symbols[e.first].word);
    for (const Index c : ch.predicted[j])
        for (Index k = sg.first_kind[c]; k != sg.first_kind[c + 1]; ++k)
            for (Index p = sg.first_symbol[k]; p != sg.first_symbol[k + 1] && positive(sg.empty_before[p]);
                 ++p)
                if (sg.symbols[p].category == no_category && sg.ends_after[p])
                    ids.push_back(sg.symbols[p].word);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::string_view> words;
    words.reserve(ids.size());
    for (const Index id : ids) words.push_back(sg.words[id]);
    return words;
}

Derivation empty_tree(const Sentence_grammar& sg, Index c) {
    const Index k = sg.empty_kind[c];
    Derivation d{c, sg.alternative[k], {}};
    for (Index p = sg.first_symbol[k]; p != sg.first_symbol[k + 1]; ++p)
        d.children.push_back(empty_tree(sg, sg.symbols[p].category));
    return d;
}

Derivation category_tree(const Chart& ch, Index c, std::size_t i, std::size_t j);

// The children of an item over [i, j) whose next symbol is at `next`, last first.
void item_children(const Chart& ch, Index next, std::size_t i, std::size_t j, const Value& v,
                   std::vector<Derivation>& children) {
    const Sentence_grammar& sg = ch.sg;
    const Index kind = sg.kind_of[next - 1];
    Index p = next - 1;
    std::size_t end = j;
    Value at = v;
    for (;;) {
        const std::size_t begin = at.back == no_category ? end : at.back;
        const Symbol& s = sg.symbols[p];
        if (s.category != no_category)
            children.push_back(begin == end ? empty_tree(sg, s.category)
                                            : category_tree(ch, s.category, begin, end));
        if (p == sg.first_symbol[kind]) return;
        --p;
        end = begin;
        if (end == i) {  // all before wrote nothing
            for (;; --p) {
                children.push_back(empty_tree(sg, sg.symbols[p].category));
                if (p == sg.first_symbol[kind]) return;
            }
        }
        at = *find(ch.items[end][i], p + 1);
    }
}

Derivation category_tree(const Chart& ch, Index c, std::size_t i, std::size_t j) {
    const Sentence_grammar& sg = ch.sg;
    const Value& v = *find(ch.inside[j][i], c);
    if (v.unit) {
        const Index p = v.back;
        const Index kind = sg.kind_of[p];
        Derivation d{c, sg.alternative[kind], {}};
        for (Index q = sg.first_symbol[kind]; q != sg.first_symbol[kind + 1]; ++q)
            d.children.push_back(q == p ? category_tree(ch, sg.symbols[q].category, i, j)
                                        : empty_tree(sg, sg.symbols[q].category));
        return d;
    }
    const Index next = v.back;
    const Index kind = sg.kind_of[next - 1];
    Derivation d{c, sg.alternative[kind], {}};
    // The complete item is not kept: its value is rebuilt from the spans read.
    const std::map<Index, Value> read = read_spans(ch, i, j);
    item_children(ch, next, i, j, read.at(next), d.children);
    std::reverse(d.children.begin(), d.children.end());
    return d;
}

Sentence_answer not_written(Chart& ch, std::size_t begins, std::size_t shown) {
    Sentence_answer a;
    a.begins = begins;
    const std::vector<std::string_view> next = next_words(ch, begins);
    a.next_count = next.size();
    for (std::size_t k = 0; k < next.size() && k < shown; ++k) a.next.emplace_back(next[k]);
    const Sentence_grammar& sg = ch.sg;
    a.may_end = begins == 0 ? sg.start < size_of(sg.graph) && positive(sg.empty[sg.start])
                            : find(ch.inside[begins][0], sg.start) != nullptr;
    return a;
}

}  // namespace

Sentence_answer answer(const Sentence_grammar& sg, const std::vector<std::string>& words, std::size_t shown) {
    // Past longest_sentence only the first words are checked: where they already
    // leave the grammar's sentences, so does the whole sentence.
    const std::size_t n = std::min(words.size(), longest_sentence);
    Chart ch{sg,
             {},
             std::vector<std::vector<Entries>>(n + 1),
             std::vector<std::vector<Entries>>(n + 1),
             std::vector<std::vector<Index>>(n + 1)};
    for (std::size_t k = 0; k < n; ++k) {
        const std::string& w = words[k];
        const auto at = std::lower_bound(sg.words.begin(), sg.words.end(), std::string_view(w));
        ch.ids.push_back(at != sg.words.end() && *at == w ? checked_index(std::size_t(at - sg.words.begin()))
                                                          : no_category);
    }
    predict(ch, 0);
    for (std::size_t j = 1; j <= n; ++j) {
        ch.items[j].resize(j);
        ch.inside[j].resize(j);
        for (std::size_t i = j; i-- > 0;) fill_span(ch, i, j);
        if (!viable(ch, j)) return not_written(ch, j - 1, shown);
        predict(ch, j);
    }
    if (words.size() > n) {
        Sentence_answer a;
        a.too_long = true;
        return a;
    }
    const bool has_start = sg.start < size_of(sg.graph);
    if (n == 0) {
        if (!has_start || !positive(sg.empty[sg.start])) return not_written(ch, 0, shown);
        Sentence_answer a;
        a.written = true;
        a.chance = sg.empty[sg.start];
        a.derivations = sg.empty_count[sg.start];
        a.likeliest = empty_tree(sg, sg.start);
        return a;
    }
    const Value* v = has_start ? find(ch.inside[n][0], sg.start) : nullptr;
    if (v == nullptr) return not_written(ch, n, shown);
    Sentence_answer a;
    a.written = true;
    a.chance = v->chance;
    if (a.chance.low < v->best) a.chance.low = v->best;
    a.derivations = v->ways;
    a.likeliest = category_tree(ch, sg.start, 0, n);
    return a;
}

std::vector<std::pair<Index, Bounded>> through_steps_without_words(
    const Sentence_grammar& sg, const std::vector<std::pair<Index, Bounded>>& base) {
    // Only categories that steps without words reach need solving; the others keep their base.
    const auto keep_all = [](Index) { return true; };
    std::vector<Index> seeds;
    for (const auto& [c, b] : base)
        for (Index k = sg.first_category_corner[c]; k != sg.first_category_corner[c + 1]; ++k)
            if (positive(sg.empty_after[sg.category_corners[k]])) {
                seeds.push_back(c);
                break;
            }
    const auto base_of = [&](Index c) {
        const auto at =
            std::lower_bound(base.begin(), base.end(), c,
                             [](const std::pair<Index, Bounded>& e, Index k) { return e.first < k; });
        return at != base.end() && at->first == c ? &at->second : nullptr;
    };
    std::map<Index, Value> values;
    for (const Index c : unit_users(sg, seeds, keep_all))
        if (const Bounded* b = base_of(c)) values[c].chance = *b;
    std::map<Index, Bounded> solved;
    for (const auto& [c, v] : solve(sg, values, keep_all)) solved[c] = v.chance;
    std::vector<std::pair<Index, Bounded>> out;
    for (const auto& [c, b] : base)
        if (solved.count(c) == 0) out.emplace_back(c, b);
    for (const auto& e : solved) out.emplace_back(e);
    return out;
}
