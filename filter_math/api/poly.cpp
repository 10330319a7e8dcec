// Shells of the polynomial expansions (core/poly.cpp): of roots, of a matrix record's
// eigenvalues, and of a zeros-poles-gain record into host blocks of coefficients.
#include "respscope/poly.h"

#include "poly.h"
#include "vantro/memory.h"

using namespace respscope::filtermath;

void filtermath_poly(const complex64_list &roots, complex64_list &coef) {
    coef = expand_roots(roots);
}

int64_t filtermath_poly(const _matrix64 *m, _matrix64 *out) {
    if (m == nullptr || out == nullptr || m->columns != m->rows || m->rows < 0) {
        return -1;
    }
    const int32_t n = m->rows;
    if (n > 0 && (m->data == nullptr || int64_t{m->count} < int64_t{n} * n)) {
        return -1; // a square shape without the storage it claims
    }
    // The coefficients are complete before out is touched, so out may be m itself.
    const std::vector<double> c =
        characteristic_polynomial(respscope::matrix::row_major(m->data, n, n));
    matrix64_resize(out, 1, n + 1);
    for (int32_t k = 0; k <= n; ++k) {
        out->data[k] = c[static_cast<size_t>(k)];
    }
    return 0;
}

namespace {
// A new host block of the real parts of coef, each multiplied by scale.
double *real_parts(const complex64_list &coef, double scale) {
    double *out =
        static_cast<double *>(sysmem_newptr(static_cast<long>(coef.size() * sizeof(double))));
    for (size_t k = 0; k < coef.size(); ++k)
        out[k] = coef[k].real() * scale;
    return out;
}
} // namespace

// Unused: topology (the coefficients do not depend on it).
void filtermath_zpk2tf(const t_zpk *zpk, t_symbol * /*topology*/, double **num, int64_t *num_count,
                       double **den, int64_t *den_count) {
    if (zpk == nullptr || num == nullptr || num_count == nullptr || den == nullptr ||
        den_count == nullptr) {
        return;
    }
    const complex64_list b = expand_roots(zpk->zeros);
    const complex64_list a = expand_roots(zpk->poles);
    *num_count = static_cast<int64_t>(b.size());
    *den_count = static_cast<int64_t>(a.size());
    // The gain scales the numerator only, so den[0] stays 1.
    *num = real_parts(b, zpk->gain);
    *den = real_parts(a, 1.0);
}
