// The analyses of a grammar as a graph of categories and as branching processes.
#include "analysis.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

std::unordered_map<std::string_view, std::size_t> positions_of(const Grammar& g) {
    std::unordered_map<std::string_view, std::size_t> position;
    for (const auto& [name, alternatives] : g) position.emplace(name, position.size());
    return position;
}

Category_graph category_graph(const Grammar& g) {
    Category_graph graph;
    auto position = positions_of(g);
    graph.defined = g.size();
    std::size_t alternatives_count = 0;
    for (const auto& [name, alternatives] : g) {
        graph.names.emplace_back(name);
        alternatives_count += alternatives.size();
    }
    graph.first_alternative.reserve(g.size() + 1);
    graph.plain_words.reserve(alternatives_count);
    graph.first_use.reserve(alternatives_count + 1);
    for (const auto& [name, alternatives] : g) {
        graph.first_alternative.push_back(graph.plain_words.size());
        for (const Rule& r : alternatives) {
            graph.first_use.push_back(graph.uses.size());
            std::size_t plain = 0;
            for (const std::string& w : r) {
                if (!bracketed(w)) {
                    ++plain;
                    continue;
                }
                const auto [found, added] = position.emplace(w, graph.names.size());
                if (added) graph.names.emplace_back(w);
                graph.uses.push_back(found->second);
            }
            graph.plain_words.push_back(plain);
        }
    }
    graph.first_use.push_back(graph.uses.size());
    graph.first_alternative.resize(graph.names.size() + 1, graph.plain_words.size());
    return graph;
}

std::size_t start_of(const Category_graph& graph) {
    constexpr std::string_view start = "<sentence>";
    const auto defined_end = graph.names.begin() + static_cast<std::ptrdiff_t>(graph.defined);
    const auto found = std::lower_bound(graph.names.begin(), defined_end, start);
    if (found != defined_end && *found == start) return static_cast<std::size_t>(found - graph.names.begin());
    return static_cast<std::size_t>(std::find(defined_end, graph.names.end(), start) - graph.names.begin());
}

