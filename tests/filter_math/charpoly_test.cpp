// Characteristic polynomial of a matrix: the fixed case, the polynomial against det(xI - M) by
// an LU factorisation at test points, shapes, aliasing, and outputs left alone on error.
#include <gtest/gtest.h>

#include <random>

#include "respscope/poly.h"
#include "vantro/memory.h"
#include "zeros_eval.h"

namespace {

using filter_eval::cplx;

// Polynomial from eigenvalues against the determinant, relative to the larger of the two
// magnitudes plus prod(|x| + |lambda|) growth; a few hundred ulps for n <= 10.
constexpr double kDetRelTol = 1e-11;

struct Matrix {
    _matrix64 *m = matrix64_new();
    Matrix() = default;
    Matrix(int columns, int rows, std::initializer_list<double> values) {
        matrix64_resize(m, columns, rows);
        int k = 0;
        for (double v : values) {
            m->data[k++] = v;
        }
    }
    ~Matrix() { matrix64_free(m); }
    Matrix(const Matrix &) = delete;
    Matrix &operator=(const Matrix &) = delete;
};

TEST(CharPoly, TwoByTwo) {
    Matrix a(2, 2, {0.0, 1.0, -2.0, -3.0});
    Matrix p;
    ASSERT_EQ(filtermath_poly(a.m, p.m), 0);
    ASSERT_EQ(p.m->columns, 1);
    ASSERT_EQ(p.m->rows, 3);
    EXPECT_DOUBLE_EQ(p.m->data[0], 1.0);
    EXPECT_DOUBLE_EQ(p.m->data[1], 3.0);
    EXPECT_DOUBLE_EQ(p.m->data[2], 2.0);
}

TEST(CharPoly, EmptyMatrixGivesOne) {
    Matrix a;
    Matrix p;
    ASSERT_EQ(filtermath_poly(a.m, p.m), 0);
    ASSERT_EQ(p.m->rows, 1);
    ASSERT_EQ(p.m->columns, 1);
    EXPECT_EQ(p.m->data[0], 1.0);
}

TEST(CharPoly, NotSquareLeavesOutputAlone) {
    Matrix a(3, 2, {1, 2, 3, 4, 5, 6});
    Matrix p(2, 2, {9, 8, 7, 6});
    const double *data = p.m->data;
    EXPECT_EQ(filtermath_poly(a.m, p.m), -1);
    EXPECT_EQ(p.m->data, data);
    EXPECT_EQ(p.m->columns, 2);
    EXPECT_EQ(p.m->rows, 2);
    EXPECT_EQ(p.m->data[0], 9.0);
    EXPECT_EQ(p.m->data[3], 6.0);
    EXPECT_EQ(filtermath_poly(nullptr, p.m), -1);
    EXPECT_EQ(filtermath_poly(a.m, nullptr), -1);
    // A square shape without the storage it claims.
    _matrix64 hollow{2, 2, 4, nullptr};
    EXPECT_EQ(filtermath_poly(&hollow, p.m), -1);
    EXPECT_EQ(p.m->data, data);
}

TEST(CharPoly, MatchesDeterminantAtTestPoints) {
    std::mt19937_64 rng(42);
    const cplx points[] = {{0.3, 0.0}, {-1.2, 0.7}, {0.0, 2.0}, {2.5, -1.5}};
    for (int n = 1; n <= 10; ++n) {
        const Eigen::MatrixXd a = zeros_eval::random_matrix(rng, n, n);
        Matrix m;
        matrix64_resize(m.m, n, n);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                m.m->data[r * n + c] = a(r, c);
            }
        }
        Matrix p;
        ASSERT_EQ(filtermath_poly(m.m, p.m), 0);
        ASSERT_EQ(p.m->rows, n + 1);
        ASSERT_EQ(p.m->data[0], 1.0);
        for (const cplx &x : points) {
            cplx value(0.0, 0.0); // Horner, highest power first
            double growth = 0.0;
            for (int k = 0; k <= n; ++k) {
                value = value * x + p.m->data[k];
                growth = growth * std::abs(x) + std::fabs(p.m->data[k]);
            }
            const cplx det = (x * Eigen::MatrixXcd::Identity(n, n) - a.cast<cplx>())
                                 .partialPivLu()
                                 .determinant();
            EXPECT_LE(std::abs(value - det), kDetRelTol * std::max(growth, std::abs(det)))
                << "n=" << n << " x=" << x;
        }
    }
}

TEST(CharPoly, OutputMayBeTheInputAndKeepsFittingStorage) {
    Matrix a(2, 2, {0.0, 1.0, -2.0, -3.0});
    ASSERT_EQ(filtermath_poly(a.m, a.m), 0); // read fully before written
    ASSERT_EQ(a.m->rows, 3);
    EXPECT_DOUBLE_EQ(a.m->data[1], 3.0);
    EXPECT_DOUBLE_EQ(a.m->data[2], 2.0);

    Matrix b(2, 2, {1.0, 0.0, 0.0, 2.0});
    Matrix p(1, 3, {0.0, 0.0, 0.0});
    const double *data = p.m->data;
    const long live = sysmem_live_blocks();
    ASSERT_EQ(filtermath_poly(b.m, p.m), 0);
    EXPECT_EQ(p.m->data, data); // the right shape keeps its storage
    EXPECT_EQ(sysmem_live_blocks(), live);
    EXPECT_DOUBLE_EQ(p.m->data[1], -3.0);
    EXPECT_DOUBLE_EQ(p.m->data[2], 2.0);
}

} // namespace
