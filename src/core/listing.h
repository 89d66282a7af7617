// SPDX-License-Identifier: MIT
// The listing: each category on a line of its own with its alternatives.
#ifndef GRAMMAR_LISTING_H
#define GRAMMAR_LISTING_H

#include <ostream>

#include "grammar_types.h"

// The listing, without the copy of the grammar that operator<< takes.
void write_listing(std::ostream& os, const Grammar& g);

#endif
