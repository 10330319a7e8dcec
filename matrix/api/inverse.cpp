// Shells of the inverse of a square matrix (core/inverse.cpp) and of the left and right
// divisions built on it.
#include "respscope/matrix64.h"
#include "storage.h"

using namespace respscope::matrix;

int64_t matrix64_inverse(_matrix64 *out, const _matrix64 *a) {
    if (out == nullptr || !well_formed(a) || a->columns != a->rows)
        return -1;
    const int32_t n = a->columns;
    if (n == 0)
        return ensure_shape(out, 0, 0) ? 0 : -1;
    // The inverse is complete before out is touched: out may be a, and a refusal leaves it.
    Dense inverse;
    if (!invert(const_view(a), inverse) || !ensure_shape(out, n, n))
        return -1;
    const int64_t count = element_count(out);
    for (int64_t k = 0; k < count; ++k)
        out->data[k] = inverse.data[static_cast<std::size_t>(k)];
    return 0;
}

namespace {

// out <- left x right with the left (or right) factor replaced by its inverse, through a
// temporary record that is released on every path.
int64_t divide(_matrix64 *out, const _matrix64 *left, const _matrix64 *right, bool invert_left) {
    _matrix64 *inverse = matrix64_new();
    if (inverse == nullptr)
        return -1;
    int64_t status = matrix64_inverse(inverse, invert_left ? left : right);
    if (status == 0)
        status = invert_left ? matrix64_multiply(out, inverse, right, false)
                             : matrix64_multiply(out, left, inverse, false);
    matrix64_free(inverse);
    return status;
}

} // namespace

// Unused: flag (the product it is passed to does not depend on it).
int64_t matrix64_divide_left(_matrix64 *out, const _matrix64 *a, const _matrix64 *b,
                             bool /*flag*/) {
    // Shapes are checked first so that a mismatch costs no decomposition.
    if (out == nullptr || !well_formed(a) || !well_formed(b))
        return -1;
    if (a->columns != a->rows || a->rows != b->rows)
        return -1;
    return divide(out, a, b, true);
}

int64_t matrix64_divide_right(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    if (out == nullptr || !well_formed(a) || !well_formed(b))
        return -1;
    if (b->columns != b->rows || b->rows != a->columns)
        return -1;
    return divide(out, a, b, false);
}
