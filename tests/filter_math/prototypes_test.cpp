// Analog prototypes: band-edge level, the whole magnitude response against the family's defining
// formula, left-half-plane poles, bitwise conjugate layout, counts, fixed orders, edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "filter_eval.h"
#include "respscope/constants.h"
#include "respscope/prototypes.h"

namespace {

using filter_eval::cplx;
using filter_eval::exact_conjugates;

// Decibel agreement at the band edge: the product form loses at most a few ulps per factor.
constexpr double kDbTol = 1e-9;
// Relative agreement of |H|^2 with the family's formula over orders up to 20.
constexpr double kPowerRelTol = 1e-9;
// Gains that equal a textbook value only up to rounding.
constexpr double kGainRelTol = 1e-12;
constexpr int kMaxOrder = 20;

enum class Family { butterworth, cheby1, cheby2 };

struct Case {
    const char *name;
    Family family;
    double db; // ripple (type I) or attenuation (type II); unused for Butterworth
};

const Case kCases[] = {
    {"butterworth", Family::butterworth, 0.0}, {"cheby1_rp0p5", Family::cheby1, 0.5},
    {"cheby1_rp3", Family::cheby1, 3.0},       {"cheby2_rs20", Family::cheby2, 20.0},
    {"cheby2_rs60", Family::cheby2, 60.0},
};

using filter_eval::ZpkPtr;

ZpkPtr design(Family family, int32_t order, double db) {
    t_zpk *r = nullptr;
    switch (family) {
    case Family::butterworth:
        filtermath_buttap(order, &r);
        break;
    case Family::cheby1:
        filtermath_cheby1ap(order, db, &r);
        break;
    case Family::cheby2:
        filtermath_cheby2ap(order, db, &r);
        break;
    }
    return ZpkPtr(r);
}

// Chebyshev polynomial T_n(x) by its three-term recurrence.
double chebyshev_t(int n, double x) {
    double prev = 1.0, cur = x;
    if (n == 0) {
        return prev;
    }
    for (int k = 1; k < n; ++k) {
        const double next = 2.0 * x * cur - prev;
        prev = cur;
        cur = next;
    }
    return cur;
}

// |H(j w)|^2 as each family defines it.
double defining_power(Family family, int n, double db, double w) {
    switch (family) {
    case Family::butterworth:
        return 1.0 / (1.0 + std::pow(w, 2.0 * n));
    case Family::cheby1: {
        const double e2 = std::pow(10.0, db / 10.0) - 1.0;
        const double t = chebyshev_t(n, w);
        return 1.0 / (1.0 + e2 * t * t);
    }
    case Family::cheby2: {
        const double d2 = 1.0 / (std::pow(10.0, db / 10.0) - 1.0);
        const double t = chebyshev_t(n, 1.0 / w);
        return 1.0 / (1.0 + 1.0 / (d2 * t * t));
    }
    }
    return 0.0;
}

// The level the family promises at 1 rad/s, in dB. Order 0 is the constant gain: 1 for
// Butterworth and type II, the bottom of the ripple band for type I.
double band_edge_db(Family family, int n, double db) {
    if (n == 0) {
        return family == Family::cheby1 ? -db : 0.0;
    }
    return family == Family::butterworth ? 10.0 * std::log10(0.5) : -db;
}

double magnitude_db(const t_zpk &r, double w) {
    return 20.0 * std::log10(std::abs(filter_eval::zpk_response(r, cplx(0.0, w))));
}

class PrototypeFamily : public ::testing::TestWithParam<Case> {};

TEST_P(PrototypeFamily, BandEdgeLevelIsThePromisedOne) {
    const Case &c = GetParam();
    for (int n = 0; n <= kMaxOrder; ++n) {
        const ZpkPtr r = design(c.family, n, c.db);
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(magnitude_db(*r, 1.0), band_edge_db(c.family, n, c.db), kDbTol)
            << "order " << n;
    }
}

TEST_P(PrototypeFamily, MagnitudeFollowsTheDefiningFormula) {
    const Case &c = GetParam();
    const double freqs[] = {0.0, 0.3, 0.9, 1.0, 1.1, 1.5, 4.0};
    for (int n = 1; n <= kMaxOrder; ++n) {
        const ZpkPtr r = design(c.family, n, c.db);
        for (double w : freqs) {
            if (c.family == Family::cheby2 && w == 0.0) {
                continue; // T_n(1/w) is undefined there; the DC level is covered below
            }
            const double got = std::norm(filter_eval::zpk_response(*r, cplx(0.0, w)));
            const double want = defining_power(c.family, n, c.db, w);
            EXPECT_NEAR(got / want, 1.0, kPowerRelTol) << "order " << n << " w " << w;
        }
    }
}

TEST_P(PrototypeFamily, DcLevel) {
    const Case &c = GetParam();
    for (int n = 0; n <= kMaxOrder; ++n) {
        const ZpkPtr r = design(c.family, n, c.db);
        const double dc = std::abs(filter_eval::zpk_response(*r, cplx(0.0, 0.0)));
        // Type I starts at the bottom of its ripple for even orders (order 0 included).
        const bool ripple_bottom = c.family == Family::cheby1 && n % 2 == 0;
        const double want = ripple_bottom ? std::pow(10.0, -c.db / 20.0) : 1.0;
        EXPECT_NEAR(dc / want, 1.0, kGainRelTol) << "order " << n;
    }
}

TEST_P(PrototypeFamily, CountsAndLeftHalfPlanePoles) {
    const Case &c = GetParam();
    for (int n = 0; n <= kMaxOrder; ++n) {
        const ZpkPtr r = design(c.family, n, c.db);
        const size_t zeros = c.family == Family::cheby2 ? static_cast<size_t>(n - n % 2) : 0u;
        EXPECT_EQ(r->zeros.size(), zeros) << "order " << n;
        ASSERT_EQ(r->poles.size(), static_cast<size_t>(n));
        for (const cplx &p : r->poles) {
            EXPECT_LT(p.real(), 0.0) << "order " << n << " pole " << p;
            EXPECT_TRUE(std::isfinite(p.imag()));
        }
        for (const cplx &z : r->zeros) {
            EXPECT_EQ(z.real(), 0.0) << "order " << n; // on the imaginary axis
        }
    }
}

TEST_P(PrototypeFamily, ConjugatesAreExactAndInTheFixedLayout) {
    const Case &c = GetParam();
    for (int n = 1; n <= kMaxOrder; ++n) {
        SCOPED_TRACE("order " + std::to_string(n));
        const ZpkPtr r = design(c.family, n, c.db);
        const auto &p = r->poles;
        if (c.family == Family::butterworth) {
            // Neighbours k-1, k, positive imaginary part first, moving away from the axis.
            for (int k = 1; k + 1 <= n - n % 2; k += 2) {
                EXPECT_TRUE(exact_conjugates(p[k - 1], p[k])) << k;
                EXPECT_GT(p[k - 1].imag(), 0.0);
                if (k > 1) {
                    EXPECT_LT(p[k - 1].real(), p[k - 3].real());
                }
            }
            if (n % 2 == 1) {
                EXPECT_EQ(filter_eval::bits(p[n - 1].real()), filter_eval::bits(-1.0));
                EXPECT_EQ(p[n - 1].imag(), 0.0);
            }
        } else {
            // Mirror entries m and n-1-m; the middle one of an odd order exactly real.
            for (int m = 0; m < n / 2; ++m) {
                EXPECT_TRUE(exact_conjugates(p[m], p[n - 1 - m])) << m;
            }
            if (n % 2 == 1) {
                EXPECT_EQ(p[n / 2].imag(), 0.0);
            }
            // Type I seeds run from just left of +i downwards; the type II reciprocal flips that.
            if (n >= 2) {
                EXPECT_EQ(p[0].imag() > 0.0, c.family == Family::cheby1);
            }
        }
        if (c.family == Family::cheby2) {
            const auto &z = r->zeros;
            for (size_t j = 0; j + 1 < z.size(); j += 2) {
                EXPECT_TRUE(exact_conjugates(z[j], z[j + 1])) << j;
                EXPECT_GT(z[j].imag(), 0.0);
                if (j >= 2) {
                    EXPECT_GT(z[j].imag(), z[j - 2].imag()); // increasing magnitude
                }
            }
        }
    }
}

TEST_P(PrototypeFamily, NegativeOrderWritesNothing) {
    const Case &c = GetParam();
    t_zpk sentinel;
    t_zpk *place = &sentinel;
    switch (c.family) {
    case Family::butterworth:
        filtermath_buttap(-3, &place);
        break;
    case Family::cheby1:
        filtermath_cheby1ap(-1, c.db, &place);
        break;
    case Family::cheby2:
        filtermath_cheby2ap(INT32_MIN, c.db, &place);
        break;
    }
    EXPECT_EQ(place, &sentinel);
}

INSTANTIATE_TEST_SUITE_P(Families, PrototypeFamily, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return info.param.name;
                         });

