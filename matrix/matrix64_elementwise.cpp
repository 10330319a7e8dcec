// Element-wise operations: scaling, sum and difference. Each is one pass in storage order,
// so the destination may be any of the inputs.
#include "matrix64_storage.h"
#include "respscope/matrix64.h"

using namespace respscope::matrix_detail;

void matrix64_scale(_matrix64 *out, const _matrix64 *in, double factor) {
    if (out == nullptr || !well_formed(in))
        return;
    // When out is in, the shape already matches, so the storage stays in place and the input is
    // still intact for the loop.
    if (!ensure_shape(out, in->columns, in->rows))
        return;
    const int64_t n = element_count(in);
    const double *x = in->data;
    double *y = out->data;
    for (int64_t k = 0; k < n; ++k)
        y[k] = x[k] * factor;
}

namespace {
template <class Op> int64_t combine(_matrix64 *out, const _matrix64 *a, const _matrix64 *b, Op op) {
    if (out == nullptr || !well_formed(a) || !well_formed(b))
        return -1;
    // Both dimensions must agree, not just the count: 2 x 3 and 3 x 2 each hold six elements but
    // are refused, before out is touched.
    if (a->columns != b->columns || a->rows != b->rows)
        return -1;
    if (!ensure_shape(out, a->columns, a->rows))
        return -1;
    const int64_t n = element_count(a);
    const double *x = a->data;
    const double *y = b->data;
    // Fetched only after ensure_shape, since a change of shape may move out's storage.
    double *z = out->data;
    for (int64_t k = 0; k < n; ++k)
        z[k] = op(x[k], y[k]);
    return 0;
}
} // namespace

int64_t matrix64_add(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    return combine(out, a, b, [](double x, double y) { return x + y; });
}

int64_t matrix64_subtract(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    // Operand order matters here: combine passes a's element as x and b's as y.
    return combine(out, a, b, [](double x, double y) { return x - y; });
}
