// SPDX-License-Identifier: MIT
// Derivation trees: drawn alongside a generated sentence, and read back into words.
#include "analysis/derivation.h"

#include <new>
#include <utility>

#include "grammar_types.h"

std::vector<std::string> words_of(const Grammar& g, const Category_graph& graph, const Derivation& d) {
    std::vector<std::string> out;
    std::vector<std::pair<const Derivation*, std::size_t>> stack{{&d, 0}};
    std::vector<const Rule*> rules;
    const auto rule_of = [&](const Derivation& node) {
        const auto it = g.find(*graph.names.names[node.category]);
        return &it->second[node.alternative - graph.first_alternative[node.category]];
    };
    rules.push_back(rule_of(d));
    std::vector<std::size_t> word_at{0};
    while (!stack.empty()) {
        auto& [node, child] = stack.back();
        std::size_t& w = word_at.back();
        const Rule& r = *rules.back();
        if (w == r.size()) {
            stack.pop_back(), rules.pop_back(), word_at.pop_back();
            continue;
        }
        const std::string& word = r[w++];
        if (!bracketed(word)) {
            out.push_back(word);
            continue;
        }
        const Derivation& next = node->children[child++];
        stack.emplace_back(&next, 0);
        rules.push_back(rule_of(next));
        word_at.push_back(0);
    }
    return out;
}

void dismantle(Derivation& d) {
    try {
        std::vector<std::vector<Derivation>> levels;
        levels.push_back(std::move(d.children));
        while (!levels.empty()) {
            std::vector<Derivation> level = std::move(levels.back());
            levels.pop_back();
            for (Derivation& child : level)
                if (!child.children.empty()) levels.push_back(std::move(child.children));
        }
    } catch (const std::bad_alloc&) {
        // Without room for the stack the rest is freed as it stands.
    }
}

namespace {

// The tree grows as generate draws: drawing is depth-first and left to right, so
// each draw after the first is the next child of the deepest node still short
// of children. A node leaves `open` as its last child comes, so a chain of
// categories keeps none there.
struct Growing {
    const Plan& plan;
    const Category_graph& graph;
    Derivation& root;
    bool rooted = false;
    std::vector<std::pair<Derivation*, Index>> open;  // nodes short of children, and how many
};

// How many categories, defined or not, an alternative of the plan names.
Index categories_in(const Plan& plan, const Alternative& a) {
    Index count = 0;
    for (Index i = a.first; i < a.first + a.size; ++i)
        if (plan.items[i].category != Item::plain_word) ++count;
    return count;
}

Derivation& next_node(Growing& g) {
    if (!g.rooted) {
        g.rooted = true;
        return g.root;
    }
    auto& [parent, missing] = g.open.back();
    Derivation& child = parent->children.emplace_back();
    if (--missing == 0) g.open.pop_back();
    return child;
}

void grow(void* state, Index category, Index alternative) {
    Growing& g = *static_cast<Growing*>(state);
    Derivation& node = next_node(g);
    node.category = category;
    node.alternative = g.graph.first_alternative[category] + alternative;
    const Choice choice = g.plan.choices[category];
    const Index children = categories_in(g.plan, g.plan.alternatives[choice.first + alternative]);
    if (children > 0) g.open.emplace_back(&node, children);
}

}  // namespace

Derived_sentence generate_derived(const Plan& plan, const Category_graph& graph, const Amounts& bounds) {
    Derived_sentence out;
    Growing growing{plan, graph, out.derivation, false, {}};
    try {
        generate(plan, out.words, bounds, Draw_listener{grow, &growing});
    } catch (...) {
        dismantle(out.derivation);  // a sentence too long has the deepest trees
        throw;
    }
    return out;
}
