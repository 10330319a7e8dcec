// The zeros-poles-gain form of the frequency views: products over the roots at each point,
// built with the library's complex helpers.
#include <math.h>

#include "respscope.h"
#include "respscope/complex.h"
#include "respscope/constants.h"

t_complex respscope_root_product(t_complex e, const double *roots, int64_t m) {
    t_complex p = realToComplex(1.0, 0.0);
    for (int64_t k = 0; k < m; ++k)
        p = complexMultiply(p, complexAdd(e, realToComplex(-roots[2 * k], -roots[2 * k + 1])));
    return p;
}

void respscope_zpk_views(const t_respscope *x, const double *omega, int32_t n, double *magnitude,
                         double *phi) {
    const int64_t m = x->zpk_count - 1;
    // A negative gain is |gain| and a half-turn, taken as -pi as the coefficient form's
    // numerator angle takes it at frequency 0, so that both forms give the same views.
    const bool negative = x->gain < 0.0;
    const double gain = fabs(x->gain);
    for (int32_t i = 0; i < n; ++i) {
        const double w = omega[i];
        const t_complex e = realToComplex(cos(w), sin(w));
        const t_complex pz = respscope_root_product(e, x->zeros, m);
        const t_complex pp = respscope_root_product(e, x->poles, m);
        if (magnitude)
            magnitude[i] =
                gain * sqrt(pz.re * pz.re + pz.im * pz.im) / sqrt(pp.re * pp.re + pp.im * pp.im);
        if (phi) {
            phi[i] = m < 1 ? 0.0 : atan2(pz.im, pz.re) - atan2(pp.im, pp.re);
            if (negative)
                phi[i] -= respscope::kPi;
        }
    }
}
