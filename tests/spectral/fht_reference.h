// A plain scalar transcription of the Hartley transform and its Fourier wrappers, kept apart
// from the library's kernels so that the tests can demand bit-identical results from them.
#pragma once
#include <stdint.h>

namespace fht_reference {

void fht(float *x, int32_t n);
void fht(double *x, int32_t n);
void fft(int32_t n, float *re, float *im);
void fft(int32_t n, double *re, double *im);
void ifft(int32_t n, float *re, float *im);
void ifft(int32_t n, double *re, double *im);
void realfft(int32_t n, float *x);
void realfft(int32_t n, double *x);
void realifft(int32_t n, float *x);
void realifft(int32_t n, double *x);

} // namespace fht_reference
