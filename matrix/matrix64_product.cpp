// Matrix products: the ordinary row-major product and the column-by-column product b x a.
#include "matrix64_storage.h"
#include "respscope/matrix64.h"

using namespace respscope::matrix_detail;

namespace {

// An operand read through strides: element (r, c) is p[r * row_step + c * column_step].
struct Strided {
    const double *p;
    int64_t row_step, column_step;
};

// Both kernels fill z (rows x columns, row-major) with x (rows x inner) times y (inner x
// columns), every element summing its products in increasing k starting from 0.0; they
// differ only in the order in which they visit the elements.

// For y with contiguous rows: row i accumulates x(i, k) times row k of y for increasing k,
// the inner loop running over contiguous doubles of y and z. z never shares storage with an
// operand (an aliased destination gets scratch storage), which the restrict qualifiers
// tell the compiler so that it vectorises the inner loop without overlap checks.
void product_by_rows(double *z, int64_t rows, int64_t columns, int64_t inner, Strided x,
                     Strided y) {
    for (int64_t i = 0; i < rows; ++i) {
        double *zi = z + i * columns;
        for (int64_t j = 0; j < columns; ++j)
            zi[j] = 0.0;
        for (int64_t k = 0; k < inner; ++k) {
            const double xik = x.p[i * x.row_step + k * x.column_step];
            const double *__restrict yk = y.p + k * y.row_step;
            double *__restrict zr = zi;
            for (int64_t j = 0; j < columns; ++j)
                zr[j] += xik * yk[j];
        }
    }
}

// For y with contiguous columns (row_step 1): dot products along y's columns, four
// elements of a row of z at a time so that four independent sums are in flight.
void product_by_dots(double *z, int64_t rows, int64_t columns, int64_t inner, Strided x,
                     Strided y) {
    constexpr int64_t kLanes = 4;
    for (int64_t i = 0; i < rows; ++i) {
        const double *xi = x.p + i * x.row_step;
        double *zi = z + i * columns;
        int64_t j = 0;
        for (; j + kLanes <= columns; j += kLanes) {
            const double *yj = y.p + j * y.column_step;
            double sum[kLanes] = {0.0, 0.0, 0.0, 0.0};
            for (int64_t k = 0; k < inner; ++k) {
                const double xik = xi[k * x.column_step];
                for (int64_t t = 0; t < kLanes; ++t)
                    sum[t] += xik * yj[t * y.column_step + k];
            }
            for (int64_t t = 0; t < kLanes; ++t)
                zi[j + t] = sum[t];
        }
        for (; j < columns; ++j) {
            const double *yj = y.p + j * y.column_step;
            double sum = 0.0;
            for (int64_t k = 0; k < inner; ++k)
                sum += xi[k * x.column_step] * yj[k];
            zi[j] = sum;
        }
    }
}

// Brings out to its shape (shape_columns x shape_rows, the same count as rows x columns) and
// fills its storage with x times y. When out is also an input, the result is built in
// scratch storage first (filling out in place would overwrite an operand before it is read)
// and then handed to out.
int64_t product_into(_matrix64 *out, bool aliased, int64_t shape_columns, int64_t shape_rows,
                     int64_t rows, int64_t columns, int64_t inner, Strided x, Strided y) {
    if (!shape_in_range(shape_columns, shape_rows))
        return -1;
    _matrix64 scratch{};
    _matrix64 *target = aliased ? &scratch : out;
    if (!ensure_shape(target, static_cast<int32_t>(shape_columns),
                      static_cast<int32_t>(shape_rows)))
        return -1;
    // The callers' y has unit column step (ordinary product) or unit row step (the
    // column-by-column product reads b transposed).
    if (y.column_step == 1)
        product_by_rows(target->data, rows, columns, inner, x, y);
    else
        product_by_dots(target->data, rows, columns, inner, x, y);
    if (aliased)
        adopt_storage(out, &scratch);
    return 0;
}

} // namespace

int64_t matrix64_multiply(_matrix64 *out, const _matrix64 *a, const _matrix64 *b, bool flag) {
    (void)flag; // accepted for callers that pass it; the product does not depend on it
    if (out == nullptr || !well_formed(a) || !well_formed(b) || a->columns != b->rows)
        return -1;
    const int64_t inner = a->columns;
    return product_into(out, out == a || out == b, b->columns, a->rows, a->rows, b->columns, inner,
                        Strided{a->data, inner, 1}, Strided{b->data, b->columns, 1});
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
    return product_into(out, out == a || out == b, w, h, w, h, inner, Strided{a->data, 1, w},
                        Strided{b->data, 1, inner});
}
