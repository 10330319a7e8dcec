// Repeated operations on destinations of a fixed shape keep their storage and make no host
// allocation; the divisions release their temporary record every time.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "matrix_test_support.h"

namespace {

using matrix_test::operator<<;
using matrix_test::CaseName;
using matrix_test::Mat;
using matrix_test::MatrixParamTest;
using matrix_test::MatrixTest;

// Operands the operations below draw from: square 6 x 6, a 4-column 6-row block, and a
// 6-row column.
struct Operands {
    Mat square, block, column;
    // The generator comes in by reference, so the three fills draw successive values from one
    // sequence and a fixed seed gives the same operands on each run.
    explicit Operands(std::mt19937_64 &rng) {
        matrix_test::fill_random(square, 6, 6, rng);
        // In a 6 x 6 matrix element k * 7 equals k * 6 + k, the diagonal: k = 2 gives 14, row 2
        // and column 2.
        for (int k = 0; k < 6; ++k)
            square->data[k * 7] += 6.0; // invertible
        // The column count comes before the row count, here 4 columns and 6 rows.
        matrix_test::fill_random(block, 4, 6, rng);
        matrix_test::fill_random(column, 1, 6, rng);
    }
};

struct RepeatCase {
    std::string name;
    // The destination is the same record on each call, so a case may rely on what its previous
    // call left there.
    std::function<void(_matrix64 *out, const Operands &)> run;
};

class RepeatNoAllocationTest : public MatrixParamTest<RepeatCase> {};

TEST_P(RepeatNoAllocationTest, KeepsStorageAndAllocatesNothing) {
    constexpr int kRepeats = 50;
    std::mt19937_64 rng(6);
    const Operands ops(rng);
    Mat out;
    GetParam().run(out, ops); // first call brings out to its shape
    // The address is kept to show later that the storage was not replaced.
    const double *storage = out->data;
    ASSERT_NE(storage, nullptr);
    // The running total is used instead of the live count: a call that frees one block and
    // allocates another leaves the live count unchanged but raises the total.
    const long allocations = sysmem_total_allocations();
    for (int r = 0; r < kRepeats; ++r)
        GetParam().run(out, ops);
    EXPECT_EQ(sysmem_total_allocations(), allocations);
    EXPECT_EQ(out->data, storage);
}

// A failed assertion here returns only from this helper, so the calling case and the repeat loop
// go on; the test is still marked as failed.
void expect_ok(int64_t status) {
    ASSERT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, RepeatNoAllocationTest,
                         ::testing::Values(RepeatCase{"resize",
                                                      [](_matrix64 *o, const Operands &) {
                                                          // Only the first call has to create storage; later
                                                          // ones ask for the 4 columns and 6 rows already
                                                          // there.
                                                          matrix64_resize(o, 4, 6);
                                                      }},
                                           RepeatCase{"copy",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          matrix64_copy(o, x.block);
                                                      }},
                                           RepeatCase{"identity",
                                                      [](_matrix64 *o, const Operands &) {
                                                          matrix64_identity(o, 6);
                                                      }},
                                           RepeatCase{"transpose",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          // The source comes first and the destination second,
                                                          // the reverse of the neighbouring calls. The result
                                                          // has 6 columns and 4 rows.
                                                          matrix64_transpose(x.block, o);
                                                      }},
                                           RepeatCase{"scale",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          matrix64_scale(o, x.block, 0.5);
                                                      }},
                                           RepeatCase{"scale_in_place",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          // The destination starts empty, so the first call
                                                          // seeds it from the block. Later calls skip the copy
                                                          // and halve the previous result again, 51 times in
                                                          // all.
                                                          if (o->data == nullptr)
                                                              matrix64_copy(o, x.block);
                                                          matrix64_scale(o, o, 0.5);
                                                      }},
                                           RepeatCase{"add",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          expect_ok(
                                                              matrix64_add(o, x.block, x.block));
                                                      }},
                                           RepeatCase{"subtract",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          expect_ok(matrix64_subtract(o, x.square,
                                                                                      x.square));
                                                      }},
                                           RepeatCase{"multiply",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          // The 6 columns of the square meet the 6 rows of the
                                                          // block, giving a result of 4 columns and 6 rows.
                                                          expect_ok(matrix64_multiply(
                                                              o, x.square, x.block, false));
                                                      }},
                                           RepeatCase{"multiply_correctly",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          // The column is passed before the square. Read left
                                                          // to right the shapes do not chain, 1 column against
                                                          // 6 rows, whereas square times column does, and the
                                                          // call must return 0.
                                                          expect_ok(matrix64_multiply_correctly(
                                                              o, x.column, x.square));
                                                      }},
                                           RepeatCase{"inverse",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          expect_ok(matrix64_inverse(o, x.square));
                                                      }},
                                           RepeatCase{"inverse_in_place",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          // Seeding happens once. After that each call inverts
                                                          // the last result, so the record swings between the
                                                          // inverse and, up to rounding, the original matrix.
                                                          if (o->data == nullptr)
                                                              matrix64_copy(o, x.square);
                                                          expect_ok(matrix64_inverse(o, o));
                                                      }},
                                           RepeatCase{"rejected_mismatch",
                                                      [](_matrix64 *o, const Operands &x) {
                                                          // The call below is refused each time and shapes
                                                          // nothing, so the record needs storage of its own
                                                          // for the test's null check and address comparison.
                                                          if (o->data == nullptr)
                                                              matrix64_resize(o, 1, 1);
                                                          // The block has 4 columns but 6 rows, so it cannot
                                                          // be multiplied by itself; the refusal must not
                                                          // allocate either.
                                                          EXPECT_EQ(matrix64_multiply(
                                                                        o, x.block, x.block, false),
                                                                    -1);
                                                      }}),
                         CaseName{});

// The divisions build their inverse in a temporary record (two host blocks), which they
// release before returning; the destination keeps its storage.
TEST_F(MatrixTest, RepeatedDivisionsKeepDestinationAndReleaseTemporary) {
    std::mt19937_64 rng(7);
    const Operands ops(rng);
    Mat left, right, row;
    // Dividing from the right needs as many columns as the square has, hence a row of 6 columns.
    matrix_test::fill_random(row, 6, 1, rng);
    // One call of each division gives the destinations their shape before addresses and the live
    // count are recorded; otherwise that first allocation would look like a leak.
    ASSERT_EQ(matrix64_divide_left(left, ops.square, ops.block, false), 0);
    ASSERT_EQ(matrix64_divide_right(right, row, ops.square), 0);
    const double *left_storage = left->data;
    const double *right_storage = right->data;
    // Here the live count is the right measure, since the temporary record makes the total grow on
    // each call.
    const long live = sysmem_live_blocks();
    for (int r = 0; r < 20; ++r) {
        ASSERT_EQ(matrix64_divide_left(left, ops.square, ops.block, false), 0);
        ASSERT_EQ(matrix64_divide_right(right, row, ops.square), 0);
        // Checking inside the loop stops at the first round that keeps a block.
        ASSERT_EQ(sysmem_live_blocks(), live);
    }
    EXPECT_EQ(left->data, left_storage);
    EXPECT_EQ(right->data, right_storage);
}

} // namespace
