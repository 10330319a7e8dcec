// State-space realisation: the transfer function of the realisation against the zeros-poles-gain
// products (prototypes and random sets), the fixed small cases, the zero-count and stale-storage
// rules, and the record's release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "filter_eval.h"
#include "respscope/prototypes.h"
#include "vantro/memory.h"

namespace {

using filter_eval::cplx;
using filter_eval::make_zpk;
using filter_eval::realise;
using filter_eval::StatespacePtr;
using filter_eval::ZpkPtr;

// Relative agreement of C (sI - A)^-1 B + D with k prod(s - z)/prod(s - p): both sides lose a
// few ulps per state, and the points keep away from the poles.
constexpr double kTfRelTol = 1e-10;
// Element values against closed forms of size about 1.
constexpr double kElemTol = 1e-14;

// Checks the realisation of r at every test point against the product form of the zeros that
// the realisation keeps (the last min(nz, N), without the first of an odd number).
void expect_same_response(const t_zpk &r, const std::string &label) {
    const StatespacePtr ss = realise(r);
    const size_t n = r.poles.size();
    ASSERT_EQ(ss->a->columns, static_cast<int32_t>(n)) << label;
    ASSERT_EQ(ss->a->rows, static_cast<int32_t>(n)) << label;
    size_t kept = std::min(r.zeros.size(), n);
    kept -= kept % 2;
    const std::vector<cplx> zeros(r.zeros.end() - static_cast<std::ptrdiff_t>(kept), r.zeros.end());
    for (const cplx &s : filter_eval::s_points()) {
        const cplx want = filter_eval::zpk_response(zeros, r.poles, r.gain, s);
        const cplx got = filter_eval::ss_response(*ss, s);
        EXPECT_LT(filter_eval::rel_error(got, want), kTfRelTol) << label << " at s = " << s;
    }
}

TEST(Zpk2ss, PrototypesRealiseTheirTransferFunction) {
    for (int n = 0; n <= 20; ++n) {
        for (double rp : {0.5, 3.0}) {
            t_zpk *r = nullptr;
            filtermath_cheby1ap(n, rp, &r);
            expect_same_response(*ZpkPtr(r), "cheby1 order " + std::to_string(n));
        }
        for (double rs : {20.0, 60.0}) {
            t_zpk *r = nullptr;
            filtermath_cheby2ap(n, rs, &r);
            expect_same_response(*ZpkPtr(r), "cheby2 order " + std::to_string(n));
        }
        t_zpk *r = nullptr;
        filtermath_buttap(n, &r);
        expect_same_response(*ZpkPtr(r), "butter order " + std::to_string(n));
    }
}

// Random zeros keep this far from every test point: next to a zero the response is small and
// any evaluation of it, either side of the comparison, loses relative accuracy.
constexpr double kZeroClearance = 0.25;

// A random zero value: a conjugate pair (as its upper member) or a real value, drawn until it
// keeps its clearance from the test points.
cplx random_zero(std::mt19937 &rng, bool complex_pair) {
    std::uniform_real_distribution<double> any(-3.0, 3.0), im(0.1, 3.0);
    for (;;) {
        const cplx z(any(rng), complex_pair ? im(rng) : 0.0);
        bool clear = true;
        for (const cplx &s : filter_eval::s_points()) {
            clear = clear && std::abs(s - z) >= kZeroClearance &&
                    std::abs(s - std::conj(z)) >= kZeroClearance;
        }
        if (clear) {
            return z;
        }
    }
}

// A random real filter: conjugate pairs and real values, poles in the left half plane, zeros
// anywhere, with the zero pairs adjacent (as the realisation pairs them) and, for an odd count,
// a leading real zero that the realisation drops.
ZpkPtr random_zpk(std::mt19937 &rng, size_t n_poles, size_t n_zeros) {
    std::uniform_real_distribution<double> re(-3.0, -0.05), im(0.1, 3.0);
    std::bernoulli_distribution pair(0.6);
    std::vector<cplx> poles, zeros;
    while (poles.size() < n_poles) {
        if (n_poles - poles.size() >= 2 && pair(rng)) {
            const cplx p(re(rng), im(rng));
            poles.push_back(p);
            poles.push_back(std::conj(p));
        } else {
            poles.emplace_back(re(rng), 0.0);
        }
    }
    if (n_zeros % 2 == 1) {
        zeros.push_back(random_zero(rng, false));
    }
    while (zeros.size() < n_zeros) {
        if (pair(rng)) {
            const cplx z = random_zero(rng, true);
            zeros.push_back(z);
            zeros.push_back(std::conj(z));
        } else {
            zeros.push_back(random_zero(rng, false));
            zeros.push_back(random_zero(rng, false));
        }
    }
    std::shuffle(poles.begin(), poles.end(), rng); // the realisation sorts them itself
    return make_zpk(zeros, poles, std::uniform_real_distribution<double>(-4.0, 4.0)(rng));
}

TEST(Zpk2ss, RandomSetsRealiseTheirTransferFunction) {
    std::mt19937 rng(20261222);
    for (int trial = 0; trial < 300; ++trial) {
        const size_t n = static_cast<size_t>(trial % 13);
        const size_t nz = std::uniform_int_distribution<size_t>(0, n)(rng);
        const ZpkPtr r = random_zpk(rng, n, nz);
        expect_same_response(*r, "trial " + std::to_string(trial) + " N " + std::to_string(n) +
                                     " nz " + std::to_string(nz));
    }
}

struct Elements {
    std::vector<double> a, b, c;
    double d;
};

struct FixedCase {
    const char *name;
    std::vector<cplx> zeros, poles;
    double gain;
    Elements want;
};

TEST(Zpk2ss, FixedSmallRealisations) {
    const double r2 = std::sqrt(2.0);
    const FixedCase table[] = {
        {"no_poles_no_zeros", {}, {}, 2.5, {{}, {}, {}, 2.5}},
        {"no_poles_one_zero", {{4.0, 0.0}}, {}, -1.5, {{}, {}, {}, -1.5}},
        {"one_real_pole", {}, {{-3.0, 0.0}}, 2.0, {{-3.0}, {1.0}, {2.0}, 0.0}},
        {"pair_minus1_pm_j",
         {},
         {{-1.0, 1.0}, {-1.0, -1.0}},
         1.0,
         {{-2.0, -r2, r2, 0.0}, {1.0, 0.0}, {0.0, 1.0 / r2}, 0.0}},
        {"pair_then_real",
         {},
         {{-1.0, 1.0}, {-1.0, -1.0}, {-2.0, 0.0}},
         1.0,
         {{-2.0, 0.0, 0.0, 1.0, -2.0, -r2, 0.0, r2, 0.0},
          {1.0, 0.0, 0.0},
          {0.0, 0.0, 1.0 / r2},
          0.0}},
        // wn = 0 keeps T = I: the companion form itself, den = [1, 1, 0].
        {"pole_at_origin",
         {},
         {{0.0, 0.0}, {-1.0, 0.0}},
         1.0,
         {{-1.0, 0.0, 1.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, 0.0}},
    };
    for (const FixedCase &c : table) {
        SCOPED_TRACE(c.name);
        const StatespacePtr ss = realise(*make_zpk(c.zeros, c.poles, c.gain));
        const auto n = static_cast<int32_t>(c.poles.size());
        ASSERT_EQ(ss->a->columns, n);
        ASSERT_EQ(ss->a->rows, n);
        ASSERT_EQ(ss->b->columns, 1);
        ASSERT_EQ(ss->b->rows, n);
        ASSERT_EQ(ss->c->columns, n);
        ASSERT_EQ(ss->c->rows, 1);
        ASSERT_EQ(ss->d->count, 1);
        for (int32_t i = 0; i < n * n; ++i) {
            EXPECT_NEAR(ss->a->data[i], c.want.a[static_cast<size_t>(i)], kElemTol) << "A " << i;
        }
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(ss->b->data[i], c.want.b[static_cast<size_t>(i)], kElemTol) << "B " << i;
            EXPECT_NEAR(ss->c->data[i], c.want.c[static_cast<size_t>(i)], kElemTol) << "C " << i;
        }
        EXPECT_EQ(ss->d->data[0], c.want.d);
    }
}

TEST(Zpk2ss, PoleOrderDoesNotMatter) {
    const std::vector<cplx> sorted = {{-3.0, 2.0},  {-3.0, -2.0}, {-1.0, 0.5},
                                      {-1.0, -0.5}, {-0.5, 4.0},  {-0.5, -4.0},
                                      {-2.0, 0.0},  {-0.7, 0.0},  {-0.2, 0.0}};
    const std::vector<cplx> zeros = {{0.0, 1.5}, {0.0, -1.5}, {1.0, 0.0}, {-2.0, 0.0}};
    const StatespacePtr want = realise(*make_zpk(zeros, sorted, 0.75));
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<cplx> shuffled = sorted;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        const StatespacePtr got = realise(*make_zpk(zeros, shuffled, 0.75));
        EXPECT_TRUE(filter_eval::same_bits(*got, *want)) << "trial " << trial;
    }
}

