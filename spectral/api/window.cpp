// Exported window functions: thin shells over the typed core (core/window.h).
#include "respscope/window.h"

#include "window.h"

using respscope::spectral::WindowShape;
namespace core = respscope::spectral;

void window_square(double *w, int64_t n) {
    core::fill_window(WindowShape::square, w, n);
}
void window_triangle(double *w, int64_t n) {
    core::fill_window(WindowShape::triangle, w, n);
}
void window_hanning(double *w, int64_t n) {
    core::fill_window(WindowShape::hann, w, n);
}
void window_hamming(double *w, int64_t n) {
    core::fill_window(WindowShape::hamming, w, n);
}
// The two weights handed on add up to 1 within rounding: a = 0.46 gives 0.54 and 0.46. No range is
// imposed on a, so values outside 0 to 1 go through too.
void window_ghamming(double *w, int64_t n, double a) {
    core::fill_raised_cosine(w, n, 1.0 - a, a);
}
void window_blackman(double *w, int64_t n) {
    core::fill_window(WindowShape::blackman, w, n);
}

// m = 0 has no quotient n / m: the array is left unchanged.
void window_sqrtmult(double *w, int64_t n, int64_t m) {
    if (m != 0)
        core::sqrt_for_overlap(w, n, m);
}

void window_sqrt(double *w, int64_t n) {
    core::sqrt_in_place(w, n);
}
void window_adjsqrt(double *w, int64_t n) {
    core::sqrt_keeping_sum(w, n);
}
void window_scale(double *w, int64_t n, double f) {
    core::scale(w, n, f);
}

// Divides m by the value window_getsum gives for the same array: m = 2 with a total of 4 gives
// 0.5. Converting m to double first keeps the fraction. A zero total is not tested and gives the
// IEEE quotient.
double window_getscale(const double *w, int64_t n, int64_t m) {
    return static_cast<double>(m) / core::sum_of_squares(w, n);
}
double window_getsqrtscale(const double *w, int64_t n) {
    return core::squares_over_sum(w, n);
}
// The total is sum_of_squares, the divisor used by window_getscale, not the plain sum of the
// weights.
double window_getsum(const double *w, int64_t n) {
    return core::sum_of_squares(w, n);
}
