// SPDX-License-Identifier: MIT
// The analyses of a grammar as a graph of categories and as branching processes.
#include "analysis.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>
#include <queue>
#include <string>
#include <utility>

Category_graph category_graph(const Grammar& g) {
    Category_graph graph;
    graph.names = names_of(g);
    std::size_t alternatives_count = 0;
    for (const auto& [name, alternatives] : g) alternatives_count += alternatives.size();
    graph.first_alternative.reserve(g.size() + 1);
    graph.plain_words.reserve(index_of(alternatives_count));
    graph.first_use.reserve(alternatives_count + 1);
    for (const auto& [name, alternatives] : g) {
        graph.first_alternative.push_back(index_of(graph.plain_words.size()));
        for (const Rule& r : alternatives) {
            graph.first_use.push_back(index_of(graph.uses.size()));
            Index plain = 0;
            for (const std::string& w : r) {
                if (!bracketed(w)) {
                    ++plain;
                    continue;
                }
                graph.uses.push_back(number_of(graph.names, w));
            }
            graph.plain_words.push_back(plain);
        }
    }
    graph.first_use.push_back(index_of(graph.uses.size()));
    graph.uses.shrink_to_fit();  // what the diagnosis takes after this counts against the grammar's size
    graph.first_alternative.resize(size_of(graph) + 1, index_of(graph.plain_words.size()));
    return graph;
}

Index start_of(const Category_graph& graph) {
    const Index start = number_of(graph.names, "<sentence>");
    return start == no_category ? index_of(size_of(graph)) : start;
}

std::vector<bool> reachable_from(const Category_graph& graph, Index start) {
    std::vector<bool> reached(size_of(graph), false);
    if (start >= size_of(graph)) return reached;
    std::vector<Index> pending{start};
    reached[start] = true;
    while (!pending.empty()) {
        const Index c = pending.back();
        pending.pop_back();
        for (Index u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u) {
            const Index w = graph.uses[u];
            if (!reached[w]) pending.push_back(w);
            reached[w] = true;
        }
    }
    return reached;
}

namespace {

bool names_itself(const Category_graph& graph, std::size_t c) {
    const auto begin = graph.uses.begin() + static_cast<std::ptrdiff_t>(begin_of_uses(graph, c));
    const auto end = graph.uses.begin() + static_cast<std::ptrdiff_t>(end_of_uses(graph, c));
    return std::find(begin, end, c) != end;
}

// Tarjan's algorithm, walked with a stack of its own (a grammar may chain
// thousands of categories).
class Tarjan {
public:
    explicit Tarjan(const Category_graph& graph) : graph_(graph) {
        const std::size_t n = size_of(graph);
        components_.of.assign(n, 0);
        components_.cyclic.assign(n, false);
        components_.members.reserve(n);
        components_.first_member.push_back(0);
        index_.assign(n, unvisited);
        low_.assign(n, 0);
        on_stack_.assign(n, false);
        stack_.reserve(n);  // each holds a category at most once, and growing would double them
        walk_.reserve(n);
    }

    Components run() && {
        for (Index root = 0; root < size_of(graph_); ++root) {
            if (index_[root] == unvisited) visit(root);
            while (!walk_.empty()) step();
        }
        return std::move(components_);
    }

private:
    static constexpr Index unvisited = UINT32_MAX;

    void visit(Index v) {
        index_[v] = low_[v] = next_index_++;
        stack_.push_back(v);
        on_stack_[v] = true;
        walk_.emplace_back(v, begin_of_uses(graph_, v));
    }

    // Looks at the next use of the category on top of the walk, or leaves it when
    // it has none left.
    void step() {
        const auto [v, use] = walk_.back();
        if (use == end_of_uses(graph_, v)) {
            leave(v);
            return;
        }
        ++walk_.back().second;
        const Index w = graph_.uses[use];
        if (index_[w] == unvisited) {
            visit(w);
        } else if (on_stack_[w]) {
            low_[v] = std::min(low_[v], index_[w]);
        }
    }

    void leave(Index v) {
        walk_.pop_back();
        if (!walk_.empty()) low_[walk_.back().first] = std::min(low_[walk_.back().first], low_[v]);
        if (low_[v] == index_[v]) close_component(v);
    }

