// The typed core of the window functions: generators by shape, square-root transforms and
// measures, on caller arrays of n doubles (nothing happens for n < 1).
#pragma once
#include <stdint.h>

namespace respscope {
namespace spectral {

enum class WindowShape { square, triangle, hann, hamming, blackman };

// w[0 .. n-1] <- the periodic window of that shape (triangle: only for n >= 2).
void fill_window(WindowShape shape, double *w, int64_t n);
// w[i] <- c cos((i/n) 2pi + pi) + a, the raised-cosine family.
void fill_raised_cosine(double *w, int64_t n, double c, double a);
// w[i] <- sqrt(w[i] * g) with g = 1 / ((n / m) * 0.5), n / m in integer division; m != 0.
void sqrt_for_overlap(double *w, int64_t n, int64_t m);
// w[i] <- sqrt(w[i]).
void sqrt_in_place(double *w, int64_t n);
// w[i] <- sqrt(w[i]) * (sum w / sum sqrt w): the sum is kept.
void sqrt_keeping_sum(double *w, int64_t n);
// w[i] <- w[i] * f.
void scale(double *w, int64_t n, double f);
// sum w[i]^2 (0 for n < 1) and sum w[i]^2 / sum w[i] (NaN for n < 1), in index order.
double sum_of_squares(const double *w, int64_t n);
double squares_over_sum(const double *w, int64_t n);

} // namespace spectral
} // namespace respscope
