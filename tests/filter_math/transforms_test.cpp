// Frequency transformations: each result's transfer function equals the prototype's evaluated at
// the substituted frequency; the fixed one-state cases; the type II feed-through rule; shapes,
// untouched records on bad shapes, and no leaked blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "filter_eval.h"
#include "respscope/prototypes.h"
#include "respscope/transforms.h"
#include "vantro/memory.h"

namespace {

using filter_eval::cplx;
using filter_eval::make_zpk;
using filter_eval::realise;
using filter_eval::StatespacePtr;
using filter_eval::ZpkPtr;

// Transformed realisation against the prototype's product form at the substituted point: the
// inverse of A and the widened matrices add a few ulps per state to the realisation's error.
constexpr double kTfRelTol = 1e-10;

struct Prototype {
    std::string name;
    ZpkPtr zpk;
};

std::vector<Prototype> prototypes() {
    std::vector<Prototype> out;
    out.push_back({"first_order", make_zpk({}, {{-1.0, 0.0}}, 1.0)});
    t_zpk *r = nullptr;
    filtermath_buttap(5, &r);
    out.push_back({"butter5", ZpkPtr(r)});
    filtermath_cheby1ap(4, 1.0, &r);
    out.push_back({"cheby1_4", ZpkPtr(r)});
    filtermath_cheby2ap(5, 40.0, &r);
    out.push_back({"cheby2_5", ZpkPtr(r)});
    filtermath_cheby2ap(6, 60.0, &r);
    out.push_back({"cheby2_6", ZpkPtr(r)});
    out.push_back(
        {"zeros_and_poles",
         make_zpk({{0.3, 2.0}, {0.3, -2.0}, {-4.0, 0.0}, {1.5, 0.0}},
                  {{-0.4, 1.1}, {-0.4, -1.1}, {-2.0, 0.0}, {-0.9, 0.0}, {-1.3, 3.0}, {-1.3, -3.0}},
                  -2.5)});
    return out;
}

struct Transform {
    const char *name;
    bool doubles_states;
    std::function<void(_statespace *)> apply;
    std::function<cplx(cplx)> substitute; // the frequency the prototype sees
};

std::vector<Transform> transforms() {
    const double wo = 2.5, bw = 0.8;
    t_symbol *butter = gensym("butterworth");
    return {
        {"lp2lp", false, [=](_statespace *ss) { filtermath_lp2lp(ss, wo); },
         [=](cplx s) { return s / wo; }},
        {"lp2hp", false, [=](_statespace *ss) { filtermath_lp2hp(ss, wo); },
         [=](cplx s) { return wo / s; }},
        {"lp2bp", true, [=](_statespace *ss) { filtermath_lp2bp(ss, wo, bw); },
         [=](cplx s) { return (s * s + wo * wo) / (bw * s); }},
        {"lp2bs", true, [=](_statespace *ss) { filtermath_lp2bs(ss, butter, wo, bw); },
         [=](cplx s) { return bw * s / (s * s + wo * wo); }},
        {"lp2lp_small_wo", false, [](_statespace *ss) { filtermath_lp2lp(ss, 0.125); },
         [](cplx s) { return s / 0.125; }},
        {"lp2bp_wide", true, [](_statespace *ss) { filtermath_lp2bp(ss, 1.0, 3.0); },
         [](cplx s) { return (s * s + 1.0) / (3.0 * s); }},
    };
}

TEST(Transforms, EachEqualsItsSubstitution) {
    for (const Prototype &p : prototypes()) {
        for (const Transform &t : transforms()) {
            SCOPED_TRACE(p.name + " " + t.name);
            const StatespacePtr ss = realise(*p.zpk);
            const int32_t n = ss->a->columns;
            const long before = sysmem_live_blocks();
            t.apply(ss.get());
            EXPECT_EQ(sysmem_live_blocks(), before); // temporaries released
            const int32_t m = t.doubles_states ? 2 * n : n;
            ASSERT_EQ(ss->a->columns, m);
            ASSERT_EQ(ss->a->rows, m);
            ASSERT_EQ(ss->b->rows, m);
            ASSERT_EQ(ss->c->columns, m);
            for (const cplx &s : filter_eval::s_points()) {
                const cplx want = filter_eval::zpk_response(*p.zpk, t.substitute(s));
                const cplx got = filter_eval::ss_response(*ss, s);
                EXPECT_LT(filter_eval::rel_error(got, want), kTfRelTol) << "s = " << s;
            }
        }
    }
}

struct OneStateCase {
    const char *name;
    std::function<void(_statespace *)> apply;
    std::vector<double> a, b, c;
    double d;
};

// 1/(s + 1) as A = [-1], B = [1], C = [1], D = [0].
StatespacePtr first_order(double gain = 1.0) {
    return realise(*make_zpk({}, {{-1.0, 0.0}}, gain));
}

TEST(Transforms, OneStatePrototype) {
    t_symbol *other = gensym("butterworth");
    const OneStateCase table[] = {
        {"lp2lp_wo2",
         [](_statespace *ss) { filtermath_lp2lp(ss, 2.0); },
         {-2.0},
         {2.0},
         {1.0},
         0.0},
        {"lp2hp_wo1",
         [](_statespace *ss) { filtermath_lp2hp(ss, 1.0); },
         {-1.0},
         {1.0},
         {-1.0},
         1.0},
        {"lp2bp_wo1_bw1",
         [](_statespace *ss) { filtermath_lp2bp(ss, 1.0, 1.0); },
         {-1.0, 1.0, -1.0, 0.0},
         {1.0, 0.0},
         {1.0, 0.0},
         0.0},
        {"lp2bs_wo1_bw1",
         [=](_statespace *ss) { filtermath_lp2bs(ss, other, 1.0, 1.0); },
         {-1.0, 1.0, -1.0, 0.0},
         {1.0, 0.0},
         {-1.0, 0.0},
         1.0},
    };
    for (const OneStateCase &c : table) {
        SCOPED_TRACE(c.name);
        const StatespacePtr ss = first_order();
        c.apply(ss.get());
        const size_t m = c.b.size();
        ASSERT_EQ(ss->a->count, static_cast<int32_t>(m * m));
        for (size_t i = 0; i < m * m; ++i) {
            EXPECT_EQ(ss->a->data[i], c.a[i]) << "A " << i;
        }
        for (size_t i = 0; i < m; ++i) {
            EXPECT_EQ(ss->b->data[i], c.b[i]) << "B " << i;
            EXPECT_EQ(ss->c->data[i], c.c[i]) << "C " << i;
        }
        EXPECT_EQ(ss->d->data[0], c.d);
    }
}

TEST(Transforms, BandStopFeedThroughOfTypeTwo) {
    // 2/(s + 1) passes DC at 2; only the type II response name forces D to 1.0.
    t_symbol local{"chebyshev-2"}; // same text, different symbol: matches nothing
    struct Case {
        const char *name;
        t_symbol *response;
        double d;
    };
    const Case table[] = {
        {"chebyshev2", gensym("chebyshev-2"), 1.0},
        {"butterworth", gensym("butterworth"), 2.0},
        {"lowpass_name", gensym("lowpass"), 2.0},
        {"same_text_other_symbol", &local, 2.0},
        {"null", nullptr, 2.0},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        const StatespacePtr ss = first_order(2.0);
        filtermath_lp2bs(ss.get(), c.response, 1.0, 1.0);
        EXPECT_EQ(ss->d->data[0], c.d);
    }
}

TEST(Transforms, BandStopCorrectionUsesEveryState) {
    // D - C A^-1 B is the prototype's DC gain; after the band-stop transform the response at
    // s = 0 (far from the stop band) must be that DC gain again, for any number of states.
    for (int n = 1; n <= 9; ++n) {
        t_zpk *r = nullptr;
        filtermath_buttap(n, &r);
        const ZpkPtr proto(r);
        proto->gain = 3.0;
        const StatespacePtr ss = realise(*proto);
        filtermath_lp2bs(ss.get(), gensym("butterworth"), 2.0, 0.5);
        const cplx dc = filter_eval::ss_response(*ss, cplx(0.0, 0.0));
        EXPECT_LT(filter_eval::rel_error(dc, cplx(3.0, 0.0)), kTfRelTol) << "order " << n;
        EXPECT_LT(filter_eval::rel_error(cplx(ss->d->data[0], 0.0), cplx(3.0, 0.0)), kTfRelTol);
    }
}

TEST(Transforms, BadShapesLeaveTheRecordUntouched) {
    std::vector<std::function<void(_statespace *)>> all = {
        [](_statespace *ss) { filtermath_lp2lp(ss, 2.0); },
        [](_statespace *ss) { filtermath_lp2hp(ss, 2.0); },
        [](_statespace *ss) { filtermath_lp2bp(ss, 2.0, 1.0); },
        [](_statespace *ss) { filtermath_lp2bs(ss, gensym("chebyshev-2"), 2.0, 1.0); },
    };
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        // A record that was never shaped.
        StatespacePtr fresh(statespace_new());
        all[i](fresh.get());
        EXPECT_EQ(fresh->a->data, nullptr);
        EXPECT_EQ(fresh->d->data, nullptr);
        // B one row short of A.
        StatespacePtr bad = realise(*make_zpk({}, {{-1.0, 1.0}, {-1.0, -1.0}}, 1.0));
        matrix64_resize(bad->b, 1, 1);
        const StatespacePtr copy = realise(*make_zpk({}, {{-1.0, 1.0}, {-1.0, -1.0}}, 1.0));
        matrix64_resize(copy->b, 1, 1);
        all[i](bad.get());
        EXPECT_TRUE(filter_eval::same_bits(*bad, *copy));
        // A whose count disagrees with its shape: the matrix library refuses it.
        StatespacePtr miscounted = realise(*make_zpk({}, {{-1.0, 0.0}}, 1.0));
        const StatespacePtr one = realise(*make_zpk({}, {{-1.0, 0.0}}, 1.0));
        miscounted->a->count = 0;
        all[i](miscounted.get());
        miscounted->a->count = 1;
        EXPECT_TRUE(filter_eval::same_bits(*miscounted, *one));
        all[i](nullptr);
    }
}

} // namespace
