// Bessel and elliptic prototypes: zeros, poles and gains against scipy.signal's besselap and
// ellipap (prototype_reference.h), the defining properties of each normalisation and of the
// equiripple bands evaluated from the result, the layout of the lists, and refused arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "filter_eval.h"
#include "prototype_reference.h"
#include "respscope/constants.h"
#include "respscope/prototypes.h"
#include "vantro/symbol.h"

namespace {

using filter_eval::cplx;
using filter_eval::exact_conjugates;
using filter_eval::rel_error;
using filter_eval::ZpkPtr;
namespace reference = respscope::test::scipy_reference;

// Against scipy: Bessel poles come from an ill-conditioned polynomial (both sides polish
// their roots to about 1e-15); elliptic values pass through a handful of special functions,
// and scipy's own ones are off by up to 5e-8 where the degree equation's parameter is within
// 1e-8 of 1 (order 16, 3 dB, 20 dB), so its recorded distance from the 250-bit values is
// allowed on top.
constexpr double kBesselRelTol = 1e-10;
constexpr double kEllipticRelTol = 1e-9;
// Against the 250-bit values: the construction's special functions keep a few ulps.
constexpr double kEllipticExactRelTol = 1e-14;
// Defining properties evaluated from the product form: a few ulps per factor, 50 factors.
constexpr double kPropertyTol = 1e-11;
constexpr double kDbTol = 1e-9;
using respscope::kEpsilon;

ZpkPtr bessel(int32_t order, const char *norm) {
    t_zpk *r = nullptr;
    filtermath_besselap_norm(order, gensym(norm), &r);
    return ZpkPtr(r);
}

ZpkPtr elliptic(int32_t order, double rp, double rs) {
    t_zpk *r = nullptr;
    filtermath_ellipap(order, rp, rs, &r);
    return ZpkPtr(r);
}

// Largest relative distance from each reference value to its nearest unused computed value
// (the two lists may order their values differently); infinity when the counts differ.
double worst_match(const std::vector<cplx> &computed, const cplx *expected, int count) {
    if (static_cast<int>(computed.size()) != count) {
        return std::numeric_limits<double>::infinity();
    }
    std::vector<bool> used(computed.size(), false);
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        size_t best = 0;
        double best_error = std::numeric_limits<double>::infinity();
        for (size_t j = 0; j < computed.size(); ++j) {
            const double e = rel_error(computed[j], expected[i]);
            if (!used[j] && e < best_error) {
                best = j;
                best_error = e;
            }
        }
        used[best] = true;
        worst = std::max(worst, best_error);
    }
    return worst;
}

double relative(double a, double b) {
    return std::fabs(a - b) / std::fabs(b);
}

// The layout every result keeps: conjugate pairs exact to the bit, positive imaginary part
// first, then for an odd count one exactly real value.
void expect_pair_layout(const std::vector<cplx> &values, const std::string &name) {
    const size_t pairs = values.size() / 2;
    for (size_t i = 0; i < pairs; ++i) {
        EXPECT_GT(values[2 * i].imag(), 0.0) << name << " entry " << 2 * i;
        EXPECT_TRUE(exact_conjugates(values[2 * i], values[2 * i + 1])) << name << " pair " << i;
    }
    if (values.size() % 2 == 1) {
        EXPECT_EQ(values.back().imag(), 0.0) << name << ": last entry not real";
    }
}

struct Worst {
    double value = 0.0;
    std::string where;
    void note(double v, const std::string &at) {
        if (!(v <= value)) {
            value = v;
            where = at;
        }
    }
};

TEST(BesselPrototype, MatchesScipyOverOrdersAndNorms) {
    Worst poles, gain;
    for (const reference::BesselCase &c : reference::kBessel) {
        const std::string name =
            std::string("bessel_") + c.norm + "_order" + std::to_string(c.order);
        const ZpkPtr r = bessel(c.order, c.norm);
        ASSERT_TRUE(r) << name;
        EXPECT_TRUE(r->zeros.empty()) << name;
        const double pole_error = worst_match(r->poles, c.poles, c.pole_count);
        const double gain_error = relative(r->gain, c.gain);
        poles.note(pole_error, name);
        gain.note(gain_error, name);
        EXPECT_LT(pole_error, kBesselRelTol) << name;
        EXPECT_LT(gain_error, kBesselRelTol) << name;
        expect_pair_layout(r->poles, name);
    }
    std::printf("worst Bessel deviation from scipy: poles %.3e (%s), gain %.3e (%s)\n", poles.value,
                poles.where.c_str(), gain.value, gain.where.c_str());
}

