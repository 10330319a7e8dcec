// In-place fast Hartley transform and the Fourier transforms built on it.
// n must be a power of two from 4 to 131072; nothing normalises (forward then inverse gives n times).
#pragma once
#include <stdint.h>
#include "respscope/export.h"

// x <- H(x), H(x)[k] = sum x[m] (cos(2 pi mk/n) + sin(2 pi mk/n)).
RESPSCOPE_API void fht(float *x, int32_t n);
RESPSCOPE_API void fht64(double *x, int32_t n);
// (re, im) <- forward Fourier transform, Z[k] = sum z[m] e^(-2 pi i mk/n).
RESPSCOPE_API void fft(int32_t n, float *re, float *im);
RESPSCOPE_API void fft64(int32_t n, double *re, double *im);
// (re, im) <- inverse Fourier transform with e^(+2 pi i mk/n), not divided by n.
RESPSCOPE_API void ifft(int32_t n, float *re, float *im);
RESPSCOPE_API void ifft64(int32_t n, double *re, double *im);
// x <- transform of a real signal, packed: [F0, Re F1 .. Re F(n/2-1), F(n/2), -Im F(n/2-1) .. -Im F1].
RESPSCOPE_API void realfft(int32_t n, float *x);
RESPSCOPE_API void realfft64(int32_t n, double *x);
// x <- n times the real signal whose packed transform x holds.
RESPSCOPE_API void realifft(int32_t n, float *x);
RESPSCOPE_API void realifft64(int32_t n, double *x);

// Version label of the transform implementation: 20 characters and a terminating zero.
RESPSCOPE_API extern char fht_version[21];