TEST(Zpk2ss, DroppedZerosLeaveTheRealisationOfTheRest) {
    const std::vector<cplx> poles = {{-1.0, 1.0}, {-1.0, -1.0}, {-0.5, 0.0}};
    struct DropCase {
        const char *name;
        std::vector<cplx> zeros, kept;
    };
    const DropCase table[] = {
        // An odd count: the first zero of the list is not realised.
        {"one_zero_two_poles", {{3.0, 0.0}}, {}},
        {"three_zeros", {{9.0, 0.0}, {0.0, 2.0}, {0.0, -2.0}}, {{0.0, 2.0}, {0.0, -2.0}}},
        // More zeros than poles: only the last N count, then the odd-count rule applies.
        {"five_zeros_three_poles",
         {{7.0, 0.0}, {8.0, 0.0}, {9.0, 0.0}, {0.0, 2.0}, {0.0, -2.0}},
         {{0.0, 2.0}, {0.0, -2.0}}},
        {"six_zeros_three_poles",
         {{6.0, 0.0}, {7.0, 0.0}, {8.0, 0.0}, {9.0, 0.0}, {0.0, 2.0}, {0.0, -2.0}},
         {{0.0, 2.0}, {0.0, -2.0}}},
    };
    for (const DropCase &c : table) {
        SCOPED_TRACE(c.name);
        const std::vector<cplx> two_poles(poles.begin(), poles.begin() + 2);
        const auto &p = c.zeros.size() == 1 ? two_poles : poles;
        const StatespacePtr got = realise(*make_zpk(c.zeros, p, 1.25));
        const StatespacePtr want = realise(*make_zpk(c.kept, p, 1.25));
        EXPECT_TRUE(filter_eval::same_bits(*got, *want));
    }
    // Zeros but no poles at all: only the gain remains.
    const StatespacePtr only_gain =
        realise(*make_zpk({{1.0, 0.0}, {2.0, 0.0}, {3.0, 0.0}}, {}, 3.0));
    EXPECT_EQ(only_gain->a->count, 0);
    EXPECT_EQ(only_gain->d->data[0], 3.0);
    // Zeros outnumbering poles, each count up to 8 zeros for 2 poles: the response is that of
    // the last two zeros.
    for (size_t nz = 2; nz <= 8; ++nz) {
        std::vector<cplx> zeros;
        for (size_t i = 0; i < nz; ++i) {
            zeros.emplace_back(static_cast<double>(i) + 0.5, 0.0);
        }
        expect_same_response(*make_zpk(zeros, {{-1.0, 1.0}, {-1.0, -1.0}}, 2.0),
                             "nz " + std::to_string(nz));
    }
}

