// SPDX-License-Identifier: MIT
// The grammar readers: by the file's line rules, to read and list, and the quiet one of streams.
#include "core/reader.h"

#include <algorithm>
#include <iostream>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/listing.h"
#include "core/messages.h"
#include "core/words.h"
#include "grammar.h"

namespace {

// A line's words after its category's name, as `size` bytes of a text that
// holds the lines one after another.
struct Line {
    Index size = 0;
    Index category = 0;
};

// The lines read, in file order, with their categories numbered as they first appear.
struct Lines {
    std::string text;
    std::vector<Line> lines;
    std::unordered_map<std::string, Index> numbers;
    std::vector<const std::string*> names;  // by number, the keys of `numbers`
};

// A line without words still counts: it belongs to the empty-named category.
Index add_line(Lines& lines, std::string_view line) {
    const std::string_view name = next_word(line);
    const auto [at, added] = lines.numbers.try_emplace(std::string(name), checked_index(lines.names.size()));
    if (added) lines.names.push_back(&at->first);
    lines.lines.push_back({checked_index(line.size()), at->second});
    lines.text += line;
    return at->second;
}

// The grammar's order of the categories: per category number, its place.
std::vector<Index> places_in_order(const Lines& lines) {
    std::vector<Index> by_name(lines.names.size());
    for (Index c = 0; c < by_name.size(); ++c) by_name[c] = c;
    std::sort(by_name.begin(), by_name.end(),
              [&](Index a, Index b) { return *lines.names[a] < *lines.names[b]; });
    std::vector<Index> place(by_name.size());
    for (Index k = 0; k < by_name.size(); ++k) place[by_name[k]] = k;
    return place;
}

// The lines copied category by category in the grammar's order, each category's
// in file order, so that building the grammar reads them front to back: copying
// them so costs less than reading them scattered. Their categories become places.
Lines sorted_lines(Lines&& lines, const std::vector<Index>& place) {
    std::vector<std::size_t> next_line(place.size() + 1, 0);
    std::vector<std::size_t> next_byte(place.size() + 1, 0);
    for (const Line& line : lines.lines) {
        ++next_line[place[line.category] + 1];
        next_byte[place[line.category] + 1] += line.size;
    }
    std::partial_sum(next_line.begin(), next_line.end(), next_line.begin());
    std::partial_sum(next_byte.begin(), next_byte.end(), next_byte.begin());
    Lines sorted{std::string(lines.text.size(), '\0'), std::vector<Line>(lines.lines.size()),
                 std::move(lines.numbers), std::vector<const std::string*>(lines.names.size())};
    std::size_t from = 0;
    for (const Line& line : lines.lines) {
        const Index k = place[line.category];
        lines.text.copy(&sorted.text[next_byte[k]], line.size, from);
        from += line.size;
        next_byte[k] += line.size;
        sorted.lines[next_line[k]++] = {line.size, k};
    }
    for (Index c = 0; c < place.size(); ++c) sorted.names[place[c]] = lines.names[c];
    std::string().swap(lines.text);  // its room is needed by the grammar
    std::vector<Line>().swap(lines.lines);
    return sorted;
}

// Builds one category after the other, in the grammar's order, so that each
// category's alternatives lie together in memory and are listed and freed in
// the order they were made.
Grammar grammar_of(Lines&& read, const std::vector<Index>& place) {
    const Lines lines = sorted_lines(std::move(read), place);
    std::vector<std::string_view> words;
    Grammar ret;
    std::string_view text = lines.text;
    auto line = lines.lines.begin();
    while (line != lines.lines.end()) {
        const Index k = line->category;
        Rule_collection& alternatives =
            ret.emplace_hint(ret.end(), *lines.names[k], Rule_collection())->second;
        const auto end =
            std::find_if(line, lines.lines.end(), [k](const Line& l) { return l.category != k; });
        alternatives.reserve(static_cast<std::size_t>(end - line));
        for (; line != end; ++line) {
            std::string_view rest = text.substr(0, line->size);
            text.remove_prefix(line->size);
            words.clear();
            for (std::string_view w = next_word(rest); !w.empty(); w = next_word(rest)) words.push_back(w);
            alternatives.emplace_back(words.begin(), words.end());
        }
    }
    return ret;
}

}  // namespace

File_grammar read_grammar_file(std::istream& in, bool keep_line_categories) {
    File_grammar file;
    Lines lines;
    bool first = true;
    file.reading = for_each_file_line(in, [&](std::string_view line) {
        if (first) file.byte_order_mark = line.substr(0, byte_order_mark.size()) == byte_order_mark;
        first = false;
        add_line(lines, line);
    });
    // Sorted once, not twice: each sort was 2 % of the checker on 1M lines of 100,000 categories.
    const std::vector<Index> place = places_in_order(lines);
    if (keep_line_categories) {
        file.line_categories.reserve(lines.lines.size());
        for (const Line& line : lines.lines) file.line_categories.push_back(place[line.category]);
    }
    file.grammar = grammar_of(std::move(lines), place);
    return file;
}

File_grammar read_named_file(const char* in_datei, bool keep_line_categories) {
    Opened_file file = open_for_reading(in_datei);
    if (file.error != 0) {
        std::cerr << open_failure(in_datei, file.error);
        File_grammar none;
        none.open_error = file.error;
        return none;
    }
    return read_grammar_file(file.in, keep_line_categories);
}

File_grammar read_and_list(const char* in_datei) {
    File_grammar read = read_named_file(in_datei, false);
    if (read.open_error != 0) return read;
    std::cerr << reading_cut(in_datei, read.reading);
    write_listing(std::cout, read.grammar);
    return read;
}

Grammar read_file(const char* in_datei) { return read_and_list(in_datei).grammar; }

Grammar read_grammar(std::istream& in) {
    Lines lines;
    for (std::string line; std::getline(in, line);) {
        std::string_view rest = line;
        if (!next_word(rest).empty()) add_line(lines, line);  // lines without words add nothing here
    }
    const std::vector<Index> place = places_in_order(lines);
    return grammar_of(std::move(lines), place);
}
