// Matrix products: the ordinary row-major product and the column-by-column product b x a.
#include "matrix64_storage.h"
#include "respscope/matrix64.h"

using namespace respscope::matrix_detail;

namespace {

// Runs fill(target) on out, or on scratch storage when out is also an input (filling out in
// place would overwrite an operand before it is read), and hands the result to out.
template <class Fill>
int64_t compute_into(_matrix64 *out, bool aliased, int32_t columns, int32_t rows, Fill fill) {
    _matrix64 scratch{};
    _matrix64 *target = aliased ? &scratch : out;
    if (!ensure_shape(target, columns, rows)) return -1;
    fill(target->data);
    if (aliased) adopt_storage(out, &scratch);
    return 0;
}

} // namespace

int64_t matrix64_multiply(_matrix64 *out, const _matrix64 *a, const _matrix64 *b, bool flag) {
    (void)flag; // accepted for callers that pass it; the product does not depend on it
    if (out == nullptr || !well_formed(a) || !well_formed(b)) return -1;
    if (a->columns != b->rows) return -1;
    const int64_t rows = a->rows;
    const int64_t inner = a->columns;
    const int64_t columns = b->columns;
    if (!shape_in_range(columns, rows)) return -1;
    const double *x = a->data;
    const double *y = b->data;
    // Row i of out accumulates a(i, k) x row k of b for increasing k: every element still
    // sums its products in increasing k, and the inner loop runs over contiguous doubles.
    return compute_into(out, out == a || out == b, static_cast<int32_t>(columns),
                        static_cast<int32_t>(rows), [&](double *z) {
                            for (int64_t i = 0; i < rows; ++i) {
                                double *zi = z + i * columns;
                                for (int64_t j = 0; j < columns; ++j) zi[j] = 0.0;
                                for (int64_t k = 0; k < inner; ++k) {
                                    const double xik = x[i * inner + k];
                                    const double *yk = y + k * columns;
                                    for (int64_t j = 0; j < columns; ++j) zi[j] += xik * yk[j];
                                }
                            }
                        });
}

int64_t matrix64_multiply_correctly(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    if (out == nullptr || !well_formed(a) || !well_formed(b)) return -1;
    const int64_t w = a->columns;
    const int64_t h = b->rows;
    const int64_t inner = a->rows;
    if (inner != b->columns) return -1;
    if (!shape_in_range(w, h)) return -1;
    const double *x = a->data;
    const double *y = b->data;
    // data[i * h + j] is element (j, i) of b x a: the product stored column after column.
    return compute_into(out, out == a || out == b, static_cast<int32_t>(w),
                        static_cast<int32_t>(h), [&](double *z) {
                            for (int64_t i = 0; i < w; ++i) {
                                double *zi = z + i * h;
                                for (int64_t j = 0; j < h; ++j) zi[j] = 0.0;
                                for (int64_t k = 0; k < inner; ++k) {
                                    const double xki = x[k * w + i];
                                    for (int64_t j = 0; j < h; ++j) zi[j] += xki * y[j * inner + k];
                                }
                            }
                        });
}
