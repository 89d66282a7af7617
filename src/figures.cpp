// SPDX-License-Identifier: MIT
// Figures as text, decided from bounds that always hold and, on a rounding edge, from exact fractions.
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "directed.h"
#include "ratio.h"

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

constexpr std::size_t most_exact_categories = 10'000;

// k / 10^decimals with a decimal comma: 47, 1 is "4,7"; 12, 3 is "0,012".
std::string with_decimals(std::uint64_t k, int decimals) {
    std::string digits = std::to_string(k);
    if (decimals == 0) return digits;
    const auto places = static_cast<std::size_t>(decimals);
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    return digits.insert(digits.size() - places, ",");
}

double power_of_ten(int k) {
    double p = 1;
    while (k-- > 0) p *= 10;  // exact up to 10^22, as far as it is used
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

// num / den times 10^decimals, rounded half up: floor((2 num 10^d + den) / (2 den)).
std::optional<std::uint64_t> rounded(Ratio r, int decimals) {
    const auto scaled = times(r.num, 2 * static_cast<std::uint64_t>(power_of_ten(decimals)));
    const auto twice = times(r.den, 2);
    if (!scaled || !twice) return std::nullopt;
    const auto sum = plus(*scaled, r.den);
    if (!sum) return std::nullopt;
    return *sum / *twice;
}

// Category c's mean as a fraction, when no category it reaches shares a cycle
// with another and they are few: then each mean is its alternatives' words
// over its alternatives less its uses of itself.
std::optional<Ratio> exact_mean(const Analysis& analysis, Index c) {
    const Category_graph& graph = analysis.graph;
    const std::vector<bool> reached = reachable_from(graph, c);
    if (static_cast<std::size_t>(std::count(reached.begin(), reached.end(), true)) > most_exact_categories)
        return std::nullopt;
    std::vector<std::optional<Ratio>> mean(size_of(graph));
    const Components& components = analysis.components;
    for (Index k = 0; k + 1 < components.first_member.size(); ++k) {
        const Index first = components.members[components.first_member[k]];
        if (!reached[first]) continue;
        if (components.first_member[k + 1] - components.first_member[k] != 1) return std::nullopt;
        std::optional<Ratio> words = Ratio{};
        std::uint64_t own = 0;
        for (Index u = begin_of_uses(graph, first); u != end_of_uses(graph, first); ++u) {
            const Index w = graph.uses[u];
            if (w == first) {
                ++own;
            } else {
                words = mean[w] ? words + *mean[w] : std::nullopt;
            }
        }
        for (Index a = graph.first_alternative[first]; a != graph.first_alternative[first + 1]; ++a)
            words = words + Ratio{graph.plain_words[a], 1};
        const std::uint64_t n = graph.first_alternative[first + 1] - graph.first_alternative[first];
        if (!words || own >= n) return std::nullopt;
        const auto den = times(words->den, n - own);
        mean[first] = den ? ratio(words->num, *den) : std::nullopt;
        if (!mean[first]) return std::nullopt;
    }
    return mean[c];
}

// The chances of ending of the categories one of them reaches, as fractions.
struct Exact_chances {
    const Analysis& analysis;
    std::vector<std::optional<Ratio>> chance;
};

// Alternative a's share of its category c's chance, but for c itself: 1/n times
// the chances of its other uses; and how often it uses c.
Term chance_term(const Exact_chances& e, Index c, Index a) {
    const Category_graph& graph = e.analysis.graph;
    Term t{ratio(1, graph.first_alternative[c + 1] - graph.first_alternative[c]), 0};
    for (Index u = graph.first_use[a]; u != graph.first_use[a + 1] && t.factor; ++u) {
        const Index w = graph.uses[u];
        if (w == c) {
            ++t.own;
        } else {
            t.factor = e.chance[w] ? t.factor * *e.chance[w] : std::nullopt;
        }
    }
    return t;
}

// A category alone in its component ends with the terms that do not use it over 1
// less those that use it once; none where one uses it twice, which makes the
// chance a root that need not be a fraction.
std::optional<Ratio> exact_chance_of(const Exact_chances& e, Index c) {
    const Analysis& analysis = e.analysis;
    if (analysis.odds.ends_surely[c]) return Ratio{1, 1};
    if (analysis.least[c] == never_ends) return Ratio{0, 1};
    Linear_sum sum;
    for (Index a = analysis.graph.first_alternative[c]; a != analysis.graph.first_alternative[c + 1]; ++a)
        if (!add(sum, chance_term(e, c, a))) return std::nullopt;
    return fixed_point(sum);
}

// Category c's chance of ending as a fraction, when the categories it reaches are
// few and none shares a cycle with another.
std::optional<Ratio> exact_chance(const Analysis& analysis, Index c) {
    const std::vector<bool> reached = reachable_from(analysis.graph, c);
    if (static_cast<std::size_t>(std::count(reached.begin(), reached.end(), true)) > most_exact_categories)
        return std::nullopt;
    Exact_chances e{analysis, std::vector<std::optional<Ratio>>(size_of(analysis.graph))};
    const Components& components = analysis.components;
    for (Index k = 0; k + 1 < components.first_member.size(); ++k) {
        const Index first = components.members[components.first_member[k]];
        if (!reached[first]) continue;
        if (components.first_member[k + 1] - components.first_member[k] != 1) return std::nullopt;
        e.chance[first] = exact_chance_of(e, first);
        if (!e.chance[first]) return std::nullopt;
    }
    return e.chance[c];
}

// The largest K with 10^K below x, counted with powers rounded up.
int power_below(double x) {
    int k = 0;
    for (double next = 10; next < x && k < 400; next = above(next * 10)) ++k;
    return k;
}

std::string percent(std::uint64_t k, int decimals) {
    const std::uint64_t all = static_cast<std::uint64_t>(power_of_ten(decimals)) * 100;
    if (k == 0) return "unter " + with_decimals(1, decimals) + " %";
    if (k == all) return "ueber " + with_decimals(all - 1, decimals) + " %";
    return with_decimals(k, decimals) + " %";
}

// Two significant digits, rounded down, of a percentage: digits / 10^decimals.
struct Digits {
    std::uint64_t digits;
    int decimals;
};

// From a lower bound on the probability, every step rounded down.
Digits two_digits(double probability) {
    double p = times_below(probability, 100);
    if (p >= 100) return {100, 0};
    int decimals = 0;
    while (p < 10 && decimals < 400) {
        p = times_below(p, 10);
        ++decimals;
    }
    return {static_cast<std::uint64_t>(std::floor(p)), decimals};
}

std::optional<Digits> two_digits(Ratio r) {
    auto scaled = times(r.num, 100);
    const auto ten = times(r.den, 10);
    if (!scaled || !ten) return std::nullopt;
    if (*scaled >= 10 * *ten) return Digits{100, 0};
    int decimals = 0;
    while (*scaled < *ten) {
        scaled = times(*scaled, 10);
        if (!scaled) return std::nullopt;
        ++decimals;
    }
    return Digits{*scaled / r.den, decimals};
}

}  // namespace

