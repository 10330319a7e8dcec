// The zeros-poles-gain form of the frequency views: products over the roots at each point,
// built with the library's complex helpers.
#include <math.h>

#include "respscope/complex.h"
#include "respscope/constants.h"
#include "respscope_views.h"

namespace {

// Product of (e - r_k) over the first m interleaved roots, built in order of k with the
// complex helpers; m < 1 gives 1.
t_complex root_product(t_complex e, const double *roots, int64_t m) {
    t_complex p = realToComplex(1.0, 0.0);
    for (int64_t k = 0; k < m; ++k)
        p = complexMultiply(p, complexAdd(e, realToComplex(-roots[2 * k], -roots[2 * k + 1])));
    return p;
}

} // namespace

void respscope_zpk_views(const double *zeros, const double *poles, int64_t zpk_count, double gain,
                         const double *omega, int32_t n, double *magnitude, double *phi) {
    const int64_t m = zpk_count - 1;
    // A negative gain is |gain| and a half-turn, taken as -pi as the coefficient form's
    // numerator angle takes it at frequency 0, so that both forms give the same views.
    const bool negative = gain < 0.0;
    const double modulus = fabs(gain);
    for (int32_t i = 0; i < n; ++i) {
        const double w = omega[i];
        const t_complex e = realToComplex(cos(w), sin(w));
        const t_complex pz = root_product(e, zeros, m);
        const t_complex pp = root_product(e, poles, m);
        if (magnitude)
            magnitude[i] =
                modulus * sqrt(pz.re * pz.re + pz.im * pz.im) / sqrt(pp.re * pp.re + pp.im * pp.im);
        if (phi) {
            phi[i] = m < 1 ? 0.0 : atan2(pz.im, pz.re) - atan2(pp.im, pp.re);
            if (negative)
                phi[i] -= respscope::kPi;
        }
    }
}
