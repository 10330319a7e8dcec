// Tests of the matrix record: creation, shape ensuring, element access, identity, copy,
// clear and transpose, including shapes outside the representable range.
#include <gtest/gtest.h>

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
using matrix_test::Snapshot;

// Drives the matrix64 record calls through Mat handles and compares shape, count, storage pointer
// and elements with values written out here or in the case tables. Storage is row-major, so the
// element at (column, row) sits at index row * columns + column. Where a call must change nothing,
// a Snapshot taken before it is compared afterwards, pointer included. The MatrixTest base counts
// live host blocks around each test, so a case also fails if it leaks.
TEST_F(MatrixTest, NewGivesEmptyRecordAndFreeReleasesOnlyIt) {
    const long live = sysmem_live_blocks();
    _matrix64 *m = matrix64_new();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->columns, 0);
    EXPECT_EQ(m->rows, 0);
    EXPECT_EQ(m->count, 0);
    EXPECT_EQ(m->data, nullptr);
    // One block more, the record itself: storage comes with the first resize.
    EXPECT_EQ(sysmem_live_blocks(), live + 1);
    matrix64_free(m);
    EXPECT_EQ(sysmem_live_blocks(), live);
    matrix64_free(nullptr); // ignored
}

TEST_F(MatrixTest, FreeReleasesStorageAndRecord) {
    const long live = sysmem_live_blocks();
    _matrix64 *m = matrix64_new();
    matrix64_resize(m, 4, 3);
    // One block for the record and one for its 4 x 3 elements.
    EXPECT_EQ(sysmem_live_blocks(), live + 2);
    matrix64_free(m);
    EXPECT_EQ(sysmem_live_blocks(), live);
}

TEST_F(MatrixTest, ResizeToSameShapeKeepsStorageAndContents) {
    Mat m(3, 2, {1, 2, 3, 4, 5, 6});
    const Snapshot before(m);
    // The running total, not the live count: freeing and allocating again would leave the live
    // count unchanged but raise this one.
    const long allocations = sysmem_total_allocations();
    matrix64_resize(m, 3, 2);
    before.expect_same(m);
    EXPECT_EQ(sysmem_total_allocations(), allocations);
}

struct ResizeCase {
    std::string name;
    int32_t from_columns, from_rows; // -1: a fresh record
    int32_t columns, rows;
};

class ResizeTest : public MatrixParamTest<ResizeCase> {};

TEST_P(ResizeTest, SetsShapeAndCount) {
    const ResizeCase &c = GetParam();
    Mat m;
    // With from_columns at -1 this first resize is skipped, so the resize under test meets a
    // record whose data is still null.
    if (c.from_columns >= 0)
        matrix64_resize(m, c.from_columns, c.from_rows);
    matrix64_resize(m, c.columns, c.rows);
    EXPECT_EQ(m->columns, c.columns);
    EXPECT_EQ(m->rows, c.rows);
    EXPECT_EQ(m->count, c.columns * c.rows);
    ASSERT_NE(m->data, nullptr); // even zero elements get a block: "has storage"
    for (int32_t k = 0; k < m->count; ++k)
        m->data[k] = k; // the whole block is writable
}

// same_count_3x2_to_2x3 has 6 elements on both sides: a resize that compared counts alone would
// leave the old columns and rows in place.
INSTANTIATE_TEST_SUITE_P(Shapes, ResizeTest,
                         ::testing::Values(ResizeCase{"fresh_to_3x2", -1, 0, 3, 2},
                                           ResizeCase{"fresh_to_0x0", -1, 0, 0, 0},
                                           ResizeCase{"fresh_to_0x5", -1, 0, 0, 5},
                                           ResizeCase{"grow_2x2_to_7x9", 2, 2, 7, 9},
                                           ResizeCase{"shrink_7x9_to_1x2", 7, 9, 1, 2},
                                           ResizeCase{"same_count_3x2_to_2x3", 3, 2, 2, 3},
                                           ResizeCase{"to_empty_4x4_to_4x0", 4, 4, 4, 0}),
                         CaseName{});

// Shapes the record cannot hold: negative sides, or counts beyond a signed 32-bit integer.
struct OutOfRangeCase {
    std::string name;
    int32_t columns, rows;
};

