// The typed core of the Hartley transform shared by its sources and the tests: the twiddle
// tables, and the table of transform kernels per instruction set behind the exported
// functions.
#pragma once
#include <stdint.h>

#include "respscope/simd/isa.h"
#include "twiddle_tables.h"

namespace respscope {
namespace spectral {

constexpr double kSqrt2 = 1.4142135623730951;

// One implementation of every transform for one instruction set; all give identical bits.
// Arguments as the exported functions of respscope/fht.h.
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

// kernels_<set>, defined by kernels_<set>.cpp for the sets the build compiles.
RESPSCOPE_SIMD_DECLARE_TABLES(Kernels, kernels_)

// The set's kernels when built and run by this processor, else nullptr.
const Kernels *kernels_for(simd::Isa isa);
// The widest set that runs (within the vector layer's limit, see simd::active_isa), chosen
// once.
const Kernels &kernels();

} // namespace spectral
} // namespace respscope