// Values the construction fixes exactly or to rounding, per family and order.
struct EdgeCase {
    const char *name;
    Family family;
    int32_t order;
    double db;
    std::vector<cplx> zeros; // expected, in list order
    std::vector<cplx> poles; // expected, in list order; empty: not compared
    double gain;
};

// Pole, zero and gain values against closed forms: a few ulps of the unit-sized values.
constexpr double kValueTol = 1e-14;

TEST(PrototypeEdges, TableOfFixedValues) {
    using respscope::kPi;
    const double eps1 = std::sqrt(std::pow(10.0, 0.1) - 1.0); // rp = 1 dB
    const double mu1 = std::asinh(1.0 / eps1);
    const double mu40 = std::asinh(std::sqrt(std::pow(10.0, 4.0) - 1.0)); // rs = 40 dB, order 1
    const double half = std::sqrt(0.5);
    const double z8 = 1.0 / std::cos(kPi / 8.0), z38 = 1.0 / std::cos(3.0 * kPi / 8.0);
    const double z6 = 1.0 / std::cos(kPi / 6.0);
    const std::vector<EdgeCase> table = {
        {"butter_order0", Family::butterworth, 0, 0.0, {}, {}, 1.0},
        {"cheby1_order0", Family::cheby1, 0, 1.0, {}, {}, 1.0 / std::sqrt(eps1 * eps1 + 1.0)},
        {"cheby2_order0", Family::cheby2, 0, 40.0, {}, {}, 1.0},
        {"butter_order1", Family::butterworth, 1, 0.0, {}, {cplx(-1.0, 0.0)}, 1.0},
        {"cheby1_order1", Family::cheby1, 1, 1.0, {}, {cplx(-std::sinh(mu1), 0.0)}, std::sinh(mu1)},
        {"cheby2_order1",
         Family::cheby2,
         1,
         40.0,
         {},
         {cplx(-1.0 / std::sinh(mu40), 0.0)},
         1.0 / std::sinh(mu40)},
        {"butter_order2",
         Family::butterworth,
         2,
         0.0,
         {},
         {cplx(-half, half), cplx(-half, -half)},
         1.0},
        {"butter_order3",
         Family::butterworth,
         3,
         0.0,
         {},
         {cplx(-0.5, std::sqrt(0.75)), cplx(-0.5, -std::sqrt(0.75)), cplx(-1.0, 0.0)},
         1.0},
        {"cheby2_order4_rs40",
         Family::cheby2,
         4,
         40.0,
         {cplx(0.0, z8), cplx(0.0, -z8), cplx(0.0, z38), cplx(0.0, -z38)},
         {},
         0.01},
        {"cheby2_order3_rs40",
         Family::cheby2,
         3,
         40.0,
         {cplx(0.0, z6), cplx(0.0, -z6)},
         {},
         std::nan("")},
    };
    for (const EdgeCase &e : table) {
        SCOPED_TRACE(e.name);
        const ZpkPtr r = design(e.family, e.order, e.db);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->zeros.size(), e.zeros.size());
        for (size_t i = 0; i < e.zeros.size(); ++i) {
            EXPECT_NEAR(r->zeros[i].real(), e.zeros[i].real(), kValueTol) << i;
            EXPECT_NEAR(r->zeros[i].imag(), e.zeros[i].imag(), kValueTol) << i;
        }
        if (!e.poles.empty() || e.order == 0) {
            ASSERT_EQ(r->poles.size(), e.poles.size());
        }
        for (size_t i = 0; i < e.poles.size(); ++i) {
            EXPECT_NEAR(r->poles[i].real(), e.poles[i].real(), kValueTol) << i;
            EXPECT_NEAR(r->poles[i].imag(), e.poles[i].imag(), kValueTol) << i;
        }
        if (!std::isnan(e.gain)) {
            EXPECT_NEAR(r->gain / e.gain, 1.0, kGainRelTol);
        }
    }
}

