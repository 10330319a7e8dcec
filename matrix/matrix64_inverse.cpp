// Inverse of a square matrix by LU decomposition with partial pivoting (Eigen), and the
// left and right divisions built on it.
#include <Eigen/Dense>

#include "matrix64_storage.h"
#include "respscope/matrix64.h"

using namespace respscope::matrix_detail;

int64_t matrix64_inverse(_matrix64 *out, const _matrix64 *a) {
    if (out == nullptr || !well_formed(a) || a->columns != a->rows)
        return -1;
    const int32_t n = a->columns;
    if (n == 0)
        return ensure_shape(out, 0, 0) ? 0 : -1;
    // Eigen reports a failed allocation of its working matrices with std::bad_alloc, its only
    // exception; it must not cross this C-style interface, so it becomes a status of -1.
    try {
        using RowMajorMatrix =
            Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
        // The decomposition copies a into its own (column-major) matrix, and the inverse is
        // complete before out is touched: out may be a.
        const Eigen::PartialPivLU<Eigen::MatrixXd> lu(
            Eigen::Map<const RowMajorMatrix>(a->data, n, n));
        const Eigen::MatrixXd inverse = lu.inverse();
        if (!ensure_shape(out, n, n))
            return -1;
        Eigen::Map<RowMajorMatrix>(out->data, n, n) = inverse;
        return 0;
    } catch (...) {
        return -1;
    }
}

namespace {

// out <- left x right with the left (or right) factor replaced by its inverse, through a
// temporary record that is released on every path.
int64_t divide(_matrix64 *out, const _matrix64 *left, const _matrix64 *right, bool invert_left,
               bool flag) {
    _matrix64 *inverse = matrix64_new();
    if (inverse == nullptr)
        return -1;
    int64_t status = matrix64_inverse(inverse, invert_left ? left : right);
    if (status == 0)
        status = invert_left ? matrix64_multiply(out, inverse, right, flag)
                             : matrix64_multiply(out, left, inverse, flag);
    matrix64_free(inverse);
    return status;
}

} // namespace

int64_t matrix64_divide_left(_matrix64 *out, const _matrix64 *a, const _matrix64 *b, bool flag) {
    // Shapes are checked first so that a mismatch costs no decomposition.
    if (out == nullptr || !well_formed(a) || !well_formed(b))
        return -1;
    if (a->columns != a->rows || a->rows != b->rows)
        return -1;
    return divide(out, a, b, true, flag);
}

int64_t matrix64_divide_right(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    if (out == nullptr || !well_formed(a) || !well_formed(b))
        return -1;
    if (b->columns != b->rows || b->rows != a->columns)
        return -1;
    return divide(out, a, b, false, false);
}