TEST(EllipticPrototype, MatchesScipyOverOrdersRipplesAndAttenuations) {
    // Cases where scipy itself is this close to the 250-bit values, reported on their own.
    constexpr double kScipyAccurate = 1e-12;
    Worst zeros, poles, gain, exact, where_scipy_accurate;
    for (const reference::EllipticCase &c : reference::kElliptic) {
        char label[96];
        std::snprintf(label, sizeof label, "elliptic_order%d_rp%g_rs%g", c.order, c.rp, c.rs);
        const std::string name = label;
        const ZpkPtr r = elliptic(c.order, c.rp, c.rs);
        ASSERT_TRUE(r) << name;
        const std::vector<cplx> scipy_zeros(c.zeros, c.zeros + c.zero_count);
        const std::vector<cplx> scipy_poles(c.poles, c.poles + c.pole_count);
        // scipy's own distance from the 250-bit values.
        const double scipy_error = std::max({worst_match(scipy_zeros, c.exact_zeros, c.zero_count),
                                             worst_match(scipy_poles, c.exact_poles, c.pole_count),
                                             relative(c.gain, c.exact_gain)});
        const double zero_error = worst_match(r->zeros, c.zeros, c.zero_count);
        const double pole_error = worst_match(r->poles, c.poles, c.pole_count);
        const double gain_error = relative(r->gain, c.gain);
        const double exact_error = std::max({worst_match(r->zeros, c.exact_zeros, c.zero_count),
                                             worst_match(r->poles, c.exact_poles, c.pole_count),
                                             relative(r->gain, c.exact_gain)});
        zeros.note(zero_error, name);
        poles.note(pole_error, name);
        gain.note(gain_error, name);
        exact.note(exact_error, name);
        if (scipy_error < kScipyAccurate) {
            where_scipy_accurate.note(std::max({zero_error, pole_error, gain_error}), name);
        }
        const double allowed = kEllipticRelTol + scipy_error;
        EXPECT_LT(zero_error, allowed) << name;
        EXPECT_LT(pole_error, allowed) << name;
        EXPECT_LT(gain_error, allowed) << name;
        EXPECT_LT(exact_error, kEllipticExactRelTol) << name;
        expect_pair_layout(r->zeros, name + " zeros");
        expect_pair_layout(r->poles, name + " poles");
        for (const cplx &z : r->zeros) {
            EXPECT_EQ(z.real(), 0.0) << name << ": zeros lie on the imaginary axis";
        }
    }
    std::printf("worst elliptic deviation from scipy: zeros %.3e (%s), poles %.3e (%s), gain "
                "%.3e (%s); from the 250-bit values: %.3e (%s)\n",
                zeros.value, zeros.where.c_str(), poles.value, poles.where.c_str(), gain.value,
                gain.where.c_str(), exact.value, exact.where.c_str());
    std::printf("worst elliptic deviation from scipy where scipy is within %.0e of the 250-bit "
                "values: %.3e (%s)\n",
                kScipyAccurate, where_scipy_accurate.value, where_scipy_accurate.where.c_str());
}

// What each normalisation promises, from the poles and gain alone: unit gain at DC; poles of
// product 1, so that |H| meets the asymptote 1/w^N of the Butterworth of the same order
// (phase); group delay sum Re(-1/p) = 1 at DC (delay); |H(j)| = 1/sqrt(2) (mag).
TEST(BesselPrototype, KeepsEachNormalisationsPromise) {
    for (int32_t n = 1; n <= 25; ++n) {
        for (const char *norm : {"phase", "delay", "mag"}) {
            const std::string name = std::string(norm) + "_order" + std::to_string(n);
            const ZpkPtr r = bessel(n, norm);
            ASSERT_TRUE(r) << name;
            EXPECT_NEAR(std::abs(filter_eval::zpk_response(*r, cplx(0.0, 0.0))), 1.0, kPropertyTol)
                << name;
            const std::string kind = norm;
            if (kind == "phase") {
                double log_product = 0.0;
                for (const cplx &p : r->poles) {
                    log_product += std::log(std::abs(p));
                }
                EXPECT_NEAR(log_product, 0.0, kPropertyTol) << name;
                EXPECT_EQ(r->gain, 1.0) << name;
            } else if (kind == "delay") {
                double delay = 0.0;
                for (const cplx &p : r->poles) {
                    delay += (-1.0 / p).real();
                }
                EXPECT_NEAR(delay, 1.0, kPropertyTol) << name;
            } else {
                const double level =
                    20.0 * std::log10(std::abs(filter_eval::zpk_response(*r, cplx(0.0, 1.0))));
                EXPECT_NEAR(level, 20.0 * std::log10(std::sqrt(0.5)), kDbTol) << name;
            }
            for (const cplx &p : r->poles) {
                EXPECT_LT(p.real(), 0.0) << name;
            }
        }
    }
}

