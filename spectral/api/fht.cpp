// Exported Hartley and Fourier transforms: each runs the widest kernel set of this processor
// (core/kernels.h). No argument is tested.
#include "respscope/fht.h"

#include "kernels.h"

char fht_version[21] = "respscope fht r4 1.0";

using respscope::spectral::kernels;

void fht(float *x, int32_t n) {
    kernels().fht32(x, n);
}
void fht64(double *x, int32_t n) {
    kernels().fht64(x, n);
}
void fft(int32_t n, float *re, float *im) {
    kernels().fft32(n, re, im);
}
void fft64(int32_t n, double *re, double *im) {
    kernels().fft64(n, re, im);
}
void ifft(int32_t n, float *re, float *im) {
    kernels().ifft32(n, re, im);
}
void ifft64(int32_t n, double *re, double *im) {
    kernels().ifft64(n, re, im);
}
void realfft(int32_t n, float *x) {
    kernels().realfft32(n, x);
}
void realfft64(int32_t n, double *x) {
    kernels().realfft64(n, x);
}
void realifft(int32_t n, float *x) {
    kernels().realifft32(n, x);
}
void realifft64(int32_t n, double *x) {
    kernels().realifft64(n, x);
}
