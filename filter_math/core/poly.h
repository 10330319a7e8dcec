// Polynomials of the filter math core: expansion of roots, eigenvalues of a square block and
// the characteristic polynomial over them.
#pragma once
#include <vector>

#include "types.h"

namespace respscope::filtermath {

// The n + 1 coefficients of prod (x - r_j), leading 1 first, folding in one root at a time
// with the library's complex product.
complex64_list expand_roots(const complex64_list &roots);

// The eigenvalues of the square block m by Eigen's EigenSolver without eigenvectors, in the
// solver's order. An empty block gives none; when the solver fails (non-finite input) all
// values are NaN.
complex64_list eigenvalues(ConstView m);

// The real parts of prod (x - lambda_j) over eigenvalues(m), highest power first (1 first).
std::vector<double> characteristic_polynomial(ConstView m);

} // namespace respscope::filtermath
