// SPDX-License-Identifier: MIT
// The picture of a grammar's categories in Graphviz's DOT language.
#ifndef GRAMMAR_PICTURE_H
#define GRAMMAR_PICTURE_H

#include <string>

#include "analysis/analysis.h"

// The category graph in Graphviz's DOT language.
std::string dot_picture(const Analysis& analysis);

#endif