    // Takes the component whose first category is `root` off the stack; its categories
    // are on a cycle when there are several of them, or when `root` names itself.
    void close_component(Index root) {
        const auto number = static_cast<Index>(components_.first_member.size() - 1);
        const bool cycle = stack_.back() != root || names_itself(graph_, root);
        Index w = 0;
        do {
            w = stack_.back();
            stack_.pop_back();
            on_stack_[w] = false;
            components_.of[w] = number;
            components_.cyclic[w] = cycle;
            components_.members.push_back(w);
        } while (w != root);
        components_.first_member.push_back(static_cast<Index>(components_.members.size()));
    }

    const Category_graph& graph_;
    Components components_;
    std::vector<Index> index_;
    std::vector<Index> low_;
    std::vector<bool> on_stack_;
    std::vector<Index> stack_;
    std::vector<std::pair<Index, Index>> walk_;  // category, its next use to look at
    Index next_index_ = 0;
};

}  // namespace

Components strong_components(const Category_graph& graph) { return Tarjan(graph).run(); }

namespace {

std::size_t saturating_add(std::size_t a, std::size_t b) {
    return a < never_ends - 1 - b ? a + b : never_ends - 1;
}

// Only the alternatives that name a category wait for others to be settled; they
// alone are numbered and kept track of, since alternatives of plain words only
// (empty ones above all) may be most of a grammar. Per waiting alternative its
// category; per category the waiting alternatives that name it, once per
// occurrence: category c's are users[first_user[c]] up to users[first_user[c + 1]].
struct Waiting {
    std::vector<Index> owner;
    std::vector<Index> first_user;
    std::vector<Index> users;
};

bool names_categories(const Category_graph& graph, std::size_t a) {
    return graph.first_use[a] != graph.first_use[a + 1];
}

Waiting waiting_of(const Category_graph& graph) {
    Waiting w;
    w.first_user.assign(size_of(graph) + 1, 0);
    std::size_t count = 0;
    for (std::size_t a = 0; a + 1 < graph.first_use.size(); ++a) count += names_categories(graph, a) ? 1 : 0;
    w.owner.reserve(index_of(count));
    for (const Index c : graph.uses) ++w.first_user[c];
    Index end = 0;
    for (Index& first : w.first_user) first = end += first;  // for now, one past the last
    w.users.resize(end);
    for (Index c = 0; c < graph.names.defined; ++c)
        for (Index a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            if (!names_categories(graph, a)) continue;
            const auto number = static_cast<Index>(w.owner.size());
            w.owner.push_back(c);
            for (Index u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u)
                w.users[--w.first_user[graph.uses[u]]] = number;
        }
    return w;
}

// What alternative a, which is r, costs apart from its categories.
std::size_t plain_cost(const Category_graph& graph, Index a, const Rule& r, Measure measure) {
    if (measure == Measure::words) return graph.plain_words[a];
    if (measure == Measure::expansions) return 1;
    std::size_t characters = 0;
    for (const std::string& w : r)
        if (!bracketed(w)) characters = saturating_add(characters, w.size());
    return characters;
}

}  // namespace

