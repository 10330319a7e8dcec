// Tests of the inverse and the two divisions: worked examples, A x A^-1 = I on random
// well-conditioned matrices, agreement with Eigen's own inverse, mismatches and aliasing.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "matrix_test_support.h"

namespace {

using matrix_test::operator<<;
using matrix_test::CaseName;
using matrix_test::elements;
using matrix_test::Mat;
using matrix_test::MatrixParamTest;
using matrix_test::MatrixTest;
using matrix_test::MismatchCase;
using matrix_test::naive_product;
using matrix_test::Snapshot;

// The gap between 1.0 and the next double, 2^-52 or about 2.2e-16; the tolerances in this file are
// multiples of it.
constexpr double kEps = std::numeric_limits<double>::epsilon();
// Entries of small hand-worked inverses: a few roundings in the LU and the solves.
constexpr double kWorkedTol = 8 * kEps;
// max |A x A^-1 - I| for the diagonally dominant test matrices (condition number below 3):
// LU with partial pivoting gives residuals of order n x eps x cond; the worst seen over 50
// matrices of each order 2 ... 64 was 1.0 n eps (at n = 2), so 4 n eps keeps a margin.
double residual_tol(int32_t n) {
    // Grows linearly with the order: about 1.8e-15 for n = 2 and 5.7e-14 for n = 64.
    return 4.0 * n * kEps;
}

// Random entries in [-1, 1) plus n on the diagonal: strictly diagonally dominant, so well
// conditioned; `reverse_rows` moves the large entries off the diagonal so pivoting must act.
void fill_well_conditioned(_matrix64 *m, int32_t n, bool reverse_rows, std::mt19937_64 &rng) {
    matrix_test::fill_random(m, n, n, rng);
    // Row k starts at k * n and its diagonal element lies k further on, hence the step of n + 1:
    // for n = 3 the indices are 0, 4 and 8. The diagonal ends up in [n - 1, n + 1), while the
    // other n - 1 entries of a row have magnitudes of at most 1.
    for (int32_t k = 0; k < n; ++k)
        m->data[static_cast<int64_t>(k) * (n + 1)] += n;
    // Exchanges row r with row n - 1 - r. Stopping at n / 2 swaps each pair once, as a full pass
    // would undo itself. With n = 3 rows 0 and 2 change places and row 1 stays; with n = 1 nothing
    // moves. Reordering rows does not change the condition number, so the same tolerance applies.
    if (reverse_rows)
        for (int32_t r = 0; r < n / 2; ++r)
            std::swap_ranges(m->data + static_cast<int64_t>(r) * n,
                             m->data + static_cast<int64_t>(r + 1) * n,
                             m->data + static_cast<int64_t>(n - 1 - r) * n);
}

// Takes the n x n product as a flat row-major vector and returns the largest absolute difference
// from 1 on the diagonal and from 0 elsewhere. For n = 0 the result is 0.
double max_deviation_from_identity(const std::vector<double> &p, int32_t n) {
    double worst = 0.0;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            worst =
                std::max(worst, std::abs(p[static_cast<size_t>(i) * n + j] - (i == j ? 1.0 : 0.0)));
    return worst;
}

TEST_F(MatrixTest, InverseOf2x2Example) {
    Mat a(2, 2, {4, 7, 2, 6}), out;
    ASSERT_EQ(matrix64_inverse(out, a), 0);
    ASSERT_EQ(out->columns, 2);
    ASSERT_EQ(out->rows, 2);
    // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is {6, -7, -2, 4} / 10. Tenths have no
    // exact binary form, hence the tolerance.
    const double expected[] = {0.6, -0.7, -0.2, 0.4};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(out->data[k], expected[k], kWorkedTol) << k;
}

TEST_F(MatrixTest, InverseNeedsPivotingForZeroLeadingElement) {
    // The rows are (0, 1, 0), (0, 0, 2) and (4, 0, 0). Elimination cannot start with the leading 0
    // and has to bring up the row with the 4. Each row has one nonzero element, so the inverse
    // holds the reciprocals 1/4, 1 and 1/2 at the transposed positions.
    Mat a(3, 3, {0, 1, 0, 0, 0, 2, 4, 0, 0}), out;
    ASSERT_EQ(matrix64_inverse(out, a), 0);
    const std::vector<double> expected{0, 0, 0.25, 1, 0, 0, 0, 0.5, 0};
    EXPECT_EQ(elements(out), expected); // powers of two: exact
}

TEST_F(MatrixTest, InverseInPlaceReplacesRecord) {
    Mat m(2, 2, {4, 7, 2, 6}), separate;
    ASSERT_EQ(matrix64_inverse(separate, m), 0);
    // An in-place inverse has to write into the block the record already owns, so the pointer is
    // kept to check that it was not replaced.
    const double *storage = m->data;
    ASSERT_EQ(matrix64_inverse(m, m), 0);
    EXPECT_EQ(m->data, storage);
    // Exact equality with the separate result shows that no input element was overwritten before
    // it was used.
    EXPECT_EQ(elements(m), elements(separate));
}

TEST_F(MatrixTest, InverseOfEmptyIsEmpty) {
    // The destination starts as a filled 2 x 2, so the test also shows that it loses its old
    // shape. An empty matrix counts as square and its inverse succeeds.
    Mat fresh, out(2, 2, {1, 2, 3, 4});
    ASSERT_EQ(matrix64_inverse(out, fresh), 0);
    EXPECT_EQ(out->columns, 0);
    EXPECT_EQ(out->rows, 0);
    EXPECT_EQ(out->count, 0);
}

TEST_F(MatrixTest, InverseOfSingularMatrixSucceedsWithNonFiniteElements) {
    // The second row is twice the first, so elimination leaves a pivot of exactly 0 and dividing
    // by it gives infinities or NaNs. The status is still 0: a caller who needs to detect singular
    // input has to look at the elements.
    Mat a(2, 2, {1, 2, 2, 4}), out;
    ASSERT_EQ(matrix64_inverse(out, a), 0);
    const std::vector<double> e = elements(out);
    EXPECT_TRUE(std::any_of(e.begin(), e.end(), [](double v) { return !std::isfinite(v); }));
}

TEST_F(MatrixTest, InverseOfNonSquareReturnsMinusOne) {
    Mat a(2, 3, {1, 2, 3, 4, 5, 6}), fresh, shaped(1, 1, {5});
    // The destination is in turn a record without storage, one with its own shape, and the
    // rejected source itself. None may change.
    for (_matrix64 *out : {fresh.get(), shaped.get(), a.get()}) {
        const Snapshot before(out);
        EXPECT_EQ(matrix64_inverse(out, a), -1);
        before.expect_same(out);
    }
    EXPECT_EQ(matrix64_inverse(fresh, nullptr), -1);
    EXPECT_EQ(matrix64_inverse(nullptr, a), -1);
}

struct InverseCase {
    std::string name;
    int32_t n;
    bool reverse_rows;
};

class InverseRandomTest : public MatrixParamTest<InverseCase> {};

TEST_P(InverseRandomTest, TimesMatrixGivesIdentityBothWays) {
    const InverseCase &c = GetParam();
    // Each case gets its own seed; the flag adds 0 or 1, so the two cases of order 64 start from
    // 1984 and 1985 and draw different matrices.
    std::mt19937_64 rng(static_cast<uint64_t>(c.n) * 31 + c.reverse_rows);
    for (int trial = 0; trial < 5; ++trial) {
        Mat a, inverse;
        fill_well_conditioned(a, c.n, c.reverse_rows, rng);
        ASSERT_EQ(matrix64_inverse(inverse, a), 0);
        ASSERT_EQ(inverse->columns, c.n);
        ASSERT_EQ(inverse->rows, c.n);
        // The products come from the test's own naive routine, so an error in the library's
        // multiply cannot hide one in its inverse. Both orders are checked because rounding makes
        // the two residuals differ.
        EXPECT_LE(max_deviation_from_identity(naive_product(a, inverse), c.n), residual_tol(c.n));
        EXPECT_LE(max_deviation_from_identity(naive_product(inverse, a), c.n), residual_tol(c.n));
    }
}

// The library's inverse is Eigen's LU inverse of the same matrix, element for element.
TEST_P(InverseRandomTest, EqualsEigenInverse) {
    const InverseCase &c = GetParam();
    // The multiplier differs from the one in the identity test, so each case meets other matrices
    // here.
    std::mt19937_64 rng(static_cast<uint64_t>(c.n) * 77 + c.reverse_rows);
    Mat a, inverse;
    fill_well_conditioned(a, c.n, c.reverse_rows, rng);
    Eigen::MatrixXd m(c.n, c.n);
    // Copied element by element because Eigen's MatrixXd stores columns first by default while the
    // records store rows first; a block copy would transpose the matrix.
    for (int32_t i = 0; i < c.n; ++i)
        for (int32_t j = 0; j < c.n; ++j)
            m(i, j) = matrix_test::at(a, i, j);
    const Eigen::MatrixXd expected = m.inverse();
    ASSERT_EQ(matrix64_inverse(inverse, a), 0);
    for (int32_t i = 0; i < c.n; ++i)
        for (int32_t j = 0; j < c.n; ++j)
            EXPECT_EQ(matrix_test::at(inverse, i, j), expected(i, j));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, InverseRandomTest,
    ::testing::Values(InverseCase{"n1", 1, false}, InverseCase{"n2", 2, false},
                      InverseCase{"n3_pivoted", 3, true}, InverseCase{"n5", 5, false},
                      InverseCase{"n8_pivoted", 8, true}, InverseCase{"n13", 13, false},
                      InverseCase{"n21_pivoted", 21, true}, InverseCase{"n32", 32, false},
                      InverseCase{"n47_pivoted", 47, true}, InverseCase{"n64", 64, false},
                      InverseCase{"n64_pivoted", 64, true}),
    CaseName{});

// The side on which the inverse stands: Left means inverse(a) x b, Right means a x inverse(b).
enum class Side { Left, Right };

struct DivideCase {
    std::string name;
    Side side;
    int32_t n;     // order of the inverted matrix
    int32_t other; // free side of the other operand
};

class DivideTest : public MatrixParamTest<DivideCase> {
protected:
    // a, b shaped for the case; the inverted operand well conditioned.
    void make_operands(_matrix64 *a, _matrix64 *b, std::mt19937_64 &rng) const {
        const DivideCase &c = GetParam();
        // The divisor is square of order n and the other operand must meet it on its inner side: b
        // needs n rows when the inverse is on the left, a needs n columns when it is on the right.
        // For n = 20 and other = 4 that makes b 4 columns by 20 rows, or a 20 columns by 4 rows.
        // The divisor's rows are reversed so that each division with n of 2 or more has to pivot.
        if (c.side == Side::Left) {
            fill_well_conditioned(a, c.n, true, rng);
            matrix_test::fill_random(b, c.other, c.n, rng);
        } else {
            matrix_test::fill_random(a, c.n, c.other, rng);
            fill_well_conditioned(b, c.n, true, rng);
        }
    }
    // Hides the difference in signatures, as only the left division takes a flag.
    int64_t divide(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) const {
        return GetParam().side == Side::Left ? matrix64_divide_left(out, a, b, false)
                                             : matrix64_divide_right(out, a, b);
    }
};

TEST_P(DivideTest, EqualsProductWithInverse) {
    const DivideCase &c = GetParam();
    std::mt19937_64 rng(static_cast<uint64_t>(c.n) * 13 + c.other);
    Mat a, b, inverse, expected, out;
    make_operands(a, b, rng);
    // The expectation is built from the library's own inverse and product. Comparing it exactly
    // below requires the division to round as those two steps do; solving the system directly
    // could differ in the last bits.
    if (c.side == Side::Left) {
        ASSERT_EQ(matrix64_inverse(inverse, a), 0);
        ASSERT_EQ(matrix64_multiply(expected, inverse, b, false), 0);
    } else {
        ASSERT_EQ(matrix64_inverse(inverse, b), 0);
        ASSERT_EQ(matrix64_multiply(expected, a, inverse, false), 0);
    }
    // Read after inverse and expected have their storage, so the difference measures the division
    // alone. The temporary inverse must be gone and out must own one block, also in the two cases
    // whose result has no elements.
    const long live = sysmem_live_blocks();
    ASSERT_EQ(divide(out, a, b), 0);
    EXPECT_EQ(sysmem_live_blocks(), live + 1) << "only out's new storage may remain";
    EXPECT_EQ(out->columns, expected->columns);
    EXPECT_EQ(out->rows, expected->rows);
    EXPECT_EQ(elements(out), elements(expected));
}

TEST_P(DivideTest, DestinationMayBeEitherOperand) {
    std::mt19937_64 rng(GetParam().n);
    Mat a, b, expected;
    make_operands(a, b, rng);
    // The reference goes to a record of its own, which leaves a and b intact for the two rounds
    // below.
    ASSERT_EQ(divide(expected, a, b), 0);
    // Each round works on new copies, because the division overwrites whichever operand is the
    // destination. Where the result has another shape than that operand, the record must be
    // reshaped only after its values have been used.
    for (bool into_a : {true, false}) {
        Mat x, y;
        matrix64_copy(x, a);
        matrix64_copy(y, b);
        _matrix64 *out = into_a ? x.get() : y.get();
        ASSERT_EQ(divide(out, x, y), 0);
        EXPECT_EQ(elements(out), elements(expected)) << (into_a ? "out is a" : "out is b");
    }
}

// The numbers are the order of the divisor, then the free side. In left_empty_other b has 4 rows
// and no columns; in right_empty the divisor itself is 0 x 0 and a has 3 rows without columns.
INSTANTIATE_TEST_SUITE_P(Shapes, DivideTest,
                         ::testing::Values(DivideCase{"left_3_by_column", Side::Left, 3, 1},
                                           DivideCase{"left_6_by_6", Side::Left, 6, 6},
                                           DivideCase{"left_20_by_4", Side::Left, 20, 4},
                                           DivideCase{"left_empty_other", Side::Left, 4, 0},
                                           DivideCase{"right_row_by_3", Side::Right, 3, 1},
                                           DivideCase{"right_6_by_6", Side::Right, 6, 6},
                                           DivideCase{"right_4_by_20", Side::Right, 20, 4},
                                           DivideCase{"right_empty", Side::Right, 0, 3}),
                         CaseName{});

TEST_F(MatrixTest, DivideLeftFlagDoesNotChangeResult) {
    std::mt19937_64 rng(4);
    Mat a, b, plain, flagged;
    fill_well_conditioned(a, 5, false, rng);
    matrix_test::fill_random(b, 3, 5, rng);
    ASSERT_EQ(matrix64_divide_left(plain, a, b, false), 0);
    // Same operands, only the flag differs; the exact comparison allows no difference even in
    // rounding.
    ASSERT_EQ(matrix64_divide_left(flagged, a, b, true), 0);
    EXPECT_EQ(elements(plain), elements(flagged));
}

// Fixes the flag to false so that the left division has the three-argument form that MismatchCase
// stores; the right division already has it.
int64_t divide_left(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    return matrix64_divide_left(out, a, b, false);
}

class DivideMismatchTest : public MatrixParamTest<MismatchCase> {};

// The temporary inverse is released as well: no live block is left behind.
TEST_P(DivideMismatchTest, ReturnsMinusOneLeavesDestinationAndReleasesEverything) {
    matrix_test::expect_rejected(GetParam());
}

// The numbers are columns and rows of a, then of b. Two cases have a square divisor that fits the
// wrong side of the other operand: on the left, order 2 equals the columns of b but not its 3
// rows; on the right, order 3 equals the rows of a but not its 2 columns.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DivideMismatchTest,
    ::testing::Values(MismatchCase{"left_a_not_square", divide_left, 3, 2, 2, 2},
                      MismatchCase{"left_size_ne_rows_of_b", divide_left, 3, 3, 3, 2},
                      MismatchCase{"left_size_matches_columns_only", divide_left, 2, 2, 2, 3},
                      MismatchCase{"right_b_not_square", matrix64_divide_right, 2, 2, 2, 3},
                      MismatchCase{"right_size_ne_columns_of_a", matrix64_divide_right, 3, 2, 2, 2},
                      MismatchCase{"right_size_matches_rows_only", matrix64_divide_right, 2, 3, 3,
                                   3}),
    CaseName{});

} // namespace
