// Random sentences from a grammar: the readers, the listing, the generator and the program.
#include "grammar.h"

#include "bounds.h"
#include "draw.h"
#include "file_lines.h"
#include "keep_memory.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

constexpr const char* empty_rule = "empty rule";
constexpr const char* sentence_too_long = "sentence too long";
constexpr std::size_t name_width = 12;

// Runs of bytes handed out from blocks that are never moved or freed before the
// whole: for the lines' texts while a file is read, and for what generation
// resolves. Each block doubles the last, from `first` bytes up to `largest`.
struct Blocks {
    std::vector<std::unique_ptr<unsigned char[]>> blocks{};
    unsigned char* free = nullptr;
    std::size_t room = 0;  // in bytes
};

unsigned char* take_bytes(Blocks& b, std::size_t bytes, std::size_t first, std::size_t largest) {
    if (bytes > b.room) {
        const std::size_t doubled = std::min(first << std::min<std::size_t>(b.blocks.size(), 20), largest);
        const std::size_t size = std::max(bytes, doubled);
        std::unique_ptr<unsigned char[]> block(new unsigned char[size]);  // owned before the list may grow
        b.blocks.push_back(std::move(block));
        b.free = b.blocks.back().get();
        b.room = size;
    }
    unsigned char* const taken = b.free;
    b.free += bytes;
    b.room -= bytes;
    return taken;
}

// The text of a line after its category's name, and the category's number.
struct Line {
    const char* text = nullptr;
    std::size_t size = 0;
    std::uint32_t category = 0;
};

// The lines read, in file order, with their categories numbered as they first
// appear. The texts go one after the other into large blocks, so that none is
// ever moved or grown; they are grouped by category only when the grammar is
// built. `places` is an open-addressed table of category numbers plus one.
struct Lines_by_category {
    std::vector<std::string> names{};
    std::vector<Line> lines{};
    Blocks texts{};
    std::vector<std::uint32_t> places = std::vector<std::uint32_t>(1024);
};

// Small grammars take a small block; each block doubles the last up to a megabyte.
// Past about ten megabytes of text the grammar is big.
constexpr std::size_t first_text_block = 1 << 12;
constexpr std::size_t largest_text_block = 1 << 20;
constexpr std::size_t blocks_of_a_big_grammar = 16;

const char* keep_text(Lines_by_category& lines, std::string_view text) {
    if (text.size() > lines.texts.room && lines.texts.blocks.size() == blocks_of_a_big_grammar)
        fault_in_huge_pages_from_here();
    char* const kept =
        reinterpret_cast<char*>(take_bytes(lines.texts, text.size(), first_text_block, largest_text_block));
    std::copy(text.begin(), text.end(), kept);
    return kept;
}

std::uint32_t& category_place(Lines_by_category& lines, std::string_view name) {
    const std::size_t mask = lines.places.size() - 1;
    std::size_t i = static_cast<std::size_t>(name_hash(name) >> 20U) & mask;
    while (lines.places[i] != 0 && lines.names[lines.places[i] - 1] != name) i = (i + 1) & mask;
    return lines.places[i];
}

std::uint32_t category_number(Lines_by_category& lines, std::string_view name) {
    if (const std::uint32_t place = category_place(lines, name); place != 0) return place - 1;
    if (2 * (lines.names.size() + 1) > lines.places.size()) {
        lines.places.assign(2 * lines.places.size(), 0);
        for (std::size_t n = 0; n != lines.names.size(); ++n)
            category_place(lines, lines.names[n]) = static_cast<std::uint32_t>(n + 1);
    }
    lines.names.emplace_back(name);
    category_place(lines, name) = static_cast<std::uint32_t>(lines.names.size());
    return static_cast<std::uint32_t>(lines.names.size() - 1);
}

// A line without words still counts: it belongs to the empty-named category.
void add_line(Lines_by_category& lines, std::string_view line) {
    const std::string_view name = next_word(line);
    const std::uint32_t category = category_number(lines, name);
    lines.lines.push_back({keep_text(lines, line), line.size(), category});
}