std::vector<bool> reachable_from(const Category_graph& graph, std::size_t start) {
    std::vector<bool> reached(graph.names.size(), false);
    if (start >= graph.names.size()) return reached;
    std::vector<std::size_t> pending{start};
    reached[start] = true;
    while (!pending.empty()) {
        const std::size_t c = pending.back();
        pending.pop_back();
        for (std::size_t u = begin_of_uses(graph, c); u != end_of_uses(graph, c); ++u) {
            const std::size_t w = graph.uses[u];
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

// Takes the component whose first category is `root` off the stack; its categories
// are on a cycle when there are several of them, or when `root` names itself.
void close_component(const Category_graph& graph, std::size_t root, std::vector<std::size_t>& stack,
                     std::vector<bool>& on_stack, Components& components) {
    const std::size_t number = components.first_member.size() - 1;
    const bool cycle = stack.back() != root || names_itself(graph, root);
    std::size_t w = 0;
    do {
        w = stack.back();
        stack.pop_back();
        on_stack[w] = false;
        components.of[w] = number;
        components.cyclic[w] = cycle;
        components.members.push_back(w);
    } while (w != root);
    components.first_member.push_back(components.members.size());
}

}  // namespace

// Tarjan's algorithm, walked with a stack of its own (a grammar may chain
// thousands of categories).
Components strong_components(const Category_graph& graph) {
    constexpr std::size_t unvisited = SIZE_MAX;
    const std::size_t n = graph.names.size();
    Components components;
    components.of.assign(n, 0);
    components.cyclic.assign(n, false);
    components.members.reserve(n);
    components.first_member.push_back(0);
    std::vector<std::size_t> index(n, unvisited);
    std::vector<std::size_t> low(n, 0);
    std::vector<bool> on_stack(n, false);
    std::vector<std::size_t> stack;
    std::vector<std::pair<std::size_t, std::size_t>> walk;  // category, its next use to look at
    std::size_t next_index = 0;
    const auto visit = [&](std::size_t v) {
        index[v] = low[v] = next_index++;
        stack.push_back(v);
        on_stack[v] = true;
        walk.emplace_back(v, begin_of_uses(graph, v));
    };
    for (std::size_t root = 0; root < n; ++root) {
        if (index[root] == unvisited) visit(root);
        while (!walk.empty()) {
            const auto [v, use] = walk.back();
            if (use < end_of_uses(graph, v)) {
                ++walk.back().second;
                const std::size_t w = graph.uses[use];
                if (index[w] == unvisited) {
                    visit(w);
                } else if (on_stack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            walk.pop_back();
            if (!walk.empty()) low[walk.back().first] = std::min(low[walk.back().first], low[v]);
            if (low[v] == index[v]) close_component(graph, v, stack, on_stack, components);
        }
    }
    return components;
}

namespace {

bool names_categories(const Category_graph& graph, std::size_t a) {
    return graph.first_use[a] != graph.first_use[a + 1];
}

// The categories whose fewest words depend on other categories: those that name
// some, and those they name.
std::vector<bool> depending(const Category_graph& graph) {
    std::vector<bool> marked(graph.names.size(), false);
    for (std::size_t c = 0; c < graph.defined; ++c)
        for (std::size_t a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            if (!names_categories(graph, a)) continue;
            marked[c] = true;
            for (std::size_t u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u)
                marked[graph.uses[u]] = true;
        }
    return marked;
}

}  // namespace

// Of an alternative without categories only its length matters, and then only
// the shortest one's; of any other only its categories and its number of plain
// words. So the skeleton keeps the categories that name others or are named, and
// "<sentence>", each with its alternatives that name categories (plain words as
// empty words) and the shortest of the rest.
Grammar skeleton_of(const Grammar& g, const Category_graph& graph) {
    std::vector<bool> kept = depending(graph);
    if (const std::size_t start = start_of(graph); start < graph.defined) kept[start] = true;
    Grammar skeleton;
    auto category = g.begin();
    for (std::size_t c = 0; c < graph.defined; ++c, ++category) {
        if (!kept[c]) continue;
        Rule_collection alternatives;
        std::size_t shortest_plain = never_ends;
        for (std::size_t a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            if (!names_categories(graph, a)) {
                shortest_plain = std::min(shortest_plain, graph.plain_words[a]);
                continue;
            }
            Rule& r = alternatives.emplace_back(graph.plain_words[a]);
            for (std::size_t u = graph.first_use[a]; u != graph.first_use[a + 1]; ++u)
                r.emplace_back(graph.names[graph.uses[u]]);
        }
        if (shortest_plain != never_ends) alternatives.emplace_back(shortest_plain);
        skeleton.emplace_hint(skeleton.end(), category->first, std::move(alternatives));
    }
    return skeleton;
}

std::vector<std::size_t> least_words(const Grammar& skeleton, const Category_graph& graph) {
    std::vector<std::size_t> least(graph.names.size(), never_ends);
    for (std::size_t c = 0; c < graph.defined; ++c)
        for (std::size_t a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a)
            if (!names_categories(graph, a)) least[c] = std::min(least[c], graph.plain_words[a]);
    std::size_t c = 0;
    for (const auto& [name, words] : min_expansions(skeleton)) {
        while (graph.names[c] != name) ++c;
        least[c] = words;
    }
    return least;
}

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
// Below this a pivot counts as zero: a spectral radius within about 1e-9 of 1 is taken as 1.
constexpr double pivot_tolerance = 1e-9;
constexpr double settled_change = 1e-9;
constexpr int most_newton_steps = 200;

// x = A x + b over the categories of one component, numbered within it; A >= 0.
struct Linear_system {
    std::vector<std::unordered_map<std::size_t, double>> a;  // per row: column, entry
    std::vector<double> b;
};

struct Solution {
    std::vector<double> x;       // empty unless every pivot was positive
    std::size_t eliminated = 0;  // rows eliminated before a pivot that was not
    double last_pivot = 1;
};

// Substitutes row c, solved for its own unknown, into row i, which uses it.
void substitute(Linear_system& s, std::vector<std::vector<std::size_t>>& users, std::size_t c, std::size_t i,
                double pivot) {
    auto& target = s.a[i];
    const auto entry = target.find(c);
    const double factor = entry->second / pivot;
    target.erase(entry);
    for (const auto& [j, v] : s.a[c]) {
        const auto [slot, added] = target.emplace(j, 0.0);
        if (added && j != i) users[j].push_back(i);
        slot->second += factor * v;
    }
    s.b[i] += factor * s.b[c];
}

// Most components are a single category.
Solution solve_one(const Linear_system& s) {
    const auto diagonal = s.a[0].find(0);
    const double pivot = diagonal == s.a[0].end() ? 1 : 1 - diagonal->second;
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
    const std::size_t n = s.b.size();
    if (n == 1) return solve_one(s);
    std::vector<std::vector<std::size_t>> users(n);  // per column: the rows with an entry there
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& entry : s.a[i])
            if (entry.first != i) users[entry.first].push_back(i);
    std::vector<double> pivot(n, 1);
    Solution solution;
    for (std::size_t c = 0; c < n; ++c) {
        auto& row = s.a[c];
        if (const auto diagonal = row.find(c); diagonal != row.end()) {
            pivot[c] = 1 - diagonal->second;
            row.erase(diagonal);
        }
        solution.last_pivot = pivot[c];
        if (pivot[c] <= pivot_tolerance) return solution;
        for (const std::size_t i : users[c])
            if (i > c) substitute(s, users, c, i, pivot[c]);  // the rows before are eliminated
        ++solution.eliminated;
    }
    solution.x.assign(n, 0);
    for (std::size_t c = n; c-- > 0;) {
        double sum = s.b[c];
        for (const auto& [j, v] : s.a[c]) sum += v * solution.x[j];
        solution.x[c] = sum / pivot[c];
    }
    return solution;
}

// A proper principal part of an irreducible matrix has a smaller spectral radius,
// so only the last pivot of a component can be zero without the whole exceeding 1.
Growth growth_of(const Solution& solution, std::size_t size) {
    if (solution.eliminated == size) return Growth::shrinking;
    if (solution.eliminated + 1 == size && solution.last_pivot > -pivot_tolerance) return Growth::critical;
    return Growth::exploding;
}

constexpr std::size_t outside = SIZE_MAX;

// One component's categories, with their numbers within it (outside elsewhere).
struct Component {
    const std::size_t* begin;
    const std::size_t* end;
    const std::vector<std::size_t>& local;
};

std::size_t size_of(const Component& component) {
    return static_cast<std::size_t>(component.end - component.begin);
}

std::size_t alternatives_of(const Category_graph& graph, std::size_t c) {
    return graph.first_alternative[c + 1] - graph.first_alternative[c];
}

// What the component's categories take from the categories they use outside it.
struct Outside {
    bool ends_surely = true;
    bool mean_finite = true;
};

// The means: mean_c = (plain words + the uses' means) averaged over c's alternatives.
Linear_system mean_system(const Category_graph& graph, const Component& component, const Odds& odds,
                          Outside& from_outside) {
    Linear_system s{std::vector<std::unordered_map<std::size_t, double>>(size_of(component)),
                    std::vector<double>(size_of(component), 0.0)};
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
                    s.a[i][component.local[w]] += share;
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
                            const std::vector<std::size_t>& least, const std::vector<double>& q) {
    Linear_system s{std::vector<std::unordered_map<std::size_t, double>>(size_of(component)),
                    std::vector<double>(size_of(component), 0.0)};
    std::vector<double> before;  // per use of an alternative: the product of the uses before it
    for (std::size_t i = 0; i < size_of(component); ++i) {
        const std::size_t c = component.begin[i];
        if (least[c] == never_ends) continue;
        const double share = 1.0 / static_cast<double>(alternatives_of(graph, c));
        double f = 0;
        for (std::size_t a = graph.first_alternative[c]; a != graph.first_alternative[c + 1]; ++a) {
            const std::size_t first = graph.first_use[a];
            const std::size_t last = graph.first_use[a + 1];
            const auto probability = [&](std::size_t u) {
                const std::size_t w = graph.uses[u];
                if (component.local[w] == outside) return odds.ends[w];
                return least[w] == never_ends ? 0.0 : q[component.local[w]];
            };
            before.assign(1, 1.0);
            for (std::size_t u = first; u != last; ++u) before.push_back(before.back() * probability(u));
            f += before.back() * share;
            double after = 1;  // the product of the uses after u
            for (std::size_t u = last; u-- != first;) {
                const std::size_t w = graph.uses[u];
                if (component.local[w] != outside && least[w] != never_ends)
                    s.a[i][component.local[w]] += before[u - first] * after * share;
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
void settle_ends(const Category_graph& graph, const Component& component,
                 const std::vector<std::size_t>& least, Odds& odds) {
    std::vector<double> q(size_of(component), 0.0);
    bool settled = false;
    for (int step = 0; step < most_newton_steps && !settled; ++step) {
        const Solution change = solve(newton_system(graph, component, odds, least, q));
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
bool settled_alone(const Category_graph& graph, const Component& component,
                   const std::vector<std::size_t>& least, Odds& odds) {
    const std::size_t c = *component.begin;
    if (size_of(component) != 1 || least[c] == never_ends || names_itself(graph, c)) return false;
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
                      const std::vector<std::size_t>& least, Odds& odds) {
    if (settled_alone(graph, component, least, odds)) return;
    Outside from_outside;
    const Solution means = solve(mean_system(graph, component, odds, from_outside));
    odds.growth[number] = growth_of(means, size_of(component));
    const bool all_can_end =
        std::all_of(component.begin, component.end, [&](std::size_t c) { return least[c] != never_ends; });
    if (!all_can_end || !from_outside.ends_surely || odds.growth[number] == Growth::exploding) {
        if (std::any_of(component.begin, component.end,
                        [&](std::size_t c) { return least[c] != never_ends; }))
            settle_ends(graph, component, least, odds);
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
Odds odds(const Category_graph& graph, const Components& components, const std::vector<std::size_t>& least) {
    const std::size_t n = graph.names.size();
    const std::size_t count = components.first_member.size() - 1;
    Odds odds{std::vector<double>(n, 0.0), std::vector<bool>(n, false), std::vector<double>(n, infinite),
              std::vector<Growth>(count, Growth::shrinking), true};
    std::vector<std::size_t> local(n, outside);
    for (std::size_t k = 0; k < count; ++k) {
        const Component component{components.members.data() + components.first_member[k],
                                  components.members.data() + components.first_member[k + 1], local};
        for (std::size_t i = 0; i < size_of(component); ++i) local[component.begin[i]] = i;
        settle_component(graph, component, k, least, odds);
        for (const std::size_t* c = component.begin; c != component.end; ++c) local[*c] = outside;
    }
    return odds;
}

Analysis analyse(const Grammar& g) {
    Analysis analysis;
    analysis.graph = category_graph(g);
    analysis.start = start_of(analysis.graph);
    analysis.reachable = reachable_from(analysis.graph, analysis.start);
    analysis.components = strong_components(analysis.graph);
    analysis.skeleton = skeleton_of(g, analysis.graph);
    analysis.least = least_words(analysis.skeleton, analysis.graph);
    analysis.odds = odds(analysis.graph, analysis.components, analysis.least);
    return analysis;
}
