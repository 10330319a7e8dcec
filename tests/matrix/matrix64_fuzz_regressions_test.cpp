// Regressions found by fuzzing the matrix library: a malformed record in the destination
// place must be refused like a malformed source, without touching its storage (which need
// not be a host block at all).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "matrix_test_support.h"

using matrix_test::Mat;

namespace {

// Four doubles hold a whole 2 x 2 result, the largest that the calls below would produce, so a
// stray write would land in the array and show as a value other than 7.0.
double g_storage[4];

struct DestinationCase {
    const char *name;
    _matrix64 record;
    // GoogleTest finds this overload by argument-dependent lookup and prints the name in failure
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const DestinationCase &c, std::ostream *os) { *os << c.name; }
};

struct Call {
    const char *name;
    // One signature for all calls: each lambda picks the operands it needs from a square matrix
    // and a column and ignores the rest.
    std::function<int64_t(_matrix64 *out, const _matrix64 *square, const _matrix64 *column)> run;
};

// Every call that writes a destination; void calls report 0.
const Call kCalls[] = {
    {"resize",
     [](_matrix64 *o, const _matrix64 *, const _matrix64 *) {
         matrix64_resize(o, 2, 2);
         return int64_t{0};
     }},
    {"copy",
     [](_matrix64 *o, const _matrix64 *s, const _matrix64 *) {
         matrix64_copy(o, s);
         return int64_t{0};
     }},
    {"identity",
     [](_matrix64 *o, const _matrix64 *, const _matrix64 *) {
         matrix64_identity(o, 2);
         return int64_t{0};
     }},
    {"transpose",
     [](_matrix64 *o, const _matrix64 *s, const _matrix64 *) {
         // Transpose takes its source first and its destination second, the reverse of the other
         // calls.
         matrix64_transpose(s, o);
         return int64_t{0};
     }},
    {"scale",
     [](_matrix64 *o, const _matrix64 *s, const _matrix64 *) {
         matrix64_scale(o, s, 2.0);
         return int64_t{0};
     }},
    {"add",
     [](_matrix64 *o, const _matrix64 *s, const _matrix64 *) { return matrix64_add(o, s, s); }},
    {"subtract", [](_matrix64 *o, const _matrix64 *s,
                    const _matrix64 *) { return matrix64_subtract(o, s, s); }},
    {"multiply", [](_matrix64 *o, const _matrix64 *s,
                    const _matrix64 *c) { return matrix64_multiply(o, s, c, false); }},
    {"multiply_correctly", [](_matrix64 *o, const _matrix64 *s,
                              const _matrix64 *) { return matrix64_multiply_correctly(o, s, s); }},
    {"inverse",
     [](_matrix64 *o, const _matrix64 *s, const _matrix64 *) { return matrix64_inverse(o, s); }},
    {"divide_left", [](_matrix64 *o, const _matrix64 *s,
                       const _matrix64 *c) { return matrix64_divide_left(o, s, c, false); }},
    {"divide_right", [](_matrix64 *o, const _matrix64 *s,
                        const _matrix64 *) { return matrix64_divide_right(o, s, s); }},
};

class MalformedDestinationTest : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(MalformedDestinationTest, EveryWritingCallRefusesIt) {
    // The sources are well formed and fit each call: the 2 x 2 matrix has determinant 4 * 3 - 1 *
    // 2 = 10, and the column has 2 rows to match it. That leaves the destination as the only
    // ground for refusal.
    Mat square(2, 2, {4, 1, 2, 3}), column(1, 2, {1, 2});
    // Counted once the operands own their storage, so the count may not move from here on.
    const long blocks = sysmem_live_blocks();
    for (const Call &call : kCalls) {
        // Refilled before each call, so that a write is blamed on the call that made it.
        for (double &v : g_storage)
            v = 7.0;
        // Each call gets its own copy; the original in the parameter stays available for
        // comparison.
        _matrix64 bad = GetParam().record;
        const int64_t status = call.run(&bad, square, column);
        // The strstr tests cover both products and both divisions. The calls left out are the void
        // ones, whose constant 0 says nothing about refusal; for them only the checks below count.
        if (std::strcmp(call.name, "add") == 0 || std::strcmp(call.name, "subtract") == 0 ||
            std::strstr(call.name, "multiply") || std::strstr(call.name, "divide") ||
            std::strcmp(call.name, "inverse") == 0) {
            EXPECT_EQ(status, -1) << call.name;
        }
        EXPECT_EQ(bad.columns, GetParam().record.columns) << call.name;
        EXPECT_EQ(bad.rows, GetParam().record.rows) << call.name;
        EXPECT_EQ(bad.count, GetParam().record.count) << call.name;
        EXPECT_EQ(bad.data, GetParam().record.data) << call.name;
        for (double v : g_storage)
            EXPECT_EQ(v, 7.0) << call.name;
        // A call that builds a temporary before refusing must also have released it.
        EXPECT_EQ(sysmem_live_blocks(), blocks) << call.name;
    }
}

// The fields are columns, rows, count and data. Two records have a count that looks consistent: -2
// x -2 is 4, so only the signs give it away, and 65536 x 65536 is 2^32, whose low 32 bits are 0,
// so a product wrapped to 32 bits would match the count 0.
INSTANTIATE_TEST_SUITE_P(
    Records, MalformedDestinationTest,
    ::testing::Values(DestinationCase{"count_too_small", {2, 2, 3, g_storage}},
                      DestinationCase{"count_too_large", {1, 2, 4, g_storage}},
                      DestinationCase{"negative_shape", {-2, -2, 4, g_storage}},
                      DestinationCase{"unrepresentable_shape", {65536, 65536, 0, g_storage}},
                      DestinationCase{"elements_without_storage", {2, 1, 2, nullptr}}),
    [](const ::testing::TestParamInfo<DestinationCase> &info) {
        // Test names allow only letters, digits and underscores, which the case names keep to.
        return std::string(info.param.name);
    });

} // namespace