// The lines' texts copied category by category in listing order, each
// category's in file order, so that building the grammar reads them front to
// back; copying them so costs less than reading them scattered.
struct Sorted_lines {
    std::unique_ptr<char[]> text;
    std::vector<std::size_t> sizes;   // of the lines, in that order
    std::vector<std::size_t> counts;  // of each category's lines, in listing order
};

Sorted_lines sorted_lines(const Lines_by_category& lines, const std::vector<std::uint32_t>& by_name) {
    const std::size_t categories = lines.names.size();
    std::vector<std::size_t> rank(categories);
    for (std::size_t k = 0; k != categories; ++k) rank[by_name[k]] = k;
    std::vector<std::size_t> bytes(categories + 1);
    Sorted_lines sorted{nullptr, std::vector<std::size_t>(lines.lines.size()),
                        std::vector<std::size_t>(categories)};
    for (const Line& line : lines.lines) {
        ++sorted.counts[rank[line.category]];
        bytes[rank[line.category] + 1] += line.size;
    }
    std::vector<std::size_t> next_line(categories);
    for (std::size_t k = 1; k < categories; ++k) next_line[k] = next_line[k - 1] + sorted.counts[k - 1];
    for (std::size_t k = 1; k <= categories; ++k) bytes[k] += bytes[k - 1];
    sorted.text = std::make_unique<char[]>(bytes[categories]);
    for (const Line& line : lines.lines) {
        const std::size_t k = rank[line.category];
        std::copy(line.text, line.text + line.size, sorted.text.get() + bytes[k]);
        bytes[k] += line.size;
        sorted.sizes[next_line[k]++] = line.size;
    }
    return sorted;
}

// Builds one category after the other, in listing order, so that each category's
// alternatives lie together in memory and are copied and freed in that order.
Grammar grammar_of(Lines_by_category&& lines) {
    std::vector<std::uint32_t> by_name(lines.names.size());
    for (std::size_t c = 0; c != by_name.size(); ++c) by_name[c] = static_cast<std::uint32_t>(c);
    std::sort(by_name.begin(), by_name.end(),
              [&](std::uint32_t a, std::uint32_t b) { return lines.names[a] < lines.names[b]; });
    const Sorted_lines sorted = sorted_lines(lines, by_name);
    lines.texts.blocks.clear();  // what is left is about to be built
    lines.lines.clear();
    lines.lines.shrink_to_fit();

    Grammar ret;
    std::vector<std::string_view> words;
    const char* text = sorted.text.get();
    const std::size_t* size = sorted.sizes.data();
    for (std::size_t k = 0; k != by_name.size(); ++k) {
        Rule_collection& alternatives =
            ret.emplace_hint(ret.end(), std::move(lines.names[by_name[k]]), Rule_collection())->second;
        alternatives.reserve(sorted.counts[k]);
        for (std::size_t n = 0; n != sorted.counts[k]; ++n) {
            std::string_view rest(text, *size);
            text += *size++;
            words.clear();
            for (std::string_view w = next_word(rest); !w.empty(); w = next_word(rest)) words.push_back(w);
            alternatives.emplace_back(words.begin(), words.end());
        }
    }
    return ret;
}

void warn_line_too_long(const char* in_datei, long line_number) {
    std::cerr << "Zeile " << line_number << " der Datei " << in_datei
              << " ist laenger als 255 Zeichen; sie und alle folgenden Zeilen werden ignoriert\n";
}

void warn_read_error(const char* in_datei, long line_number) {
    std::cerr << "Fehler beim Lesen der Datei " << in_datei << " in Zeile " << line_number
              << "; sie und alle folgenden Zeilen werden ignoriert\n";
}

}  // namespace

File_grammar grammar_of_file_lines(std::istream& in,
                                   const std::function<void(long, std::string_view)>& each_line) {
    Lines_by_category lines;
    const Reading reading = for_each_file_line(in, [&](long line_number, std::string_view line) {
        if (each_line) each_line(line_number, line);
        add_line(lines, line);
    });
    return {grammar_of(std::move(lines)), reading};
}

namespace {

File_grammar grammar_from_file(std::istream& in, const char* in_datei) {
    File_grammar file = grammar_of_file_lines(in, nullptr);
    if (file.reading.end == Reading_end::line_too_long)
        warn_line_too_long(in_datei, file.reading.line_number);
    if (file.reading.end == Reading_end::read_error) warn_read_error(in_datei, file.reading.line_number);
    return file;
}

}  // namespace

