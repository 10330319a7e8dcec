// Tests of the polynomial expansion of roots and of zeros-poles-gain to coefficient arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "respscope/poly.h"
#include "vantro/memory.h"
#include "vantro/symbol.h"

namespace {

// Checks two conversions from roots to coefficients, first on fixed cases with known results and
// then on seeded random roots. The random tests evaluate the returned coefficients at sample
// points and compare them with the product of the root factors, so they need no stored answers.
// Polynomial coefficients run from the highest power down, starting with 1. The transfer function
// tests also own the two returned arrays: they free them with sysmem_freeptr and compare
// sysmem_live_blocks before and after to catch a leak.
constexpr double kEps = std::numeric_limits<double>::epsilon();
// Exact small-integer expansions: every operation is exact.
constexpr double kExact = 0.0;
// Horner's rule and the expansion each lose at most about n rounding errors per coefficient
// magnitude; the bound below is relative to sum |c_k| |x|^(n-k).
constexpr double kRelTolPerRoot = 16 * kEps;
// Coefficient form against the factored form on the unit circle, up to 13 roots with parts
// below 0.9: each coefficient and each evaluation adds a few ulps per root.
constexpr double kRelTolTransfer = 1e-10;

// One expansion case: want holds one more entry than roots, highest power first, so roots 1 and 2
// give x^2 - 3x + 2, written {1, -3, 2}.
struct PolyCase {
    const char *name;
    std::vector<complex64> roots;
    std::vector<complex64> want;
};

class PolyKnown : public ::testing::TestWithParam<PolyCase> {};

TEST_P(PolyKnown, Expands) {
    const PolyCase &c = GetParam();
    // Stale contents and a wrong size beforehand must leave no trace.
    complex64_list coef(7, complex64(99, -99));
    filtermath_poly(c.roots, coef);
    // Stops the test on a wrong length, since the loop below indexes want by the size of coef.
    ASSERT_EQ(coef.size(), c.want.size());
    for (size_t k = 0; k < coef.size(); ++k) {
        EXPECT_NEAR(coef[k].real(), c.want[k].real(), kExact) << "k=" << k;
        EXPECT_NEAR(coef[k].imag(), c.want[k].imag(), kExact) << "k=" << k;
    }
}

const PolyCase kPolyCases[] = {
    {"empty", {}, {1}},
    {"one_real", {{0.5, 0}}, {1, -0.5}},
    {"one_and_two", {1, 2}, {1, -3, 2}},
    {"conjugate_j", {{0, 1}, {0, -1}}, {1, 0, 1}},
    {"single_complex", {{0, 1}}, {{1, 0}, {0, -1}}},
    {"double_root", {-1, -1}, {1, 2, 1}},
    {"three_roots", {1, 2, 3}, {1, -6, 11, -6}},
    {"unit_roots_4", {1, -1, {0, 1}, {0, -1}}, {1, 0, 0, 0, -1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PolyKnown, ::testing::ValuesIn(kPolyCases),
                         [](const ::testing::TestParamInfo<PolyCase> &i) {
                             // The name becomes part of the test's name, so it must be unique
                             // within the table and use only letters, digits and underscores.
                             return std::string(i.param.name);
                         });

// Takes coefficients highest power first: {1, -3, 2} at x = 3 steps through 1, 0, 2. An empty list
// gives 0.
complex64 horner(const complex64_list &coef, complex64 x) {
    complex64 acc(0, 0);
    for (const complex64 &c : coef)
        acc = acc * x + c;
    return acc;
}

complex64 product_form(const complex64_list &roots, complex64 x) {
    complex64 acc(1, 0);
    for (const complex64 &r : roots)
        acc *= x - r;
    return acc;
}

// Runs the recurrence of horner on magnitudes, so nothing cancels: {1, -3, 2} at 3 gives 1, 6, 20
// where the polynomial itself is 2. A bound scaled by this stays meaningful near a root, where the
// value approaches 0 but the rounding error does not.
double horner_scale(const complex64_list &coef, complex64 x) {
    double acc = 0;
    for (const complex64 &c : coef)
        acc = acc * std::abs(x) + std::abs(c);
    return acc;
}

TEST(PolyRandom, MatchesProductFormAtRandomPoints) {
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        // Cycles the degree through 1 to 24, so 200 trials visit each degree at least eight times.
        const int n = 1 + trial % 24;
        complex64_list roots;
        for (int j = 0; j < n; ++j)
            roots.emplace_back(2 * u(rng), 2 * u(rng));
        complex64_list coef;
        filtermath_poly(roots, coef);
        ASSERT_EQ(coef.size(), static_cast<size_t>(n + 1));
        EXPECT_EQ(coef[0], complex64(1, 0));
        for (int t = 0; t < 5; ++t) {
            // Points reach 3 in each part while roots reach only 2, so samples fall both among the
            // roots and outside them.
            const complex64 x(3 * u(rng), 3 * u(rng));
            const complex64 got = horner(coef, x);
            const complex64 want = product_form(roots, x);
            const double bound = kRelTolPerRoot * (n + 1) * horner_scale(coef, x);
            EXPECT_LE(std::abs(got - want), bound) << "n=" << n << " x=" << x;
        }
    }
}

TEST(PolyRandom, ConjugatePairsGiveRealCoefficients) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n = 1; n <= 10; ++n) {
        complex64_list roots;
        for (int j = 0; j < n; ++j) {
            const complex64 r(u(rng), u(rng));
            roots.push_back(r);
            roots.push_back(std::conj(r));
        }
        // The extra real root makes the degree odd, 2n + 1, without breaking the conjugate
        // symmetry.
        roots.emplace_back(u(rng), 0);
        complex64_list coef;
        filtermath_poly(roots, coef);
        for (const complex64 &c : coef)
            EXPECT_LE(std::abs(c.imag()), kRelTolPerRoot * roots.size() * (1 + std::abs(c)));
    }
}

