// The vector kernels of the frequency views: their table of entry points and one table per
// instruction set (internal header, free of inline code, so that the units compiled for
// other instruction sets share nothing with the rest of the module but these declarations).
#pragma once
#include <stdint.h>

#include "respscope/simd/isa.h"

// The kernel paths are the vector layer's instruction sets; every path gives the same bits.
using respscope_isa = respscope::simd::Isa;

// Coefficient sums at each frequency point, in planar arrays of n doubles each:
// b_re = b[0] + sum b[k] cos(k w), b_sin = sum b[k] sin(k w) (k >= 1, from +0, in order of
// k), and likewise for a. An empty array gives zeros. Sine and cosine come from the vector
// kernel (within one ulp; see respscope/simd/math.h).
struct respscope_sums {
    double *b_re, *b_sin, *a_re, *a_sin;
};

// One instruction set's entry points behind respscope_coef_sums, respscope_angles,
// respscope_magnitude_from_sums and respscope_sections_views_kernel (respscope_views.h).
struct respscope_freq_kernels {
    void (*coef_sums)(const double *b, int64_t nb, const double *a, int64_t na, const double *omega,
                      int32_t n, respscope_sums *out);
    void (*angles)(const double *im_sum, const double *re, int32_t n, double *angle);
    void (*magnitude)(const respscope_sums *s, double b_im0, int32_t n, double *magnitude);
    void (*sections_views)(const double *sos, int64_t sections, const double *omega, int32_t n,
                           double *magnitude, double *phi);
};

// respscope_freq_kernels_<set>, defined by respscope_freq_<set>.cpp for the sets the build
// compiles.
RESPSCOPE_SIMD_DECLARE_TABLES(respscope_freq_kernels, respscope_freq_kernels_)
