// SPDX-License-Identifier: MIT
// Names a parameterised test after its case, in the letters gtest allows.
#ifndef CASE_NAME_H
#define CASE_NAME_H

#include <cctype>
#include <string>

// The name of a case is its `what`, every other character an underscore.
inline const auto case_name = [](const auto& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
};

#endif
