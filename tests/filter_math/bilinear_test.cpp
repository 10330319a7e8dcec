// Bilinear transform: the discrete transfer function equals the analog one at
// s = 2 fs (z - 1)/(z + 1), on and off the unit circle; the fixed one-state case, the empty
// system, DC gain, bad shapes and released temporaries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "filter_eval.h"
#include "respscope/bilinear.h"
#include "respscope/prototypes.h"
#include "respscope/transforms.h"
#include "vantro/memory.h"

namespace {

using filter_eval::cplx;
using filter_eval::make_zpk;
using filter_eval::realise;
using filter_eval::StatespacePtr;
using filter_eval::ZpkPtr;

// Discrete realisation against the analog product form at the mapped point: the inverse of
// I - A T/2 and the solve add a few ulps per state.
constexpr double kTfRelTol = 1e-10;
// Closed-form element values of size about 1.
constexpr double kElemTol = 1e-15;

// Points on the unit circle and inside and outside it. z = -1 maps to s = infinity, and close to
// it a high-order low-pass is so small that evaluating any realisation loses relative accuracy,
// so the circle is sampled up to 2.6 rad.
std::vector<cplx> z_points() {
    std::vector<cplx> out;
    for (double theta : {0.0, 0.1, 0.7, 1.9, 2.6}) {
        out.push_back(std::polar(1.0, theta));
    }
    out.push_back(std::polar(0.5, 0.4));
    out.push_back(std::polar(1.7, -2.2));
    out.push_back(cplx(-0.3, 0.2));
    out.push_back(cplx(3.0, 0.0));
    return out;
}

struct Case {
    std::string name;
    ZpkPtr zpk;
    double fs;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"first_order_fs1", make_zpk({}, {{-1.0, 0.0}}, 1.0), 1.0});
    for (double fs : {0.5, 1.0, 8.0}) {
        t_zpk *r = nullptr;
        filtermath_buttap(6, &r);
        out.push_back({"butter6_fs" + std::to_string(fs), ZpkPtr(r), fs});
        filtermath_cheby1ap(5, 0.5, &r);
        out.push_back({"cheby1_5_fs" + std::to_string(fs), ZpkPtr(r), fs});
        filtermath_cheby2ap(8, 60.0, &r);
        out.push_back({"cheby2_8_fs" + std::to_string(fs), ZpkPtr(r), fs});
    }
    out.push_back({"zeros_and_poles_fs3",
                   make_zpk({{0.3, 2.0}, {0.3, -2.0}, {-4.0, 0.0}, {1.5, 0.0}},
                            {{-0.4, 1.1}, {-0.4, -1.1}, {-2.0, 0.0}, {-0.9, 0.0}}, -2.5),
                   3.0});
    return out;
}

TEST(Bilinear, EqualsTheAnalogResponseAtTheMappedPoint) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const StatespacePtr ss = realise(*c.zpk);
        const int32_t n = ss->a->columns;
        const long before = sysmem_live_blocks();
        filtermath_bilinear(ss.get(), c.fs);
        EXPECT_EQ(sysmem_live_blocks(), before); // temporaries released
        ASSERT_EQ(ss->a->columns, n);
        ASSERT_EQ(ss->b->rows, n);
        for (const cplx &z : z_points()) {
            const cplx s = 2.0 * c.fs * (z - 1.0) / (z + 1.0);
            const cplx want = filter_eval::zpk_response(*c.zpk, s);
            const cplx got = filter_eval::ss_response(*ss, z);
            EXPECT_LT(filter_eval::rel_error(got, want), kTfRelTol) << "z = " << z;
        }
    }
}