// The numerator and denominator built by zpk2tf, evaluated at z, in the z^-k convention.
complex64 eval_tf(const double *c, int64_t count, complex64 z) {
    complex64 acc(0, 0);
    const complex64 zinv = 1.0 / z;
    for (int64_t k = count - 1; k >= 0; --k)
        acc = acc * zinv + c[k];
    return acc;
}

// The arrays have independent lengths, zeros + 1 and poles + 1, with no padding to match. The gain
// scales num only, so den starts with 1.
struct TfCase {
    const char *name;
    std::vector<complex64> zeros, poles;
    double gain;
    std::vector<double> num, den;
};

class Zpk2tfKnown : public ::testing::TestWithParam<TfCase> {};

TEST_P(Zpk2tfKnown, Converts) {
    const TfCase &c = GetParam();
    t_zpk *r = zpk_new();
    r->zeros = c.zeros;
    r->poles = c.poles;
    r->gain = c.gain;
    // Counted after the record is filled, so the rise of two checked below stands for num and den
    // alone.
    const long live = sysmem_live_blocks();
    double *num = nullptr, *den = nullptr;
    int64_t nn = -1, nd = -1;
    filtermath_zpk2tf(r, gensym("lowpass"), &num, &nn, &den, &nd);
    ASSERT_EQ(nn, static_cast<int64_t>(c.num.size()));
    ASSERT_EQ(nd, static_cast<int64_t>(c.den.size()));
    for (int64_t k = 0; k < nn; ++k)
        EXPECT_EQ(num[k], c.num[k]) << "num k=" << k;
    for (int64_t k = 0; k < nd; ++k)
        EXPECT_EQ(den[k], c.den[k]) << "den k=" << k;
    EXPECT_EQ(sysmem_live_blocks(), live + 2);
    sysmem_freeptr(num);
    sysmem_freeptr(den);
    EXPECT_EQ(sysmem_live_blocks(), live);
    zpk_free(r);
}

