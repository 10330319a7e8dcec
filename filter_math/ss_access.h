// Internal to the conversions back from state space: bounds-checked reads of a record's
// matrices and the eigenvalues of a row-major block.
#pragma once
#include <Eigen/Core>
#include <stdint.h>
#include "respscope/statespace.h"
#include "respscope/zpk.h"

namespace respscope_detail {

// Orders from kMaxOrder on would overflow the element count of an (n + 1) x (n + 1) record.
constexpr int32_t kMaxOrder = 46340;
// Order n of a state space: the size of the leading square block of A (min of its rows and
// columns); 0 for a null record, a null A, an A without the storage its shape claims, or an
// order from kMaxOrder on.
int32_t ss_order(const _statespace *ss);
// Data value `index` of m in storage order; 0.0 when m is null, has no storage or is too short.
double stored_value(const _matrix64 *m, int64_t index);
// A(r, c) of the leading square block, row-major with A's own row stride; 0.0 when absent.
double ss_a(const _statespace *ss, int32_t r, int32_t c);
// The eigenvalues of the n x n block at data (element (r, c) at data[r * stride + c]), by
// Eigen's EigenSolver without eigenvectors, in the solver's order. n = 0 gives none; when
// the solver fails (non-finite input) all n values are NaN.
complex64_list block_eigenvalues(const double *data, int32_t n, int32_t stride);
// The eigenvalues of a square Eigen matrix, likewise.
complex64_list eigenvalues_of(const Eigen::MatrixXd &m);

} // namespace respscope_detail