TEST(Zpk2ss, StaleStorageOfTheRightShapeDoesNotLeakIn) {
    const ZpkPtr r =
        make_zpk({{0.0, 1.5}, {0.0, -1.5}},
                 {{-1.0, 1.0}, {-1.0, -1.0}, {-2.0, 0.5}, {-2.0, -0.5}, {-0.3, 0.0}}, 0.5);
    const StatespacePtr want = realise(*r);
    StatespacePtr stale(statespace_new());
    matrix64_resize(stale->a, 5, 5);
    matrix64_resize(stale->b, 1, 5);
    matrix64_resize(stale->c, 5, 1);
    matrix64_resize(stale->d, 1, 1);
    for (_matrix64 *m : {stale->a, stale->b, stale->c, stale->d}) {
        std::fill(m->data, m->data + m->count, std::nan(""));
    }
    filtermath_zpk2ss(r.get(), stale.get());
    EXPECT_TRUE(filter_eval::same_bits(*stale, *want));
}

TEST(Zpk2ss, NonFinitePolesStillGiveTheShape) {
    const double nan = std::nan("");
    const ZpkPtr r =
        make_zpk({}, {{nan, 1.0}, {-1.0, nan}, {-2.0, 0.0}, {nan, nan}, {-1.0, 1.0}}, 1.0);
    const StatespacePtr ss = realise(*r);
    EXPECT_EQ(ss->a->columns, 5);
    EXPECT_EQ(ss->a->rows, 5);
    EXPECT_EQ(ss->b->rows, 5);
    EXPECT_EQ(ss->c->columns, 5);
}

