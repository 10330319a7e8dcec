// The frequency evaluation shared by the magnitude (outlet 0) and the phase family: the
// grid, the coefficient sums at each point (vector kernels, chosen per processor) or the
// products over zeros and poles, and the magnitude and raw phase from one evaluation.
#include <math.h>

#include "respscope.h"
#include "respscope/complex.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

// Product of (e - r_k) over the first m roots, in the order of k; m < 1 gives 1.
t_complex respscope_root_product(t_complex e, const double *roots, int64_t m)
{
    t_complex p = realToComplex(1.0, 0.0);
    for (int64_t k = 0; k < m; ++k)
        p = complexMultiply(p, complexAdd(e, realToComplex(-roots[2 * k], -roots[2 * k + 1])));
    return p;
}

void respscope_grid(int32_t n, double *omega)
{
    const double step = 1.0 / n;
    for (int32_t i = 0; i < n; ++i)
        omega[i] = static_cast<double>(i) * 0.5 * step * kTwoPi;
}

bool respscope_isa_available(respscope_isa isa)
{
    if (isa == RESPSCOPE_ISA_BASE)
        return true;
#if defined(RESPSCOPE_HAVE_AVX2_PATH)
    // Checks the operating system's support of the wide registers as well.
    return isa == RESPSCOPE_ISA_AVX2 && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

respscope_isa respscope_isa_best()
{
    return respscope_isa_available(RESPSCOPE_ISA_AVX2) ? RESPSCOPE_ISA_AVX2 : RESPSCOPE_ISA_BASE;
}

void respscope_coef_sums(const double *b, int64_t nb, const double *a, int64_t na,
                         const double *omega, int32_t n, respscope_sums *out, respscope_isa isa)
{
#if defined(RESPSCOPE_HAVE_AVX2_PATH)
    if (isa == RESPSCOPE_ISA_AVX2 && respscope_isa_available(isa)) {
        respscope_coef_sums_avx2(b, nb, a, na, omega, n, out);
        return;
    }
#else
    (void)isa;
#endif
    respscope_coef_sums_base(b, nb, a, na, omega, n, out);
}

void respscope_angles(const double *im_sum, const double *re, int32_t n, double *angle,
                      respscope_isa isa)
{
#if defined(RESPSCOPE_HAVE_AVX2_PATH)
    if (isa == RESPSCOPE_ISA_AVX2 && respscope_isa_available(isa)) {
        respscope_angles_avx2(im_sum, re, n, angle);
        return;
    }
#else
    (void)isa;
#endif
    respscope_angles_base(im_sum, re, n, angle);
}

void respscope_magnitude_from_sums(const respscope_sums *s, double b_im0, int32_t n,
                                   double *magnitude, respscope_isa isa)
{
#if defined(RESPSCOPE_HAVE_AVX2_PATH)
    if (isa == RESPSCOPE_ISA_AVX2 && respscope_isa_available(isa)) {
        respscope_magnitude_avx2(s, b_im0, n, magnitude);
        return;
    }
#else
    (void)isa;
#endif
    respscope_magnitude_base(s, b_im0, n, magnitude);
}

void respscope_freq_views(const t_respscope *x, const double *omega, int32_t n, double *scratch,
                          double *magnitude, double *phi, respscope_isa isa)
{
    if (x->zpk_form) {
        const int64_t m = x->zpk_count - 1;
        for (int32_t i = 0; i < n; ++i) {
            const double w = omega[i];
            const t_complex e = realToComplex(cos(w), sin(w));
            const t_complex pz = respscope_root_product(e, x->zeros, m);
            const t_complex pp = respscope_root_product(e, x->poles, m);
            if (magnitude)
                magnitude[i] = x->gain * sqrt(pz.re * pz.re + pz.im * pz.im) /
                               sqrt(pp.re * pp.re + pp.im * pp.im);
            if (phi)
                phi[i] = m < 1 ? 0.0 : atan2(pz.im, pz.re) - atan2(pp.im, pp.re);
        }
        return;
    }

    const int64_t nb = x->num_count;
    const int64_t na = x->den_count;
    respscope_sums s = {scratch, scratch + n, scratch + 2 * n, scratch + 3 * n};
    respscope_coef_sums(x->num, nb, x->den, na, omega, n, &s, isa);

    // The magnitude's numerator sum takes b[0] as the term b[0] e^0, whose imaginary part
    // b[0] * sin 0 is not a number for a non-finite b[0]; the phase starts at b[0] itself.
    const double b_im0 = nb > 0 ? 0.0 - x->num[0] * 0.0 : 0.0;
    if (magnitude)
        respscope_magnitude_from_sums(&s, b_im0, n, magnitude, isa);
    if (phi) {
        // An empty array's sum is the value 0, of angle 0. The numerator's angles go to phi,
        // the denominator's over its sums' real parts, which are no longer needed.
        if (nb > 0)
            respscope_angles(s.b_sin, s.b_re, n, phi, isa);
        if (na > 0)
            respscope_angles(s.a_sin, s.a_re, n, s.a_re, isa);
        for (int32_t i = 0; i < n; ++i)
            phi[i] = (nb > 0 ? phi[i] : 0.0) - (na > 0 ? s.a_re[i] : 0.0);
    }
}

void respscope_magnitude(const t_respscope *x, int32_t n, double *magnitude)
{
    double *scratch = static_cast<double *>(sysmem_newptr(respscope_doubles_bytes(5 * n)));
    respscope_grid(n, scratch);
    respscope_freq_views(x, scratch, n, scratch + n, magnitude, nullptr, respscope_isa_best());
    sysmem_freeptr(scratch);
}
