// SPDX-License-Identifier: MIT
// Gathering the diagnosis of a failed run so that lack of memory on the way loses nothing already said.
#ifndef GRAMMAR_DIAGNOSIS_H
#define GRAMMAR_DIAGNOSIS_H

#include <ostream>

#include "grammar_types.h"

using Explanation = void (*)(std::ostream&, const Grammar&);

// Has `explain` (explain_undefined or explain_runaway) write its lines on g to
// `said`; true when they were all said, false when memory ran out on the way.
bool explained_whole(std::ostream& said, Explanation explain, const Grammar& g);

#endif
