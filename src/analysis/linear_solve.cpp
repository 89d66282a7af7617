// SPDX-License-Identifier: MIT
// Estimates for (I - S) x = b in plain rounding: biconjugate gradients, or elimination on a small matrix.
#include "analysis/linear_solve.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// y = (I - S) x
void times_matrix(const Sparse_rows& s, const std::vector<double>& x, std::vector<double>& y) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        double sum = x[i];
        for (Index k = s.begin[i]; k != s.begin[i + 1]; ++k) sum -= s.entry[k] * x[s.column[k]];
        y[i] = sum;
    }
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

// a += factor b
void add_times(std::vector<double>& a, double factor, const std::vector<double>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += factor * b[i];
}

}  // namespace

Estimate estimate_solution(const Sparse_rows& s, const std::vector<double>& b, long most_steps,
                           double tolerance) {
    return estimate_solution(
        [&](const std::vector<double>& x, std::vector<double>& y) { times_matrix(s, x, y); }, b, most_steps,
        tolerance);
}

Estimate estimate_solution(const Operator& times, const std::vector<double>& b, long most_steps,
                           double tolerance) {
    const std::size_t n = b.size();
    Estimate e{std::vector<double>(n, 0.0), 0};
    std::vector<double>& x = e.x;
    std::vector<double> r = b;
    // A shadow residual of no pattern: b itself, the usual choice, is orthogonal to
    // the next residual where S moves along a cycle, and the method breaks down.
    std::vector<double> shadow(n);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1664525U + 1013904223U;
        shadow[i] = static_cast<double>(state >> 8U) / 0x1p24 - 0.5;
    }
    std::vector<double> p(n, 0.0);
    std::vector<double> v(n, 0.0);
    std::vector<double> t(n, 0.0);
    const double wanted = tolerance * tolerance * dot(b, b);
    double rho = 1;
    double alpha = 1;
    double omega = 1;
    for (; e.steps < most_steps && dot(r, r) > wanted; ++e.steps) {
        const double rho_next = dot(shadow, r);
        if (rho_next == 0 || omega == 0) break;  // broken down: what was reached is the estimate
        const double beta = rho_next / rho * (alpha / omega);
        rho = rho_next;
        for (std::size_t i = 0; i < n; ++i) p[i] = r[i] + beta * (p[i] - omega * v[i]);
        times(p, v);
        const double along = dot(shadow, v);
        if (along == 0) break;
        alpha = rho / along;
        add_times(r, -alpha, v);  // r is now s of the method
        add_times(x, alpha, p);
        if (dot(r, r) <= wanted) break;
        times(r, t);
        const double tt = dot(t, t);
        omega = tt == 0 ? 0 : dot(t, r) / tt;
        add_times(x, omega, r);
        add_times(r, -omega, t);
    }
    for (double& value : x)
        if (!std::isfinite(value)) value = 0;
    return e;
}

Dense_factors dense_factors(const Sparse_rows& s) {
    const std::size_t n = s.begin.size() - 1;
    Dense_factors f{n, std::vector<double>(n * n, 0.0)};
    std::vector<double>& m = f.lu;
    for (std::size_t i = 0; i < n; ++i) {
        m[i * n + i] = 1;
        for (Index k = s.begin[i]; k != s.begin[i + 1]; ++k) m[i * n + s.column[k]] -= s.entry[k];
    }
    for (std::size_t k = 0; k < n; ++k) {
        const double pivot = m[k * n + k];
        if (pivot == 0) continue;  // singular: the estimate will say so by its residual
        for (std::size_t i = k + 1; i < n; ++i) {
            double& factor = m[i * n + k];
            if (factor == 0) continue;
            factor /= pivot;
            for (std::size_t j = k + 1; j < n; ++j) m[i * n + j] -= factor * m[k * n + j];
        }
    }
    return f;
}

std::vector<double> dense_solution(const Dense_factors& f, std::vector<double> b) {
    const std::size_t n = f.n;
    const std::vector<double>& m = f.lu;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) b[i] -= m[i * n + j] * b[j];
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = i + 1; j < n; ++j) b[i] -= m[i * n + j] * b[j];
        b[i] = m[i * n + i] == 0 ? 0 : b[i] / m[i * n + i];
        if (!std::isfinite(b[i])) b[i] = 0;
    }
    return b;
}
