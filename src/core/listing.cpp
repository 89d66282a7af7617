// SPDX-License-Identifier: MIT
// The listing: each category on a line of its own with its alternatives.
#include "core/listing.h"

#include <string>

#include "grammar.h"

namespace {

constexpr std::size_t name_width = 12;

}  // namespace

void write_listing(std::ostream& os, const Grammar& g) {
    std::string line;
    for (const auto& [name, alternatives] : g) {
        line = name;
        if (line.size() < name_width) line.resize(name_width, ' ');
        line += " <- ";
        for (const Rule& alternative : alternatives) {
            for (const std::string& word : alternative) (line += word) += ' ';
            line += " | ";
        }
        line += '\n';
        os.write(line.data(), static_cast<std::streamsize>(line.size()));
        os.flush();
    }
}

// The listing is declared to work on a copy of its grammar; that interface is kept.
std::ostream& operator<<(std::ostream& os, Grammar g) {  // NOLINT(performance-unnecessary-value-param)
    write_listing(os, g);
    return os;
}
