// SPDX-License-Identifier: MIT
// gen_sentence, gen_aux and nrand, over a grammar resolved into numbers.
#include "core/generator.h"

#include <cstdlib>
#include <utility>

#include "grammar.h"
#include "grammar_errors.h"

int nrand(int n) {
    if (n <= 0) throw Nrand_out_of_range();
    const int bucket_size = RAND_MAX / n;
    int r = 0;
    do r = std::rand() / bucket_size;
    while (r >= n);
    return r;
}

namespace {

constexpr Item end_of_alternative{nullptr, Item::end};

// Resolving goes breadth-first through what the start word reaches, so only
// that part of the grammar is laid out.
struct Resolving {
    const Names& names;
    std::vector<const Rule_collection*> alternatives;  // per category number
    std::vector<Index> waiting;                        // categories met, not yet laid out
    Plan plan;
};

Item item_of(Resolving& r, const std::string& word) {
    if (!bracketed(word)) return {&word, Item::plain_word};
    const Index c = number_of(r.names, word);
    if (c >= r.names.defined) return {&word, Item::undefined_category};
    Choice& choice = r.plan.choices[c];
    if (choice.count == 0 && !r.alternatives[c]->empty()) {
        choice.count = -1;  // met: laid out when its turn comes
        r.waiting.push_back(c);
    }
    return {&word, c};
}

void lay_out(Resolving& r, Index c) {
    const Rule_collection& alternatives = *r.alternatives[c];
    r.plan.choices[c] = {checked_index(r.plan.alternatives.size()), static_cast<int>(alternatives.size())};
    for (const Rule& alternative : alternatives) {
        r.plan.alternatives.push_back(
            {checked_index(r.plan.items.size()), checked_index(alternative.size())});
        for (const std::string& word : alternative) {
            const Item item = item_of(r, word);
            r.plan.items.push_back(item);
        }
        r.plan.items.push_back(end_of_alternative);
    }
}

}  // namespace

Plan plan_for(const Grammar& g, const Names& names, const std::string& word) {
    Resolving r{names, {}, {}, {}};
    r.alternatives.reserve(names.defined);
    for (const auto& category : g) r.alternatives.push_back(&category.second);
    r.plan.choices.resize(names.defined);
    const Item start = item_of(r, word);
    r.plan.items = {start, end_of_alternative};
    for (std::size_t next = 0; next < r.waiting.size(); ++next) lay_out(r, r.waiting[next]);
    return std::move(r.plan);
}

namespace {

[[noreturn]] void too_long(Bound bound) { throw Sentence_too_long(bound); }

// Every word and category chosen but not yet reached will take a word or an
// expansion once reached. Past the bounds on both together, the sentence can no
// longer end within them, whatever the order of its words: it is too long now.
// So the alternatives left unfinished, each holding one of them, never take more
// than room for half of both bounds.
void check_chosen(std::size_t chosen, std::size_t expansions, std::size_t words, const Amounts& bounds) {
    if (chosen + expansions + words > bounds.expansions + bounds.words) too_long(Bound::expansions);
}

// An explicit stack instead of recursion keeps deep grammars off the call stack.
// An alternative whose last word is being expanded is not kept on it, so a chain
// of categories needs none. Both generates share this one drawing code; the
// program's, with a listener that does nothing, pays nothing for the other's.
template <class Listener>
void generate_telling(const Plan& plan, std::vector<const std::string*>& sentence, const Amounts& bounds,
                      Listener drawn) {
    std::vector<Index> unfinished;  // where each alternative left for a category goes on
    const std::size_t first_word = sentence.size();
    const std::size_t most_words = first_word + bounds.words;
    std::size_t expansions = 0;
    std::size_t characters = 0;
    std::size_t chosen = 1;  // words and categories chosen and not yet reached
    Index at = 0;
    for (;;) {
        const Item& item = plan.items[at++];
        if (item.word != nullptr) --chosen;
        if (item.category == Item::plain_word) {
            sentence.push_back(item.word);
            if (sentence.size() > most_words) too_long(Bound::words);
            if ((characters += item.word->size()) > bounds.characters) too_long(Bound::characters);
        } else if (item.word == nullptr) {
            if (unfinished.empty()) return;
            at = unfinished.back();
            unfinished.pop_back();
        } else {
            if (item.category == Item::undefined_category) throw Undefined_category(*item.word);
            if (++expansions > bounds.expansions) too_long(Bound::expansions);
            const Choice choice = plan.choices[item.category];
            const auto r = static_cast<Index>(nrand(choice.count));
            drawn(item.category, r);
            const Alternative next = plan.alternatives[choice.first + r];
            chosen += next.size;
            check_chosen(chosen, expansions, sentence.size() - first_word, bounds);
            if (plan.items[at].word != nullptr) unfinished.push_back(at);
            at = next.first;
        }
    }
}

}  // namespace

void generate(const Plan& plan, std::vector<const std::string*>& sentence, const Amounts& bounds) {
    generate_telling(plan, sentence, bounds, [](Index, Index) {});
}

void generate(const Plan& plan, std::vector<const std::string*>& sentence, const Amounts& bounds,
              const Draw_listener& listener) {
    generate_telling(plan, sentence, bounds,
                     [&listener](Index category, Index r) { listener.drawn(listener.state, category, r); });
}

void gen_aux(const Grammar& g, const std::string& word, std::vector<std::string>& ret) {
    const Names names = category_names(g);
    const Plan plan = plan_for(g, names, word);
    std::vector<const std::string*> words;
    generate(plan, words, generation_bounds);
    const std::size_t before = ret.size();
    try {
        ret.reserve(before + words.size());
        for (const std::string* w : words) ret.push_back(*w);
    } catch (...) {
        ret.erase(ret.begin() + static_cast<std::ptrdiff_t>(before), ret.end());  // as it was
        throw;
    }
}

std::vector<std::string> gen_sentence(const Grammar& g) {
    std::vector<std::string> ret;
    gen_aux(g, start_category, ret);
    return ret;
}
