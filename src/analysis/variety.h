// SPDX-License-Identifier: MIT
// How varied a grammar's sentences are: how many there can be, and how likely two are one derivation.
#ifndef GRAMMAR_VARIETY_H
#define GRAMMAR_VARIETY_H

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/branching.h"
#include "analysis/graph.h"
#include "core/names.h"
#include "numbers/count.h"
#include "numbers/ratio.h"
#include "numbers/scaled.h"

// For a start that ends surely; otherwise `known` is false and the rest says nothing.
struct Variety {
    bool known = false;
    bool infinite = false;  // the language is infinite: a cycle of categories adds words
    // When finite: the derivations, alike alternatives merged and cycles that add no
    // words cut, which no two different sentences share.
    Count sentences;
    // The chance that two independent derivations are the same: the least fixed
    // point of s_c = sum over c's merged alternatives r of p_r^2 times s_w for each
    // category w that r uses. Bounds, and the value itself where it is a fraction
    // that fits (the start's categories outside every cycle, small enough) where
    // the bounds leave two digits open.
    double coincidence_low = 0;
    double coincidence_high = 1;
    std::optional<Ratio> coincidence;
    // Where coincidence_low is 0 and no fraction fits: a lower bound past a
    // double's range, or 0 where none was found.
    Scaled coincidence_scaled;
};

// first_alike: see alike.h.
Variety variety_of(const std::vector<Index>& first_alike, const Category_graph& graph,
                   const Components& components, const Branching& odds, Index start);

#endif
