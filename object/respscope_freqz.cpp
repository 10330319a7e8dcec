// Magnitude response on the grid from 0 to just below half the sampling rate (outlet 0), in
// coefficient form or zeros-poles-gain form; values sent as computed, without floor or epsilon.
#include <math.h>

#include "respscope.h"
#include "respscope/complex.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// |sum c[k] e^(-j k w)|, each term's angle the double k * w. The numerator's sum runs over
// every k; the denominator's starts at a[0] as it is (so a non-finite a[0] meets no sin 0).
double coef_modulus(const double *c, int64_t count, double w, bool start_at_c0)
{
    double re = 0.0;
    double im = 0.0;
    int64_t k = 0;
    if (start_at_c0 && count > 0) {
        re = c[0];
        k = 1;
    }
    for (; k < count; ++k) {
        const double kw = static_cast<double>(k) * w;
        re += c[k] * cos(kw);
        im -= c[k] * sin(kw);
    }
    return sqrt(re * re + im * im);
}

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

void respscope_magnitude(const t_respscope *x, int32_t n, double *magnitude)
{
    respscope_grid(n, magnitude);
    if (x->zpk_form) {
        const int64_t m = x->zpk_count - 1;
        for (int32_t i = 0; i < n; ++i) {
            const double w = magnitude[i];
            const t_complex e = realToComplex(cos(w), sin(w));
            const t_complex pz = respscope_root_product(e, x->zeros, m);
            const t_complex pp = respscope_root_product(e, x->poles, m);
            magnitude[i] = x->gain * sqrt(pz.re * pz.re + pz.im * pz.im) /
                           sqrt(pp.re * pp.re + pp.im * pp.im);
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const double w = magnitude[i];
        magnitude[i] = coef_modulus(x->num, x->num_count, w, false) /
                       coef_modulus(x->den, x->den_count, w, true);
    }
}

void respscope_freqz(t_respscope *x)
{
    const int32_t n = respscope_points(x);
    double *magnitude = static_cast<double *>(sysmem_newptr(static_cast<long>(n) * sizeof(double)));
    respscope_magnitude(x, n, magnitude);
    respscope_send(x->outlets[RESPSCOPE_OUT_MAGNITUDE], magnitude, n);
    sysmem_freeptr(magnitude);
}