TEST(Zpk2ss, NullArgumentsLeaveTheRecordAlone) {
    const ZpkPtr r = make_zpk({}, {{-1.0, 0.0}}, 1.0);
    StatespacePtr ss(statespace_new());
    filtermath_zpk2ss(nullptr, ss.get());
    EXPECT_EQ(ss->a->data, nullptr);
    EXPECT_EQ(ss->a->columns, 0);
    filtermath_zpk2ss(r.get(), nullptr); // must not crash
    EXPECT_EQ(ss->d->data, nullptr);
}

TEST(Zpk2ss, MalformedMatrixGetsNoElements) {
    // D claims one element but has no storage: the matrix library will not reshape it, and
    // no element may be written through its null pointer.
    const ZpkPtr r = make_zpk({}, {{-1.0, 0.0}}, 1.0);
    StatespacePtr ss(statespace_new());
    ss->d->columns = 1;
    ss->d->rows = 1;
    ss->d->count = 1;
    filtermath_zpk2ss(r.get(), ss.get());
    EXPECT_EQ(ss->d->data, nullptr);
    ss->d->columns = ss->d->rows = ss->d->count = 0; // well formed again for its release
}

TEST(Statespace, FreeReleasesEveryBlock) {
    const long before = sysmem_live_blocks();
    _statespace *fresh = statespace_new();
    EXPECT_NE(fresh->a, nullptr);
    EXPECT_EQ(fresh->a->data, nullptr);
    EXPECT_GT(sysmem_live_blocks(), before);
    statespace_free(fresh);
    EXPECT_EQ(sysmem_live_blocks(), before);

    t_zpk *proto = nullptr;
    filtermath_cheby2ap(7, 40.0, &proto);
    _statespace *used = statespace_new();
    filtermath_zpk2ss(proto, used);
    filtermath_zpk2ss(proto, used); // a second run on the same record reuses its storage
    statespace_free(used);
    zpk_free(proto);
    EXPECT_EQ(sysmem_live_blocks(), before);
    statespace_free(nullptr);
    EXPECT_EQ(sysmem_live_blocks(), before);
}

} // namespace
