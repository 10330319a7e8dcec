// Inverse of a square matrix by LU decomposition with partial pivoting (Eigen).
#include <Eigen/Dense>
#include <utility>

#include "dense.h"

namespace respscope::matrix {

bool invert(ConstView x, Dense &inverse) {
    const Eigen::Index n = x.rows;
    using Stride = Eigen::Stride<Eigen::Dynamic, Eigen::Dynamic>;
    using RowMajorMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    // Eigen reports a failed allocation of its working matrices with std::bad_alloc, its only
    // exception (and so does the result's vector); it goes no further than here.
    try {
        // The decomposition copies x into its own (column-major) matrix.
        const Eigen::PartialPivLU<Eigen::MatrixXd> lu(Eigen::Map<const Eigen::MatrixXd, 0, Stride>(
            x.data, n, n, Stride(x.column_step, x.row_step)));
        // Formed column-major, as the decomposition works, and only then laid out by rows.
        const Eigen::MatrixXd column_major = lu.inverse();
        Dense result(n, n);
        Eigen::Map<RowMajorMatrix>(result.data.data(), n, n) = column_major;
        inverse = std::move(result);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace respscope::matrix