namespace {

// Where the search for least costs stands: the best cost found so far per
// category, and per waiting alternative the cost of what is settled of it and
// how many of its categories are not.
struct Search {
    Waiting waiting;
    std::vector<std::size_t> least;
    std::vector<std::size_t> cost;
    std::vector<Index> unsettled;
};

// Alternatives of plain words alone settle at once what their category costs at most.
Search search_start(const Grammar& g, const Category_graph& graph, Measure measure) {
    Search s{waiting_of(graph), std::vector<std::size_t>(size_of(graph), never_ends), {}, {}};
    s.cost.resize(s.waiting.owner.size());
    s.unsettled.resize(s.waiting.owner.size());
    Index c = 0;
    Index a = 0;
    Index number = 0;
    for (const auto& [name, alternatives] : g) {
        for (const Rule& r : alternatives) {
            const std::size_t plain = plain_cost(graph, a, r, measure);
            if (names_categories(graph, a)) {
                s.cost[number] = plain;
                s.unsettled[number++] = graph.first_use[a + 1] - graph.first_use[a];
            } else {
                s.least[c] = std::min(s.least[c], plain);
            }
            ++a;
        }
        ++c;
    }
    return s;
}

using Candidate = std::pair<std::size_t, Index>;  // cost, category
using Candidates = std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>>;

Candidates first_candidates(const Search& s, Index defined) {
    std::vector<Candidate> first;  // laid out at its size: grown by doubling it could take twice that
    first.reserve(static_cast<std::size_t>(
        std::count_if(s.least.begin(), s.least.end(), [](std::size_t cost) { return cost != never_ends; })));
    for (Index c = 0; c < defined; ++c)
        if (s.least[c] != never_ends) first.emplace_back(s.least[c], c);
    return Candidates(std::greater<>(), std::move(first));
}

// The waiting alternatives that name the settled category take its cost in; one
// whose categories are then all settled offers its owner a new best.
void settle(Search& s, Index category, Candidates& candidates) {
    const std::size_t best = s.least[category];
    for (Index k = s.waiting.first_user[category]; k < s.waiting.first_user[category + 1]; ++k) {
        const Index a = s.waiting.users[k];
        s.cost[a] = saturating_add(s.cost[a], best);
        const Index owner = s.waiting.owner[a];
        if (--s.unsettled[a] != 0 || s.cost[a] >= s.least[owner]) continue;
        s.least[owner] = s.cost[a];
        candidates.emplace(s.cost[a], owner);
    }
}

}  // namespace

// Found the way shortest paths are: a category is settled once the cheapest of
// its alternatives whose categories are all settled is the cheapest of all that
// remain.
std::vector<std::size_t> least_costs(const Grammar& g, const Category_graph& graph, Measure measure) {
    Search s = search_start(g, graph, measure);
    Candidates candidates = first_candidates(s, graph.names.defined);
    std::vector<bool> settled(s.least.size(), false);
    while (!candidates.empty()) {
        const auto [best, category] = candidates.top();
        candidates.pop();
        if (settled[category] || best != s.least[category]) continue;
        settled[category] = true;
        settle(s, category, candidates);
    }
    return std::move(s.least);
}

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
// Below this a pivot counts as zero: a spectral radius within about 1e-9 of 1 is taken as 1.
constexpr double pivot_tolerance = 1e-9;
constexpr double settled_change = 1e-9;
constexpr int most_newton_steps = 200;

constexpr Index none = no_category;

// An entry of A, or a row that has an entry in a column, in a list of its own.
struct Entry {
    Index column;
    Index next;
    double value;
};
struct User {
    Index row;
    Index next;
};

// x = A x + b over the categories of one component, numbered within it; A >= 0.
// The rows are lists in one pool, since a component may be most of a large
// grammar and the diagnosis may take no more than half the grammar's memory.
struct Linear_system {
    std::vector<Index> first;  // per row: its first entry
    std::vector<Entry> entries;
    Index free = none;  // entries taken out, for reuse
    std::vector<double> b;
};

Linear_system linear_system(std::size_t rows) {
    return {std::vector<Index>(rows, none), {}, none, std::vector<double>(rows, 0.0)};
}

// The entry of `row` in `column`, or none.
Index entry_of(const Linear_system& s, Index row, Index column) {
    Index e = s.first[row];
    while (e != none && s.entries[e].column != column) e = s.entries[e].next;
    return e;
}

// Adds `value` to A's entry; true when the entry is new.
bool add(Linear_system& s, Index row, Index column, double value) {
    if (const Index e = entry_of(s, row, column); e != none) {
        s.entries[e].value += value;
        return false;
    }
    Index e = s.free;
    if (e != none) {
        s.free = s.entries[e].next;
        s.entries[e] = {column, s.first[row], value};
    } else {
        e = index_of(s.entries.size());
        s.entries.push_back({column, s.first[row], value});
    }
    s.first[row] = e;
    return true;
}

// Takes A's entry out of its row and returns it; 0 when there is none.
double take(Linear_system& s, Index row, Index column) {
    for (Index* link = &s.first[row]; *link != none; link = &s.entries[*link].next) {
        if (s.entries[*link].column != column) continue;
        const Index e = *link;
        *link = s.entries[e].next;
        s.entries[e].next = s.free;
        s.free = e;
        return s.entries[e].value;
    }
    return 0;
}

struct Users {
    std::vector<Index> first;  // per column
    std::vector<User> users;
    Index free = none;  // those of eliminated columns, for reuse
};

