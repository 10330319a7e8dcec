// Polynomial expansion of a list of roots, and zeros-poles-gain to coefficient arrays.
#include "respscope/poly.h"

#include "vantro/memory.h"

void filtermath_poly(const complex64_list &roots, complex64_list &coef) {
    const size_t n = roots.size();
    coef.assign(n + 1, complex64(0.0, 0.0));
    coef[0] = complex64(1.0, 0.0);
    // Fold in one root at a time: (x - r) times the polynomial so far. Running k downwards lets
    // each coef[k - 1] still hold its value from before this root.
    for (size_t j = 0; j < n; ++j)
        for (size_t k = j + 1; k >= 1; --k)
            coef[k] -= filtermath_product(roots[j], coef[k - 1]);
}

namespace {
// A new host block of the real parts of coef, each multiplied by scale.
double *real_parts(const complex64_list &coef, double scale) {
    double *out = static_cast<double *>(
        sysmem_newptr(static_cast<long>(coef.size() * sizeof(double))));
    for (size_t k = 0; k < coef.size(); ++k)
        out[k] = coef[k].real() * scale;
    return out;
}
} // namespace

void filtermath_zpk2tf(const t_zpk *zpk, t_symbol * /*topology*/, double **num,
                       int64_t *num_count, double **den, int64_t *den_count) {
    if (zpk == nullptr || num == nullptr || num_count == nullptr || den == nullptr ||
        den_count == nullptr) {
        return;
    }
    complex64_list b, a;
    filtermath_poly(zpk->zeros, b);
    filtermath_poly(zpk->poles, a);
    *num_count = static_cast<int64_t>(b.size());
    *den_count = static_cast<int64_t>(a.size());
    // The gain scales the numerator only, so den[0] stays 1.
    *num = real_parts(b, zpk->gain);
    *den = real_parts(a, 1.0);
}
