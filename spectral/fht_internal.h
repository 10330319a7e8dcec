// Internal parts of the Hartley transform shared by its sources and the tests: the twiddle
// tables and the per-instruction-set kernels behind the exported functions.
#pragma once
#include <stdint.h>

namespace respscope {
namespace fht_detail {

// Entry i (2..15): cos(pi/2^(i+1)), sin(pi/2^(i+1)) and 1/(2 cos(pi/2^(i+1))), correctly
// rounded; entries 0 and 1 seed the recurrence, entries 16..19 are 0.
extern const double costab[20];
extern const double sintab[20];
extern const double halsec[20];

constexpr double kSqrt2 = 1.4142135623730951;

// One implementation of every transform for one instruction set; all give identical bits.
struct Kernels {
    const char *name;
    void (*fht32)(float *x, int32_t n);
    void (*fht64)(double *x, int32_t n);
    void (*fft32)(int32_t n, float *re, float *im);
    void (*fft64)(int32_t n, double *re, double *im);
    void (*ifft32)(int32_t n, float *re, float *im);
    void (*ifft64)(int32_t n, double *re, double *im);
    void (*realfft32)(int32_t n, float *x);
    void (*realfft64)(int32_t n, double *x);
    void (*realifft32)(int32_t n, float *x);
    void (*realifft64)(int32_t n, double *x);
};

// SSE2 vectors, the x86-64 baseline (plain scalar code on other processors).
extern const Kernels kernels_baseline;
// One lane, no vectors.
extern const Kernels kernels_scalar;
// AVX2 vectors; nullptr when not built in or when the processor or system lacks AVX2.
const Kernels *kernels_avx2();
#if defined(RESPSCOPE_HAVE_AVX2_KERNELS)
// The AVX2 table itself, for the dispatcher (fht_avx2.cpp).
const Kernels *kernels_avx2_table();
#endif
// The fastest set this processor runs.
const Kernels &kernels();

}  // namespace fht_detail
}  // namespace respscope
