// Compiled by the matrix_status_* tests, never linked: with DROP = 0 every status is kept and
// the file compiles cleanly; with DROP = k the k-th call drops its status, which must draw
// the compiler's nodiscard diagnostic.
#include "respscope/matrix64.h"

#ifndef DROP
#define DROP 0
#endif

static void keep(int64_t status) {
    (void)status;
}

void calls(_matrix64 *o, const _matrix64 *a, const _matrix64 *b) {
#if DROP == 1
    matrix64_add(o, a, b);
#else
    keep(matrix64_add(o, a, b));
#endif
#if DROP == 2
    matrix64_subtract(o, a, b);
#else
    keep(matrix64_subtract(o, a, b));
#endif
#if DROP == 3
    matrix64_multiply(o, a, b, false);
#else
    keep(matrix64_multiply(o, a, b, false));
#endif
#if DROP == 4
    matrix64_multiply_correctly(o, a, b);
#else
    keep(matrix64_multiply_correctly(o, a, b));
#endif
#if DROP == 5
    matrix64_inverse(o, a);
#else
    keep(matrix64_inverse(o, a));
#endif
#if DROP == 6
    matrix64_divide_left(o, a, b, false);
#else
    keep(matrix64_divide_left(o, a, b, false));
#endif
#if DROP == 7
    matrix64_divide_right(o, a, b);
#else
    keep(matrix64_divide_right(o, a, b));
#endif
}
