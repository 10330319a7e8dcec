// Tests of the zeros-poles-gain record, the complex orderings and the complex product.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "respscope/sos.h"
#include "respscope/zpk.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same value, same sign of zero and infinity; any NaN equals any NaN.
bool same_double(double x, double y) {
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y);
    return x == y && std::signbit(x) == std::signbit(y);
}

::testing::AssertionResult same_complex(complex64 got, complex64 want) {
    if (same_double(got.real(), want.real()) && same_double(got.imag(), want.imag()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.real() << ", " << got.imag() << "), want (" << want.real() << ", "
           << want.imag() << ")";
}

TEST(ZpkRecord, NewIsEmptyWithZeroGain) {
    t_zpk *r = zpk_new();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->zeros.empty());
    EXPECT_TRUE(r->poles.empty());
    EXPECT_EQ(r->gain, 0.0);
    zpk_free(r);
}

TEST(ZpkRecord, InitReadsInterleavedPairsInOrder) {
    const double z[] = {1, 2, 3, 4};
    const double p[] = {-0.5, 0};
    t_zpk *r = zpk_new_init(z, 4, p, 2, 3.0);
    ASSERT_EQ(r->zeros.size(), 2u);
    EXPECT_EQ(r->zeros[0], complex64(1, 2));
    EXPECT_EQ(r->zeros[1], complex64(3, 4));
    ASSERT_EQ(r->poles.size(), 1u);
    EXPECT_EQ(r->poles[0], complex64(-0.5, 0));
    EXPECT_EQ(r->gain, 3.0);
    zpk_free(r);
}

TEST(ZpkRecord, InitCountsOfZeroOrLessGiveEmptyLists) {
    const double v[] = {7, 8};
    struct Case {
        const char *name;
        const double *z;
        int64_t nz;
        const double *p;
        int64_t np;
    };
    const Case cases[] = {
        {"both_zero", v, 0, v, 0},
        {"negative_counts", v, -2, v, -7},
        {"null_arrays_zero_counts", nullptr, 0, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t_zpk *r = zpk_new_init(c.z, c.nz, c.p, c.np, -2.5);
        EXPECT_TRUE(r->zeros.empty());
        EXPECT_TRUE(r->poles.empty());
        EXPECT_EQ(r->gain, -2.5);
        zpk_free(r);
    }
}

TEST(ZpkRecord, InitWithOddCountReadsOnlyCompletePairs) {
    // Exactly nz and np doubles are allocated, each on its own, so that a read past the given
    // count would land outside the block (and show under a memory checker).
    std::vector<double> z = {1, 2, 5};
    std::vector<double> p = {9};
    t_zpk *r = zpk_new_init(z.data(), 3, p.data(), 1, 1.0);
    ASSERT_EQ(r->zeros.size(), 1u);
    EXPECT_EQ(r->zeros[0], complex64(1, 2));
    EXPECT_TRUE(r->poles.empty());
    zpk_free(r);
}

TEST(ZpkRecord, InitKeepsNonFiniteValuesAndGain) {
    const double z[] = {kNaN, kInf};
    t_zpk *r = zpk_new_init(z, 2, z, 2, -kInf);
    ASSERT_EQ(r->zeros.size(), 1u);
    EXPECT_TRUE(std::isnan(r->zeros[0].real()));
    EXPECT_EQ(r->zeros[0].imag(), kInf);
    EXPECT_EQ(r->gain, -kInf);
    zpk_free(r);
}

TEST(ZpkRecord, FreeOfNullDoesNothing) {
    zpk_free(nullptr);
}

TEST(ComplexOrder, SortsAscendingRealThenDescendingImaginary) {
    std::vector<complex64> v = {{0, -1}, {-1, 0}, {0, 1}, {-1, 2}};
    const std::vector<complex64> want = {{-1, 2}, {-1, 0}, {0, 1}, {0, -1}};
    std::sort(v.begin(), v.end(), complex64_cmp);
    EXPECT_EQ(v, want);
    std::sort(v.begin(), v.end(), complex64_cmp_reverse);
    EXPECT_EQ(v, std::vector<complex64>(want.rbegin(), want.rend()));
}

TEST(ComplexOrder, ConjugatePairPutsPositiveImaginaryFirst) {
    EXPECT_TRUE(complex64_cmp({0.3, 0.4}, {0.3, -0.4}));
    EXPECT_FALSE(complex64_cmp({0.3, -0.4}, {0.3, 0.4}));
}

TEST(ComplexOrder, IrreflexiveAndReverseIsSwapped) {
    const std::vector<complex64> values = {
        {0, 0},        {-0.0, 0}, {1, -1},   {1, 1},       {-2, 3},          {kInf, 0},
        {-kInf, kInf}, {0, kNaN}, {kNaN, 0}, {kNaN, kNaN}, {1e-300, -1e300},
    };
    for (const complex64 &a : values) {
        EXPECT_FALSE(complex64_cmp(a, a)) << a;
        EXPECT_FALSE(complex64_cmp_reverse(a, a)) << a;
        for (const complex64 &b : values)
            EXPECT_EQ(complex64_cmp_reverse(a, b), complex64_cmp(b, a)) << a << " " << b;
    }
}

TEST(ComplexOrder, NaNRealPartComparesFalse) {
    EXPECT_FALSE(complex64_cmp({kNaN, 0}, {1, 0}));
    EXPECT_FALSE(complex64_cmp({1, 0}, {kNaN, 0}));
    EXPECT_FALSE(complex64_cmp({kNaN, 5}, {kNaN, 0}));
}

TEST(PairOrder, ComparesKeysOnly) {
    const t_complex64pair a{{5, 5}, {6, 6}, 0.25};
    const t_complex64pair b{{-5, 0}, {0, 0}, 0.5};
    EXPECT_TRUE(complex64pair_cmp(a, b));
    EXPECT_FALSE(complex64pair_cmp(b, a));
    EXPECT_FALSE(complex64pair_cmp(a, a));
}

struct ProductCase {
    const char *name;
    complex64 a, b, want;
};

class Product : public ::testing::TestWithParam<ProductCase> {};

TEST_P(Product, MatchesExpected) {
    const ProductCase &c = GetParam();
    EXPECT_TRUE(same_complex(filtermath_product(c.a, c.b), c.want));
}

// Each recovery case has both parts of the plain formula NaN; the expected value is worked out
// by hand from the reduced operands.
const ProductCase kProductCases[] = {
    {"finite", {1, 2}, {3, 4}, {-5, 10}},
    {"real_times_imaginary", {0, 2}, {0, 3}, {-6, 0}},
    // Only one part NaN: the plain result stands.
    {"inf_one_part_nan_stands", {kInf, 0}, {1, 0}, {kInf, kNaN}},
    // (inf, -inf)·i: plain parts NaN; a -> (1, -1) gives (1 - i)·i = 1 + i, times inf.
    {"inf_times_finite", {kInf, -kInf}, {0, 1}, {kInf, kInf}},
    {"finite_times_inf", {0, 1}, {kInf, -kInf}, {kInf, kInf}},
    {"inf_both_parts_times_real", {kInf, kInf}, {1, 0}, {kInf, kInf}},
    {"signs_kept", {-kInf, kInf}, {1, 0}, {-kInf, kInf}},
    // inf with a NaN part: the NaN becomes 0, the infinity 1.
    {"inf_nan_times_finite", {kInf, kNaN}, {2, 3}, {kInf, kInf}},
    {"finite_times_inf_nan", {2, 3}, {kInf, kNaN}, {kInf, kInf}},
    // inf times a NaN operand: the NaN part of b becomes 0.
    {"inf_times_nan", {kInf, 0}, {kNaN, 1}, {kNaN, kInf}},
    {"nan_times_inf", {kNaN, 1}, {kInf, 0}, {kNaN, kInf}},
    {"inf_times_all_nan_stays_nan", {kInf, 0}, {kNaN, kNaN}, {kNaN, kNaN}},
    // Partial products overflow while an operand holds a NaN.
    {"overflow_with_nan", {1e300, kNaN}, {1e300, 1e300}, {kInf, kInf}},
    {"overflow_with_nan_negative", {-1e300, kNaN}, {1e300, 1e300}, {-kInf, -kInf}},
    // Overflow without NaN operands: at most one part of the plain result is NaN.
    {"overflow_plain", {1e300, 1e300}, {1e300, -1e300}, {kInf, kNaN}},
    {"nan_without_inf_stays_nan", {kNaN, 0}, {1, 0}, {kNaN, kNaN}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Product, ::testing::ValuesIn(kProductCases),
                         [](const ::testing::TestParamInfo<ProductCase> &i) {
                             return std::string(i.param.name);
                         });

// The compiler's own complex multiplication, kept to its full semantics by the build flags.
__complex__ double builtin_product(complex64 a, complex64 b) {
    __complex__ double x, y;
    __real__ x = a.real();
    __imag__ x = a.imag();
    __real__ y = b.real();
    __imag__ y = b.imag();
    return x * y;
}

TEST(ProductAgainstBuiltin, AllSpecialCombinations) {
    const double parts[] = {0.0, -0.0, 1.0, -1.0, 2.5, 1e300, -1e300, 1e-300, kInf, -kInf, kNaN};
    std::vector<complex64> values;
    for (double re : parts)
        for (double im : parts)
            values.emplace_back(re, im);
    int mismatches = 0;
    for (const complex64 &a : values)
        for (const complex64 &b : values) {
            const __complex__ double w = builtin_product(a, b);
            const complex64 want(__real__ w, __imag__ w);
            if (!same_complex(filtermath_product(a, b), want) && ++mismatches <= 10)
                ADD_FAILURE() << a << " * " << b << ": "
                              << same_complex(filtermath_product(a, b), want).message();
        }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