void add_user(Users& u, Index column, Index row) {
    Index k = u.free;
    if (k != none) {
        u.free = u.users[k].next;
        u.users[k] = {row, u.first[column]};
    } else {
        k = index_of(u.users.size());
        u.users.push_back({row, u.first[column]});
    }
    u.first[column] = k;
}

// Takes the first of the column's users off its list, to be reused; none when
// there is none left.
Index next_user(Users& u, Index column) {
    const Index k = u.first[column];
    if (k == none) return none;
    u.first[column] = u.users[k].next;
    u.users[k].next = u.free;
    u.free = k;
    return u.users[k].row;
}

struct Solution {
    std::vector<double> x;       // empty unless every pivot was positive
    std::size_t eliminated = 0;  // rows eliminated before a pivot that was not
    double last_pivot = 1;
};

// Substitutes row c, solved for its own unknown and divided by its pivot, into
// row i, which uses it.
void substitute(Linear_system& s, Users& users, Index c, Index i) {
    const double factor = take(s, i, c);
    for (Index e = s.first[c]; e != none; e = s.entries[e].next) {
        const Entry entry = s.entries[e];  // the pool may grow under a reference
        if (add(s, i, entry.column, factor * entry.value) && entry.column != i)
            add_user(users, entry.column, i);
    }
    s.b[i] += factor * s.b[c];
}

// Most components are a single category.
Solution solve_one(Linear_system& s) {
    const double pivot = 1 - take(s, 0, 0);
    Solution solution;
    solution.last_pivot = pivot;
    if (pivot <= pivot_tolerance) return solution;
    solution.eliminated = 1;
    solution.x.assign(1, s.b[0] / pivot);
    return solution;
}

// Gaussian elimination in the component's order: each row, solved for its own
// unknown, is substituted into the rows that use it. With A >= 0 each step adds
// terms of one sign, so only a pivot 1 - a_cc can lose precision; and all pivots
// are positive exactly when A's spectral radius is below 1. Along a chain or a
// cycle of categories the rows stay as short as they began.
Solution solve(Linear_system s) {
    const auto n = static_cast<Index>(s.b.size());
    if (n == 1) return solve_one(s);
    Users users{std::vector<Index>(n, none), {}, none};  // per column: the rows with an entry there
    users.users.reserve(s.entries.size());  // most stay, and fill-in takes the place of those eliminated
    for (Index i = 0; i < n; ++i)
        for (Index e = s.first[i]; e != none; e = s.entries[e].next)
            if (s.entries[e].column != i) add_user(users, s.entries[e].column, i);
    Solution solution;
    for (Index c = 0; c < n; ++c) {
        const double pivot = 1 - take(s, c, c);
        solution.last_pivot = pivot;
        if (pivot <= pivot_tolerance) return solution;
        for (Index e = s.first[c]; e != none; e = s.entries[e].next) s.entries[e].value /= pivot;
        s.b[c] /= pivot;
        // Each user is done with once its row has taken row c in, and makes room for fill-in.
        for (Index row = next_user(users, c); row != none; row = next_user(users, c))
            if (row > c) substitute(s, users, c, row);  // the rows before are eliminated
        ++solution.eliminated;
    }
    // What is left of each row names only later unknowns: b turns into x from the end.
    for (Index c = n; c-- > 0;)
        for (Index e = s.first[c]; e != none; e = s.entries[e].next)
            s.b[c] += s.entries[e].value * s.b[s.entries[e].column];
    solution.x = std::move(s.b);
    return solution;
}

// A proper principal part of an irreducible matrix has a smaller spectral radius,
// so only the last pivot of a component can be zero without the whole exceeding 1.
Growth growth_of(const Solution& solution, std::size_t size) {
    if (solution.eliminated == size) return Growth::shrinking;
    if (solution.eliminated + 1 == size && solution.last_pivot > -pivot_tolerance) return Growth::critical;
    return Growth::exploding;
}

constexpr Index outside = no_category;

// One component's categories, with their numbers within it (outside elsewhere).
struct Component {
    const Index* begin;
    const Index* end;
    const std::vector<Index>& local;
};

std::size_t size_of(const Component& component) {
    return static_cast<std::size_t>(component.end - component.begin);
}

