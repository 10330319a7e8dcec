// Polynomial expansion of roots and of a matrix's eigenvalues, and zeros-poles-gain to coefficients.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/matrix64.h"
#include "respscope/zpk.h"
#include "vantro/symbol.h"

// coef <- the n + 1 coefficients of prod (x - r_j), leading 1 first (what it held is
// discarded); roots is only read and must be another list.
RESPSCOPE_API void filtermath_poly(const complex64_list &roots, complex64_list &coef);
// out <- the characteristic polynomial prod (x - lambda_j) of the n x n matrix m, over its
// eigenvalues (Eigen's EigenSolver, in the solver's order): 1 column, n + 1 rows, highest
// power first, out[0] = 1, real parts only. out is brought to that shape (storage of that
// shape stays in place) and may be m itself; a 0 x 0 m gives (1). Returns 0, or -1 (out
// untouched) when m or out is null, m is not square, or m lacks the storage of its shape.
[[nodiscard]] RESPSCOPE_API int64_t filtermath_poly(const _matrix64 *m, _matrix64 *out);
// Numerator (gain-scaled) and denominator coefficients of the record, index k multiplying z^-k.
// The arrays come from the host allocator and belong to the caller. `topology` is not read.
// A null record or place does nothing (no place is written).
RESPSCOPE_API void filtermath_zpk2tf(const t_zpk *zpk, t_symbol *topology, double **num,
                                     int64_t *num_count, double **den, int64_t *den_count);
