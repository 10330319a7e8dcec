// Digital numerators: the fixed cases by band type, the type I ripple scale, the type II
// numerator from the transmission zeros, and, for designs of the chain after the bilinear
// transform, numerator over the ss2coefs denominator against the state space's response.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "respscope/numerators.h"
#include "respscope/ss2zpk.h"
#include "support/reference_response.h"
#include "vantro/memory.h"
#include "zeros_eval.h"

namespace {

using filter_eval::cplx;
using filter_eval::StatespacePtr;
namespace reference = respscope::test::reference;

// Hand-computed coefficients: a few ulps.
constexpr double kFixedTol = 1e-14;
// Coefficient-form response against the state space's on the unit circle, relative to the
// magnitude but not below kResponseFloor (the passband is 1). The coefficient form itself is
// the limit: with the denominator expanded from poles that are exact to rounding, and even
// evaluated in long double, its response is off by 1e-10 of the passband near the notches of
// 8-state designs, 3e-9 at 10 states, and by more than the passband at 20 states of a narrow
// band-pass. The response is therefore compared up to 8 states, and the numerators of all
// designs up to 20 states are compared as coefficients with the independent numerator.
constexpr double kResponseRelTol = 1e-6;
constexpr double kResponseFloor = 1e-3;
constexpr int kResponseMaxStates = 8;
// Numerator coefficients against det(zI - A) H(z), relative to the largest coefficient.
constexpr double kCoefRelTol = 1e-9;
// The same for the analog type II prototypes of order <= 7, which are well conditioned.
constexpr double kPrototypeCoefRelTol = 1e-10;
// Rounding of the denominator coefficients that reaches the gain of the fixed-zero numerators,
// per unit of the condition number kappa of Re den(e^(iw)) (measured: at most 2.5e-15 per
// unit). Beyond kGainCheckLimit the comparison says nothing: narrow Butterworth and type I
// band designs of order 6 and more reach kappa = 1e9 to 3e16 (their gain is then off by up to
// 80x, a limit of normalising in coefficient form).
constexpr double kGainRounding = 1e-13;
constexpr double kGainCheckLimit = 1e-6;

struct Numerator {
    double *num = nullptr;
    int64_t count = -1;
    ~Numerator() { sysmem_freeptr(num); }
    std::vector<double> values() const { return std::vector<double>(num, num + count); }
};

struct FixedCase {
    const char *name;
    const char *type;
    int32_t order;
    std::vector<double> den;
    double wn;
    std::vector<double> expected;
};

std::vector<FixedCase> fixed_cases() {
    const std::vector<double> den = {1.0, -0.5, 0.25};
    return {
        {"lowpass2", "lowpass", 2, den, 1.0, {0.1875, 0.375, 0.1875}},
        {"highpass2", "highpass", 2, den, 1.0, {0.4375, -0.875, 0.4375}},
        {"bandpass1_wn4", "bandpass", 1, {1.0, 0.1, 0.2}, 4.0, {0.4, 0.0, -0.4}},
        {"order0_lowpass", "lowpass", 0, {0.75}, 1.0, {0.75}},
        {"order0_bandstop", "bandstop", 0, {0.75}, 1.0, {0.75}},
        {"order0_highpass", "highpass", 0, {0.75}, 1.0, {0.75}},
        // Any text outside the three band names is low-pass.
        {"other_text2", "chebyshev-2", 2, den, 1.0, {0.1875, 0.375, 0.1875}},
    };
}

TEST(Buttnum, FixedCases) {
    for (const FixedCase &fc : fixed_cases()) {
        SCOPED_TRACE(fc.name);
        Numerator n;
        filtermath_buttnum(gensym(fc.type), fc.order, fc.den.data(), 0, &n.num, &n.count, fc.wn);
        ASSERT_EQ(n.count, static_cast<int64_t>(fc.expected.size()));
        for (size_t k = 0; k < fc.expected.size(); ++k) {
            EXPECT_NEAR(n.num[k], fc.expected[k], kFixedTol) << k;
        }
    }
}

TEST(Buttnum, CountsByBandType) {
    const std::vector<double> den(21, 0.5);
    const struct {
        const char *type;
        int64_t per_order;
    } kinds[] = {{"lowpass", 1}, {"highpass", 1}, {"bandpass", 2}, {"bandstop", 2}};
    for (const auto &kind : kinds) {
        for (int32_t order = 0; order <= 10; ++order) {
            Numerator n;
            filtermath_buttnum(gensym(kind.type), order, den.data(), 0, &n.num, &n.count, 1.0);
            EXPECT_EQ(n.count, kind.per_order * order + 1) << kind.type << order;
        }
    }
    Numerator negative; // a negative order counts as 0
    filtermath_buttnum(gensym("lowpass"), -3, den.data(), 0, &negative.num, &negative.count, 1.0);
    EXPECT_EQ(negative.count, 1);
}

TEST(Cheby1num, NegativeOrderIsOrderZero) {
    // Order 0 is even, so its numerator takes the ripple scale; so does every negative order,
    // odd or even.
    const std::vector<double> den = {0.75};
    Numerator zero;
    filtermath_cheby1num(gensym("lowpass"), 0, den.data(), 0, &zero.num, &zero.count, 1.0, 3.0);
    ASSERT_EQ(zero.count, 1);
    for (int32_t order : {-1, -2, -3, INT32_MIN}) {
        Numerator n;
        filtermath_cheby1num(gensym("lowpass"), order, den.data(), 0, &n.num, &n.count, 1.0, 3.0);
        ASSERT_EQ(n.count, 1) << order;
        EXPECT_EQ(n.num[0], zero.num[0]) << order;
    }
}

TEST(Buttnum, OrderLimit) {
    // 1023 is the highest order whose low-pass coefficients (summing to 2^N) are finite; above
    // it, up to the largest order, the result is a null block with count 0, made at once.
    const std::vector<double> den(2 * 1023 + 1, 0.5);
    Numerator top;
    filtermath_buttnum(gensym("lowpass"), 1023, den.data(), 0, &top.num, &top.count, 1.0);
    ASSERT_EQ(top.count, 1024);
    for (int64_t k = 0; k < top.count; ++k) {
        ASSERT_TRUE(std::isfinite(top.num[k])) << k;
    }
    for (const char *type : {"lowpass", "bandpass", "bandstop"}) {
        for (int32_t order : {1024, 1 << 30, INT32_MAX}) {
            SCOPED_TRACE(std::string(type) + std::to_string(order));
            double *num = &top.num[0];
            int64_t count = -1;
            filtermath_buttnum(gensym(type), order, den.data(), 0, &num, &count, 1.0);
            EXPECT_EQ(num, nullptr);
            EXPECT_EQ(count, 0);
            filtermath_cheby1num(gensym(type), order, den.data(), 0, &num, &count, 1.0, 0.5);
            EXPECT_EQ(num, nullptr);
            EXPECT_EQ(count, 0);
        }
    }
}

TEST(Cheby1num, RippleScale) {
    const double rp = 0.5;
    const double scale = std::pow(10.0, rp / -20.0);
    const std::vector<double> den = {1.0, -0.3, 0.2, 0.1, -0.05, 0.02, 0.01};
    for (const char *type : {"lowpass", "highpass", "bandpass", "bandstop"}) {
        for (int32_t order : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(type) + std::to_string(order));
            Numerator b, c;
            filtermath_buttnum(gensym(type), order, den.data(), 0, &b.num, &b.count, 1.3);
            filtermath_cheby1num(gensym(type), order, den.data(), 0, &c.num, &c.count, 1.3, rp);
            ASSERT_EQ(c.count, b.count);
            for (int64_t k = 0; k < b.count; ++k) {
                if (order % 2 == 1) {
                    EXPECT_EQ(c.num[k], b.num[k]); // odd: exactly the Butterworth numerator
                } else {
                    EXPECT_NEAR(c.num[k], b.num[k] * scale,
                                kFixedTol * std::fabs(b.num[k]) + 1e-300);
                }
            }
        }
    }
}

