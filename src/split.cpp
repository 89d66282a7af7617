// Cutting a line into words at C-locale white space.
#include <string>
#include <string_view>
#include <vector>

namespace {

// What isspace reports in the "C" locale, which the program never leaves: blank,
// and tab through carriage return. Spelt out because a library call per byte is
// the largest cost of reading a big grammar; bytes count as unsigned, so NUL and
// 128 to 255 are word bytes.
bool is_blank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

}  // namespace

std::string_view next_word(std::string_view& rest) {
    std::string_view::size_type i = 0;
    while (i != rest.size() && is_blank(rest[i])) ++i;
    std::string_view::size_type j = i;
    while (j != rest.size() && !is_blank(rest[j])) ++j;
    const std::string_view word = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return word;
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> ret;
    std::string_view rest = s;
    for (std::string_view word = next_word(rest); !word.empty(); word = next_word(rest))
        ret.emplace_back(word);
    return ret;
}
