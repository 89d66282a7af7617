// SPDX-License-Identifier: MIT
// Derivation trees: drawn alongside a generated sentence, and read back into words.
#include "analysis/derivation.h"

#include <new>
#include <utility>

#include "grammar.h"  // bracketed
#include "grammar_errors.h"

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

namespace {

// Draws category `item`'s alternative for `node`; where its items begin.
struct Drawing {
    const Plan& plan;
    const Category_graph& graph;
    const Bounds& bounds;
    std::size_t expansions = 0;
};

Index draw(Drawing& d, Derivation& node, const Item& item) {
    if (item.category == Item::undefined_category) throw Undefined_category(*item.word);
    if (++d.expansions > d.bounds.expansions) throw Sentence_too_long(Bound::expansions);
    const Choice choice = d.plan.choices[item.category];
    const int r = nrand(choice.count);
    node.category = item.category;
    node.alternative = d.graph.first_alternative[item.category] + static_cast<Index>(r);
    return d.plan.alternatives[choice.first + static_cast<Index>(r)].first;
}

}  // namespace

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

// Depth-first and left to right like generate, with a stack of its own.
Derived_sentence generate_derived(const Plan& plan, const Category_graph& graph, const Bounds& bounds) {
    Derived_sentence out;
    Drawing d{plan, graph, bounds};
    struct Frame {
        Derivation* node;
        Index at;
    };
    try {
        std::vector<Frame> stack{{&out.derivation, draw(d, out.derivation, plan.items[0])}};
        while (!stack.empty()) {
            Frame& top = stack.back();
            const Item& item = plan.items[top.at++];
            if (item.word == nullptr) {
                stack.pop_back();
            } else if (item.category == Item::plain_word) {
                out.words.push_back(item.word);
                if (out.words.size() > bounds.words) throw Sentence_too_long(Bound::words);
            } else {
                Derivation& child = top.node->children.emplace_back();
                const Index at = draw(d, child, item);
                stack.push_back({&child, at});
            }
        }
    } catch (...) {
        dismantle(out.derivation);  // a sentence too long has the deepest trees
        throw;
    }
    return out;
}