// How far rounding each zero and pole to double (a few ulps) can move 20 log10|H(jw)|: high
// orders with low attenuation put zeros and poles within 1e-8 of j, where that reaches 1e-7 dB.
double rounding_db(const t_zpk &r, double w) {
    constexpr double kUlps = 4.0;
    constexpr double kDbPerRelative = 8.685889638065035; // 20 / ln(10)
    double sum = 0.0;
    for (const cplx &v : r.zeros) {
        sum += std::abs(v) / std::abs(cplx(0.0, w) - v);
    }
    for (const cplx &v : r.poles) {
        sum += std::abs(v) / std::abs(cplx(0.0, w) - v);
    }
    return kDbTol + kDbPerRelative * kUlps * kEpsilon * sum;
}

// The equiripple bands on a fine grid: |H| within [-rp, 0] dB up to 1 rad/s, -rp at 1 rad/s,
// and at most -rs beyond the stopband edge ws, found as the first frequency above 1 rad/s
// where the level reaches -rs; each bound up to what rounding the values can do.
TEST(EllipticPrototype, KeepsItsRippleAndAttenuation) {
    double worst_edge = 0.0, worst_pass = 0.0, worst_stop = 0.0;
    for (int32_t n = 1; n <= 16; ++n) {
        for (double rp : {0.1, 1.0, 3.0}) {
            for (double rs : {20.0, 60.0, 100.0}) {
                char label[64];
                std::snprintf(label, sizeof label, "order%d_rp%g_rs%g", n, rp, rs);
                const ZpkPtr r = elliptic(n, rp, rs);
                ASSERT_TRUE(r) << label;
                const auto level = [&](double w) {
                    return 20.0 * std::log10(std::abs(filter_eval::zpk_response(*r, cplx(0.0, w))));
                };
                const double edge = std::fabs(level(1.0) + rp);
                worst_edge = std::max(worst_edge, edge);
                EXPECT_LT(edge, rounding_db(*r, 1.0)) << label;
                for (int i = 0; i <= 2000; ++i) {
                    const double w = i / 2000.0;
                    const double v = level(w);
                    const double over = std::max(v, -rp - v);
                    worst_pass = std::max(worst_pass, over);
                    EXPECT_LT(over, rounding_db(*r, w)) << label << " at w " << w;
                }
                // Beyond the first -rs crossing the level stays at or below -rs.
                double w = 1.0;
                while (level(w) > -rs && w < 1e6) {
                    w *= 1.0001;
                }
                for (int i = 0; i < 4000; ++i) {
                    const double x = w * std::pow(1e4, i / 4000.0);
                    const double over = level(x) + rs;
                    worst_stop = std::max(worst_stop, over);
                    EXPECT_LT(over, rounding_db(*r, x)) << label << " at w " << x;
                }
            }
        }
    }
    std::printf("elliptic prototypes: worst |level(1) + rp| %.3e dB, passband excess %.3e dB, "
                "stopband excess %.3e dB\n",
                worst_edge, worst_pass, worst_stop);
}

// Beyond order 25 the poles still keep each normalisation's promise wherever they are given
// (order 34 and below always), and orders whose poles cannot be placed give NaN values in the
// result's shape instead: never a stable-looking filter of wrong poles (which orders from 34
// gave, 4 to 20% off, and NaN for the magnitude norm from order 37).
TEST(BesselPrototype, HighOrdersKeepThePromiseOrAreNotANumber) {
    constexpr int32_t kAlwaysResolved = 34;
    for (int32_t n : {26, 30, 33, 34, 35, 36, 38, 40, 42, 45, 50, 57, 64}) {
        for (const char *norm : {"phase", "delay", "mag"}) {
            const std::string name = std::string(norm) + "_order" + std::to_string(n);
            const ZpkPtr r = bessel(n, norm);
            ASSERT_TRUE(r) << name;
            ASSERT_EQ(r->poles.size(), static_cast<size_t>(n)) << name;
            EXPECT_TRUE(r->zeros.empty()) << name;
            if (std::isnan(r->gain)) {
                EXPECT_GT(n, kAlwaysResolved) << name;
                for (const cplx &p : r->poles) {
                    EXPECT_TRUE(std::isnan(p.real()) && std::isnan(p.imag())) << name;
                }
                continue;
            }
            expect_pair_layout(r->poles, name);
            for (const cplx &p : r->poles) {
                EXPECT_LT(p.real(), 0.0) << name;
            }
            EXPECT_NEAR(std::abs(filter_eval::zpk_response(*r, cplx(0.0, 0.0))), 1.0, kPropertyTol)
                << name;
            const std::string kind = norm;
            if (kind == "phase") {
                double log_product = 0.0;
                for (const cplx &p : r->poles) {
                    log_product += std::log(std::abs(p));
                }
                EXPECT_NEAR(log_product, 0.0, kPropertyTol) << name;
            } else if (kind == "delay") {
                double delay = 0.0;
                for (const cplx &p : r->poles) {
                    delay += (-1.0 / p).real();
                }
                EXPECT_NEAR(delay, 1.0, kPropertyTol) << name;
            } else {
                const double level =
                    20.0 * std::log10(std::abs(filter_eval::zpk_response(*r, cplx(0.0, 1.0))));
                EXPECT_NEAR(level, 20.0 * std::log10(std::sqrt(0.5)), kDbTol) << name;
            }
        }
    }
}