TEST(Cheby2num, OneStateAndOrderZero) {
    Eigen::MatrixXd a(1, 1);
    a << 0.5;
    const StatespacePtr ss =
        zeros_eval::make_statespace(a, Eigen::VectorXd::Ones(1), Eigen::VectorXd::Ones(1), 2.0);
    Numerator n;
    filtermath_cheby2num(ss.get(), &n.num, &n.count);
    ASSERT_EQ(n.count, 2);
    EXPECT_DOUBLE_EQ(n.num[0], 2.0);
    EXPECT_NEAR(n.num[1], 0.0, kFixedTol);

    StatespacePtr empty(statespace_new());
    Numerator e;
    filtermath_cheby2num(empty.get(), &e.num, &e.count);
    EXPECT_EQ(e.count, 0);
    EXPECT_NE(e.num, nullptr); // the block of a 0-byte request
}

// An analog odd type II prototype is strictly proper: its N - 1 zeros and high-frequency gain
// give the numerator, padded in front so that it lines up with the N + 1 denominator terms.
TEST(Cheby2num, StrictlyProperPrototypeIsPadded) {
    for (int order : {3, 5, 7}) {
        t_zpk *proto = nullptr;
        filtermath_cheby2ap(order, zeros_eval::kStopDb, &proto);
        const StatespacePtr ss = filter_eval::realise(*proto);
        Numerator n;
        filtermath_cheby2num(ss.get(), &n.num, &n.count);
        ASSERT_EQ(n.count, order + 1);
        EXPECT_EQ(n.num[0], 0.0);
        const std::vector<double> ref =
            zeros_eval::numerator_coefficients(filter_eval::to_dense(*ss));
        for (int k = 0; k <= order; ++k) {
            // n.num[k] multiplies s^(order - k); ref[j] multiplies s^j.
            EXPECT_NEAR(n.num[k], ref[static_cast<size_t>(order - k)],
                        kPrototypeCoefRelTol * zeros_eval::max_abs(ref))
                << "order " << order << " k " << k;
        }
        zpk_free(proto);
    }
}

