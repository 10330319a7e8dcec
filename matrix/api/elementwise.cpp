// Shells of the element-wise calls: scaling, sum and difference. Each is one pass in storage
// order, so the destination may be any of the inputs.
#include "storage.h"
#include "respscope/matrix64.h"

using namespace respscope::matrix;

void matrix64_scale(_matrix64 *out, const _matrix64 *in, double factor) {
    if (out == nullptr || !well_formed(in))
        return;
    if (!ensure_shape(out, in->columns, in->rows))
        return;
    scale(out->data, in->data, element_count(in), factor);
}

namespace {
// The shape checks of a sum or difference, then kernel(out, a, b, count).
template <class Kernel>
int64_t combine(_matrix64 *out, const _matrix64 *a, const _matrix64 *b, Kernel kernel) {
    if (out == nullptr || !well_formed(a) || !well_formed(b))
        return -1;
    if (a->columns != b->columns || a->rows != b->rows)
        return -1;
    if (!ensure_shape(out, a->columns, a->rows))
        return -1;
    kernel(out->data, a->data, b->data, element_count(a));
    return 0;
}
} // namespace

int64_t matrix64_add(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    return combine(out, a, b, add);
}

int64_t matrix64_subtract(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    return combine(out, a, b, subtract);
}