std::string open_error_reason(int error) {
    switch (error) {
        case ENOENT:
            return "Die Datei existiert nicht";
        case EACCES:
            return "Keine Berechtigung zum Lesen der Datei";
        case ENOMEM:
            return "Nicht genug Speicher";
        default:
            return std::strerror(error);
    }
}

void say_open_failure(std::ostream& os, std::string_view in_datei, int error) {
    os << "Fehler beim Oeffnen der Datei " << in_datei << '\n' << open_error_reason(error) << '\n';
}

namespace {

// What read_file found; whether it is all the file holds, so that its categories
// and not the file are to blame for what goes wrong; and why the file did not open.
struct Loaded_grammar {
    Grammar grammar;
    bool whole = true;
    int error = 0;
};

}  // namespace

Opened_file open_for_reading(const char* in_datei) {
    Opened_file ret;
    errno = 0;
    try {
        ret.in.open(in_datei);
    } catch (const std::bad_alloc&) {
        ret.error = ENOMEM;
        return ret;
    }
    if (!ret.in) ret.error = errno != 0 ? errno : EIO;
    return ret;
}

namespace {

Loaded_grammar read_and_list_file(const char* in_datei) {
    Opened_file file = open_for_reading(in_datei);
    if (file.error != 0) {
        say_open_failure(std::cerr, in_datei, file.error);
        return {{}, false, file.error};
    }
    File_grammar read = grammar_from_file(file.in, in_datei);
    file.in.close();
    Loaded_grammar ret{std::move(read.grammar), read.reading.end != Reading_end::read_error};
    std::cout << ret.grammar;
    return ret;
}

}  // namespace

Grammar read_file(const char* in_datei) { return read_and_list_file(in_datei).grammar; }

// The listing is declared to work on a copy of its grammar; that interface is kept.
std::ostream& operator<<(std::ostream& os, Grammar g) {  // NOLINT(performance-unnecessary-value-param)
    std::string line;
    for (const auto& [name, alternatives] : g) {
        line = name;
        if (line.size() < name_width) line.resize(name_width, ' ');
        line += " <- ";
        for (const Rule& alternative : alternatives) {
            for (const std::string& word : alternative) {
                line += word;
                line += ' ';
            }
            line += " | ";
        }
        line += '\n';
        os.write(line.data(), static_cast<std::streamsize>(line.size()));
        os.flush();
    }
    return os;
}

Grammar read_grammar(std::istream& in) {
    Lines_by_category lines;
    for (std::string line; std::getline(in, line);) {
        std::string_view rest = line;
        if (!next_word(rest).empty()) add_line(lines, line);  // lines without words add nothing here
    }
    return grammar_of(std::move(lines));
}

bool bracketed(const std::string& s) { return s.size() > 1 && s.front() == '<' && s.back() == '>'; }

int nrand(int n) {
    if (n <= 0) throw std::domain_error("Argument to nrand is out of range");
    const int bucket_size = RAND_MAX / n;
    int r = 0;
    do r = std::rand() / bucket_size;
    while (r >= n);
    return r;
}