std::string mean_text(const Analysis& analysis, Index c) {
    const Odds& odds = analysis.odds;
    if (!odds.mean_finite[c]) return "unendlich";
    const double low = odds.mean_low[c];
    const double high = odds.mean_high[c];
    if (low >= 1e308) return "mehr als 10^308";  // that double is above 10^308
    if (const auto k = rounded(low, high, 1)) return with_decimals(*k, 1);
    if (const auto exact = exact_mean(analysis, c))
        if (const auto k = rounded(*exact, 1)) return with_decimals(*k, 1);
    for (int decimals = 2; decimals <= 4; ++decimals)
        if (const auto k = rounded(low, high, decimals)) return with_decimals(*k, decimals);
    return "mehr als 10^" + std::to_string(power_below(low));
}

std::string chance_text(const Analysis& analysis, Index c) {
    const Odds& odds = analysis.odds;
    if (odds.ends_surely[c]) return "100 %";
    if (analysis.least[c] == never_ends) return "0 %";
    if (const auto k = rounded(odds.ends_low[c], odds.ends_high[c], 3)) return percent(*k, 1);
    if (const auto exact = exact_chance(analysis, c))
        if (const auto k = rounded(*exact, 3)) return percent(*k, 1);
    for (int decimals = 2; decimals <= 4; ++decimals)
        if (const auto k = rounded(odds.ends_low[c], odds.ends_high[c], decimals + 2))
            return percent(*k, decimals);
    return "mindestens " + with_decimals(static_cast<std::uint64_t>(below(odds.ends_low[c] * 1000)), 1) +
           " %";
}

std::string least_text(std::size_t least, double low) {
    if (least != never_ends - 1) return std::to_string(least);
    constexpr double saturated = 0x1.fffffffffffffp63;  // below the 2^64 - 2 that counting stopped at
    return "mehr als 10^" + std::to_string(power_below(std::max(low, saturated)));
}

std::string at_least_text(std::size_t least, double low) {
    const std::string text = least_text(least, low);
    return least != never_ends - 1 ? "mindestens " + text : text;
}

std::string count_text(const Count& count) {
    if (!count.huge) return std::to_string(count.exact);
    if (count.log10_low >= 1e18) return "mehr als 10^(10^18)";
    return "mehr als 10^" + std::to_string(static_cast<std::uint64_t>(std::ceil(count.log10_low)) - 1);
}

std::string coincidence_text(const Variety& variety) {
    std::optional<Digits> digits = variety.coincidence ? two_digits(*variety.coincidence) : std::nullopt;
    if (!digits && variety.coincidence_low == 0) return "0 %";  // too small for a double
    if (!digits) digits = two_digits(variety.coincidence_low);
    return with_decimals(digits->digits, digits->decimals) + " %";
}
