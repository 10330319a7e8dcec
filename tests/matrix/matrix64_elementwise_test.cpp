// Tests of scaling, sum and difference: results against element-by-element expectations,
// every way the destination may alias an input, and shape mismatches.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
using matrix_test::Snapshot;

using Combine = matrix_test::BinaryOp;

// Fresh is a record without storage, OtherShape already holds a 3 x 1 matrix that the call has to
// reshape, and IsA and IsB write over one input. In IsBoth a single record is destination, first
// and second operand at once.
enum class Dest { Fresh, OtherShape, IsA, IsB, IsBoth };

struct CombineCase {
    std::string name;
    Combine op;
    // Expected value for one pair of elements, taken in operand order. For subtract the order
    // matters: minus(1, 10) is -9, so swapped operands would show up.
    double (*expect)(double, double);
    Dest dest;
};

double plus(double x, double y) {
    return x + y;
}
double minus(double x, double y) {
    return x - y;
}

class CombineTest : public MatrixParamTest<CombineCase> {};

TEST_P(CombineTest, ElementByElementOnRandomShapes) {
    const CombineCase &c = GetParam();
    // The fixed seed makes each case draw the same shapes and values on every run, so a failure
    // can be repeated.
    std::mt19937_64 rng(5);
    // Zero is in the range, so shapes with no columns or no rows can come up next to filled ones.
    std::uniform_int_distribution<int32_t> side(0, 7);
    for (int trial = 0; trial < 20; ++trial) {
        const int32_t columns = side(rng), rows = side(rng);
        Mat a, b, other(3, 1, {1, 2, 3}), fresh;
        matrix_test::fill_random(a, columns, rows, rng);
        if (c.dest == Dest::IsBoth) {
            // The operation will receive a twice; b only holds a second copy of the values, so
            // that y below equals x and the expectation needs no special case.
            matrix64_copy(b, a); // x op x
        } else {
            matrix_test::fill_random(b, columns, rows, rng);
        }
        // Both inputs are copied out before the call, because the destination may be one of them
        // and would then hold results instead of inputs.
        const std::vector<double> x = elements(a), y = elements(b);
        // The last branch serves both IsA and IsBoth; the two differ only in the second operand
        // chosen next.
        _matrix64 *out = c.dest == Dest::Fresh        ? fresh.get()
                         : c.dest == Dest::OtherShape ? other.get()
                         : c.dest == Dest::IsB        ? b.get()
                                                      : a.get();
        const _matrix64 *second = c.dest == Dest::IsBoth ? a.get() : b.get();
        // Status and shape are asserted rather than expected: the loop below reads x.size()
        // elements from out->data, which is valid only if the call succeeded and gave the right
        // shape.
        ASSERT_EQ(c.op(out, a, second), 0);
        ASSERT_EQ(out->columns, columns);
        ASSERT_EQ(out->rows, rows);
        ASSERT_EQ(out->count, columns * rows);
        // Exact comparison is right here, since each element is a single rounded addition or
        // subtraction of the same two doubles.
        for (size_t k = 0; k < x.size(); ++k)
            EXPECT_EQ(out->data[k], c.expect(x[k], y[k]));
    }
}

// Both operations run through all five destinations. Writing into b is the telling case for
// subtract, where b has to end up as a - b although it supplied the right-hand values.
INSTANTIATE_TEST_SUITE_P(
    Aliasing, CombineTest,
    ::testing::Values(
        CombineCase{"add_fresh_out", matrix64_add, plus, Dest::Fresh},
        CombineCase{"add_out_other_shape", matrix64_add, plus, Dest::OtherShape},
        CombineCase{"add_into_a", matrix64_add, plus, Dest::IsA},
        CombineCase{"add_into_b", matrix64_add, plus, Dest::IsB},
        CombineCase{"add_x_to_itself", matrix64_add, plus, Dest::IsBoth},
        CombineCase{"subtract_fresh_out", matrix64_subtract, minus, Dest::Fresh},
        CombineCase{"subtract_out_other_shape", matrix64_subtract, minus, Dest::OtherShape},
        CombineCase{"subtract_into_a", matrix64_subtract, minus, Dest::IsA},
        CombineCase{"subtract_into_b", matrix64_subtract, minus, Dest::IsB},
        CombineCase{"subtract_x_from_itself", matrix64_subtract, minus, Dest::IsBoth}),
    CaseName{});

