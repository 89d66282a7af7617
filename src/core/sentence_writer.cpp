// SPDX-License-Identifier: MIT
// Writing sentences: a line feed, then every word followed by one blank; nothing for an empty one.
#include "core/sentence_writer.h"

#include "grammar.h"

namespace {

// Gathered in pieces of this size: one stream call per piece, not per word.
constexpr std::size_t piece_size = 1 << 16;

template <typename Words, typename Word_of>
void write_each(std::ostream& os, const Words& sentence, Word_of word_of) {
    if (sentence.empty()) return;
    std::string piece = "\n";
    piece.reserve(piece_size);
    for (const auto& w : sentence) {
        const std::string& word = word_of(w);
        if (piece.size() + word.size() >= piece_size) {
            os.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            piece.clear();
        }
        (piece += word) += ' ';
    }
    os.write(piece.data(), static_cast<std::streamsize>(piece.size()));
}

}  // namespace

void write_sentence(std::ostream& os, const std::vector<std::string>& sentence) {
    write_each(os, sentence, [](const std::string& word) -> const std::string& { return word; });
}

void write_words(std::ostream& os, const std::vector<const std::string*>& sentence) {
    write_each(os, sentence, [](const std::string* word) -> const std::string& { return *word; });
}