std::size_t alternatives_of(const Category_graph& graph, std::size_t c) {
    return graph.first_alternative[c + 1] - graph.first_alternative[c];
}

// The component's system with room for an entry per use within it, which is
// what it starts with at most (a use repeating the one before adds none): a pool
// grown by doubling would hold twice that.
Linear_system system_for(const Category_graph& graph, const Component& component) {
    Linear_system s = linear_system(size_of(component));
    std::size_t inside = 0;
    for (const Index* c = component.begin; c != component.end; ++c) {
        Index before = outside;
        for (Index u = begin_of_uses(graph, *c); u != end_of_uses(graph, *c); ++u) {
            const Index column = component.local[graph.uses[u]];
            inside += column != outside && column != before ? 1 : 0;
            before = column;
        }
    }
    s.entries.reserve(inside);
    return s;
}

// What the component's categories take from the categories they use outside it.
struct Outside {
    bool ends_surely = true;
    bool mean_finite = true;
};

// The means: mean_c = (plain words + the uses' means) averaged over c's alternatives.
Linear_system mean_system(const Category_graph& graph, const Component& component, const Odds& odds,
                          Outside& from_outside) {
    Linear_system s = system_for(graph, component);
    for (std::size_t i = 0; i < size_of(component); ++i) {
        const std::size_t c = component.begin[i];
        const std::size_t alternatives = alternatives_of(graph, c);
        if (alternatives == 0) from_outside = {false, false};  // undefined
        const double share = 1.0 / static_cast<double>(alternatives);
        for (std::size_t a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            s.b[i] += static_cast<double>(graph.plain_words[a]) * share;
            for (std::size_t u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u) {
                const std::size_t w = graph.uses[u];
                if (component.local[w] != outside) {
                    add(s, i, component.local[w], share);
                    continue;
                }
                s.b[i] += odds.mean_words[w] * share;
                from_outside.ends_surely = from_outside.ends_surely && odds.ends_surely[w];
                from_outside.mean_finite = from_outside.mean_finite && odds.mean_words[w] != infinite;
            }
        }
    }
    return s;
}

// One Newton step's system for the probabilities q of the component's categories:
// b = f(q) - q and A = f'(q), with f_c(q) the mean over c's alternatives of the
// product of their categories' probabilities.
// Categories that can never end stay out: their probability is 0 for good.
Linear_system newton_system(const Category_graph& graph, const Component& component, const Odds& odds,
                            const std::vector<bool>& can_end, const std::vector<double>& q) {
    Linear_system s = system_for(graph, component);
    std::vector<double> before;  // per use of an alternative: the product of the uses before it
    for (std::size_t i = 0; i < size_of(component); ++i) {
        const std::size_t c = component.begin[i];
        if (!can_end[c]) continue;
        const double share = 1.0 / static_cast<double>(alternatives_of(graph, c));
        double f = 0;
        for (std::size_t a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            const std::size_t first = graph.first_use[a];
            const std::size_t last = graph.first_use[a + 1];
            const auto probability = [&](std::size_t u) {
                const std::size_t w = graph.uses[u];
                if (component.local[w] == outside) return odds.ends[w];
                return !can_end[w] ? 0.0 : q[component.local[w]];
            };
            before.assign(1, 1.0);
            for (std::size_t u = first; u != last; ++u) before.push_back(before.back() * probability(u));
            f += before.back() * share;
            double after = 1;  // the product of the uses after u
            for (std::size_t u = last; u-- != first;) {
                const std::size_t w = graph.uses[u];
                if (component.local[w] != outside && can_end[w])
                    add(s, i, component.local[w], before[u - first] * after * share);
                after *= probability(u);
            }
        }
        s.b[i] = std::max(0.0, f - q[i]);
    }
    return s;
}

