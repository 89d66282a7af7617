// SPDX-License-Identifier: MIT
// Schoolbook arithmetic on whole numbers of base 2^32 digits.
#include "numbers/whole.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint64_t base = std::uint64_t{1} << 32U;

// Digits run from the lowest up, with no zero at the top, and 0 has none at all. compare, bits_of
// and divide rely on this form, so each result that may have gained top zeros passes through here.
Whole trimmed(Whole a) {
    while (!a.digits.empty() && a.digits.back() == 0) a.digits.pop_back();
    return a;
}

// a 2^shift for shift < 32, one digit longer than a.
std::vector<std::uint32_t> shifted_up(const std::vector<std::uint32_t>& a, unsigned shift) {
    std::vector<std::uint32_t> r(a.size() + 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint64_t moved = std::uint64_t{a[i]} << shift;
        // The low half joins the bits that the digit below pushed up into r[i]; the high half
        // waits in r[i + 1] for the next round.
        r[i] |= static_cast<std::uint32_t>(moved);
        r[i + 1] = static_cast<std::uint32_t>(moved >> 32U);
    }
    return r;
}

Division divide_by_digit(const Whole& a, std::uint32_t d) {
    Whole q;
    q.digits.resize(a.digits.size());
    std::uint64_t rest = 0;
    for (std::size_t i = a.digits.size(); i-- > 0;) {
        // rest is below d, so current / d is below 2^32 and fits one digit.
        const std::uint64_t current = (rest << 32U) | a.digits[i];
        q.digits[i] = static_cast<std::uint32_t>(current / d);
        rest = current % d;
    }
    return {trimmed(std::move(q)), whole(rest)};
}

// The next digit of the quotient of u's digits from j on by v, guessed from the top
// two digits and corrected (v normalised, its top bit set), and u less that times v.
std::uint32_t next_digit(std::vector<std::uint32_t>& u, const std::vector<std::uint32_t>& v, std::size_t j) {
    // v needs at least two digits, since v[n - 2] is read; divide sends shorter divisors to
    // divide_by_digit.
    const std::size_t n = v.size();
    const std::uint64_t top = (std::uint64_t{u[j + n]} << 32U) | u[j + n - 1];
    std::uint64_t q = top / v[n - 1];
    std::uint64_t r = top % v[n - 1];
    // With v's top bit set the guess is never too small, and this check against a third digit of u
    // leaves it at most one too large. Once r reaches base the test could not hold any more, and r
    // << 32 would lose bits, hence the break.
    while (q >= base || q * v[n - 2] > ((r << 32U) | u[j + n - 2])) {
        --q;
        r += v[n - 1];
        if (r >= base) break;
    }
    // carry belongs to the product q * v and borrow to the subtraction from u; both run through
    // the same pass. A negative t keeps its low 32 bits, which is the digit after borrowing from
    // the next place.
    std::int64_t borrow = 0;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t p = q * v[i] + carry;
        carry = p >> 32U;
        const std::int64_t t = std::int64_t{u[i + j]} - borrow - static_cast<std::int64_t>(p & (base - 1));
        u[i + j] = static_cast<std::uint32_t>(t);
        borrow = t < 0 ? 1 : 0;
    }
    const std::int64_t t = std::int64_t{u[j + n]} - borrow - static_cast<std::int64_t>(carry);
    u[j + n] = static_cast<std::uint32_t>(t);
    if (t >= 0) return static_cast<std::uint32_t>(q);
    std::uint64_t sum_carry = 0;  // q was one too many: add v back
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t s = std::uint64_t{u[i + j]} + v[i] + sum_carry;
        u[i + j] = static_cast<std::uint32_t>(s);
        sum_carry = s >> 32U;
    }
    // The carry out of this top digit is dropped on purpose: it cancels the borrow that made t
    // negative.
    u[j + n] += static_cast<std::uint32_t>(sum_carry);
    return static_cast<std::uint32_t>(q - 1);
}

}  // namespace

Whole whole(std::uint64_t n) {
    Whole w;
    // For n = 0 the loop does not run, which leaves the empty form of 0.
    for (; n != 0; n >>= 32U) w.digits.push_back(static_cast<std::uint32_t>(n));
    return w;
}

std::size_t bits_of(const Whole& a) {
    if (is_zero(a)) return 0;
    // Digits below the top one count in full, the top one only up to its highest set bit: 2^32 has
    // digits 0 and 1, so 32 + 1 = 33 bits.
    std::size_t bits = 32 * (a.digits.size() - 1);
    for (std::uint32_t top = a.digits.back(); top != 0; top >>= 1U) ++bits;
    return bits;
}

int compare(const Whole& a, const Whole& b) {
    // More digits mean a larger number only because top zeros are trimmed.
    if (a.digits.size() != b.digits.size()) return a.digits.size() < b.digits.size() ? -1 : 1;
    for (std::size_t i = a.digits.size(); i-- > 0;)
        if (a.digits[i] != b.digits[i]) return a.digits[i] < b.digits[i] ? -1 : 1;
    return 0;
}

