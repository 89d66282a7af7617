// SPDX-License-Identifier: MIT
// Generation whose allocations are made to fail: what the caller had stays as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "grammar.h"

namespace {

// How many more allocations may succeed; below zero, all of them.
long allocations_left = -1;

}  // namespace

// Every allocation of this test program comes here, so that one of them can be made to fail.
void* operator new(std::size_t size) {
    if (allocations_left == 0) throw std::bad_alloc();
    if (allocations_left > 0) --allocations_left;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// g++ takes a replaced operator delete that frees to mismatch the allocation.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Words too long to be kept inside their strings, so that each copy allocates.
const std::string long_a = "a-word-too-long-to-be-kept-inside";
const std::string long_b = "another-word-too-long-to-be-kept";

TEST(GenAux, LeavesTheSentenceAsItWasWhenAnAllocationFails) {
    const Grammar g = {{"<sentence>", {{long_a, "<x>", "short", "<x>", long_b}}},
                       {"<x>", {{long_b}, {long_a}}}};
    const Rule before = {"kept", long_a};
    for (long n = 0;; ++n) {
        Rule ret = before;
        std::srand(4);
        allocations_left = n;
        try {
            gen_aux(g, "<sentence>", ret);
        } catch (const std::bad_alloc&) {
            allocations_left = -1;
            EXPECT_EQ(ret, before) << "allocation " << n << " failed";
            continue;
        }
        allocations_left = -1;
        std::srand(4);
        Rule expected = before;
        gen_aux(g, "<sentence>", expected);
        EXPECT_EQ(ret, expected);
        EXPECT_GT(n, 5) << "fewer allocations than the copies of long words";
        break;
    }
}

}  // namespace
