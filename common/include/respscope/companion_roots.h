// Roots of a polynomial as the eigenvalues of its companion matrix (Eigen), for the plotter's
// poles and zeros and the design tool's check of the denominator.
#pragma once
#include <Eigen/Eigenvalues>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace respscope {

// Roots of c[0] z^n + c[1] z^(n-1) + ... + c[n] (leading zero coefficients dropped) into
// *roots (cleared first). None for a constant; false when a coefficient is not finite, the
// degree exceeds max_degree or the eigenvalue solver fails.
inline bool companion_roots(const std::vector<double> &c, size_t max_degree,
                            std::vector<std::complex<double>> *roots) {
    roots->clear();
    for (double v : c)
        if (!std::isfinite(v))
            return false;
    size_t lead = 0;
    while (lead < c.size() && c[lead] == 0.0)
        ++lead;
    if (lead + 1 >= c.size())
        return true; // a constant (or nothing): no roots
    const size_t n = c.size() - lead - 1;
    if (n > max_degree)
        return false;
    // Companion matrix of the monic polynomial: its characteristic polynomial is p / c[lead].
    const auto at = [](size_t k) { return static_cast<Eigen::Index>(k); };
    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(at(n), at(n));
    for (size_t k = 0; k < n; ++k)
        companion(0, at(k)) = -c[lead + 1 + k] / c[lead];
    for (size_t k = 1; k < n; ++k)
        companion(at(k), at(k - 1)) = 1.0;
    Eigen::EigenSolver<Eigen::MatrixXd> solver(companion, false);
    if (solver.info() != Eigen::Success)
        return false;
    for (Eigen::Index k = 0; k < solver.eigenvalues().size(); ++k)
        roots->push_back(solver.eigenvalues()[k]);
    return true;
}

} // namespace respscope