// ---- Numerator over ss2coefs denominator against the state space, designs of the chain ----

struct Design {
    zeros_eval::Family family;
    zeros_eval::Band band;
    int order;
};

std::vector<Design> designs() {
    std::vector<Design> out;
    for (zeros_eval::Family f : {zeros_eval::Family::butterworth, zeros_eval::Family::cheby1,
                                 zeros_eval::Family::cheby2}) {
        for (zeros_eval::Band b : {zeros_eval::Band::lowpass, zeros_eval::Band::highpass,
                                   zeros_eval::Band::bandpass, zeros_eval::Band::bandstop}) {
            for (int order = 1; order <= 10; ++order) {
                out.push_back({f, b, order});
            }
        }
    }
    return out;
}

class DigitalNumerator : public ::testing::TestWithParam<Design> {};

TEST_P(DigitalNumerator, MatchesStateSpace) {
    const Design &d = GetParam();
    const StatespacePtr ss = zeros_eval::design(d.family, d.band, d.order, true);
    double *den_block = nullptr;
    int64_t den_count = 0;
    filtermath_ss2coefs(ss.get(), nullptr, nullptr, &den_block, &den_count);
    const std::vector<double> den(den_block, den_block + den_count);
    sysmem_freeptr(den_block);

    Numerator n;
    t_symbol *type = gensym(zeros_eval::band_name(d.band));
    if (d.family == zeros_eval::Family::butterworth) {
        filtermath_buttnum(type, d.order, den.data(), 0, &n.num, &n.count, zeros_eval::kCentre);
    } else if (d.family == zeros_eval::Family::cheby1) {
        filtermath_cheby1num(type, d.order, den.data(), 0, &n.num, &n.count, zeros_eval::kCentre,
                             zeros_eval::kRippleDb);
    } else {
        filtermath_cheby2num(ss.get(), &n.num, &n.count);
    }
    ASSERT_EQ(n.count, den_count);
    const std::vector<double> num = n.values();

    // With the monic denominator det(zI - A), the numerator is det(zI - A) H(z); num[k]
    // multiplies z^-k, that is z^(states - k) over z^states. Type II: the coefficients agree
    // to rounding. Butterworth and type I: the fixed zeros give the shape, which must agree
    // to rounding; the gain comes from Re den(e^(iw)), a sum whose condition number kappa is
    // large in the passband of a narrow band design, and must agree to kappa times rounding.
    const std::vector<double> ref = zeros_eval::numerator_coefficients(filter_eval::to_dense(*ss));
    const int states = static_cast<int>(den_count) - 1;
    double gain_tol = 0.0;
    if (d.family != zeros_eval::Family::cheby2) {
        const double w = d.band == zeros_eval::Band::highpass ? M_PI
                         : d.band == zeros_eval::Band::bandpass
                             ? 2.0 * std::atan2(zeros_eval::kCentre, 4.0)
                             : 0.0;
        double sum = 0.0, magnitude = 0.0;
        for (int k = 0; k <= states; ++k) {
            sum += den[static_cast<size_t>(k)] * std::cos(w * k);
            magnitude += std::fabs(den[static_cast<size_t>(k)]);
        }
        gain_tol = kGainRounding * magnitude / std::fabs(sum);
    }
    const double gain_ratio = num[0] / ref[static_cast<size_t>(states)];
    if (gain_tol <= kGainCheckLimit) {
        EXPECT_NEAR(gain_ratio, 1.0, gain_tol + kCoefRelTol);
    } // else the normalisation is ill-conditioned (kappa > 1e7): only the shape can be checked
    for (int k = 0; k <= states; ++k) {
        EXPECT_NEAR(num[static_cast<size_t>(k)] / gain_ratio, ref[static_cast<size_t>(states - k)],
                    kCoefRelTol * zeros_eval::max_abs(ref))
            << "k=" << k;
    }
    if (states > kResponseMaxStates) {
        return;
    }
    const reference::Filter coefficients = reference::Filter::coefficients(num, den);
    for (int k = 0; k < 16; ++k) {
        const double w = M_PI * (k + 0.37) / 16.0;
        const cplx z = std::polar(1.0, w);
        const cplx expected = filter_eval::ss_response(*ss, z);
        const cplx got = reference::response_at(coefficients, z);
        const double scale = std::max(std::abs(expected), kResponseFloor);
        EXPECT_NEAR(std::abs(got), std::abs(expected), kResponseRelTol * scale) << "w=" << w;
        if (d.family == zeros_eval::Family::cheby2) {
            // The type II numerator is exact, not only in magnitude.
            EXPECT_LE(std::abs(got - expected), kResponseRelTol * scale) << "w=" << w;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chain, DigitalNumerator, ::testing::ValuesIn(designs()),
                         [](const ::testing::TestParamInfo<Design> &info) {
                             return zeros_eval::design_name(info.param.family, info.param.band,
                                                            info.param.order, true);
                         });

TEST(Numerators, NoBlocksLeftAfterFreeingOutputs) {
    const std::vector<double> den(9, 0.25);
    const StatespacePtr ss =
        zeros_eval::design(zeros_eval::Family::cheby2, zeros_eval::Band::bandstop, 3, true);
    const long before = sysmem_live_blocks();
    for (const char *type : {"lowpass", "highpass", "bandpass", "bandstop"}) {
        double *num = nullptr;
        int64_t count = 0;
        filtermath_buttnum(gensym(type), 4, den.data(), 0, &num, &count, 1.0);
        EXPECT_EQ(sysmem_live_blocks(), before + 1);
        sysmem_freeptr(num);
        filtermath_cheby1num(gensym(type), 4, den.data(), 0, &num, &count, 1.0, 1.0);
        EXPECT_EQ(sysmem_live_blocks(), before + 1);
        sysmem_freeptr(num);
    }
    double *num = nullptr;
    int64_t count = 0;
    filtermath_cheby2num(ss.get(), &num, &count);
    EXPECT_EQ(sysmem_live_blocks(), before + 1);
    sysmem_freeptr(num);
    EXPECT_EQ(sysmem_live_blocks(), before);
}

} // namespace