namespace {

// Generation works from a resolved copy of the part of the grammar it meets,
// made afresh in every call, since the grammar may have changed since the last
// one: each alternative chosen has its words resolved once into plain words and
// categories, and each category named gets places for its alternatives, so that
// expanding a category costs no look-up whatever the grammar's size or shape.
// Nothing of the copy moves once made, so that the walk holds plain pointers.
struct Slot;

constexpr int lacking = -1;  // the count of alternatives of a category the grammar lacks

// A word of a resolved alternative: a plain word, or else a category with what
// drawing for it needs, so that expanding it reads nothing else.
struct Item {
    const std::string* word = nullptr;  // none: a category
    Slot* alternatives = nullptr;       // as many as `count`
    std::uint64_t magic = 0;            // and `shift`: nrand's division by multiplication
    std::uint32_t shift = 0;
    int count = lacking;  // of alternatives, as nrand is given it; none for a plain word
};

// What expanding a category into an alternative takes.
enum class Shape : unsigned char { unresolved, empty, plain_words, with_categories };

// A category's alternative: where its items lie once resolved and, when they
// are all plain words, how many characters they have.
struct Slot {
    const Item* first = nullptr;
    std::size_t size = 0;
    std::size_t characters = 0;
    const Rule* alternative = nullptr;
    Shape shape = Shape::unresolved;
};

// Items and places for alternatives come from the same blocks, in the order
// they are made, so that what the walk reads one after the other, such as a
// chain of categories, lies together. The first block suits a short sentence.
constexpr std::size_t first_item_block = 1 << 11;
constexpr std::size_t largest_item_block = 1 << 21;

// Blocks start aligned for any object; whatever is taken is rounded up to a
// whole number of grains, so that the next taken is aligned for its kind as
// well, where pointers are of four bytes too. Nothing taken needs destroying,
// so the blocks are freed as bytes.
constexpr std::size_t grain = 8;

template <typename T>
T* take(Blocks& b, std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T> && grain % alignof(T) == 0);
    if (count == 0) return nullptr;  // launder needs an object where it points
    const std::size_t bytes = (count * sizeof(T) + grain - 1) / grain * grain;
    unsigned char* const taken = take_bytes(b, bytes, first_item_block, largest_item_block);
    for (std::size_t k = 0; k != count; ++k) new (taken + k * sizeof(T)) T();
    return std::launder(reinterpret_cast<T*>(taken));
}

// The categories named so far, by name, in an open-addressed table.
constexpr std::uint32_t unmet = UINT32_MAX;

struct Name_entry {
    const std::string* name = nullptr;              // none: a free place
    const Rule_collection* alternatives = nullptr;  // none: the grammar lacks the category
    std::uint32_t hash = 0;                         // of the name, to spare comparing it
    std::uint32_t category = unmet;                 // its place in `categories`
};

struct Resolution {
    const Grammar& grammar;
    Blocks blocks{};
    std::vector<Item> categories{};
    std::vector<Name_entry> names = std::vector<Name_entry>(32);
    std::size_t names_used = 0;
    std::size_t map_look_ups = 0;
    bool whole_grammar_named = false;
};

Name_entry& name_place(std::vector<Name_entry>& names, const std::string& name, std::uint64_t hash) {
    const std::size_t mask = names.size() - 1;
    const auto short_hash = static_cast<std::uint32_t>(hash >> 32U);
    std::size_t i = static_cast<std::size_t>(hash >> 20U) & mask;
    while (names[i].name != nullptr && (names[i].hash != short_hash || *names[i].name != name))
        i = (i + 1) & mask;
    return names[i];
}

// Keeps the table at most half full for `more` names to come.
void make_room(Resolution& r, std::size_t more) {
    std::size_t size = r.names.size();
    while (2 * (r.names_used + more) > size) size *= 2;
    if (size == r.names.size()) return;
    std::vector<Name_entry> larger(size);
    for (const Name_entry& entry : r.names)
        if (entry.name != nullptr) name_place(larger, *entry.name, name_hash(*entry.name)) = entry;
    r.names.swap(larger);
}

Name_entry& add_name(Resolution& r, const std::string& name, const Rule_collection* alternatives) {
    make_room(r, 1);
    const std::uint64_t hash = name_hash(name);
    Name_entry& entry = name_place(r.names, name, hash);
    entry = {&name, alternatives, static_cast<std::uint32_t>(hash >> 32U), unmet};
    ++r.names_used;
    return entry;
}

// Names met are looked up in the grammar's map one by one while they are few
// against its size (or few at all); past that, hashing all of its names once is
// cheaper.
void name_whole_grammar(Resolution& r) {
    make_room(r, r.grammar.size());
    for (const auto& [name, alternatives] : r.grammar)
        if (name_place(r.names, name, name_hash(name)).name == nullptr) add_name(r, name, &alternatives);
    r.whole_grammar_named = true;
}

