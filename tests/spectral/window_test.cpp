// Windows: the known small cases, the cosine family against long-double formulas, the
// transformers' invariants, the measures, and arrays left alone when n < 1.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "respscope/window.h"

namespace {

constexpr double kSentinel = -123.25; // fills arrays that a call must not touch
// A cosine window value is one cos call, one multiply and one or two adds away from the exact
// formula; with the argument rounding this stays within a few unit roundoffs of 1.
constexpr double kWindowAbsTol = 8 * 0x1p-53;
// Sums of n terms: relative error up to about n roundoffs.
constexpr double kSumRelTolPerTerm = 0x1p-52;

// The size of want is also the n passed to fill.
struct GeneratorCase {
    const char *name;
    std::function<void(double *, int64_t)> fill;
    std::vector<double> want;
};

// Compared with ==, so rounding residue belongs to the expected values, such as blackman's tiny
// nonzero start. The triangle climbs in steps of 1 / (n / 2) with integer division: n = 5 reaches
// 1, while n = 6 steps by 1/3 and holds 2/3 twice.
const GeneratorCase kGeneratorCases[] = {
    {"hanning_n4", window_hanning, {0, 0.4999999999999999, 1, 0.5000000000000001}},
    {"blackman_n4",
     window_blackman,
     {1.3877787807814457e-17, 0.3399999999999999, 0.9999999999999999, 0.3400000000000001}},
    {"triangle_n4", window_triangle, {0, 0.5, 0.5, 0}},
    {"triangle_n5", window_triangle, {0, 0.5, 1, 0.5, 0}},
    {"triangle_n2", window_triangle, {0, 0}},
    {"triangle_n3", window_triangle, {0, 1, 0}},
    {"triangle_n6", window_triangle, {0, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1.0 / 3, 0}},
    {"square_n3", window_square, {1, 1, 1}},
    {"ghamming_half_n4",
     [](double *w, int64_t n) { window_ghamming(w, n, 0.5); },
     {0, 0.4999999999999999, 1, 0.5000000000000001}},
};

class WindowGenerator : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(WindowGenerator, GivesKnownValues) {
    const GeneratorCase &c = GetParam();
    // The sentinel makes any slot that the generator skips fail the comparison.
    std::vector<double> w(c.want.size(), kSentinel);
    c.fill(w.data(), static_cast<int64_t>(w.size()));
    for (size_t i = 0; i < w.size(); ++i)
        EXPECT_EQ(w[i], c.want[i]) << "w[" << i << "]";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowGenerator, ::testing::ValuesIn(kGeneratorCases),
                         [](const ::testing::TestParamInfo<GeneratorCase> &info) {
                             // This becomes part of the test name, so it must be unique in its
                             // table and use only letters, digits and underscores.
                             return info.param.name;
                         });

// The minimum is at index 0, 0.54347826087 - 0.45652173913 up to rounding, and the peak at n/2 =
// 2.
TEST(WindowHamming, N4HasKnownEndAndPeak) {
    std::vector<double> w(4);
    window_hamming(w.data(), 4);
    EXPECT_EQ(w[0], 0.08695652173999996);
    EXPECT_EQ(w[2], 1.0);
}

// The periodic cosine windows against their formulas in long double, for several lengths.
struct CosineCase {
    const char *name;
    std::function<void(double *, int64_t)> fill;
    std::function<long double(long double)> shape; // of the phase i/n
};

const long double kPiL = std::acos(-1.0L);

// Periodic means that the phase never reaches 1: n = 4 samples 0, 0.25, 0.5 and 0.75, so hanning
// gives 0, 0.5, 1, 0.5.
const CosineCase kCosineCases[] = {
    {"hanning", window_hanning, [](long double t) { return 0.5L - 0.5L * std::cos(2 * kPiL * t); }},
    {"hamming", window_hamming,
     [](long double t) { return 0.54347826087L - 0.45652173913L * std::cos(2 * kPiL * t); }},
    {"ghamming_0p6", [](double *w, int64_t n) { window_ghamming(w, n, 0.6); },
     [](long double t) { return 0.6L - 0.4L * std::cos(2 * kPiL * t); }},
    {"blackman", window_blackman,
     [](long double t) {
         // At phase 0 the terms cancel, 0.42 - 0.5 + 0.08, and rounding could leave a tiny
         // negative value; fabs keeps the reference non-negative.
         return std::fabs(0.42L - 0.5L * std::cos(2 * kPiL * t) + 0.08L * std::cos(4 * kPiL * t));
     }},
};

class CosineWindow : public ::testing::TestWithParam<CosineCase> {};

TEST_P(CosineWindow, MatchesPeriodicFormula) {
    const CosineCase &c = GetParam();
    for (int64_t n : {1, 2, 7, 64, 1000}) {
        std::vector<double> w(static_cast<size_t>(n));
        c.fill(w.data(), n);
        for (int64_t i = 0; i < n; ++i) {
            // The cast must come before the division, since i / n in integers would be 0 for every
            // i.
            const long double want = c.shape(static_cast<long double>(i) / n);
            EXPECT_NEAR(w[static_cast<size_t>(i)], static_cast<double>(want), kWindowAbsTol)
                << "n=" << n << " i=" << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, CosineWindow, ::testing::ValuesIn(kCosineCases),
                         [](const ::testing::TestParamInfo<CosineCase> &info) {
                             return info.param.name;
                         });

// Every function leaves the array alone when n < 1 (and triangle when n < 2).
struct UntouchedCase {
    const char *name;
    std::function<void(double *, int64_t)> call;
    int64_t n;
};

// The sqrtmult rows also cover the divisor: m = 0 must leave the array alone even with n = 4. The
// last row ignores its n field and passes the smallest int64_t with m = -1, a quotient that
// int64_t cannot hold, so the call has to return before dividing.
const UntouchedCase kUntouchedCases[] = {
    {"square_n0", window_square, 0},
    {"square_nneg", window_square, -5},
    {"triangle_n1", window_triangle, 1},
    {"triangle_n0", window_triangle, 0},
    {"hanning_n0", window_hanning, 0},
    {"hamming_n0", window_hamming, 0},
    {"ghamming_n0", [](double *w, int64_t n) { window_ghamming(w, n, 0.3); }, 0},
    {"blackman_n0", window_blackman, 0},
    {"sqrt_n0", window_sqrt, 0},
    {"adjsqrt_n0", window_adjsqrt, 0},
    {"scale_n0", [](double *w, int64_t n) { window_scale(w, n, 2.0); }, 0},
    {"sqrtmult_n0", [](double *w, int64_t n) { window_sqrtmult(w, n, 2); }, 0},
    {"sqrtmult_m0", [](double *w, int64_t n) { window_sqrtmult(w, n, 0); }, 4},
    {"sqrtmult_m0_n0", [](double *w, int64_t n) { window_sqrtmult(w, n, 0); }, 0},
    {"sqrtmult_nmin_mneg1",
     [](double *w, int64_t) { window_sqrtmult(w, std::numeric_limits<int64_t>::min(), -1); }, 0},
};

class WindowUntouched : public ::testing::TestWithParam<UntouchedCase> {};

TEST_P(WindowUntouched, LeavesArrayAsItWas) {
    // Eight slots exceed the largest n in the table, 4, so a stray write of up to eight values
    // shows as a changed element, not an overrun.
    std::vector<double> w(8, kSentinel);
    GetParam().call(w.data(), GetParam().n);
    for (double v : w)
        EXPECT_EQ(v, kSentinel);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowUntouched, ::testing::ValuesIn(kUntouchedCases),
                         [](const ::testing::TestParamInfo<UntouchedCase> &info) {
                             return info.param.name;
                         });

// Values lie in [0, 2), which keeps the square roots real, and the fixed seed repeats the same
// data on every run.
std::vector<double> random_window(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(0.0, 2.0);
    std::vector<double> w(n);
    for (double &v : w)
        v = dist(rng);
    return w;
}

TEST(WindowSqrtmult, DividesByHalfTheQuotientBeforeTheRoot) {
    struct Case {
        int64_t n, m;
        // n / m is an integer division: 8 / 3 gives 2, and 1 / (2 * 0.5) is 1.0.
        double g; // 1 / ((n / m) * 0.5)
    };
    for (const Case c : {Case{8, 2, 0.5}, Case{8, 3, 1.0}, Case{9, 4, 1.0}, Case{8, 8, 2.0}}) {
        std::vector<double> w = random_window(static_cast<size_t>(c.n), 1), orig = w;
        window_sqrtmult(w.data(), c.n, c.m);
        // Each g is a power of two, so multiplying by it is exact and == can be used against a
        // division.
        for (size_t i = 0; i < w.size(); ++i)
            EXPECT_EQ(w[i], std::sqrt(orig[i] * c.g)) << "n=" << c.n << " m=" << c.m << " i=" << i;
    }
}

// The inputs have exact roots, so the vectors can be compared with ==. A negative value is
// expected to become NaN, not to be clamped.
TEST(WindowSqrt, TakesRootOfEachValue) {
    std::vector<double> w{0, 1, 4, 2.25, 9};
    window_sqrt(w.data(), 5);
    EXPECT_EQ(w, (std::vector<double>{0, 1, 2, 1.5, 3}));
    std::vector<double> neg{-1};
    window_sqrt(neg.data(), 1);
    EXPECT_TRUE(std::isnan(neg[0]));
}

// The roots are rescaled so that the sum stays the same: {1, 4} sums to 5, its roots {1, 2} to 3,
// and the factor 5/3 gives 5/3 and 10/3.
TEST(WindowAdjsqrt, KnownPairAndSumKept) {
    std::vector<double> w{1, 4};
    window_adjsqrt(w.data(), 2);
    EXPECT_EQ(w[0], 5.0 / 3);
    EXPECT_EQ(w[1], 10.0 / 3);

    std::vector<double> r = random_window(500, 2);
    double before = 0, after = 0;
    for (double v : r)
        before += v;
    window_adjsqrt(r.data(), 500);
    for (double v : r)
        after += v;
    // The allowance grows with both the number of terms and the size of the sum, as summation
    // error does; 500 must match the length of r.
    EXPECT_NEAR(after, before, 500 * kSumRelTolPerTerm * before);
}

TEST(WindowScale, MultipliesEachValue) {
    std::vector<double> w{1, -2, 0.5};
    window_scale(w.data(), 3, -4);
    EXPECT_EQ(w, (std::vector<double>{-4, 8, -2}));
}

// With every value 1, the sum and the sum of squares are both n, so this test cannot tell them
// apart; the next one can.
TEST(WindowMeasures, RectangularWindowOfEachLength) {
    for (int64_t n : {1, 2, 5, 1024}) {
        std::vector<double> w(static_cast<size_t>(n));
        window_square(w.data(), n);
        EXPECT_EQ(window_getsum(w.data(), n), static_cast<double>(n));
        EXPECT_EQ(window_getsqrtscale(w.data(), n), 1.0);
        EXPECT_EQ(window_getscale(w.data(), n, 3), 3.0 / n);
    }
}

// window_getsum adds squares: 1 + 4 + 9 = 14. window_getsqrtscale divides that by the plain sum,
// 6, and window_getscale divides its last argument by it, 7 / 14 = 0.5.
TEST(WindowMeasures, EnergyOfKnownWindow) {
    const std::vector<double> w{1, 2, 3};
    EXPECT_EQ(window_getsum(w.data(), 3), 14.0);
    EXPECT_EQ(window_getsqrtscale(w.data(), 3), 14.0 / 6.0);
    EXPECT_EQ(window_getscale(w.data(), 3, 7), 0.5);
}

// With no terms both sums are 0, so the ratio is 0 / 0, a NaN that needs isnan because it equals
// nothing, and the scale is 3 / 0, infinity. The one sentinel element would show up in the sum if
// it were read.
TEST(WindowMeasures, EmptyWindow) {
    const double w[1] = {kSentinel};
    EXPECT_EQ(window_getsum(w, 0), 0.0);
    EXPECT_TRUE(std::isnan(window_getsqrtscale(w, 0)));
    EXPECT_EQ(window_getscale(w, 0, 3), std::numeric_limits<double>::infinity());
    EXPECT_EQ(window_getsum(w, -1), 0.0);
}

} // namespace
