// SPDX-License-Identifier: MIT
// Sums, products and linear fixed points of exact fractions.
#include "numbers/ratio.h"

#include <utility>

std::optional<Ratio> ratio(const Whole& num, const Whole& den) {
    // The limit is tested on the parts as given, before reduction. A zero num makes g equal to
    // den, so 0 becomes 0/1.
    if (is_zero(den) || bits_of(num) > most_ratio_bits || bits_of(den) > most_ratio_bits) return std::nullopt;
    const Whole g = gcd(num, den);
    return Ratio{divide(num, g).quotient, divide(den, g).quotient};
}

std::optional<Ratio> operator+(const Ratio& a, const Ratio& b) {
    // 1/6 + 1/4: g is 2, giving 1 * 2 + 1 * 3 over 6 * 2, or 5/12.
    const Whole g = gcd(a.den, b.den);
    const Whole b_share = divide(b.den, g).quotient;
    return ratio(a.num * b_share + b.num * divide(a.den, g).quotient, a.den * b_share);
}

std::optional<Ratio> operator*(const Ratio& a, const Ratio& b) {
    // Cancelling crosswise first keeps the products short: 2/3 * 3/4 becomes 1 * 1 over 1 * 2.
    const Whole g1 = gcd(a.num, b.den);
    const Whole g2 = gcd(b.num, a.den);
    return ratio(divide(a.num, g1).quotient * divide(b.num, g2).quotient,
                 divide(a.den, g2).quotient * divide(b.den, g1).quotient);
}

std::optional<Ratio> fixed_point(const Linear_sum& sum) {
    const Ratio& constant = *sum.constant;
    const Ratio& linear = *sum.linear;
    // Both parts must hold a value by now. This test also keeps the subtraction below from going
    // under 0.
    if (!(linear.num < linear.den)) return std::nullopt;
    return ratio(constant.num * linear.den, constant.den * (linear.den - linear.num));
}

bool add(Linear_sum& sum, const Term& t) {
    if (!t.factor || t.own > 1) return false;
    std::optional<Ratio>& part = t.own == 0 ? sum.constant : sum.linear;
    // Once emptied, a part stays empty, so later terms for it fail too.
    part = part + *t.factor;
    return part.has_value();
}
