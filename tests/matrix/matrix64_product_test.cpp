// Tests of the two products: worked examples, shape mismatches, random shapes (empty ones
// included) against a naive product, aliased destinations and results too large to hold.
#include <gtest/gtest.h>

#include <cstdint>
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

// Binds the flag so that the ordinary product fits the three-argument form shared with
// matrix64_multiply_correctly; the cases can then hold either one.
int64_t multiply(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    return matrix64_multiply(out, a, b, false);
}
// The same product with the flag set; its example expects the same numbers as the unflagged one.
int64_t multiply_flagged(_matrix64 *out, const _matrix64 *a, const _matrix64 *b) {
    return matrix64_multiply(out, a, b, true);
}

using Product = matrix_test::BinaryOp;

// The values are in storage order and there must be columns x rows of them.
struct Shaped {
    int32_t columns, rows;
    std::vector<double> values;
};

// Resizing comes first because it provides the storage that the loop fills. A shape with a zero
// side has no values, so nothing is written.
void load(_matrix64 *m, const Shaped &s) {
    matrix64_resize(m, s.columns, s.rows);
    for (size_t k = 0; k < s.values.size(); ++k)
        m->data[k] = s.values[k];
}

struct ExampleCase {
    std::string name;
    Product op;
    Shaped a, b, expected;
};

class ProductExampleTest : public MatrixParamTest<ExampleCase> {};

TEST_P(ProductExampleTest, GivesWorkedResult) {
    const ExampleCase &c = GetParam();
    Mat a, b, out(2, 3, {9, 9, 9, 9, 9, 9}); // stale contents must not survive
    load(a, c.a);
    load(b, c.b);
    ASSERT_EQ(c.op(out, a, b), 0);
    EXPECT_EQ(out->columns, c.expected.columns);
    EXPECT_EQ(out->rows, c.expected.rows);
    // The count is kept in the record beside the shape, so it is checked separately.
    EXPECT_EQ(out->count, c.expected.columns * c.expected.rows);
    EXPECT_EQ(elements(out), c.expected.values);
}

// In multiply_2x2 the first element is 1 * 5 + 2 * 7 = 19. The other product forms b x a, with
// rows (23, 34) and (31, 46), and stores it column by column as 23, 31, 34, 46. With an inner side
// of 0 each element is a sum of no terms, so six zeros must replace the six stale nines even
// though the size stays the same.
INSTANTIATE_TEST_SUITE_P(
    Worked, ProductExampleTest,
    ::testing::Values(
        ExampleCase{"multiply_2x2",
                    multiply,
                    {2, 2, {1, 2, 3, 4}},
                    {2, 2, {5, 6, 7, 8}},
                    {2, 2, {19, 22, 43, 50}}},
        ExampleCase{"multiply_flag_true_same",
                    multiply_flagged,
                    {2, 2, {1, 2, 3, 4}},
                    {2, 2, {5, 6, 7, 8}},
                    {2, 2, {19, 22, 43, 50}}},
        ExampleCase{"correctly_2x2_is_b_times_a_by_columns",
                    matrix64_multiply_correctly,
                    {2, 2, {1, 2, 3, 4}},
                    {2, 2, {5, 6, 7, 8}},
                    {2, 2, {23, 31, 34, 46}}},
        ExampleCase{"multiply_c3r2_by_c2r3",
                    multiply,
                    {3, 2, {1, 2, 3, 4, 5, 6}},
                    {2, 3, {7, 8, 9, 10, 11, 12}},
                    {2, 2, {58, 64, 139, 154}}},
        ExampleCase{"multiply_3x3_by_column",
                    multiply,
                    {3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                    {1, 3, {1, 2, 3}},
                    {1, 3, {14, 32, 50}}},
        ExampleCase{"multiply_inner_0_gives_zeros",
                    multiply,
                    {0, 2, {}},
                    {3, 0, {}},
                    {3, 2, {0, 0, 0, 0, 0, 0}}},
        ExampleCase{
            "multiply_no_rows", multiply, {2, 0, {}}, {3, 2, {1, 2, 3, 4, 5, 6}}, {3, 0, {}}},
        // b (2 x 3) times the column a (3 rows): P has one column, stored as plain row-major.
        ExampleCase{"correctly_column_result",
                    matrix64_multiply_correctly,
                    {1, 3, {1, 2, 3}},
                    {3, 2, {1, 0, 0, 0, 1, 1}},
                    {1, 2, {1, 5}}},
        ExampleCase{"correctly_inner_0_gives_zeros",
                    matrix64_multiply_correctly,
                    {2, 0, {}},
                    {0, 3, {}},
                    {2, 3, {0, 0, 0, 0, 0, 0}}}),
    CaseName{});

class ProductMismatchTest : public MatrixParamTest<MismatchCase> {};

TEST_P(ProductMismatchTest, ReturnsMinusOneAndLeavesDestinationUntouched) {
    matrix_test::expect_rejected(GetParam());
}

// The numbers are columns and rows of a, then of b. An operand without elements gets no exemption:
// 0 columns of a against 1 row of b is refused.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ProductMismatchTest,
    ::testing::Values(
        MismatchCase{"multiply_c3r2_by_c3r2", multiply, 3, 2, 3, 2},
        MismatchCase{"multiply_inner_0_vs_1", multiply, 0, 2, 2, 1},
        MismatchCase{"correctly_rows_of_a_ne_columns_of_b", matrix64_multiply_correctly, 3, 2, 3,
                     2},
        // The ordinary product's rule does not apply: columns of a = rows of b is no match.
        MismatchCase{"correctly_c2r3_by_c2r3", matrix64_multiply_correctly, 2, 3, 2, 3}),
    CaseName{});