TEST_F(MatrixTest, AddAndSubtractSmallExample) {
    // The same out serves both calls, so the second must replace the sums with differences: 1 + 10
    // = 11 first, then 1 - 10 = -9.
    Mat a(2, 2, {1, 2, 3, 4}), b(2, 2, {10, 20, 30, 40}), out;
    ASSERT_EQ(matrix64_add(out, a, b), 0);
    EXPECT_EQ(elements(out), (std::vector<double>{11, 22, 33, 44}));
    ASSERT_EQ(matrix64_subtract(out, a, b), 0);
    EXPECT_EQ(elements(out), (std::vector<double>{-9, -18, -27, -36}));
}

class CombineMismatchTest : public MatrixParamTest<MismatchCase> {};

TEST_P(CombineMismatchTest, ReturnsMinusOneAndLeavesDestinationUntouched) {
    matrix_test::expect_rejected(GetParam());
}

// The numbers are columns and rows of a, then columns and rows of b. The first two pairs hold six
// elements each, so comparing counts would not reject them; the last pair has no elements at all,
// yet 2 rows against 3 is still a mismatch.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CombineMismatchTest,
    ::testing::Values(MismatchCase{"add_c2r3_vs_c3r2", matrix64_add, 2, 3, 3, 2},
                      MismatchCase{"subtract_c2r3_vs_c3r2", matrix64_subtract, 2, 3, 3, 2},
                      MismatchCase{"add_columns_differ", matrix64_add, 2, 2, 3, 2},
                      MismatchCase{"subtract_rows_differ", matrix64_subtract, 2, 2, 2, 3},
                      MismatchCase{"add_empty_vs_filled", matrix64_add, 0, 0, 1, 1},
                      MismatchCase{"subtract_no_columns_rows_differ", matrix64_subtract, 0, 2, 0,
                                   3}),
    CaseName{});

TEST_F(MatrixTest, CombineRejectsNullRecords) {
    Mat a(1, 1, {1}), out;
    EXPECT_EQ(matrix64_add(out, a, nullptr), -1);
    EXPECT_EQ(matrix64_subtract(out, nullptr, a), -1);
    EXPECT_EQ(matrix64_add(nullptr, a, a), -1);
    // The rejected calls must not have given the empty destination any storage.
    EXPECT_EQ(out->data, nullptr);
}

struct ScaleCase {
    std::string name;
    double factor;
    bool in_place;
};

class ScaleTest : public MatrixParamTest<ScaleCase> {};

TEST_P(ScaleTest, MultipliesEveryElement) {
    const ScaleCase &c = GetParam();
    // The element 1e300 is there for the factor 1e10: the product 1e310 exceeds the largest
    // double, about 1.8e308, and becomes infinity. The 1 x 1 record has to grow to six elements
    // when it is the destination.
    Mat in(3, 2, {1, -2, 3.5, 0, 1e300, -7}), other(1, 1, {4});
    // Taken before the call, as scaling in place overwrites the factors needed for the
    // expectation.
    const std::vector<double> x = elements(in);
    _matrix64 *out = c.in_place ? in.get() : other.get();
    matrix64_scale(out, in, c.factor);
    ASSERT_EQ(out->columns, 3);
    ASSERT_EQ(out->rows, 2);
    // Infinity equals infinity and -0.0 equals 0.0 under ==, so the overflow and zero cases need
    // no special treatment.
    for (size_t k = 0; k < x.size(); ++k)
        EXPECT_EQ(out->data[k], x[k] * c.factor);
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaleTest,
                         ::testing::Values(ScaleCase{"half_in_place", 0.5, true},
                                           ScaleCase{"half", 0.5, false},
                                           ScaleCase{"zero", 0.0, false},
                                           ScaleCase{"minus_three_in_place", -3.0, true},
                                           ScaleCase{"overflow_to_inf", 1e10, false}),
                         CaseName{});

TEST_F(MatrixTest, ScaleHalvesInPlace) {
    // Halving only changes the binary exponent of these values, so the results are exact.
    Mat m(2, 2, {2, 4, -6, 1});
    matrix64_scale(m, m, 0.5);
    EXPECT_EQ(elements(m), (std::vector<double>{1, 2, -3, 0.5}));
}

} // namespace
