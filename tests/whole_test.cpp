// SPDX-License-Identifier: MIT
// Whole-number arithmetic against its own identities and against 64-bit results.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "numbers/whole.h"

namespace {

// Digits near 0 and near 2^32 - 1 too, where the guessed quotient digit goes wrong.
Whole random_whole(std::mt19937& rng, std::size_t digits) {
    Whole w;
    for (std::size_t i = 0; i < digits; ++i) {
        const std::uint32_t pick = rng() % 4;
        w.digits.push_back(pick == 0 ? 0U : pick == 1 ? 0xffffffffU : static_cast<std::uint32_t>(rng()));
    }
    while (!w.digits.empty() && w.digits.back() == 0) w.digits.pop_back();
    return w;
}

TEST(Whole, DivisionLeavesARemainderBelowTheDivisor) {
    std::mt19937 rng(7);
    for (int k = 0; k < 3000; ++k) {
        const Whole a = random_whole(rng, 1 + rng() % 8);
        Whole b = random_whole(rng, 1 + rng() % 5);
        if (is_zero(b)) b = whole(3);
        const Division d = divide(a, b);
        ASSERT_TRUE(d.remainder < b);
        ASSERT_EQ(d.quotient * b + d.remainder, a);
        ASSERT_EQ((a + b) - b, a);
    }
}

TEST(Whole, AgreesWith64Bits) {
    const std::uint64_t a = 18446744073709551557U;  // the largest prime below 2^64
    const std::uint64_t b = 4294967311U;            // the smallest prime above 2^32
    EXPECT_EQ(divide(whole(a), whole(b)).quotient, whole(a / b));
    EXPECT_EQ(divide(whole(a), whole(b)).remainder, whole(a % b));
    EXPECT_EQ(gcd(whole(a) * whole(b), whole(b) * whole(6)), whole(b));
    EXPECT_EQ(decimal(whole(a) * whole(a)), "340282366920938461286658806734041124249");
    EXPECT_EQ(decimal(whole(1'000'000'000)), "1000000000");
    EXPECT_EQ(decimal(Whole{}), "0");
    EXPECT_EQ(bits_of(whole(a)), 64U);
}

}  // namespace