TEST(PrototypeEdges, OrderZeroGainsAreExact) {
    // An empty product is exactly 1; only the type I division by sqrt(1 + eps^2) remains.
    EXPECT_EQ(design(Family::butterworth, 0, 0.0)->gain, 1.0);
    EXPECT_EQ(design(Family::cheby2, 0, 40.0)->gain, 1.0);
    const double eps = std::sqrt(std::pow(10.0, 0.3) - 1.0);
    const double gain = design(Family::cheby1, 0, 3.0)->gain;
    EXPECT_NEAR(gain * std::sqrt(eps * eps + 1.0), 1.0, kGainRelTol);
}

TEST(PrototypeEdges, OddOrderMiddlePolesAreExactlyReal) {
    for (Family f : {Family::cheby1, Family::cheby2}) {
        for (int n : {1, 3, 5, 19}) {
            const ZpkPtr r = design(f, n, f == Family::cheby1 ? 1.0 : 40.0);
            EXPECT_EQ(r->poles[static_cast<size_t>(n / 2)].imag(), 0.0) << n;
        }
    }
}

TEST(PrototypeEdges, BesselEntryWritesNothing) {
    t_zpk *place = nullptr;
    filtermath_besselap(4, &place);
    EXPECT_EQ(place, nullptr);
    t_zpk sentinel;
    place = &sentinel;
    filtermath_besselap(3, &place);
    EXPECT_EQ(place, &sentinel);
    filtermath_besselap(2, nullptr); // reads nothing, so a null place is harmless
}

} // namespace
