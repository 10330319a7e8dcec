// Polynomial expansion of roots and of a matrix's eigenvalues, and zeros-poles-gain to coefficients.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/matrix64.h"
#include "respscope/zpk.h"
#include "vantro/symbol.h"

// coef <- the n + 1 coefficients of prod (x - r_j), leading 1 first.
RESPSCOPE_API void filtermath_poly(const complex64_list &roots, complex64_list &coef);
// out <- characteristic polynomial of the square matrix m (1 column, n + 1 rows, real parts).
// -1 when m is not square (out untouched).
[[nodiscard]] RESPSCOPE_API int64_t filtermath_poly(const _matrix64 *m, _matrix64 *out);
// Numerator (gain-scaled) and denominator coefficients of the record, index k multiplying z^-k.
// The arrays come from the host allocator and belong to the caller. `topology` is not read.
RESPSCOPE_API void filtermath_zpk2tf(const t_zpk *zpk, t_symbol *topology, double **num,
                                     int64_t *num_count, double **den, int64_t *den_count);
