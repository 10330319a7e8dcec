// When memory runs out (the host allocator refuses a block, or Eigen cannot allocate its
// working matrices) every call leaves its records as they were and nothing escapes: each
// case runs in a child process whose address space is capped just above what it uses.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "matrix_test_support.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MATRIX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define MATRIX_TEST_SANITIZED 1
#endif
#endif

namespace {

using matrix_test::operator<<;
using matrix_test::Mat;
using matrix_test::MatrixParamTest;
using matrix_test::Snapshot;

// Operands: an invertible n x n matrix (8 MB) and a 256-column, n-row block (2 MB); the cap
// leaves less room than a copy of either needs.
constexpr int32_t kOrder = 1024;
constexpr long kHeadroomBytes = 1L << 20;

// Caps the address space of this (child) process at its current size plus the headroom.
bool cap_address_space() {
    long pages = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return false;
    const bool read = std::fscanf(statm, "%ld", &pages) == 1;
    std::fclose(statm);
    if (!read)
        return false;
    const rlimit cap{static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + kHeadroomBytes),
                     RLIM_INFINITY};
    return setrlimit(RLIMIT_AS, &cap) == 0;
}

struct Operands {
    Mat square, block, out_fresh, out_small;
    Operands() : out_small(2, 1, {5, 6}) {
        matrix64_identity(square, kOrder);
        for (int32_t k = 0; k + 1 < kOrder; ++k)
            square->data[static_cast<int64_t>(k) * kOrder + k + 1] = 0.5;
        matrix64_resize(block, 256, kOrder);
    }
};

struct FailureCase {
    std::string name;
    // Runs the call under the cap; true when it reported failure as documented.
    std::function<bool(Operands &)> call;
};

class AllocationFailureTest : public MatrixParamTest<FailureCase> {};

// The child's verdict: 0 when the call failed cleanly, records untouched, no block left.
[[maybe_unused]] int run_capped(const FailureCase &c) {
    Operands ops;
    const Snapshot square(ops.square), block(ops.block), fresh(ops.out_fresh), small(ops.out_small);
    const long live = sysmem_live_blocks();
    if (!cap_address_space())
        return 2;
    const bool reported = c.call(ops);
    const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &lifted);
    if (!reported)
        return 3;
    square.expect_same(ops.square);
    block.expect_same(ops.block);
    fresh.expect_same(ops.out_fresh);
    small.expect_same(ops.out_small);
    if (::testing::Test::HasFailure())
        return 4;
    return sysmem_live_blocks() == live ? 0 : 5;
}

TEST_P(AllocationFailureTest, LeavesRecordsAsTheyWere) {
#ifdef MATRIX_TEST_SANITIZED
    GTEST_SKIP() << "sanitizer runtimes do not run under a capped address space";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(run_capped(GetParam())), ::testing::ExitedWithCode(0), "");
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AllocationFailureTest,
    ::testing::Values(
        FailureCase{"inverse_working_matrices",
                    [](Operands &o) { return matrix64_inverse(o.out_fresh, o.square) == -1; }},
        FailureCase{"inverse_in_place",
                    [](Operands &o) { return matrix64_inverse(o.square, o.square) == -1; }},
        FailureCase{"divide_left",
                    [](Operands &o) {
                        return matrix64_divide_left(o.out_small, o.square, o.block, false) == -1;
                    }},
        FailureCase{"resize_new_storage",
                    [](Operands &o) {
                        matrix64_resize(o.out_fresh, kOrder, kOrder);
                        return true;
                    }},
        FailureCase{"resize_grows_storage",
                    [](Operands &o) {
                        matrix64_resize(o.out_small, kOrder, kOrder);
                        return true;
                    }},
        FailureCase{"copy_into_fresh",
                    [](Operands &o) {
                        matrix64_copy(o.out_fresh, o.square);
                        return true;
                    }},
        FailureCase{"multiply_result_storage",
                    [](Operands &o) {
                        return matrix64_multiply(o.out_small, o.square, o.square, false) == -1;
                    }},
        FailureCase{"multiply_aliased_scratch",
                    [](Operands &o) {
                        return matrix64_multiply(o.square, o.square, o.square, false) == -1;
                    }},
        FailureCase{"transpose_in_place_scratch",
                    [](Operands &o) {
                        matrix64_transpose(o.block, o.block);
                        return true;
                    }}),
    matrix_test::CaseName{});

} // namespace