Whole operator+(const Whole& a, const Whole& b) {
    const Whole& longer = a.digits.size() >= b.digits.size() ? a : b;
    const Whole& shorter = a.digits.size() >= b.digits.size() ? b : a;
    Whole sum;
    sum.digits.resize(longer.digits.size() + 1);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < longer.digits.size(); ++i) {
        // carry holds at most two digits and a 1 here, far within 64 bits.
        carry += longer.digits[i];
        if (i < shorter.digits.size()) carry += shorter.digits[i];
        sum.digits[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32U;
    }
    sum.digits.back() = static_cast<std::uint32_t>(carry);
    return trimmed(std::move(sum));
}

// a must not be less than b: there is no sign, and a borrow left after the top digit is lost.
// Callers such as fixed_point compare first.
Whole operator-(const Whole& a, const Whole& b) {
    Whole difference = a;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.digits.size(); ++i) {
        std::int64_t t = std::int64_t{a.digits[i]} - borrow;
        if (i < b.digits.size()) t -= b.digits[i];
        borrow = t < 0 ? 1 : 0;
        difference.digits[i] = static_cast<std::uint32_t>(t + borrow * static_cast<std::int64_t>(base));
    }
    return trimmed(std::move(difference));
}

Whole operator*(const Whole& a, const Whole& b) {
    if (is_zero(a) || is_zero(b)) return {};
    Whole product;
    product.digits.assign(a.digits.size() + b.digits.size(), 0);
    for (std::size_t i = 0; i < a.digits.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.digits.size(); ++j) {
            // The largest case, (2^32 - 1)^2 + 2 * (2^32 - 1), is exactly 2^64 - 1, so t cannot
            // overflow.
            const std::uint64_t t = std::uint64_t{a.digits[i]} * b.digits[j] + product.digits[i + j] + carry;
            product.digits[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32U;
        }
        // No earlier row has reached this place, so the carry is stored rather than added.
        product.digits[i + b.digits.size()] = static_cast<std::uint32_t>(carry);
    }
    return trimmed(std::move(product));
}

// Long division with digits guessed from the top two and corrected, after
// shifting both so that the divisor's top bit is set.
Division divide(const Whole& a, const Whole& b) {
    // b must not be 0. Past this line a has at least as many digits as b, which the size of q
    // below depends on.
    if (a < b) return {{}, a};
    if (b.digits.size() == 1) return divide_by_digit(a, b.digits[0]);
    unsigned shift = 0;
    while ((b.digits.back() << shift & 0x80000000U) == 0) ++shift;
    std::vector<std::uint32_t> v = shifted_up(b.digits, shift);
    v.pop_back();  // the shift fits in the top digit
    std::vector<std::uint32_t> u = shifted_up(a.digits, shift);
    Whole q;
    q.digits.assign(u.size() - v.size(), 0);
    // From the top down, as each call leaves in u the remainder that the next one divides.
    for (std::size_t j = q.digits.size(); j-- > 0;) q.digits[j] = next_digit(u, v, j);
    Whole r;
    r.digits.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        // u now holds the remainder in its low digits, still shifted; each digit takes its upper
        // bits back from its neighbour above.
        const std::uint64_t pair = (std::uint64_t{u[i + 1]} << 32U) | u[i];
        r.digits[i] = static_cast<std::uint32_t>(pair >> shift);
    }
    return {trimmed(std::move(q)), trimmed(std::move(r))};
}

// Euclid's algorithm: if a is the smaller, the first round just swaps the two. With one argument 0
// the result is the other, so it is 0 only when both are.
Whole gcd(Whole a, Whole b) {
    while (!is_zero(b)) {
        Whole rest = divide(a, b).remainder;
        a = std::move(b);
        b = std::move(rest);
    }
    return a;
}

std::string decimal(const Whole& a) {
    if (is_zero(a)) return "0";
    std::string digits;
    Whole rest = a;
    // The largest power of ten that fits one digit, so each division yields nine decimals.
    constexpr std::uint32_t chunk = 1'000'000'000;
    while (!is_zero(rest)) {
        Division d = divide_by_digit(rest, chunk);
        // A remainder of 0 has no digits to read.
        std::uint64_t part = is_zero(d.remainder) ? 0 : d.remainder.digits[0];
        // Always nine characters, lowest first, so that zeros inside the number survive:
        // 1000000007 gives 7 and eight zeros, then 1 and eight zeros. The surplus zeros at the end
        // are dropped before the reversal.
        for (int k = 0; k < 9; ++k, part /= 10) digits.push_back(static_cast<char>('0' + part % 10));
        rest = std::move(d.quotient);
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::reverse(digits.begin(), digits.end());
    return digits;
}