// The product of two negative sides is positive (-2 * -3 = 6), so the sign of the count is not
// enough to reject them. 65536 * 32768 is 2^31, one more than an int32_t holds; 65536 * 65537 is
// 2^32 + 65536 and would wrap to a plausible 65536; 46341 squared is 2147488281, just over the
// limit of 2147483647.
const OutOfRangeCase kOutOfRange[] = {
    {"negative_columns", -1, 4},
    {"negative_rows", 4, -3},
    {"both_negative_product_positive", -2, -3},
    {"count_2pow31", 65536, 32768},
    {"count_wraps_to_small", 65536, 65537},
    {"int32_max_by_2", std::numeric_limits<int32_t>::max(), 2},
    {"square_46341", 46341, 46341},
};

class OutOfRangeShapeTest : public MatrixParamTest<OutOfRangeCase> {};

TEST_P(OutOfRangeShapeTest, ResizeLeavesRecordAsItWasAndAllocatesNothing) {
    const OutOfRangeCase &c = GetParam();
    Mat fresh;
    Mat shaped(2, 2, {1, 2, 3, 4});
    // Both starting states matter: the fresh record must keep its null data, the shaped one its
    // pointer and its four values.
    for (_matrix64 *m : {fresh.get(), shaped.get()}) {
        const Snapshot before(m);
        const long allocations = sysmem_total_allocations();
        matrix64_resize(m, c.columns, c.rows);
        before.expect_same(m);
        EXPECT_EQ(sysmem_total_allocations(), allocations);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OutOfRangeShapeTest, ::testing::ValuesIn(kOutOfRange), CaseName{});

TEST_F(MatrixTest, IdentityOfOutOfRangeOrderLeavesRecordAsItWas) {
    // 46341 is the smallest order whose square leaves the int32_t range, as 46340 squared is
    // 2147395600. The square of the int32_t minimum is 2^62, whose low 32 bits are zero, so a
    // wrapped count would look like an empty matrix.
    for (int32_t n :
         {-1, 46341, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        Mat m(2, 2, {1, 2, 3, 4});
        const Snapshot before(m);
        matrix64_identity(m, n);
        before.expect_same(m);
    }
}

struct ElementCase {
    std::string name;
    int32_t column, row;
    // NaN works as the marker because the in-range elements of the test are 1 to 6.
    double expected; // NaN: outside the shape
};

class ElementAccessTest : public MatrixParamTest<ElementCase> {};

// 3 columns, 2 rows, holding 1 ... 6 in storage order.
TEST_P(ElementAccessTest, GetAndSetUseColumnThenRow) {
    const ElementCase &c = GetParam();
    Mat m(3, 2, {1, 2, 3, 4, 5, 6});
    const std::vector<double> before = elements(m);
    // Read before the write below, so that got is the stored value and not -100.
    const double got = matrix64_get(m, c.column, c.row);
    matrix64_set(m, c.column, c.row, -100.0);
    std::vector<double> expected_after = before;
    // NaN compares unequal to itself, so an equality check could not recognise it.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(got));
    } else {
        EXPECT_EQ(got, c.expected);
        // The row-major index worked out apart from the library: column 1, row 1 gives 1 * 3 + 1 =
        // 4, where the 5 was. The cast is sound because this branch sees in-range indices, never
        // negative ones.
        expected_after[static_cast<size_t>(c.row) * 3 + c.column] = -100.0;
        EXPECT_EQ(matrix64_get(m, c.column, c.row), -100.0);
    }
    EXPECT_EQ(elements(m), expected_after); // an index outside the shape writes nothing
}

// Marks the out-of-shape cases below, and is also an element that clear has to overwrite.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Some bad indices still land inside the six elements when flattened: column 4, row 0 gives 4, and
// column -1, row 1 gives 2. Column and row must therefore each be checked against their own side,
// not just the flat index.
INSTANTIATE_TEST_SUITE_P(
    Indices, ElementAccessTest,
    ::testing::Values(ElementCase{"c0_r0", 0, 0, 1}, ElementCase{"c2_r0", 2, 0, 3},
                      ElementCase{"c0_r1", 0, 1, 4}, ElementCase{"c1_r1", 1, 1, 5},
                      ElementCase{"c2_r1", 2, 1, 6}, ElementCase{"column_past_end", 3, 0, kNaN},
                      ElementCase{"row_past_end", 0, 2, kNaN},
                      ElementCase{"negative_column", -1, 1, kNaN},
                      ElementCase{"negative_row", 1, -1, kNaN},
                      ElementCase{"flat_index_in_range_but_column_out", 4, 0, kNaN}),
    CaseName{});

TEST_F(MatrixTest, ElementAccessOnNullOrEmptyRecordIsSafe) {
    Mat fresh;
    EXPECT_TRUE(std::isnan(matrix64_get(nullptr, 0, 0)));
    EXPECT_TRUE(std::isnan(matrix64_get(fresh, 0, 0)));
    matrix64_set(nullptr, 0, 0, 1.0);
    matrix64_set(fresh, 0, 0, 1.0);
    // Setting an element must not allocate storage for a record that has none.
    EXPECT_EQ(fresh->data, nullptr);
}

struct IdentityCase {
    std::string name;
    int32_t from_columns, from_rows; // -1: a fresh record; otherwise filled with 7.0
    int32_t n;
};

class IdentityTest : public MatrixParamTest<IdentityCase> {};

TEST_P(IdentityTest, ZeroFillsThenSetsDiagonal) {
    const IdentityCase &c = GetParam();
    Mat m;
    if (c.from_columns >= 0) {
        matrix64_resize(m, c.from_columns, c.from_rows);
        // Leftover sevens show up in the check below if identity relies on storage being zero
        // already.
        for (int32_t k = 0; k < m->count; ++k)
            m->data[k] = 7.0;
    }
    matrix64_identity(m, c.n);
    // The shape is asserted first because the loop below takes the diagonal from c.n and would
    // report nonsense on another shape.
    ASSERT_EQ(m->columns, c.n);
    ASSERT_EQ(m->rows, c.n);
    ASSERT_EQ(m->count, c.n * c.n);
    // Diagonal element i sits at i * n + i = i * (n + 1), so the ones are at multiples of n + 1:
    // 0, 4 and 8 for order 3. Order 0 has no elements and the loop does not run.
    for (int32_t k = 0; k < m->count; ++k)
        EXPECT_EQ(m->data[k], k % (c.n + 1) == 0 ? 1.0 : 0.0) << "storage index " << k;
}

INSTANTIATE_TEST_SUITE_P(Orders, IdentityTest,
                         ::testing::Values(IdentityCase{"from_2x5_to_3", 2, 5, 3},
                                           IdentityCase{"order_0", 2, 5, 0},
                                           IdentityCase{"order_1", 1, 1, 1},
                                           IdentityCase{"fresh_to_4", -1, 0, 4},
                                           IdentityCase{"same_shape_kept_storage_5", 5, 5, 5}),
                         CaseName{});

// The same change of shape as a case above, with the result spelled out so that it does not depend
// on the modulo rule.
TEST_F(MatrixTest, IdentityFrom2x5To3HasOnesAt0_4_8) {
    Mat m(2, 5, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    matrix64_identity(m, 3);
    EXPECT_EQ(elements(m), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST_F(MatrixTest, CopyBringsDestinationToSourceShape) {
    Mat src(3, 2, {1, 2, 3, 4, 5, 6});
    Mat fresh;
    // The empty list leaves the 25 elements unset; they are not read before the copy replaces
    // them.
    Mat other(5, 5, {});
    for (_matrix64 *dst : {fresh.get(), other.get()}) {
        matrix64_copy(dst, src);
        EXPECT_EQ(dst->columns, 3);
        EXPECT_EQ(dst->rows, 2);
        EXPECT_EQ(dst->count, 6);
        EXPECT_EQ(elements(dst), elements(src));
        // Shared storage would be released twice, once by each handle.
        EXPECT_NE(dst->data, src->data);
    }
}

TEST_F(MatrixTest, CopyOntoItselfAndOfEmptyRecord) {
    Mat m(2, 2, {1, 2, 3, 4});
    const Snapshot before(m);
    // The snapshot also holds the pointer, so copying a record onto itself must keep its storage.
    matrix64_copy(m, m);
    before.expect_same(m);

    Mat fresh;
    matrix64_copy(m, fresh);
    EXPECT_EQ(m->columns, 0);
    EXPECT_EQ(m->rows, 0);
    EXPECT_EQ(m->count, 0);
}

TEST_F(MatrixTest, ClearZeroesAllElementsAndKeepsShape) {
    // The NaN rules out clearing by multiplication, since NaN times zero is still NaN.
    Mat m(3, 2, {1, -2, 3, kNaN, 5, 6});
    const double *storage = m->data;
    matrix64_clear(m);
    EXPECT_EQ(m->columns, 3);
    EXPECT_EQ(m->rows, 2);
    // Clearing writes in place, so a pointer taken before it stays valid.
    EXPECT_EQ(m->data, storage);
    EXPECT_EQ(elements(m), std::vector<double>(6, 0.0));
    Mat fresh;
    matrix64_clear(fresh); // nothing to clear
    EXPECT_EQ(fresh->data, nullptr);
}

struct TransposeCase {
    std::string name;
    int32_t columns, rows;
    std::vector<double> values;
    std::vector<double> expected; // storage order of the result (rows x columns)
};

// Expected results follow one rule: the element at r * columns + c of the source moves to c * rows
// + r of the result. In c3_r2 the 4 (r = 1, c = 0) moves from index 3 to index 1.
class TransposeTest : public MatrixParamTest<TransposeCase> {
protected:
    void expect_result(const _matrix64 *t) const {
        const TransposeCase &c = GetParam();
        EXPECT_EQ(t->columns, c.rows);
        EXPECT_EQ(t->rows, c.columns);
        EXPECT_EQ(t->count, c.columns * c.rows);
        EXPECT_EQ(elements(t), c.expected);
    }
    // A case must not list more values than columns * rows, because the loop runs over the list
    // and not over the storage.
    void load(_matrix64 *m) const {
        const TransposeCase &c = GetParam();
        matrix64_resize(m, c.columns, c.rows);
        for (size_t k = 0; k < c.values.size(); ++k)
            m->data[k] = c.values[k];
    }
};

TEST_P(TransposeTest, IntoAnotherRecord) {
    // The destination starts as 4 x 4, so the transpose has to reshape it and not just fill it.
    Mat src, dst(4, 4, {});
    load(src);
    matrix64_transpose(src, dst);
    expect_result(dst);
}

// Not required of callers, but the same record on both sides must not give garbage.
TEST_P(TransposeTest, InPlace) {
    Mat m;
    load(m);
    matrix64_transpose(m, m);
    expect_result(m);
}

// no_columns_3_rows becomes 3 columns and 0 rows: the sides swap even when there is nothing to
// move.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TransposeTest,
    ::testing::Values(
        TransposeCase{"c3_r2", 3, 2, {1, 2, 3, 4, 5, 6}, {1, 4, 2, 5, 3, 6}},
        TransposeCase{"c2_r3", 2, 3, {1, 2, 3, 4, 5, 6}, {1, 3, 5, 2, 4, 6}},
        TransposeCase{"one_row_of_4", 4, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
        TransposeCase{"one_column_of_4", 1, 4, {1, 2, 3, 4}, {1, 2, 3, 4}},
        TransposeCase{"square_3", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 4, 7, 2, 5, 8, 3, 6, 9}},
        TransposeCase{"single", 1, 1, {5}, {5}}, TransposeCase{"no_columns_3_rows", 0, 3, {}, {}},
        TransposeCase{"empty", 0, 0, {}, {}}),
    CaseName{});

TEST_F(MatrixTest, TransposeMovesEveryElementOnRandomShapes) {
    std::mt19937_64 rng(11);
    // Zero is among the sides, so some trials may run on matrices without elements.
    std::uniform_int_distribution<int32_t> side(0, 9);
    for (int trial = 0; trial < 50; ++trial) {
        Mat src, t, back;
        // The two draws may be evaluated in either order, so the checks below read the shape back
        // from src.
        matrix_test::fill_random(src, side(rng), side(rng), rng);
        matrix64_transpose(src, t);
        ASSERT_EQ(t->columns, src->rows);
        ASSERT_EQ(t->rows, src->columns);
        // The helper at takes row before column, the reverse of matrix64_get: row c, column r of t
        // must equal row r, column c of src.
        for (int32_t r = 0; r < src->rows; ++r)
            for (int32_t c = 0; c < src->columns; ++c)
                EXPECT_EQ(matrix_test::at(t, c, r), matrix_test::at(src, r, c));
        matrix64_transpose(t, back);
        EXPECT_EQ(elements(back), elements(src));
    }
}

TEST_F(MatrixTest, TransposeOfFreshRecordGivesEmptyShape) {
    // A destination that already has a shape shows that the zeros below come from the call.
    Mat fresh, dst(2, 2, {1, 2, 3, 4});
    matrix64_transpose(fresh, dst);
    EXPECT_EQ(dst->columns, 0);
    EXPECT_EQ(dst->rows, 0);
    EXPECT_EQ(dst->count, 0);
}

} // namespace