TEST(BesselPrototype, OrderZeroAndOne) {
    const ZpkPtr zero = bessel(0, "mag");
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->poles.empty());
    EXPECT_EQ(zero->gain, 1.0);
    const ZpkPtr one = bessel(1, "delay");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->poles.size(), 1u);
    EXPECT_EQ(one->poles[0], cplx(-1.0, 0.0));
    EXPECT_EQ(one->gain, 1.0);
}

// The attenuation's power ratio 10^(rs/10) is a double up to about 3082 dB: finite values up to
// there, NaN values in the result's shape beyond.
TEST(EllipticPrototype, AttenuationAtTheEdgeOfDoubleRange) {
    struct Case {
        double rs;
        bool finite;
    };
    const Case cases[] = {
        {1000.0, true}, {3000.0, true}, {3080.0, true}, {3090.0, false}, {5000.0, false}};
    for (int32_t n : {2, 3, 8}) {
        for (const Case &c : cases) {
            const std::string name = "order" + std::to_string(n) + "_rs" + std::to_string(c.rs);
            const ZpkPtr r = elliptic(n, 1.0, c.rs);
            ASSERT_TRUE(r) << name;
            EXPECT_EQ(r->zeros.size(), static_cast<size_t>(n - n % 2)) << name;
            EXPECT_EQ(r->poles.size(), static_cast<size_t>(n)) << name;
            EXPECT_EQ(std::isfinite(r->gain), c.finite) << name;
            for (const cplx &p : r->poles) {
                EXPECT_EQ(std::isfinite(p.real()) && std::isfinite(p.imag()), c.finite) << name;
                if (c.finite) {
                    EXPECT_LT(p.real(), 0.0) << name;
                }
            }
            for (const cplx &z : r->zeros) {
                EXPECT_EQ(std::isfinite(z.imag()), c.finite) << name;
            }
        }
    }
}

TEST(EllipticPrototype, OrderZeroAndOne) {
    const ZpkPtr zero = elliptic(0, 1.0, 40.0);
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->poles.empty() && zero->zeros.empty());
    EXPECT_NEAR(zero->gain, std::pow(10.0, -1.0 / 20.0), 1e-15);
    const ZpkPtr one = elliptic(1, 1.0, 40.0);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->poles.size(), 1u);
    EXPECT_TRUE(one->zeros.empty());
    const double pole = -1.0 / std::sqrt(std::pow(10.0, 0.1) - 1.0);
    EXPECT_NEAR(one->poles[0].real(), pole, 1e-14);
    EXPECT_EQ(one->poles[0].imag(), 0.0);
    EXPECT_EQ(one->gain, -one->poles[0].real());
}

// Refused arguments write nothing: the place keeps what it held. Non-finite or inconsistent
// decibel values are computed, and come back as a record (NaN values), not a crash.
TEST(PrototypeArguments, RefusedOnesWriteNothing) {
    t_zpk *const sentinel = reinterpret_cast<t_zpk *>(0x1);
    struct Call {
        const char *name;
        void (*call)(t_zpk **);
    };
    const Call calls[] = {
        {"bessel_negative_order",
         [](t_zpk **r) { filtermath_besselap_norm(-1, gensym("phase"), r); }},
        {"bessel_unknown_norm",
         [](t_zpk **r) { filtermath_besselap_norm(4, gensym("magnitude"), r); }},
        {"bessel_null_norm", [](t_zpk **r) { filtermath_besselap_norm(4, nullptr, r); }},
        {"elliptic_negative_order", [](t_zpk **r) { filtermath_ellipap(-2, 1.0, 40.0, r); }},
    };
    for (const Call &c : calls) {
        t_zpk *place = sentinel;
        c.call(&place);
        EXPECT_EQ(place, sentinel) << c.name;
    }
    filtermath_besselap_norm(3, gensym("phase"), nullptr);
    filtermath_ellipap(3, 1.0, 40.0, nullptr);
    for (const double rs : {0.5, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        const ZpkPtr r = elliptic(4, 1.0, rs);
        ASSERT_TRUE(r) << "rs " << rs;
        EXPECT_EQ(r->poles.size(), 4u);
    }
}

} // namespace