Name_entry& named(Resolution& r, const std::string& name) {
    if (Name_entry& entry = name_place(r.names, name, name_hash(name)); entry.name != nullptr) return entry;
    if (!r.whole_grammar_named && ++r.map_look_ups > 32 + r.grammar.size() / 16) {
        name_whole_grammar(r);
        if (Name_entry& entry = name_place(r.names, name, name_hash(name)); entry.name != nullptr)
            return entry;
    }
    if (!r.whole_grammar_named) {
        const auto category = r.grammar.find(name);
        if (category != r.grammar.end()) return add_name(r, category->first, &category->second);
    }
    return add_name(r, name, nullptr);  // the grammar lacks it
}

Item category_item(Resolution& r, const std::string& name) {
    Name_entry& entry = named(r, name);
    if (entry.category == unmet) {
        entry.category = static_cast<std::uint32_t>(r.categories.size());
        Item item;
        if (entry.alternatives != nullptr) item.count = static_cast<int>(entry.alternatives->size());
        if (item.count > 0) {
            const Bucket_divisor divisor = bucket_divisor(item.count);
            item.magic = divisor.magic;
            item.shift = divisor.shift;
            item.alternatives = take<Slot>(r.blocks, entry.alternatives->size());
            for (std::size_t k = 0; k != entry.alternatives->size(); ++k)
                item.alternatives[k].alternative = &(*entry.alternatives)[k];
        }
        r.categories.push_back(item);
    }
    return r.categories[entry.category];
}

Item item_of(Resolution& r, const std::string& word) {
    if (!bracketed(word)) {
        Item item;
        item.word = &word;
        return item;
    }
    return category_item(r, word);
}

[[gnu::noinline]] void resolve(Resolution& r, Slot& slot) {
    const Rule& words = *slot.alternative;
    Item* const first = take<Item>(r.blocks, words.size());
    std::size_t characters = 0;
    bool plain = true;
    for (std::size_t k = 0; k != words.size(); ++k) {
        first[k] = item_of(r, words[k]);
        plain = plain && first[k].word != nullptr;
        characters += words[k].size();
    }
    slot.first = first;
    slot.size = words.size();
    slot.characters = characters;
    slot.shape = words.empty() ? Shape::empty : plain ? Shape::plain_words : Shape::with_categories;
}

[[noreturn, gnu::noinline, gnu::cold]] void too_long() { throw std::length_error(sentence_too_long); }

void check_bound(std::size_t count, std::size_t bound) {
    if (count > bound) too_long();
}

// A category without alternatives: an empty rule when the grammar lacks it,
// else counted and then refused by nrand as every other caller of it would be.
[[noreturn, gnu::noinline, gnu::cold]] void expand_empty(const Item& category, std::size_t expansions) {
    if (category.count == lacking) throw std::logic_error(empty_rule);
    check_bound(expansions, max_expansions);
    nrand(category.count);
    throw std::logic_error(empty_rule);  // not reached: nrand refuses it
}

// A category of one alternative takes it whatever is drawn, so its choice waits
// for no draw and the walk goes on into the alternative at once; nrand(1) draws
// again only for the largest value.
int choose(const Item& category, Borrowed_rand& rand, Draw_cursor& draws) {
    if (category.count == 1) {
        while (draw(rand, draws) == RAND_MAX) {
        }
        return 0;
    }
    int choice = 0;
    do choice = bucket_of(draw(rand, draws), {category.magic, category.shift});
    while (choice >= category.count);
    return choice;
}

// The words reached, as pointers into the grammar. Their room never exceeds
// the bound on a sentence's words, so that running out of it is where that
// bound is checked; it is not cleared, since every place is written before read.
struct Gathered {
    std::size_t room = std::min<std::size_t>(64, max_sentence_words);
    std::unique_ptr<const std::string* []> words { new const std::string*[room] };
    std::size_t size = 0;
};

// Makes room for `more` words after the first `size`.
[[gnu::noinline]] void make_room_for_words(Gathered& gathered, std::size_t size, std::size_t more) {
    check_bound(size + more, max_sentence_words);
    if (size + more <= gathered.room) return;
    const std::size_t room = std::min(std::max(size + more, 2 * gathered.room), max_sentence_words);
    std::unique_ptr<const std::string* []> words { new const std::string*[room] };
    std::copy_n(gathered.words.get(), size, words.get());
    gathered.words = std::move(words);
    gathered.room = room;
}

