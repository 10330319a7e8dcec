// Analysis windows in caller arrays, square-root windows and scale factors.
// Every function does nothing (or returns the value stated) when n < 1.
// The cosine windows are periodic: their phase runs over i/n, the peak sits at index n/2.
#pragma once
#include <stdint.h>
#include "respscope/export.h"

// w[0..n-1] <- 1.
RESPSCOPE_API void window_square(double *w, int64_t n);
// w[j] = w[n-1-j] = j/(n/2) for j < n/2, and 1 in the middle when n is odd; n < 2: untouched.
RESPSCOPE_API void window_triangle(double *w, int64_t n);
// w[i] <- 0.5 cos((i/n) 2pi + pi) + 0.5.
RESPSCOPE_API void window_hanning(double *w, int64_t n);
// w[i] <- 0.45652173913 cos((i/n) 2pi + pi) + 0.54347826087.
RESPSCOPE_API void window_hamming(double *w, int64_t n);
// w[i] <- (1 - a) cos((i/n) 2pi + pi) + a.
RESPSCOPE_API void window_ghamming(double *w, int64_t n, double a);
// w[i] <- |0.08 cos(i 4pi/n) + (-0.5 cos(i 2pi/n) + 0.42)|.
RESPSCOPE_API void window_blackman(double *w, int64_t n);
// w[i] <- sqrt(w[i] / ((n/m) * 0.5)), n/m in integer division; m = 0 leaves w unchanged.
RESPSCOPE_API void window_sqrtmult(double *w, int64_t n, int64_t m);
// w[i] <- sqrt(w[i]); negative or NaN values give NaN.
RESPSCOPE_API void window_sqrt(double *w, int64_t n);
// w[i] <- sqrt(w[i]) * (sum w / sum sqrt w), both sums over the input: the sum is kept.
RESPSCOPE_API void window_adjsqrt(double *w, int64_t n);
// w[i] <- w[i] * f.
RESPSCOPE_API void window_scale(double *w, int64_t n, double f);
// m / sum w[i]^2 (m / 0 when n < 1); w is only read.
RESPSCOPE_API double window_getscale(const double *w, int64_t n, int64_t m);
// sum w[i]^2 / sum w[i] (NaN when n < 1); w is only read.
RESPSCOPE_API double window_getsqrtscale(const double *w, int64_t n);
// sum w[i]^2, the energy of the window (0 when n < 1); w is only read.
RESPSCOPE_API double window_getsum(const double *w, int64_t n);
