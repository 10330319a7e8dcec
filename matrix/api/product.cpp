// Shells of the matrix products: the ordinary row-major product and the column-by-column
// product b x a, both over the core kernel (core/product.cpp).
#include "respscope/matrix64.h"
#include "storage.h"

using namespace respscope::matrix;

namespace {

// Brings out to its shape (shape_columns x shape_rows, the same count as x.rows x y.columns)
// and fills its storage with x times y. When out is also an input, the result is built in
// scratch storage first (filling out in place would overwrite an operand before it is read)
// and then handed to out.
int64_t product_into(_matrix64 *out, bool aliased, int64_t shape_columns, int64_t shape_rows,
                     ConstView x, ConstView y) {
    if (!shape_in_range(shape_columns, shape_rows))
        return -1;
    _matrix64 scratch{};
    _matrix64 *target = aliased ? &scratch : out;
    if (!ensure_shape(target, static_cast<int32_t>(shape_columns),
                      static_cast<int32_t>(shape_rows)))
        return -1;
    multiply(View{target->data, x.rows, y.columns}, x, y);
    if (aliased)
        adopt_storage(out, &scratch);
    return 0;
}

} // namespace

// Unused: flag (accepted for callers that pass it; the product does not depend on it).
int64_t matrix64_multiply(_matrix64 *out, const _matrix64 *a, const _matrix64 *b, bool /*flag*/) {
    if (out == nullptr || !well_formed(a) || !well_formed(b) || a->columns != b->rows)
        return -1;
    return product_into(out, out == a || out == b, b->columns, a->rows, const_view(a),
                        const_view(b));
}

int64_t matrix64_multiply_correctly(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    if (out == nullptr || !well_formed(a) || !well_formed(b) || a->rows != b->columns)
        return -1;
    // With w = columns of a, h = rows of b and K = rows of a, data[i * h + j] is
    // sum_k a.data[k * w + i] * b.data[j * K + k]: element (j, i) of b x a, so the record
    // holds that product column after column. The storage is thus the row-major w x h
    // product of a transposed (element (i, k) at k * w + i) and b transposed (element (k, j)
    // at j * K + k), while the record's shape is w columns by h rows.
    const int64_t w = a->columns;
    const int64_t h = b->rows;
    const int64_t inner = a->rows;
    return product_into(out, out == a || out == b, w, h, ConstView{a->data, w, inner, 1, w},
                        ConstView{b->data, inner, h, 1, inner});
}
