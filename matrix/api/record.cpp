// Shells of the record calls: creation, release, shape, copy, clear, element access, identity
// and transpose, on the host allocator; the storage helpers of storage.h.
#include <limits>
#include <utility>

#include "storage.h"
#include "respscope/matrix64.h"
#include "vantro/memory.h"

namespace respscope::matrix {

bool ensure_shape(_matrix64 *m, int32_t columns, int32_t rows) {
    // A malformed destination is refused too: its storage may not be a host block of its count.
    if (!well_formed(m) || !shape_in_range(columns, rows))
        return false;
    const int64_t count = int64_t{columns} * rows;
    if (m->columns == columns && m->rows == rows && m->count == count && m->data != nullptr)
        return true;
    const long bytes = static_cast<long>(count * static_cast<int64_t>(sizeof(double)));
    void *storage =
        m->data != nullptr ? sysmem_resizeptrclear(m->data, bytes) : sysmem_newptrclear(bytes);
    // A refused request leaves the old block, and so the whole record, as it was.
    if (storage == nullptr)
        return false;
    m->data = static_cast<double *>(storage);
    m->columns = columns;
    m->rows = rows;
    m->count = static_cast<int32_t>(count);
    return true;
}

void adopt_storage(_matrix64 *dst, _matrix64 *scratch) {
    sysmem_freeptr(dst->data);
    *dst = *scratch;
    *scratch = _matrix64{};
}

} // namespace respscope::matrix

using namespace respscope::matrix;

_matrix64 *matrix64_new() {
    return static_cast<_matrix64 *>(sysmem_newptrclear(sizeof(_matrix64)));
}

void matrix64_free(_matrix64 *m) {
    if (m == nullptr)
        return;
    if (m->data != nullptr)
        sysmem_freeptr(m->data);
    sysmem_freeptr(m);
}

void matrix64_resize(_matrix64 *m, int32_t columns, int32_t rows) {
    if (m == nullptr)
        return;
    (void)ensure_shape(m, columns, rows);
}

void matrix64_copy(_matrix64 *dst, const _matrix64 *src) {
    if (dst == nullptr || dst == src || !well_formed(src))
        return;
    if (!ensure_shape(dst, src->columns, src->rows))
        return;
    const int64_t n = element_count(src);
    const double *s = src->data;
    double *d = dst->data;
    for (int64_t k = 0; k < n; ++k)
        d[k] = s[k];
}

void matrix64_clear(_matrix64 *m) {
    if (!well_formed(m))
        return;
    const int64_t n = element_count(m);
    double *d = m->data;
    for (int64_t k = 0; k < n; ++k)
        d[k] = 0.0;
}

namespace {
bool in_shape(const _matrix64 *m, int32_t column, int32_t row) {
    return well_formed(m) && column >= 0 && column < m->columns && row >= 0 && row < m->rows;
}
} // namespace

double matrix64_get(const _matrix64 *m, int32_t column, int32_t row) {
    if (!in_shape(m, column, row))
        return std::numeric_limits<double>::quiet_NaN();
    return m->data[int64_t{row} * m->columns + column];
}

void matrix64_set(_matrix64 *m, int32_t column, int32_t row, double value) {
    if (!in_shape(m, column, row))
        return;
    m->data[int64_t{row} * m->columns + column] = value;
}

void matrix64_identity(_matrix64 *m, int32_t n) {
    if (m == nullptr || !ensure_shape(m, n, n))
        return;
    matrix64_clear(m);
    for (int64_t k = 0; k < n; ++k)
        m->data[k * (int64_t{n} + 1)] = 1.0;
}

void matrix64_transpose(const _matrix64 *src, _matrix64 *dst) {
    if (dst == nullptr || !well_formed(src))
        return;
    const int32_t w = src->columns;
    const int32_t h = src->rows;
    if (dst != src) {
        if (!ensure_shape(dst, h, w))
            return;
        transpose(view(dst), const_view(src));
        return;
    }
    // The same record on both sides: a vector or an empty record only swaps its shape, a
    // square one swaps across the diagonal, any other goes through scratch storage.
    if (w <= 1 || h <= 1) {
        std::swap(dst->columns, dst->rows);
    } else if (w == h) {
        transpose_square(dst->data, w);
    } else {
        _matrix64 scratch{};
        if (!ensure_shape(&scratch, h, w))
            return;
        transpose(view(&scratch), const_view(src));
        adopt_storage(dst, &scratch);
    }
}
