// The views core: the six views' computations over plain arrays (coefficients, roots,
// sections, grids). No instance record and no host call: the shell (respscope.h) owns the
// instance and every block, and the tests call these directly.
#pragma once
#include <math.h>
#include <stdint.h>

#include "respscope_kernels.h"

// True when c[0 .. count - 1] are all finite.
inline bool respscope_all_finite(const double *c, int64_t count) {
    for (int64_t k = 0; k < count; ++k)
        if (!isfinite(c[k]))
            return false;
    return true;
}

// Each computation fills caller arrays of n doubles and touches nothing else.
// Angular grid: omega[i] = i * 0.5 * (1/n) * 2pi for i < n.
void respscope_grid(int32_t n, double *omega);

// Whether a kernel path is built and runs here (scalar always does), and the widest that does
// (within the vector layer's limit, see respscope::simd::active_isa). A path that does not run
// given to the functions below falls back to the widest narrower one.
bool respscope_isa_available(respscope_isa isa);
respscope_isa respscope_isa_best();

// The coefficient sums (see respscope_sums) on the chosen path.
void respscope_coef_sums(const double *b, int64_t nb, const double *a, int64_t na,
                         const double *omega, int32_t n, respscope_sums *out, respscope_isa isa);
// angle[i] = atan2(-im_sum[i], re[i]), the angle of re - j im_sum, for i < n: within two ulps
// (see respscope/simd/math.h); zeros, infinities and not-a-number as the C library's atan2.
void respscope_angles(const double *im_sum, const double *re, int32_t n, double *angle,
                      respscope_isa isa);
// magnitude[i] = |b_re - j (b_sin - b_im0)| / |a_re - j a_sin| from the sums, for i < n;
// b_im0 is the imaginary part of the numerator's k = 0 term (0, or not a number).
void respscope_magnitude_from_sums(const respscope_sums *s, double b_im0, int32_t n,
                                   double *magnitude, respscope_isa isa);
// Sections (b0 b1 b2 a1 a2 each, a0 = 1) at omega[0 .. n - 1]: magnitude[i] the product of
// the sections' magnitudes from their sums, phi[i] the sum of their angle differences in order
// of section (not reduced); the same bits as respscope_coef_sums, respscope_magnitude_from_sums
// and respscope_angles section by section. Either output may be null.
void respscope_sections_views_kernel(const double *sos, int64_t sections, const double *omega,
                                     int32_t n, double *magnitude, double *phi, respscope_isa isa);

// Coefficient form, b[0 .. nb - 1] over a[0 .. na - 1] (a[0] counts): magnitude and raw phase
// at omega[0 .. n - 1] from one evaluation per point; either output may be null.
// scratch: 4n doubles, overwritten.
void respscope_coef_freq_views(const double *b, int64_t nb, const double *a, int64_t na,
                               const double *omega, int32_t n, double *scratch, double *magnitude,
                               double *phi, respscope_isa isa);
// Zeros-poles-gain form, zpk_count - 1 interleaved (re, im) zeros and as many poles: magnitude
// (|gain| times the ratio of the products' moduli) and raw phase (difference of their angles, 0
// without roots; less pi for a negative gain) at omega[0 .. n - 1]; either output may be null.
void respscope_zpk_views(const double *zeros, const double *poles, int64_t zpk_count, double gain,
                         const double *omega, int32_t n, double *magnitude, double *phi);
// From a raw phase phi (overwritten with the second pass's result) on the grid omega, which
// has n + 1 entries (omega[n] = pi): the unwrapped phase response, the phase delay and the
// group delay, each n values. Runs in O(n).
void respscope_phase_views(const double *omega, double *phi, int32_t n, double *phase,
                           double *phase_delay, double *group_delay);
// y[0 .. n - 1] of the difference equation driven by x (a[0] taken as 1 and never read): the
// plain definition, term by term.
void respscope_filter(const double *b, int64_t nb, const double *a, int64_t na, const double *x,
                      double *y, int32_t n);
// Impulse and step responses (either output may be null), bit for bit those of
// respscope_filter on a unit impulse and a unit step, without running the terms whose value
// is known: the zero inputs of the impulse, the settled feed-forward sum of the step, the
// outputs after the filter has come to rest exactly.
void respscope_time_views(const double *b, int64_t nb, const double *a, int64_t na, int32_t n,
                          double *impulse, double *step);

// Second-order sections, five doubles each (b0 b1 b2 a1 a2, a0 = 1).
// Magnitude (product of the sections' |B| / |A|) and raw phase (the sum of the sections' angle
// differences, reduced to [-pi, pi]) at omega[0 .. n - 1] of sections >= 1 sections; either
// output may be null. Each section's sums are the coefficient form's.
void respscope_sections_freq_views(const double *sos, int64_t sections, const double *omega,
                                   int32_t n, double *magnitude, double *phi, respscope_isa isa);
// Impulse and step responses (either output may be null) of a cascade of sections >= 1
// sections: the input through section 1's difference equation, its output through section 2,
// and so on, each bit for bit respscope_filter with b = (b0, b1, b2) and a = (1, a1, a2).
void respscope_sections_time_views(const double *sos, int64_t sections, int32_t n, double *impulse,
                                   double *step);
