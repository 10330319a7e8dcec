// Analysis windows (periodic cosine family, triangle, rectangle), square-root windows and
// window measures on caller arrays of doubles.
#include "window.h"

#include <cmath>

#include "respscope/constants.h"

namespace respscope {
namespace spectral {

namespace {

constexpr double kFourPi = 12.566370614359172;
constexpr double kHammingCos = 0.45652173913;
constexpr double kHammingConst = 0.54347826087;

void fill_triangle(double *w, int64_t n) {
    if (n < 2)
        return;
    const int64_t half = n / 2;
    const double h = static_cast<double>(half);
    for (int64_t j = 0; j < half; ++j)
        w[j] = w[n - 1 - j] = static_cast<double>(j) / h;
    if (n % 2 != 0)
        w[half] = 1.0;
}

// The absolute value turns the rounding residue at i = 0 into a tiny positive number.
void fill_blackman(double *w, int64_t n) {
    const double dn = static_cast<double>(n);
    for (int64_t i = 0; i < n; ++i) {
        const double di = static_cast<double>(i);
        w[i] = std::fabs(0.08 * std::cos((di * kFourPi) / dn) +
                         (-0.5 * std::cos((di * kTwoPi) / dn) + 0.42));
    }
}

} // namespace

void fill_window(WindowShape shape, double *w, int64_t n) {
    switch (shape) {
    case WindowShape::square:
        for (int64_t i = 0; i < n; ++i)
            w[i] = 1.0;
        return;
    case WindowShape::triangle:
        fill_triangle(w, n);
        return;
    case WindowShape::hann:
        fill_raised_cosine(w, n, 0.5, 0.5);
        return;
    case WindowShape::hamming:
        fill_raised_cosine(w, n, kHammingCos, kHammingConst);
        return;
    case WindowShape::blackman:
        fill_blackman(w, n);
        return;
    }
}

// The phase is formed as written (quotient first, then cos(x + pi) instead of -cos x)
// because that is what fixes the rounding.
void fill_raised_cosine(double *w, int64_t n, double c, double a) {
    const double dn = static_cast<double>(n);
    for (int64_t i = 0; i < n; ++i)
        w[i] = c * std::cos((static_cast<double>(i) / dn) * kTwoPi + kPi) + a;
}

void sqrt_for_overlap(double *w, int64_t n, int64_t m) {
    if (n < 1)
        return; // also keeps INT64_MIN / -1 from being formed
    const double q = static_cast<double>(n / m);
    const double g = 1.0 / (q * 0.5);
    for (int64_t i = 0; i < n; ++i)
        w[i] = std::sqrt(w[i] * g);
}

void sqrt_in_place(double *w, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        w[i] = std::sqrt(w[i]);
}

// S = sum w, R = sum sqrt(w), both over the input.
void sqrt_keeping_sum(double *w, int64_t n) {
    if (n < 1)
        return;
    double s = 0.0, r = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        s += w[i];
        r += std::sqrt(w[i]);
    }
    const double ratio = s / r;
    for (int64_t i = 0; i < n; ++i)
        w[i] = std::sqrt(w[i]) * ratio;
}

void scale(double *w, int64_t n, double f) {
    for (int64_t i = 0; i < n; ++i)
        w[i] = w[i] * f;
}

double sum_of_squares(const double *w, int64_t n) {
    double s = 0.0;
    for (int64_t i = 0; i < n; ++i)
        s += w[i] * w[i];
    return s;
}

double squares_over_sum(const double *w, int64_t n) {
    double sq = 0.0, s = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        sq += w[i] * w[i];
        s += w[i];
    }
    return sq / s;
}

} // namespace spectral
} // namespace respscope
