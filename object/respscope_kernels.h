// The vector kernels of the frequency views: their entry points per instruction set
// (internal header, free of inline code, so that the units compiled for other instruction
// sets share nothing with the rest of the module but these declarations).
#pragma once
#include <stdint.h>

// Instruction-set paths of the vector kernels. Every path gives the same bits; the baseline
// is always there, AVX2 where the build has it and the processor runs it.
enum respscope_isa { RESPSCOPE_ISA_BASE = 0, RESPSCOPE_ISA_AVX2 = 1 };

// Coefficient sums at each frequency point, in planar arrays of n doubles each:
// b_re = b[0] + sum b[k] cos(k w), b_sin = sum b[k] sin(k w) (k >= 1, from +0, in order of
// k), and likewise for a. An empty array gives zeros. Sine and cosine come from the vector
// kernel (within one ulp; see respscope_simd.h).
struct respscope_sums {
    double *b_re, *b_sin, *a_re, *a_sin;
};

// The per-instruction-set units behind respscope_coef_sums, respscope_angles and
// respscope_magnitude_from_sums (respscope.h); the AVX2 ones only where built.
void respscope_coef_sums_base(const double *b, int64_t nb, const double *a, int64_t na,
                              const double *omega, int32_t n, respscope_sums *out);
void respscope_coef_sums_avx2(const double *b, int64_t nb, const double *a, int64_t na,
                              const double *omega, int32_t n, respscope_sums *out);
void respscope_angles_base(const double *im_sum, const double *re, int32_t n, double *angle);
void respscope_angles_avx2(const double *im_sum, const double *re, int32_t n, double *angle);
void respscope_magnitude_base(const respscope_sums *s, double b_im0, int32_t n, double *magnitude);
void respscope_magnitude_avx2(const respscope_sums *s, double b_im0, int32_t n, double *magnitude);
