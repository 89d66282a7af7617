#include <cctype>
#include <string>
#include <vector>

namespace {

// isspace on a plain char is undefined for negative values; bytes count as unsigned.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> ret;
    std::string::size_type i = 0;
    while (i != s.size()) {
        while (i != s.size() && is_blank(s[i])) ++i;
        std::string::size_type j = i;
        while (j != s.size() && !is_blank(s[j])) ++j;
        if (i != j) {
            ret.push_back(s.substr(i, j - i));
            i = j;
        }
    }
    return ret;
}