// One run of random trials for a product; max_side bounds each of the three sides drawn per trial.
struct RandomCase {
    std::string name;
    Product op;
    bool column_by_column; // multiply_correctly's layout
    int max_side;
    int trials;
};

class ProductRandomTest : public MatrixParamTest<RandomCase> {};

// Exact equality: both sides sum the same products in the same order, without contraction.
TEST_P(ProductRandomTest, MatchesNaiveProduct) {
    const RandomCase &c = GetParam();
    std::mt19937_64 rng(1234);
    // The range starts at 0, so outer and inner sides can both vanish; with max_side 6 each side
    // is 0 in about one trial out of seven.
    std::uniform_int_distribution<int32_t> side(0, c.max_side);
    for (int trial = 0; trial < c.trials; ++trial) {
        // Drawing the inner side once and using it for both operands makes each pair compatible.
        const int32_t outer_a = side(rng), inner = side(rng), outer_b = side(rng);
        Mat a, b, out;
        // The ordinary product needs columns of a equal to rows of b, the other one rows of a
        // equal to columns of b, so the shared side goes to different places in the two branches.
        // The fill takes columns before rows.
        if (!c.column_by_column) {
            matrix_test::fill_random(a, inner, outer_a, rng);
            matrix_test::fill_random(b, outer_b, inner, rng);
            ASSERT_EQ(c.op(out, a, b), 0);
            ASSERT_EQ(out->columns, outer_b);
            ASSERT_EQ(out->rows, outer_a);
            EXPECT_EQ(elements(out), naive_product(a, b)) << "trial " << trial;
        } else {
            // a: w columns, K rows; b: K columns, h rows; P = b x a is h x w.
            const int32_t w = outer_a, h = outer_b;
            matrix_test::fill_random(a, w, inner, rng);
            matrix_test::fill_random(b, inner, h, rng);
            ASSERT_EQ(c.op(out, a, b), 0);
            ASSERT_EQ(out->columns, w);
            ASSERT_EQ(out->rows, h);
            // The factors are passed in reverse because this product is b x a; the naive result is
            // row-major with w elements per row.
            const std::vector<double> p = naive_product(b, a);
            // Column i of P fills h consecutive places from i * h, while in the naive result
            // element (j, i) is at j * w + i. With w = 2 and h = 3, out[3] is the top of the
            // second column and must equal p[1].
            for (int32_t i = 0; i < w; ++i)
                for (int32_t j = 0; j < h; ++j)
                    EXPECT_EQ(out->data[static_cast<size_t>(i) * h + j],
                              p[static_cast<size_t>(j) * w + i]);
        }
    }
}

// Many small trials make empty and one-element sides frequent; fewer trials with sides up to 40
// cover longer sums.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ProductRandomTest,
    ::testing::Values(RandomCase{"multiply_small", multiply, false, 6, 300},
                      RandomCase{"multiply_medium", multiply, false, 40, 30},
                      RandomCase{"correctly_small", matrix64_multiply_correctly, true, 6, 300},
                      RandomCase{"correctly_medium", matrix64_multiply_correctly, true, 40, 30}),
    CaseName{});

// Storing b x a by columns and reading it by rows gives its transpose, which is transpose(a) x
// transpose(b). For square matrices the shape is the same either way, so the two results can be
// compared element by element.
TEST_F(MatrixTest, SquareCorrectlyProductIsTransposesInReverse) {
    std::mt19937_64 rng(8);
    Mat a, b, at, bt, expected, out;
    matrix_test::fill_random(a, 5, 5, rng);
    matrix_test::fill_random(b, 5, 5, rng);
    // The source comes first here and the destination second.
    matrix64_transpose(a, at);
    matrix64_transpose(b, bt);
    ASSERT_EQ(matrix64_multiply(expected, at, bt, false), 0);
    ASSERT_EQ(matrix64_multiply_correctly(out, a, b), 0);
    EXPECT_EQ(elements(out), elements(expected));
}