// The single_complex_zero case pins down that only real parts are kept: a zero at j expands to {1,
// -j}, and with gain 2 the numerator is {2, 0}.
const TfCase kTfCases[] = {
    {"double_zero_one_pole", {-1, -1}, {0.5}, 0.25, {0.25, 0.5, 0.25}, {1, -0.5}},
    {"empty", {}, {}, 3.0, {3.0}, {1}},
    {"single_complex_zero", {{0, 1}}, {}, 2.0, {2.0, 0.0}, {1}},
    {"conjugate_poles", {}, {{0.5, 0.5}, {0.5, -0.5}}, 1.0, {1}, {1, -1, 0.5}},
    {"negative_gain", {1}, {-0.25}, -4.0, {-4.0, 4.0}, {1, 0.25}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Zpk2tfKnown, ::testing::ValuesIn(kTfCases),
                         [](const ::testing::TestParamInfo<TfCase> &i) {
                             return std::string(i.param.name);
                         });

TEST(Zpk2tfRandom, TransferFunctionEqualsFactoredForm) {
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> u(-0.9, 0.9);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    const long live = sysmem_live_blocks();
    for (int trial = 0; trial < 50; ++trial) {
        t_zpk *r = zpk_new();
        const int pairs = 1 + trial % 6;
        for (int j = 0; j < pairs; ++j) {
            const complex64 z(u(rng), u(rng)), p(u(rng), u(rng));
            // Roots go in as conjugate pairs because the results are real arrays; an unpaired
            // complex root would lose its imaginary parts and no longer match the factored form.
            r->zeros.insert(r->zeros.end(), {z, std::conj(z)});
            r->poles.insert(r->poles.end(), {p, std::conj(p)});
        }
        r->poles.emplace_back(u(rng), 0);
        // Keeps the gain between 0.1 and 1.9, away from zero, so the relative comparison below has
        // a nonzero scale.
        r->gain = 1 + u(rng);
        double *num, *den;
        int64_t nn, nd;
        filtermath_zpk2tf(r, nullptr, &num, &nn, &den, &nd);
        EXPECT_EQ(num[0], r->gain);
        EXPECT_EQ(den[0], 1.0);
        for (int t = 0; t < 4; ++t) {
            const complex64 z = std::polar(1.0, angle(rng));
            // k prod (1 - z_i/z) / prod (1 - p_i/z), the factored form in z^-1.
            complex64 want = r->gain;
            for (const complex64 &q : r->zeros)
                want *= 1.0 - q / z;
            for (const complex64 &q : r->poles)
                want /= 1.0 - q / z;
            // Both arrays start at power 0 of 1/z, so their quotient needs no correcting power of
            // z although den is one entry longer.
            const complex64 got = eval_tf(num, nn, z) / eval_tf(den, nd, z);
            EXPECT_LE(std::abs(got - want), kRelTolTransfer * std::abs(want));
        }
        sysmem_freeptr(num);
        sysmem_freeptr(den);
        zpk_free(r);
    }
    EXPECT_EQ(sysmem_live_blocks(), live);
}

TEST(Zpk2tf, NullArgumentsWriteNothing) {
    // Counted before zpk_new and compared while r is still held, so the test also relies on an
    // empty record adding nothing to this count.
    const long live = sysmem_live_blocks();
    t_zpk *r = zpk_new();
    double *num = nullptr, *den = nullptr;
    int64_t nn = -1, nd = -1;
    filtermath_zpk2tf(nullptr, nullptr, &num, &nn, &den, &nd);
    filtermath_zpk2tf(r, nullptr, nullptr, &nn, &den, &nd);
    // Here only the last output is null, so a conversion that filled num or den before checking it
    // would show up in the expectations below.
    filtermath_zpk2tf(r, nullptr, &num, &nn, &den, nullptr);
    EXPECT_EQ(num, nullptr);
    EXPECT_EQ(den, nullptr);
    EXPECT_EQ(nn, -1);
    EXPECT_EQ(nd, -1);
    EXPECT_EQ(sysmem_live_blocks(), live);
    zpk_free(r);
}

} // namespace
