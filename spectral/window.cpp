// Analysis windows (periodic cosine family, triangle, rectangle), square-root windows and
// window measures on caller arrays of doubles.
#include "respscope/window.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;
constexpr double kHammingCos = 0.45652173913;
constexpr double kHammingConst = 0.54347826087;

// The raised-cosine family: c*cos((i/n)*2pi + pi) + a. The phase is formed as written (quotient
// first, then cos(x + pi) instead of -cos x) because that is what fixes the rounding.
void raised_cosine(double *w, int64_t n, double c, double a) {
    const double dn = static_cast<double>(n);
    for (int64_t i = 0; i < n; ++i)
        w[i] = c * std::cos((static_cast<double>(i) / dn) * kTwoPi + kPi) + a;
}

double sum_of_squares(const double *w, int64_t n) {
    double s = 0.0;
    for (int64_t i = 0; i < n; ++i) s += w[i] * w[i];
    return s;
}

}  // namespace

void window_square(double *w, int64_t n) {
    for (int64_t i = 0; i < n; ++i) w[i] = 1.0;
}

void window_triangle(double *w, int64_t n) {
    if (n < 2) return;
    const int64_t half = n / 2;
    const double h = static_cast<double>(half);
    for (int64_t j = 0; j < half; ++j) w[j] = w[n - 1 - j] = static_cast<double>(j) / h;
    if (n % 2 != 0) w[half] = 1.0;
}

void window_hanning(double *w, int64_t n) { raised_cosine(w, n, 0.5, 0.5); }

void window_hamming(double *w, int64_t n) { raised_cosine(w, n, kHammingCos, kHammingConst); }

void window_ghamming(double *w, int64_t n, double a) { raised_cosine(w, n, 1.0 - a, a); }

// The absolute value turns the rounding residue at i = 0 into a tiny positive number.
void window_blackman(double *w, int64_t n) {
    const double dn = static_cast<double>(n);
    for (int64_t i = 0; i < n; ++i) {
        const double di = static_cast<double>(i);
        w[i] = std::fabs(0.08 * std::cos((di * kFourPi) / dn) +
                         (-0.5 * std::cos((di * kTwoPi) / dn) + 0.42));
    }
}

// m = 0 has no quotient n / m: the array is left unchanged. So is any array when n < 1, which
// also keeps INT64_MIN / -1 from being formed.
void window_sqrtmult(double *w, int64_t n, int64_t m) {
    if (m == 0 || n < 1) return;
    const double q = static_cast<double>(n / m);
    const double g = 1.0 / (q * 0.5);
    for (int64_t i = 0; i < n; ++i) w[i] = std::sqrt(w[i] * g);
}

void window_sqrt(double *w, int64_t n) {
    for (int64_t i = 0; i < n; ++i) w[i] = std::sqrt(w[i]);
}

// Square root scaled so that the window keeps its sum: S = sum w, R = sum sqrt(w).
void window_adjsqrt(double *w, int64_t n) {
    if (n < 1) return;
    double s = 0.0, r = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        s += w[i];
        r += std::sqrt(w[i]);
    }
    const double ratio = s / r;
    for (int64_t i = 0; i < n; ++i) w[i] = std::sqrt(w[i]) * ratio;
}

void window_scale(double *w, int64_t n, double f) {
    for (int64_t i = 0; i < n; ++i) w[i] = w[i] * f;
}

double window_getscale(const double *w, int64_t n, int64_t m) {
    return static_cast<double>(m) / sum_of_squares(w, n);
}

double window_getsqrtscale(const double *w, int64_t n) {
    double sq = 0.0, s = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        sq += w[i] * w[i];
        s += w[i];
    }
    return sq / s;
}

double window_getsum(const double *w, int64_t n) { return sum_of_squares(w, n); }
