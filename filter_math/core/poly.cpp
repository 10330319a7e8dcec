// Expansion of roots, eigenvalues and the characteristic polynomial (poly.h).
#include "poly.h"

#include <Eigen/Eigenvalues>
#include <limits>

#include "complex_order.h"

namespace respscope::filtermath {

complex64_list expand_roots(const complex64_list &roots) {
    const size_t n = roots.size();
    complex64_list coef(n + 1, complex64(0.0, 0.0));
    coef[0] = complex64(1.0, 0.0);
    // (x - r) times the polynomial so far. Running k downwards lets each coef[k - 1] still
    // hold its value from before this root.
    for (size_t j = 0; j < n; ++j)
        for (size_t k = j + 1; k >= 1; --k)
            coef[k] -= product(roots[j], coef[k - 1]);
    return coef;
}

complex64_list eigenvalues(ConstView m) {
    const Eigen::Index n = m.rows;
    if (m.data == nullptr || n <= 0 || m.columns != n) {
        return complex64_list();
    }
    Eigen::MatrixXd copy(n, n);
    for (Eigen::Index r = 0; r < n; ++r) {
        for (Eigen::Index c = 0; c < n; ++c) {
            copy(r, c) = m(r, c);
        }
    }
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(copy, false);
    if (solver.info() != Eigen::Success) {
        // Non-finite input: the solver stops early and leaves its values partly unset, so the
        // whole set is reported as not finite rather than read.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return complex64_list(static_cast<size_t>(n), complex64(nan, nan));
    }
    const Eigen::VectorXcd &values = solver.eigenvalues();
    return complex64_list(values.data(), values.data() + values.size());
}

std::vector<double> characteristic_polynomial(ConstView m) {
    const complex64_list lambda = eigenvalues(m);
    complex64_list c(static_cast<size_t>(m.rows) + 1, complex64(0.0, 0.0));
    c[0] = 1.0;
    for (size_t j = 0; j < lambda.size(); ++j) {
        // Downwards in k, so that c[k] still holds its value from before lambda_j; the plain
        // complex product, not the library's (the eigenvalues are finite or all NaN).
        for (size_t k = j + 1; k >= 1; --k) {
            c[k] -= lambda[j] * c[k - 1];
        }
    }
    std::vector<double> real(c.size());
    for (size_t k = 0; k < c.size(); ++k) {
        real[k] = c[k].real();
    }
    return real;
}

} // namespace respscope::filtermath
