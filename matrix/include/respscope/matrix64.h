// Dense row-major matrices of doubles on the host allocator.
// Element (row i, column j) is data[i * columns + j]. Status-returning calls give 0 or -1
// (shape mismatch, destination untouched). Destinations are brought to their shape as
// matrix64_resize does: storage of the right shape stays in place.
#pragma once
#include <stdint.h>
#include "respscope/export.h"

struct _matrix64 {
    int32_t columns;
    int32_t rows;
    int32_t count; // columns * rows whenever the shape is set
    double *data;  // null in a fresh record
};

#define RESPSCOPE_STATUS [[nodiscard]] RESPSCOPE_API int64_t

// A zero-filled record: no shape, null data.
RESPSCOPE_API _matrix64 *matrix64_new();
// Releases the storage (if any) and the record.
RESPSCOPE_API void matrix64_free(_matrix64 *m);
// Ensures the shape (columns x rows); same shape with storage: nothing changes.
RESPSCOPE_API void matrix64_resize(_matrix64 *m, int32_t columns, int32_t rows);
RESPSCOPE_API void matrix64_copy(_matrix64 *dst, const _matrix64 *src);
RESPSCOPE_API void matrix64_clear(_matrix64 *m);
RESPSCOPE_API double matrix64_get(const _matrix64 *m, int32_t column, int32_t row);
RESPSCOPE_API void matrix64_set(_matrix64 *m, int32_t column, int32_t row, double value);
RESPSCOPE_API void matrix64_identity(_matrix64 *m, int32_t n);
// dst <- transpose of src; src and dst must be different records.
RESPSCOPE_API void matrix64_transpose(const _matrix64 *src, _matrix64 *dst);
RESPSCOPE_API void matrix64_scale(_matrix64 *out, const _matrix64 *in, double factor);
RESPSCOPE_STATUS matrix64_add(_matrix64 *out, const _matrix64 *a, const _matrix64 *b);
RESPSCOPE_STATUS matrix64_subtract(_matrix64 *out, const _matrix64 *a, const _matrix64 *b);
// out <- a x b; out must differ from a and b.
RESPSCOPE_STATUS matrix64_multiply(_matrix64 *out, const _matrix64 *a, const _matrix64 *b, bool flag);
// out holds b x a written column by column (w = columns of a, h = rows of b).
RESPSCOPE_STATUS matrix64_multiply_correctly(_matrix64 *out, const _matrix64 *a, const _matrix64 *b);
// out <- a^-1 by LU with partial pivoting; out may be a.
RESPSCOPE_STATUS matrix64_inverse(_matrix64 *out, const _matrix64 *a);
// out <- a^-1 x b.
RESPSCOPE_STATUS matrix64_divide_left(_matrix64 *out, const _matrix64 *a, const _matrix64 *b, bool flag);
// out <- a x b^-1.
RESPSCOPE_STATUS matrix64_divide_right(_matrix64 *out, const _matrix64 *a, const _matrix64 *b);