// The items of a chosen alternative that are still to be reached.
struct Pending {
    const Item* next = nullptr;
    const Item* end = nullptr;
};

// The alternatives left to finish, on top of a mark with no items that ends the
// walk; `top` is the next free place, `limit` the end of the room.
struct Walk_stack {
    std::vector<Pending> storage = std::vector<Pending>(32);
    Pending* top = storage.data() + 1;
    Pending* limit = storage.data() + storage.size();
};

[[gnu::noinline]] void grow(Walk_stack& stack) {
    const auto used = static_cast<std::size_t>(stack.top - stack.storage.data());
    stack.storage.resize(2 * stack.storage.size());
    stack.top = stack.storage.data() + used;
    stack.limit = stack.storage.data() + stack.storage.size();
}

void put_back(Walk_stack& stack, const Item* next, const Item* end) {
    if (stack.top == stack.limit) grow(stack);
    *stack.top++ = {next, end};
}

// The words reached as the walk holds them: the buffer's place and room copied
// out of `gathered`, so that they can stay in registers.
struct Words_reached {
    const std::string** words = nullptr;
    std::size_t size = 0;
    std::size_t room = 0;
};

// Makes room for `more` words; where there is none, the bound on a sentence's
// words is checked.
void room_for(Words_reached& reached, Gathered& gathered, std::size_t more) {
    if (more <= reached.room - reached.size) return;
    make_room_for_words(gathered, reached.size, more);
    reached.words = gathered.words.get();
    reached.room = gathered.room;
}

// Depth-first, left to right, drawing for each category the moment it is reached.
// An explicit stack instead of recursion keeps deep grammars off the call stack;
// the alternative being walked stays out of it, and one that is finished is not
// put back before its last word is expanded, so a chain of categories needs no
// stack at all. An alternative of plain words goes to the sentence at once; none
// of its words draws, so the bounds are checked after all of them with the same
// outcome.
void expand(Resolution& r, const std::string& word, Gathered& gathered, Borrowed_rand& rand,
            Draw_cursor& draws) {
    Walk_stack stack;
    // The words chosen and not yet reached: those left in the ranges on the
    // stack and in the one being walked.
    std::size_t pending = 1;
    std::size_t expansions = 0;
    std::size_t characters = 0;
    Words_reached reached{gathered.words.get(), 0, gathered.room};
    Item* const start = take<Item>(r.blocks, 1);
    *start = item_of(r, word);
    const Item* next = start;
    const Item* end = start + 1;
    for (;;) {
        if (next == end) {
            --stack.top;
            next = stack.top->next;
            end = stack.top->end;
            if (next == nullptr) break;
        }
        const Item& item = *next++;
        --pending;
        if (item.count <= 0) {
            if (item.word == nullptr) expand_empty(item, expansions + 1);
            room_for(reached, gathered, 1);
            reached.words[reached.size++] = item.word;
            check_bound(characters += item.word->size(), max_sentence_characters);
            continue;
        }
        check_bound(++expansions, max_expansions);
        Slot& slot = item.alternatives[choose(item, rand, draws)];
        if (slot.shape == Shape::unresolved) resolve(r, slot);
        if (slot.shape == Shape::with_categories) {
            check_bound(pending + slot.size, max_pending_words);
            if (next != end) put_back(stack, next, end);
            pending += slot.size;
            next = slot.first;
            end = slot.first + slot.size;
        } else if (slot.shape == Shape::plain_words) {
            check_bound(pending + slot.size, max_pending_words);
            room_for(reached, gathered, slot.size);
            const Item* plain = slot.first;
            const Item* const last = plain + slot.size;
            do reached.words[reached.size++] = plain->word;
            while (++plain != last);
            check_bound(characters += slot.characters, max_sentence_characters);
        }
    }
    gathered.size = reached.size;
}

// A copy of a word for the sentence. A short word is made from the 15 bytes any
// string is sure to hold and then cut to its length: copying a known length is a
// move or two, where copying the word's own length is a call.
void push_copy(std::vector<std::string>& ret, const std::string& word) {
    constexpr std::size_t short_word = 15;
    if (word.size() <= short_word && word.capacity() >= short_word)
        ret.emplace_back(word.data(), short_word).erase(word.size());
    else
        ret.push_back(word);
}