enum class Alias { OutIsA, OutIsB, AllSame };

// Which input doubles as the destination; AllSame passes one record for all three arguments.
struct AliasCase {
    std::string name;
    Product op;
    Alias alias;
};

class ProductAliasTest : public MatrixParamTest<AliasCase> {};

// Callers keep destinations apart from inputs; if they do not, the result is still right.
TEST_P(ProductAliasTest, AliasedDestinationGetsSameResult) {
    const AliasCase &c = GetParam();
    std::mt19937_64 rng(99);
    // Square for AllSame; otherwise shapes that make the result differ in size from both.
    const bool square = c.alias == Alias::AllSame;
    Mat a, b, reference;
    // Unless square, a has 3 columns and 5 rows, 15 elements.
    matrix_test::fill_random(a, square ? 4 : 3, square ? 4 : 5, rng);
    if (square) {
        matrix64_copy(b, a);
    } else if (c.op == matrix64_multiply_correctly) {
        // The 5 columns match the 5 rows of a. The result has 3 columns and 2 rows: 6 elements,
        // fewer than either input's 15 and 10, so the aliased record has to shrink.
        matrix_test::fill_random(b, 5, 2, rng);
    } else {
        // The 3 rows match the 3 columns of a. The result has 7 columns and 5 rows: 35 elements,
        // more than either input's 15 and 21, so the aliased record has to grow while its old
        // values are still needed.
        matrix_test::fill_random(b, 7, 3, rng);
    }
    // Computed into a separate record first, since the aliased call destroys one of its inputs.
    ASSERT_EQ(c.op(reference, a, b), 0);
    switch (c.alias) {
    case Alias::OutIsA:
        ASSERT_EQ(c.op(a, a, b), 0);
        EXPECT_EQ(elements(a), elements(reference));
        break;
    case Alias::OutIsB:
        ASSERT_EQ(c.op(b, a, b), 0);
        EXPECT_EQ(elements(b), elements(reference));
        break;
    case Alias::AllSame:
        // The reference used b as a copy of a, so it is the square of the same matrix.
        ASSERT_EQ(c.op(a, a, a), 0);
        EXPECT_EQ(elements(a), elements(reference));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Aliasing, ProductAliasTest,
    ::testing::Values(AliasCase{"multiply_out_is_a", multiply, Alias::OutIsA},
                      AliasCase{"multiply_out_is_b", multiply, Alias::OutIsB},
                      AliasCase{"multiply_square", multiply, Alias::AllSame},
                      AliasCase{"correctly_out_is_a", matrix64_multiply_correctly, Alias::OutIsA},
                      AliasCase{"correctly_out_is_b", matrix64_multiply_correctly, Alias::OutIsB},
                      AliasCase{"correctly_square", matrix64_multiply_correctly, Alias::AllSame}),
    CaseName{});

// An outer product of two 65536-vectors has 2^32 elements: more than a record can count.
TEST_F(MatrixTest, ResultTooLargeToCountReturnsMinusOne) {
    Mat column, row, out(1, 1, {3});
    // Both vectors are small enough to exist, and their inner side is 1 in either call, so the
    // shapes match and only the size of the result can cause the refusal. Multiplied in 32 bits,
    // 65536 x 65536 would wrap to 0 and look like an empty matrix.
    matrix64_resize(column, 1, 65536);
    matrix64_resize(row, 65536, 1);
    const Snapshot before(out);
    // Total allocations are compared rather than live blocks, so that a block obtained and
    // released again would be noticed too: the size must be refused before memory is requested.
    const long allocations = sysmem_total_allocations();
    EXPECT_EQ(matrix64_multiply(out, column, row, false), -1);
    EXPECT_EQ(matrix64_multiply_correctly(out, row, column), -1);
    before.expect_same(out);
    EXPECT_EQ(sysmem_total_allocations(), allocations);
}

TEST_F(MatrixTest, ProductsRejectNullRecords) {
    // A null record is tried as second operand, as destination and as first operand; the empty
    // destination must still be without storage afterwards.
    Mat a(1, 1, {1}), out;
    EXPECT_EQ(matrix64_multiply(out, a, nullptr, false), -1);
    EXPECT_EQ(matrix64_multiply(nullptr, a, a, false), -1);
    EXPECT_EQ(matrix64_multiply_correctly(out, nullptr, a), -1);
    EXPECT_EQ(out->data, nullptr);
}

} // namespace
