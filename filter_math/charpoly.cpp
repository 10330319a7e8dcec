// Characteristic polynomial of a square matrix: the monic expansion of its eigenvalues.
#include "respscope/poly.h"

#include "ss_access.h"

int64_t filtermath_poly(const _matrix64 *m, _matrix64 *out) {
    if (m == nullptr || out == nullptr || m->columns != m->rows || m->rows < 0) {
        return -1;
    }
    const int32_t n = m->rows;
    if (n > 0 && (m->data == nullptr || int64_t{m->count} < int64_t{n} * n)) {
        return -1; // a square shape without the storage it claims
    }
    // Eigen copies m before out is touched, so out may be m itself.
    const complex64_list lambda = respscope_detail::block_eigenvalues(m->data, n, n);
    complex64_list c(static_cast<size_t>(n) + 1, complex64(0.0, 0.0));
    c[0] = 1.0;
    for (size_t j = 0; j < lambda.size(); ++j) {
        // Downwards in k, so that c[k] still holds its value from before lambda_j.
        for (size_t k = j + 1; k >= 1; --k) {
            c[k] -= lambda[j] * c[k - 1];
        }
    }
    matrix64_resize(out, 1, n + 1);
    for (int32_t k = 0; k <= n; ++k) {
        out->data[k] = c[static_cast<size_t>(k)].real();
    }
    return 0;
}