// Appends copies of the words gathered; the sentence is allocated at its final
// size, because growing a vector of strings word by word moves every word again
// and again and, for long sentences, has each new block faulted in page by page.
// A copy that fails for lack of memory takes the ones before it away again, so
// that the caller's sentence is as it was.
[[gnu::noinline]] void append_words(std::vector<std::string>& ret, const Gathered& gathered) {
    const std::size_t before = ret.size();
    const std::size_t needed = before + gathered.size;
    if (needed > ret.capacity()) ret.reserve(std::max(needed, 2 * before));
    const std::string* const* const words = gathered.words.get();
    const std::size_t size = gathered.size;  // held apart, since writing characters may change any memory
    try {
        for (std::size_t i = 0; i != size; ++i) push_copy(ret, *words[i]);
    } catch (...) {
        ret.erase(ret.begin() + static_cast<std::ptrdiff_t>(before), ret.end());
        throw;
    }
}

// While a call draws, the C library's generator is parked on that call's own
// stand-in; a call from another thread meanwhile would take the stand-in for
// the generator's state, and hand it back once the first call's stand-in is
// gone. Calls take turns instead.
std::mutex generator_borrowed;

}  // namespace

void gen_aux(const Grammar& g, const std::string& word, std::vector<std::string>& ret) {
    Resolution resolution{g};
    Gathered gathered;
    {
        const std::lock_guard<std::mutex> turn(generator_borrowed);
        Borrowed_rand rand;
        Draw_cursor draws = borrow_rand(rand);
        try {
            expand(resolution, word, gathered, rand, draws);
        } catch (...) {
            give_back_rand(rand, draws);
            throw;
        }
        give_back_rand(rand, draws);
    }
    append_words(ret, gathered);
}

std::vector<std::string> gen_sentence(const Grammar& g) {
    std::vector<std::string> ret;
    gen_aux(g, "<sentence>", ret);
    return ret;
}

namespace {

// Gathered in a cache-sized piece at a time: one stream call per piece, not per
// word. The piece grows to that size only as a sentence needs it, so that a
// short one clears and touches no more memory than it fills.
constexpr std::size_t piece = 1 << 16;

// A short word is copied as the 16 bytes its string is sure to hold, one move
// instead of a call; what lies past its end is overwritten by the blank and the
// next word, or never written. Room for that is kept at the end of the piece.
constexpr std::size_t short_word = 16;

bool is_short(const std::string& word) {
    return word.size() < short_word && word.capacity() + 1 >= short_word;
}

// Makes room for `room` more bytes in the piece, growing it or else writing out
// the `used` bytes it holds; returns how many it holds then.
std::size_t room_in_piece(std::ostream& os, std::string& buffer, std::size_t used, std::size_t room) {
    while (used + room > buffer.size() && buffer.size() < piece) buffer.resize(2 * buffer.size(), ' ');
    if (used + room <= buffer.size()) return used;
    os.write(buffer.data(), static_cast<std::streamsize>(used));
    return 0;
}

// Puts a word and its blank into the piece, making room for it first; returns
// how many bytes the piece holds then.
std::size_t put_word(std::ostream& os, std::string& buffer, std::size_t used, const std::string& word) {
    const std::size_t room = std::max(word.size(), short_word) + 1;
    if (used + room > buffer.size()) used = room_in_piece(os, buffer, used, room);
    if (word.size() + 1 > piece) {  // longer than a piece: written as it is
        os.write(word.data(), static_cast<std::streamsize>(word.size()));
    } else {
        std::copy_n(word.data(), is_short(word) ? short_word : word.size(), &buffer[used]);
        used += word.size();
    }
    buffer[used++] = ' ';
    return used;
}

}  // namespace

