// Analysis windows in caller arrays, square-root windows and scale factors.
// Every function does nothing (or returns the value stated) when n < 1.
#pragma once
#include <stdint.h>
#include "respscope/export.h"

RESPSCOPE_API void window_square(double *w, int64_t n);
RESPSCOPE_API void window_triangle(double *w, int64_t n);
RESPSCOPE_API void window_hanning(double *w, int64_t n);
RESPSCOPE_API void window_hamming(double *w, int64_t n);
RESPSCOPE_API void window_ghamming(double *w, int64_t n, double a);
RESPSCOPE_API void window_blackman(double *w, int64_t n);
RESPSCOPE_API void window_sqrtmult(double *w, int64_t n, int64_t m);
RESPSCOPE_API void window_sqrt(double *w, int64_t n);
RESPSCOPE_API void window_adjsqrt(double *w, int64_t n);
RESPSCOPE_API void window_scale(double *w, int64_t n, double f);
RESPSCOPE_API double window_getscale(const double *w, int64_t n, int64_t m);
RESPSCOPE_API double window_getsqrtscale(const double *w, int64_t n);
RESPSCOPE_API double window_getsum(const double *w, int64_t n);
