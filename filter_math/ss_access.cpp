// Bounds-checked reads of state-space records and the eigenvalue helper shared by the
// conversions back from state space.
#include "ss_access.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <limits>

namespace respscope_detail {

namespace {

int64_t stored_count(const _matrix64 *m) {
    if (m == nullptr || m->data == nullptr || m->columns <= 0 || m->rows <= 0 || m->count <= 0) {
        return 0;
    }
    return std::min<int64_t>(m->count, int64_t{m->columns} * m->rows);
}

} // namespace

int32_t ss_order(const _statespace *ss) {
    if (ss == nullptr || ss->a == nullptr) {
        return 0;
    }
    const _matrix64 *a = ss->a;
    const int64_t claimed = int64_t{a->columns} * a->rows;
    if (claimed <= 0 || a->data == nullptr || a->count < claimed) {
        return 0;
    }
    const int32_t n = std::min(a->rows, a->columns);
    // The compound matrix of n + 1 rows and columns must be a matrix record of its own.
    return n < kMaxOrder ? n : 0;
}

double stored_value(const _matrix64 *m, int64_t index) {
    return index >= 0 && index < stored_count(m) ? m->data[index] : 0.0;
}

double ss_a(const _statespace *ss, int32_t r, int32_t c) {
    if (ss == nullptr || ss->a == nullptr) {
        return 0.0;
    }
    return stored_value(ss->a, int64_t{r} * ss->a->columns + c);
}

complex64_list block_eigenvalues(const double *data, int32_t n, int32_t stride) {
    if (data == nullptr || n <= 0) {
        return complex64_list();
    }
    Eigen::MatrixXd m(n, n);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) {
            m(r, c) = data[int64_t{r} * stride + c];
        }
    }
    return eigenvalues_of(m);
}

complex64_list eigenvalues_of(const Eigen::MatrixXd &m) {
    complex64_list out;
    const Eigen::Index n = m.rows();
    if (n <= 0 || m.cols() != n) {
        return out;
    }
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(m, false);
    if (solver.info() != Eigen::Success) {
        // Non-finite input: the solver stops early and leaves its values partly unset, so the
        // whole set is reported as not finite rather than read.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        out.assign(static_cast<size_t>(n), complex64(nan, nan));
        return out;
    }
    const Eigen::VectorXcd &values = solver.eigenvalues();
    out.assign(values.data(), values.data() + values.size());
    return out;
}

} // namespace respscope_detail
