// SPDX-License-Identifier: MIT
// Figures as text, from bounds that always hold and, on a rounding edge, the analyses' exact fractions.
#include "report/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "analysis/exact_branching.h"
#include "analysis/least_costs.h"
#include "numbers/directed.h"
#include "numbers/ratio.h"
#include "numbers/scaled.h"
#include "numbers/whole.h"

std::string german(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string s = text;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

std::string percent_below_one(double probability) {
    const std::string shown = german(100 * probability);
    return (shown == "100,0" ? "ueber 99,9" : shown) + " %";
}

namespace {

// digits / 10^decimals with a decimal comma: "47", 1 is "4,7"; "12", 3 is "0,012".
std::string with_decimals(std::string digits, int decimals) {
    if (decimals == 0) return digits;
    const auto places = static_cast<std::size_t>(decimals);
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    return digits.insert(digits.size() - places, ",");
}

std::string with_decimals(std::uint64_t k, int decimals) {
    return with_decimals(std::to_string(k), decimals);
}

double power_of_ten(int k) {
    double p = 1;
    while (k-- > 0) p *= 10;  // exact up to 10^22, as far as it is used
    return p;
}

Whole whole_power_of_ten(int k) {
    Whole p = whole(1);
    while (k-- > 0) p = p * whole(10);
    return p;
}

// The whole number nearest to x 10^decimals, ties up, for every x within the bounds;
// none when they hold two. Below 2^51 adding the half is exact.
std::optional<std::uint64_t> rounded(double low, double high, int decimals) {
    const double scale = power_of_ten(decimals);
    const double l = below(low * scale);
    const double h = above(high * scale);
    if (!(h < 0x1p51)) return std::nullopt;
    const double k = std::floor(l + 0.5);
    if (k != std::floor(h + 0.5)) return std::nullopt;
    return static_cast<std::uint64_t>(k);
}

// To the nearest, ties up, for a figure; down or up for a bound.
enum class Rounding { nearest, down, up };

// x / y as a whole number; to the nearest, floor((2x + y) / 2y).
Whole quotient(const Whole& x, const Whole& y, Rounding rounding) {
    if (rounding == Rounding::nearest) return divide(x * whole(2) + y, y * whole(2)).quotient;
    const Division d = divide(x, y);
    return rounding == Rounding::up && !is_zero(d.remainder) ? d.quotient + whole(1) : d.quotient;
}

// r times 10^decimals, rounded half up.
Whole rounded(const Ratio& r, int decimals) {
    return quotient(r.num * whole_power_of_ten(decimals), r.den, Rounding::nearest);
}

// x 10^decimals rounded down, for 0 <= x below 2^53 / 10^decimals.
std::uint64_t floored(double x, int decimals) {
    return static_cast<std::uint64_t>(std::floor(times_below(x, power_of_ten(decimals))));
}

// The largest K with 10^K below x, counted with powers rounded up.
int power_below(double x) {
    int k = 0;
    for (double next = 10; next < x && k < most_decimals; next = above(next * 10)) ++k;
    return k;
}

// A chance in tenths of a percent, 0 to 1000, as the messages write it.
std::string percent(std::uint64_t k) {
    if (k == 0) return "unter 0,1 %";
    if (k == 1000) return "ueber 99,9 %";
    return with_decimals(k, 1) + " %";
}

std::string percent(const Whole& k) { return percent(is_zero(k) ? 0 : std::stoull(decimal(k))); }

// x 10^decimals rounded up, for 0 <= x below 2^53 / 10^decimals.
std::uint64_t ceiled(double x, int decimals) {
    return static_cast<std::uint64_t>(std::ceil(times_above(x, power_of_ten(decimals))));
}

// 10^k within bounds; exact for 0 <= k <= 22.
Bounded ten_to_the_bounds(int k) {
    Bounded base = k >= 0 ? exactly(10) : Bounded{scaled(below(0.1)), scaled(0.1)};
    Bounded p = exactly(1);
    for (auto n = static_cast<unsigned>(k >= 0 ? k : -k); n > 0; n /= 2, base = base * base)
        if (n % 2 == 1) p = p * base;
    return p;
}

// x > 0 rounded to `places` significant digits, computed from below or from above;
// either way on the side of the exact rounding it stands for.
Decimal to_significant(const Scaled& x, int places, bool up, Rounding r = Rounding::nearest) {
    const double top = power_of_ten(places);
    auto d = static_cast<int>(std::floor(std::log10(x.m) + static_cast<double>(x.e) * std::log10(2.0)));
    double y = 0;
    // The logarithm may be a step off next to a power of ten: then y leaves [top / 10, top).
    for (int tries = 0; tries < 3; ++tries) {
        const Bounded p = ten_to_the_bounds(places - 1 - d);
        const Scaled s = up ? times_above(x, p.high) : times_below(x, p.low);
        y = std::ldexp(s.m, static_cast<int>(s.e));
        if (y < top / 10)
            --d;
        else if (y >= top)
            ++d;
        else
            break;
    }
    // y + 0.5 is exact below 2^52.
    auto k = static_cast<std::uint64_t>(r == Rounding::nearest ? std::floor(y + 0.5)
                                        : r == Rounding::down  ? std::floor(y)
                                                               : std::ceil(y));
    if (static_cast<double>(k) >= top) k /= 10, d += 1;
    return {k, d - places + 1};
}

std::string with_comma(std::uint64_t digits, int exponent) {
    if (exponent >= 0) return std::to_string(digits) + std::string(static_cast<std::size_t>(exponent), '0');
    return with_decimals(digits, -exponent);
}

// A fraction r > 0 in percent to two significant digits, rounded exactly.
Decimal percent_digits(const Ratio& r, Rounding rounding) {
    Whole x = r.num * whole(100);
    Whole y = r.den;
    int exponent = 0;  // x / y times 10^exponent is the percentage
    while (!(x < y * whole(100))) y = y * whole(10), ++exponent;
    const Whole ten_y = y * whole(10);
    while (x < ten_y) x = x * whole(10), --exponent;
    std::uint64_t digits = std::stoull(decimal(quotient(x, y, rounding)));
    if (digits == 100) digits = 10, ++exponent;
    return {digits, exponent};
}

}  // namespace

std::string mean_text(const Analysis& analysis, Index c) {
    const Branching& odds = analysis.odds;
    if (!odds.mean_finite[c]) return "unendlich";
    const double low = odds.mean_low[c];
    const double high = odds.mean_high[c];
    if (low >= 1e308) return "mehr als 10^308";  // that double is above 10^308
    if (const auto k = rounded(low, high, 1)) return with_decimals(*k, 1);
    if (const auto exact = exact_mean(analysis, c)) return with_decimals(decimal(rounded(*exact, 1)), 1);
    if (low < 0x1p50) return "mindestens " + with_decimals(floored(low, 1), 1);
    return "mehr als 10^" + std::to_string(power_below(low));
}

std::string chance_text(const Analysis& analysis, Index c) {
    const Branching& odds = analysis.odds;
    if (odds.ends_surely[c]) return "100 %";
    if (analysis.least[c] == never_ends) return "0 %";
    const double low = odds.ends_low[c];
    const double high = odds.ends_high[c];
    if (const auto k = rounded(low, high, 3)) return percent(*k);
    if (const auto exact = exact_chance(analysis, c)) return percent(rounded(*exact, 3));
    // Undecided, but on the same side of an edge that the rounding never crosses.
    if (times_above(high, 1000) < 1) return "unter 0,1 %";
    if (times_below(low, 1000) > 999) return "ueber 99,9 %";
    if (low == 0) return "hoechstens " + with_decimals(ceiled(std::min(high, 1.0), 3), 1) + " %";
    return "mindestens " + chance_at_least_text(odds, c);
}

std::string chance_at_least_text(const Branching& odds, Index c) {
    const double low = odds.ends_low[c];
    const std::uint64_t tenths = floored(low, 3);
    if (tenths != 0 || low == 0) return with_decimals(tenths, 1) + " %";
    // Below 0,1 % with two significant digits, as the coincidence: "0,0 %" tells nothing.
    const Decimal digits = leading_digits(low, false);
    return with_comma(digits.digits, digits.exponent) + " %";
}

std::string least_text(std::size_t least, double low) {
    if (least != saturated) return std::to_string(least);
    const double stopped_at = below(static_cast<double>(saturated));  // where counting stopped, or below
    return "mehr als 10^" + std::to_string(power_below(std::max(low, stopped_at)));
}

std::string at_least_text(std::size_t least, double low) {
    const std::string text = least_text(least, low);
    return least != saturated ? "mindestens " + text : text;
}

std::string bound_least_text(const Fit& fit, const Category_graph& graph, const Bound_least& b, Index c) {
    const std::size_t least = b.least.cost[c];
    return at_least_text(least, least == saturated ? least_below(fit, graph, b)[c] : 0);
}

std::string count_text(const Count& count) {
    if (!count.huge) return std::to_string(count.exact);
    const double log10_low = log10_below(count.low);
    // Past 10^17 a double no longer holds every K, and the exponents saturate below 10^18.
    if (log10_low >= 1e17) return "mehr als 10^(10^17)";
    return "mehr als 10^" + std::to_string(static_cast<std::uint64_t>(std::floor(log10_low)));
}

std::string coincidence_text(const Variety& variety) {
    const Scaled& far_below = variety.coincidence_scaled;
    Decimal digits;
    if (variety.coincidence) {
        digits = percent_digits(*variety.coincidence, Rounding::down);
    } else if (variety.coincidence_low > 0) {
        digits = leading_digits(variety.coincidence_low, false);
    } else if (far_below.m > 0) {
        // Scaling to two digits loses their precision far out, where only the power of ten is written.
        const double power = std::floor(log10_below(far_below) + 2);  // the margin covers adding 2
        if (power < 1 - most_decimals) return "10^" + std::to_string(static_cast<std::int64_t>(power)) + " %";
        digits = to_significant(times_below(far_below, scaled(100)), 2, false, Rounding::down);
    }
    // Two digits at the 10^exponent place: at least 10^(exponent + 1).
    if (digits.exponent < -most_decimals) return "10^" + std::to_string(digits.exponent + 1) + " %";
    return with_comma(digits.digits, digits.exponent) + " %";
}

namespace {

// The rounding of every value within x, where they all share one.
std::optional<Decimal> agreed(const Bounded& x, int places) {
    const Decimal low = to_significant(x.low, places, false);
    const Decimal high = to_significant(x.high, places, true);
    if (low != high) return std::nullopt;
    return low;
}

constexpr int smallest_plain = -6;  // 0,0001 % and above are written out

std::string decimal_text(const Decimal& d, int places) {
    const int leading = d.exponent + places - 1;  // the first digit's power of ten
    if (leading >= smallest_plain + 2) return with_comma(d.digits, d.exponent);
    return with_comma(d.digits, 1 - places) + "\u00b710^" + std::to_string(leading);
}

// The chance in percent. No chance is above 1, whatever its bound says: so a low
// side that rounds to 100 % decides it, and a certain event shows as 100 %.
Bounded in_percent(const Bounded& chance) {
    Bounded percent = chance * exactly(100);
    if (scaled(100) < percent.high) percent.high = scaled(100);
    return percent;
}

}  // namespace

// Whether a chance's bounds leave its two digits open.
bool two_digits_open(const Bounded& chance) {
    if (!positive(chance)) return false;
    const Bounded percent = in_percent(chance);
    return percent.low.m == 0 || !agreed(percent, 2);
}

// A fraction 0 < r <= 1 in percent, two significant digits to the nearest, ties up.
std::string exact_percent(const Ratio& r) {
    return decimal_text(percent_digits(r, Rounding::nearest), 2) + " %";
}

std::string chance_percent(const Bounded& chance) {
    if (!positive(chance)) return "0 %";
    const Bounded percent = in_percent(chance);
    if (percent.low.m == 0)
        return "hoechstens " + decimal_text(to_significant(percent.high, 2, true, Rounding::up), 2) + " %";
    for (int places = 2; places <= 8; ++places)
        if (const std::optional<Decimal> d = agreed(percent, places)) return decimal_text(*d, places) + " %";
    return "mindestens " + decimal_text(to_significant(percent.low, 2, false, Rounding::down), 2) + " %";
}