// Most words are short and find room: those are copied in the loop itself.
void write_sentence(std::ostream& os, const std::vector<std::string>& sentence) {
    if (sentence.empty()) return;
    std::string buffer(256, ' ');
    buffer[0] = '\n';
    char* to = &buffer[1];
    const char* room_ends = buffer.data() + buffer.size() - short_word - 1;
    for (const std::string& word : sentence) {
        if (to <= room_ends && is_short(word)) {
            std::copy_n(word.data(), short_word, to);
            to += word.size();
            *to++ = ' ';
            continue;
        }
        const std::size_t used = put_word(os, buffer, static_cast<std::size_t>(to - buffer.data()), word);
        to = &buffer[used];
        room_ends = buffer.data() + buffer.size() - short_word - 1;
    }
    os.write(buffer.data(), to - buffer.data());
}

#ifndef GRAMMAR_NO_MAIN

Grammar gr;
long sek;

namespace {

constexpr const char* out_of_memory = "Nicht genug Speicher";
constexpr const char* write_error = "Fehler beim Schreiben der Ausgabe";

// Whether standard output has a line without its line feed, as every sentence is.
bool output_line_open = false;

// A message on standard error, on a line of its own when it shares a terminal
// with a sentence; files and pipes get the bytes as they are.
void say(std::string_view message) {
    if (output_line_open && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO)) std::cerr << '\n';
    output_line_open = false;
    std::cerr << message << '\n';
}

// Whether all output so far arrived; says so when it did not.
bool output_ok() {
    if (std::cout) return true;
    say(write_error);
    return false;
}

bool output_written() {
    std::cout.flush();
    return output_ok();
}

// Each sentence is written as soon as it is made, and once standard output has
// failed no further sentence is made for nobody to read.
bool write_sentences(const Grammar& g) {
    for (int lp = 24; lp > 0; --lp) {
        const std::vector<std::string> sentence = gen_sentence(g);
        write_sentence(std::cout, sentence);
        if (!sentence.empty()) output_line_open = true;
        if (!output_ok()) return false;
    }
    return output_written();
}

// Writes what was gathered; a line cut short by a failure is ended first.
void write_lines(std::stringstream& text) {
    const std::streamoff size = text.tellp();
    if (size <= 0) return;
    text.seekg(size - 1);
    const bool cut = text.peek() != '\n';
    text.seekg(0);
    std::cerr << text.rdbuf();
    if (cut) std::cerr << '\n';
}

// The culprits are gathered before they are written, so that when memory runs
// out on the way the lines said so far stay and the memory message ends them.
void name_culprits(std::string_view what) {
    std::stringstream said;
    bool memory_ran_out = false;
    try {
        if (what == empty_rule) explain_undefined(said, gr);
        if (what == sentence_too_long) explain_runaway(said, gr);
    } catch (const std::bad_alloc&) {
        memory_ran_out = true;
    }
    memory_ran_out = memory_ran_out || said.bad();  // a stream swallows what its own buffer throws
    said.clear();
    write_lines(said);
    if (memory_ran_out) say(out_of_memory);
}

// The runtime ends the program here when it has no memory even for the exception
// that says memory ran out (its reserve for them is taken from the heap at start).
[[noreturn]] void exception_could_not_be_made() {
    std::fflush(stdout);
    constexpr std::string_view message = "Nicht genug Speicher\n";
    const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
    static_cast<void>(written);
    std::_Exit(1);
}

// Keeps every sentence already written, then says what went wrong and who is to
// blame; there is no one to blame in a grammar whose file did not open or read whole.
int report_failure(std::string_view what, bool grammar_read) {
    output_written();
    say(what);
    if (grammar_read) name_culprits(what);
    return 1;
}

}  // namespace

// The standard streams stay synchronised with the C library's: unsynchronising
// them allocates before anything could be reported, and the program writes in
// large pieces, for which the synchronised streams cost nothing measurable.
int main() {
    bool grammar_read = false;
    keep_freed_memory();
    std::set_terminate(exception_could_not_be_made);
    try {
        Loaded_grammar file = read_and_list_file("grammatik.txt");
        if (file.error == ENOMEM) return 1;  // its reason said that memory ran out
        grammar_read = file.whole;
        gr = std::move(file.grammar);
        if (!output_ok()) return 1;
        sek = std::time(nullptr);
        std::srand(static_cast<unsigned>(sek));
        return write_sentences(gr) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        return report_failure(out_of_memory, false);
    } catch (const std::exception& e) {
        return report_failure(e.what(), grammar_read);
    }
}

#endif