TEST(Bilinear, BandPassDesignChain) {
    // Prototype, band-pass transform, then discretisation: the chain a design tool runs.
    t_zpk *r = nullptr;
    filtermath_cheby1ap(4, 1.0, &r);
    const ZpkPtr proto(r);
    const StatespacePtr ss = realise(*proto);
    const double wo = 3.0, bw = 1.0, fs = 10.0;
    filtermath_lp2bp(ss.get(), wo, bw);
    filtermath_bilinear(ss.get(), fs);
    for (const cplx &z : z_points()) {
        const cplx s = 2.0 * fs * (z - 1.0) / (z + 1.0);
        if (std::abs(s) == 0.0) {
            continue; // the band-pass substitution divides by s
        }
        const cplx want = filter_eval::zpk_response(*proto, (s * s + wo * wo) / (bw * s));
        EXPECT_LT(filter_eval::rel_error(filter_eval::ss_response(*ss, z), want), kTfRelTol)
            << "z = " << z;
    }
}

TEST(Bilinear, OneStateFixedValues) {
    // 1/(s + 1) at fs = 1: H(z) = (1 + z^-1)/(3 - z^-1).
    const StatespacePtr ss = realise(*make_zpk({}, {{-1.0, 0.0}}, 1.0));
    filtermath_bilinear(ss.get(), 1.0);
    EXPECT_NEAR(ss->a->data[0], 1.0 / 3.0, kElemTol);
    EXPECT_NEAR(ss->b->data[0], 2.0 / 3.0, kElemTol);
    EXPECT_NEAR(ss->c->data[0], 2.0 / 3.0, kElemTol);
    EXPECT_NEAR(ss->d->data[0], 1.0 / 3.0, kElemTol);
}

TEST(Bilinear, EmptySystemKeepsItsFeedThrough) {
    const StatespacePtr ss = realise(*make_zpk({}, {}, 4.5));
    filtermath_bilinear(ss.get(), 2.0);
    EXPECT_EQ(ss->a->count, 0);
    EXPECT_EQ(ss->b->count, 0);
    EXPECT_EQ(ss->c->count, 0);
    EXPECT_EQ(ss->d->data[0], 4.5);
}

TEST(Bilinear, DcGainIsPreserved) {
    for (int n = 1; n <= 12; ++n) {
        t_zpk *r = nullptr;
        filtermath_cheby2ap(n, 30.0, &r);
        const ZpkPtr proto(r);
        const StatespacePtr ss = realise(*proto);
        const cplx analog_dc = filter_eval::ss_response(*ss, cplx(0.0, 0.0)); // D - C A^-1 B
        filtermath_bilinear(ss.get(), 2.0);
        const cplx digital_dc = filter_eval::ss_response(*ss, cplx(1.0, 0.0));
        EXPECT_LT(filter_eval::rel_error(digital_dc, analog_dc), kTfRelTol) << "order " << n;
    }
}

TEST(Bilinear, BadShapesLeaveTheRecordUntouched) {
    StatespacePtr fresh(statespace_new());
    filtermath_bilinear(fresh.get(), 1.0);
    EXPECT_EQ(fresh->a->data, nullptr);
    EXPECT_EQ(fresh->d->data, nullptr);

    StatespacePtr bad = realise(*make_zpk({}, {{-1.0, 1.0}, {-1.0, -1.0}}, 1.0));
    StatespacePtr copy = realise(*make_zpk({}, {{-1.0, 1.0}, {-1.0, -1.0}}, 1.0));
    for (_statespace *ss : {bad.get(), copy.get()}) {
        matrix64_resize(ss->c, 3, 1); // C one element wider than A
    }
    filtermath_bilinear(bad.get(), 1.0);
    EXPECT_TRUE(filter_eval::same_bits(*bad, *copy));
    // A whose count disagrees with its shape: the matrix library refuses it.
    StatespacePtr miscounted = realise(*make_zpk({}, {{-1.0, 0.0}}, 1.0));
    const StatespacePtr one = realise(*make_zpk({}, {{-1.0, 0.0}}, 1.0));
    miscounted->a->count = 0;
    filtermath_bilinear(miscounted.get(), 1.0);
    miscounted->a->count = 1;
    EXPECT_TRUE(filter_eval::same_bits(*miscounted, *one));
    filtermath_bilinear(nullptr, 1.0);
}

} // namespace
