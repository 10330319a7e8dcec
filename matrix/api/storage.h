// Shell side of the matrix library: the record invariant, shape ensuring on the host allocator,
// the scratch records used when a destination aliases an input, and records seen as core views.
#pragma once
#include "respscope/matrix64.h"
#include <stdint.h>

#include "dense.h"

namespace respscope::matrix {

// Largest element count a record can hold: counts are signed 32-bit.
constexpr int64_t kMaxCount = INT32_MAX;

// True when columns x rows is a shape the library can represent (non-negative, count fits).
inline bool shape_in_range(int64_t columns, int64_t rows) {
    return columns >= 0 && rows >= 0 && columns * rows <= kMaxCount;
}

// True for a record the library can read: non-null, shape in range, count = columns x rows,
// storage present whenever there are elements. A fresh record (0 x 0, null data) qualifies.
inline bool well_formed(const _matrix64 *m) {
    return m != nullptr && shape_in_range(m->columns, m->rows) &&
           int64_t{m->columns} * m->rows == m->count && (m->data != nullptr || m->count == 0);
}

inline int64_t element_count(const _matrix64 *m) {
    return int64_t{m->columns} * m->rows;
}

// Brings m to columns x rows as matrix64_resize documents. Returns false, leaving m as it
// was, when m is null or malformed, the shape is out of range or the host allocator gives no
// storage.
bool ensure_shape(_matrix64 *m, int32_t columns, int32_t rows);

// Hands the storage and shape of a scratch record (on the caller's stack) to dst and
// releases what dst held: how an aliased result reaches its destination.
void adopt_storage(_matrix64 *dst, _matrix64 *scratch);

// A well-formed record as a read-only row-major view, and as a destination.
inline ConstView const_view(const _matrix64 *m) {
    return row_major(m->data, m->rows, m->columns);
}
inline View view(_matrix64 *m) {
    return View{m->data, m->rows, m->columns};
}

} // namespace respscope::matrix
