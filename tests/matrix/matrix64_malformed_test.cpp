// Records that break the invariant (negative sides, a count that is not columns x rows,
// elements without storage) are refused by every call: -1 or nothing, nothing touched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "matrix_test_support.h"

namespace {

using matrix_test::operator<<;
using matrix_test::Mat;
using matrix_test::MatrixParamTest;
using matrix_test::Snapshot;

// Storage the malformed records point at; no call may write to it.
double g_storage[16];

// One record that breaks the invariant in a single way, listed as columns, rows, count and data.
struct MalformedCase {
    std::string name;
    _matrix64 record;
};

class MalformedRecordTest : public MatrixParamTest<MalformedCase> {};

TEST_P(MalformedRecordTest, EveryCallRefusesIt) {
    // The array is shared by all cases, so each one sets the marker value again.
    for (double &v : g_storage)
        v = 7.0;
    // The calls need a record they could modify; the untouched copy is what it is compared with at
    // the end.
    _matrix64 bad = GetParam().record;
    const _matrix64 original = bad;
    Mat good(2, 2, {1, 2, 3, 4}), out(1, 1, {9});
    const Snapshot out_before(out);

    // The malformed record is a source here, as first or second operand, next to a valid matrix in
    // all calls but the first.
    EXPECT_EQ(matrix64_add(out, &bad, &bad), -1);
    EXPECT_EQ(matrix64_subtract(out, good, &bad), -1);
    EXPECT_EQ(matrix64_multiply(out, &bad, good, false), -1);
    EXPECT_EQ(matrix64_multiply_correctly(out, good, &bad), -1);
    EXPECT_EQ(matrix64_inverse(out, &bad), -1);
    EXPECT_EQ(matrix64_divide_left(out, &bad, good, false), -1);
    EXPECT_EQ(matrix64_divide_right(out, good, &bad), -1);
    // These calls return nothing, so only the snapshot can show that they refused.
    matrix64_copy(out, &bad);
    matrix64_scale(out, &bad, 2.0);
    matrix64_transpose(&bad, out);
    out_before.expect_same(out);

    // Now the malformed record is itself the target. Reading an element has no status to return,
    // so refusal shows as NaN.
    matrix64_clear(&bad);
    matrix64_set(&bad, 0, 0, 5.0);
    matrix64_transpose(&bad, &bad);
    EXPECT_TRUE(std::isnan(matrix64_get(&bad, 0, 0)));
    EXPECT_EQ(bad.columns, original.columns);
    EXPECT_EQ(bad.rows, original.rows);
    EXPECT_EQ(bad.count, original.count);
    EXPECT_EQ(bad.data, original.data);
    for (double v : g_storage)
        EXPECT_EQ(v, 7.0);
}

// With a negative side the count -4 still equals columns x rows, so only the sign reveals it.
INSTANTIATE_TEST_SUITE_P(
    Records, MalformedRecordTest,
    ::testing::Values(MalformedCase{"negative_columns", {-2, 2, -4, g_storage}},
                      MalformedCase{"negative_rows", {2, -2, -4, g_storage}},
                      MalformedCase{"count_too_large", {2, 2, 5, g_storage}},
                      MalformedCase{"count_too_small", {2, 2, 3, g_storage}},
                      MalformedCase{"elements_without_storage", {2, 2, 4, nullptr}}),
    matrix_test::CaseName{});

} // namespace