// Newton's iteration from 0 rises to the smallest fixed point as plain iteration
// does, but at least a bit per step even where plain iteration crawls (near a
// spectral radius of 1, e.g. <x> a / <x> <x> <x> <x> stopped a little earlier).
void settle_ends(const Category_graph& graph, const Component& component, const std::vector<bool>& can_end,
                 Odds& odds) {
    std::vector<double> q(size_of(component), 0.0);
    bool settled = false;
    for (int step = 0; step < most_newton_steps && !settled; ++step) {
        const Solution change = solve(newton_system(graph, component, odds, can_end, q));
        if (change.x.empty()) break;  // keep the lower bound reached
        double largest = 0;
        for (std::size_t i = 0; i < q.size(); ++i) {
            q[i] = std::min(1.0, q[i] + change.x[i]);
            largest = std::max(largest, change.x[i]);
        }
        settled = largest < settled_change;
    }
    odds.converged = odds.converged && settled;
    for (std::size_t i = 0; i < size_of(component); ++i) odds.ends[component.begin[i]] = q[i];
}

// A category outside every cycle, whose uses all end surely, takes its mean
// straight from theirs; that is most categories of a large grammar.
bool settled_alone(const Category_graph& graph, const Component& component, const std::vector<bool>& can_end,
                   Odds& odds) {
    const std::size_t c = *component.begin;
    if (size_of(component) != 1 || !can_end[c] || names_itself(graph, c)) return false;
    double words = 0;
    for (std::size_t a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
        words += static_cast<double>(graph.plain_words[a]);
        for (std::size_t u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u) {
            if (!odds.ends_surely[graph.uses[u]]) return false;
            words += odds.mean_words[graph.uses[u]];
        }
    }
    odds.ends[c] = 1;
    odds.ends_surely[c] = true;
    odds.mean_words[c] = words / static_cast<double>(alternatives_of(graph, c));
    return true;
}

void settle_component(const Category_graph& graph, const Component& component, std::size_t number,
                      const std::vector<bool>& can_end, Odds& odds) {
    if (settled_alone(graph, component, can_end, odds)) return;
    Outside from_outside;
    Solution means = solve(mean_system(graph, component, odds, from_outside));
    odds.growth[number] = growth_of(means, size_of(component));
    const bool all_can_end =
        std::all_of(component.begin, component.end, [&](std::size_t c) { return can_end[c]; });
    if (!all_can_end || !from_outside.ends_surely || odds.growth[number] == Growth::exploding) {
        std::vector<double>().swap(means.x);  // the means are infinite: room for Newton's steps
        if (std::any_of(component.begin, component.end, [&](std::size_t c) { return can_end[c]; }))
            settle_ends(graph, component, can_end, odds);
        return;
    }
    for (std::size_t i = 0; i < size_of(component); ++i) {
        const std::size_t c = component.begin[i];
        odds.ends[c] = 1;
        odds.ends_surely[c] = true;
        if (from_outside.mean_finite && odds.growth[number] == Growth::shrinking)
            odds.mean_words[c] = means.x[i];
    }
}

}  // namespace

// Component by component, each after those it uses, so that what comes from
// outside a component is known when it is settled.
Odds odds(const Category_graph& graph, const Components& components, const std::vector<bool>& can_end) {
    const std::size_t n = size_of(graph);
    const std::size_t count = components.first_member.size() - 1;
    Odds odds{std::vector<double>(n, 0.0), std::vector<bool>(n, false), std::vector<double>(n, infinite),
              std::vector<Growth>(count, Growth::shrinking), true};
    std::vector<Index> local(n, outside);
    for (std::size_t k = 0; k < count; ++k) {
        const Component component{components.members.data() + components.first_member[k],
                                  components.members.data() + components.first_member[k + 1], local};
        for (Index i = 0; i < size_of(component); ++i) local[component.begin[i]] = i;
        settle_component(graph, component, k, can_end, odds);
        for (const Index* c = component.begin; c != component.end; ++c) local[*c] = outside;
    }
    return odds;
}

Analysis analyse(const Grammar& g) {
    Analysis analysis;
    analysis.graph = category_graph(g);
    analysis.start = start_of(analysis.graph);
    analysis.reachable = reachable_from(analysis.graph, analysis.start);
    analysis.components = strong_components(analysis.graph);
    analysis.least = least_costs(g, analysis.graph, Measure::words);
    analysis.odds = odds(analysis.graph, analysis.components, can_end(analysis.least));
    return analysis;
}

std::vector<bool> can_end(const std::vector<std::size_t>& least) {
    std::vector<bool> ret(least.size());
    for (std::size_t c = 0; c < least.size(); ++c) ret[c] = least[c] != never_ends;
    return ret;
}
