// Dense row-major matrices of doubles on the host allocator.
// For a tour of how the filter math uses them, read the design tool's chain,
// tools/design/design_chain.cpp.
// Element (row i, column j) is data[i * columns + j]. Status-returning calls give 0 or -1
// (shape mismatch, destination untouched). Destinations are brought to their shape as
// matrix64_resize does: storage of the right shape stays in place.
//
// Range: a shape is representable when columns >= 0, rows >= 0 and columns * rows fits a
// signed 32-bit count. A record is well formed when its shape is representable, count is
// columns * rows and data is non-null whenever count > 0 (a fresh record qualifies). Calls
// treat an unrepresentable requested or resulting shape, a null or malformed record, and a
// refused host allocation alike: status functions return -1 and void functions do nothing,
// and in both cases every record is left as it was. matrix64_get gives NaN for an index
// outside the shape, matrix64_set ignores it. Non-finite values pass through as computed.
// The library keeps no state; each record belongs to its caller.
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

// A zero-filled record: no shape, null data. The caller owns it (matrix64_free).
RESPSCOPE_API _matrix64 *matrix64_new();
// Releases the storage (if any) and the record; null is ignored.
RESPSCOPE_API void matrix64_free(_matrix64 *m);
// Ensures the shape (columns x rows); same shape with storage: nothing changes. A new shape
// resizes the storage (contents then unspecified) and sets columns, rows and count.
RESPSCOPE_API void matrix64_resize(_matrix64 *m, int32_t columns, int32_t rows);
// dst <- src, shape and elements; copying a record onto itself changes nothing.
RESPSCOPE_API void matrix64_copy(_matrix64 *dst, const _matrix64 *src);
// Sets every element to 0.0; the shape is unchanged.
RESPSCOPE_API void matrix64_clear(_matrix64 *m);
// The element in row `row`, column `column` (column first); NaN outside the shape.
RESPSCOPE_API double matrix64_get(const _matrix64 *m, int32_t column, int32_t row);
// Stores value in row `row`, column `column` (column first); ignored outside the shape.
RESPSCOPE_API void matrix64_set(_matrix64 *m, int32_t column, int32_t row, double value);
// m <- the n x n identity (all elements written).
RESPSCOPE_API void matrix64_identity(_matrix64 *m, int32_t n);
// dst <- transpose of src (source first). Callers pass two different records; the same
// record on both sides is transposed correctly too.
RESPSCOPE_API void matrix64_transpose(const _matrix64 *src, _matrix64 *dst);
// out <- in x factor, element by element; out may be in.
RESPSCOPE_API void matrix64_scale(_matrix64 *out, const _matrix64 *in, double factor);
// out <- a + b element by element; -1 when a and b differ in shape. out may be a or b.
RESPSCOPE_STATUS matrix64_add(_matrix64 *out, const _matrix64 *a, const _matrix64 *b);
// out <- a - b element by element; -1 when a and b differ in shape. out may be a or b.
RESPSCOPE_STATUS matrix64_subtract(_matrix64 *out, const _matrix64 *a, const _matrix64 *b);
// out <- a x b (rows of a by columns of b); -1 when columns of a != rows of b. Each element
// sums its products in increasing k. flag does not change the result. out should differ
// from a and b; if it does not, the result is built in new storage that replaces out's.
RESPSCOPE_STATUS matrix64_multiply(_matrix64 *out, const _matrix64 *a, const _matrix64 *b,
                                   bool flag);
// out holds b x a written column by column (w = columns of a, h = rows of b): out has w
// columns and h rows and data[i * h + j] = element (j, i) of b x a. -1 when rows of a !=
// columns of b. Aliasing as matrix64_multiply.
RESPSCOPE_STATUS matrix64_multiply_correctly(_matrix64 *out, const _matrix64 *a,
                                             const _matrix64 *b);
// out <- a^-1 by LU with partial pivoting; out may be a. -1 when a is not square or the
// working matrices cannot be allocated. A singular a is not detected: status 0, elements
// non-finite or meaningless.
RESPSCOPE_STATUS matrix64_inverse(_matrix64 *out, const _matrix64 *a);
// out <- a^-1 x b; -1 when a is not square or its order != rows of b. Uses and releases one
// temporary record. flag does not change the result. out may be a or b.
RESPSCOPE_STATUS matrix64_divide_left(_matrix64 *out, const _matrix64 *a, const _matrix64 *b,
                                      bool flag);
// out <- a x b^-1; -1 when b is not square or its order != columns of a. Uses and releases
// one temporary record. out may be a or b.
RESPSCOPE_STATUS matrix64_divide_right(_matrix64 *out, const _matrix64 *a, const _matrix64 *b);
