// Tests of the split of digital zeros-poles-gain filters into second-order sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "filter_eval.h"
#include "respscope/bilinear.h"
#include "respscope/prototypes.h"
#include "respscope/sos.h"
#include "respscope/ss2zpk.h"
#include "respscope/statespace.h"
#include "respscope/transforms.h"
#include "vantro/memory.h"
#include "vantro/symbol.h"

namespace {

// The cascade and the factored form agree to this relative error at points away from poles.
constexpr double kRelTolCascade = 1e-10;
// Designed filters: the sections against the state space they came from. The zeros and poles
// are eigenvalues and transmission zeros of that state space, each a few hundred eps off.
constexpr double kRelTolDesign = 1e-8;
// Section coefficients against closed forms of size about 1 (|p|^2 of a polar-form pole).
constexpr double kCoefTol = 1e-14;

// Wraps gensym because the response and topology arguments of zpk2sos are symbols, not C strings.
t_symbol *sym(const char *s) {
    return gensym(s);
}

// Runs zpk2sos, copies the sections out and checks that the output block is the only host
// allocation it leaves behind.
struct Sections {
    // Five doubles per section, in the order b0, b1, b2, a1, a2. The leading denominator
    // coefficient is an implied 1 and is not stored, so section k starts at index 5 * k.
    std::vector<double> c;
    // Number of doubles, not of sections: 10 means two sections. It starts at -1 so that a count
    // never written differs from the valid 0 of an empty block.
    int64_t count = -1;
};

// The block is copied into a vector and freed here, so callers can stop at a failed assertion
// without holding host memory. The count is handed back as reported, for each test to check.
Sections run(const t_zpk &zpk, const char *response, const char *topology) {
    // Taken before the call, so only blocks that the call itself leaves behind show up in the
    // difference.
    const long live = sysmem_live_blocks();
    double *sos = nullptr;
    Sections s;
    filtermath_zpk2sos(&zpk, sym(response), sym(topology), &sos, &s.count);
    EXPECT_NE(sos, nullptr);
    // Holds for an empty result too: with no poles the count is 0, yet one block must still be
    // handed out and freed below.
    EXPECT_EQ(sysmem_live_blocks(), live + 1);
    if (sos && s.count > 0)
        s.c.assign(sos, sos + s.count);
    sysmem_freeptr(sos);
    EXPECT_EQ(sysmem_live_blocks(), live);
    return s;
}

// Builds a filter from lists in exactly the order given. The order matters to the tests that check
// sorting and pairing.
t_zpk make(std::vector<complex64> zeros, std::vector<complex64> poles, double gain) {
    t_zpk r;
    r.zeros = std::move(zeros);
    r.poles = std::move(poles);
    r.gain = gain;
    return r;
}

// Evaluates the product of (b0 + b1 w + b2 w^2) / (1 + a1 w + a2 w^2) with w = 1/z, each
// polynomial in nested form. It knows nothing of poles or zeros, so it checks the coefficients
// alone. An empty list gives 1.
complex64 cascade(const std::vector<double> &c, complex64 z) {
    const complex64 w = 1.0 / z;
    complex64 h(1, 0);
    for (size_t k = 0; k + 5 <= c.size(); k += 5)
        h *= (c[k] + w * (c[k + 1] + w * c[k + 2])) / (1.0 + w * (c[k + 3] + w * c[k + 4]));
    return h;
}

// k prod (z - z_i) / prod (z - p_i), with the zeros that are missing (fewer zeros than poles)
// at the origin, as the sections' z^-1 convention places them.
complex64 factored(const t_zpk &r, complex64 z) {
    // The gain is applied once, for the whole filter. The sections must therefore carry it in just
    // one place; the tests below find it in the numerator of the first section.
    complex64 h = r.gain;
    for (const complex64 &q : r.zeros)
        h *= z - q;
    // One factor z for each zero short of the pole count: 2 zeros and 5 poles give z^3. With as
    // many zeros as poles, or more, the loop does not run.
    for (size_t i = r.zeros.size(); i < r.poles.size(); ++i)
        h *= z;
    for (const complex64 &q : r.poles)
        h /= z - q;
    return h;
}

// Cascade against the factored form at points on and around the unit circle.
void expect_cascade_equals(const t_zpk &r, const Sections &s, std::mt19937_64 &rng) {
    // The angle covers the full circle, not only the upper half, and the radius 1 is listed twice
    // to get two independent points on the circle itself.
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    const double radii[] = {1.0, 1.0, 1.25, 2.0};
    for (double rad : radii) {
        const complex64 z = std::polar(rad, angle(rng));
        const complex64 want = factored(r, z);
        const complex64 got = cascade(s.c, z);
        // The bound scales with the expected value, so small responses are held to the same
        // relative accuracy. A NaN on either side makes the comparison false and fails the test.
        EXPECT_LE(std::abs(got - want), kRelTolCascade * std::abs(want)) << "z=" << z;
    }
}

// Distance from the unit circle of the complex poles of each quadratic section.
std::vector<double> section_keys(const Sections &s) {
    // For a conjugate pair a2 is |p|^2, so its square root is the radius: a2 = 0.81 gives radius
    // 0.9 and key 0.1. Two real poles in one section break this, as a2 is then just their product
    // and may be negative. First-order sections have a2 = 0 and are left out.
    std::vector<double> keys;
    for (size_t k = 0; k + 5 <= s.c.size(); k += 5)
        if (s.c[k + 4] != 0.0)
            keys.push_back(std::fabs(1.0 - std::sqrt(s.c[k + 4])));
    return keys;
}

// ---- Edge cases with values worked out by hand. ----

TEST(Zpk2sos, NoPolesGivesEmptyBlock) {
    // A zero without any pole makes no section, so the count is 0 although the zero list is not
    // empty.
    const Sections s = run(make({{-1, 0}}, {}, 2.0), "butterworth", "lowpass");
    EXPECT_EQ(s.count, 0);
}

TEST(Zpk2sos, OneRealPoleButterworthHighpass) {
    // Expected 0.5 (1 - z^-1) / (1 - 0.3 z^-1). A first-order section still takes five slots, with
    // b2 and a2 set to 0, and the comparison is exact.
    const Sections s = run(make({{1, 0}}, {{0.3, 0}}, 0.5), "butterworth", "highpass");
    EXPECT_EQ(s.c, (std::vector<double>{0.5, -0.5, 0, -0.3, 0}));
}

TEST(Zpk2sos, SecondOrderButterworthLowpass) {
    const complex64 p(0.4, 0.3);
    // The numerator is 0.2 (1 + z^-1)^2, that is 0.2, 0.4, 0.2. The poles give a1 = -0.8 and a2 =
    // 0.16 + 0.09 = 0.25, compared within a few ulps because they are computed.
    const Sections s = run(make({-1, -1}, {std::conj(p), p}, 0.2), "butterworth", "lowpass");
    ASSERT_EQ(s.count, 5);
    EXPECT_EQ(s.c[0], 0.2);
    EXPECT_EQ(s.c[1], 0.4);
    EXPECT_EQ(s.c[2], 0.2);
    EXPECT_DOUBLE_EQ(s.c[3], -2 * p.real());
    EXPECT_DOUBLE_EQ(s.c[4], std::norm(p));
}

TEST(Zpk2sos, ButterworthBandpassFixedNumerators) {
    const std::vector<complex64> poles = {{0.5, 0.7}, {0.5, -0.7}, {0.2, 0.4}, {0.2, -0.4}};
    // Each band-pass section gets one zero at +1 and one at -1, so its numerator is 1 - z^-2. The
    // gain 3 scales the first section only.
    const Sections s = run(make({1, 1, -1, -1}, poles, 3.0), "butterworth", "bandpass");
    ASSERT_EQ(s.count, 10);
    EXPECT_EQ(std::vector<double>(s.c.begin(), s.c.begin() + 3), (std::vector<double>{3, 0, -3}));
    EXPECT_EQ(std::vector<double>(s.c.begin() + 5, s.c.begin() + 8),
              (std::vector<double>{1, 0, -1}));
    // |0.5 + 0.7j| = 0.86 lies nearer the unit circle than |0.2 + 0.4j| = 0.447.
    EXPECT_DOUBLE_EQ(s.c[4], 0.74);
    EXPECT_DOUBLE_EQ(s.c[9], 0.2);
}

TEST(Zpk2sos, FivePolesFirstOrderSectionLast) {
    // The real pole sits in the middle of the list and, at distance 0.4, is nearer the unit circle
    // than 0.1 ± 0.2j at distance 0.776. Its section must still come last, because the ordering by
    // distance covers the quadratic sections only.
    const std::vector<complex64> poles = {
        {0.1, 0.2}, {0.1, -0.2}, {-0.6, 0}, {0.3, 0.9}, {0.3, -0.9}};
    const Sections s = run(make({-1, -1, -1, -1, -1}, poles, 0.01), "chebyshev-1", "lowpass");
    ASSERT_EQ(s.count, 15);
    EXPECT_EQ(std::vector<double>(s.c.begin(), s.c.begin() + 3),
              (std::vector<double>{0.01, 0.02, 0.01}));
    EXPECT_EQ(std::vector<double>(s.c.begin() + 5, s.c.begin() + 8),
              (std::vector<double>{1, 2, 1}));
    EXPECT_EQ(std::vector<double>(s.c.begin() + 10, s.c.end()),
              (std::vector<double>{1, 1, 0, 0.6, 0}));
    EXPECT_DOUBLE_EQ(s.c[4], 0.9); // 0.3 ± 0.9j first: |p| = 0.949
}

TEST(Zpk2sos, SectionsOrderedByDistanceFromUnitCircle) {
    // Radii 0.5, 0.98, 1.1 and 0.8: distances 0.5, 0.02, 0.1 and 0.2.
    std::vector<complex64> poles;
    // The radius 1.1 lies outside the circle on purpose. Its distance counts as 0.1, so it belongs
    // between 0.98 and 0.8; sorting by plain radius would put it first.
    for (double r : {0.5, 0.98, 1.1, 0.8}) {
        poles.push_back(std::polar(r, 1.0 + r));
        poles.push_back(std::polar(r, -1.0 - r));
    }
    const Sections s = run(make({}, poles, 1.0), "butterworth", "lowpass");
    ASSERT_EQ(s.count, 20);
    // The a2 values in the expected section order: 0.9604, 1.21, 0.64 and 0.25.
    const double want[] = {0.98 * 0.98, 1.1 * 1.1, 0.8 * 0.8, 0.5 * 0.5};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(s.c[5 * k + 4], want[k], kCoefTol) << "section " << k;
}

TEST(Zpk2sos, ButterworthFirstOrderNumeratorIgnoresTopologyExceptHighpass) {
    // Band-stop makes the quadratic sections matched; the first-order one stays fixed at 1 + z^-1.
    const Sections s =
        run(make({{0, 1}, {0, -1}, {5, 0}}, {{0.5, 0.5}, {0.5, -0.5}, {0.25, 0}}, 1.0),
            "butterworth", "bandstop");
    ASSERT_EQ(s.count, 10);
    // The zeros ±j multiply out to 1 + z^-2, which shows that this section was matched to the
    // given zeros.
    EXPECT_EQ(std::vector<double>(s.c.begin(), s.c.begin() + 3), (std::vector<double>{1, 0, 1}));
    // The zero at 5 leaves no trace: a matched numerator would have -5 as its second coefficient,
    // where the fixed one has 1.
    EXPECT_EQ(std::vector<double>(s.c.begin() + 5, s.c.end()),
              (std::vector<double>{1, 1, 0, -0.25, 0}));
}

TEST(Zpk2sos, MatchingTakesNearestZeroPair) {
    // Pole pair near 0.9j takes the zeros at ±0.95j; the one near -0.5 ± 0.5j takes -0.6 ± 0.6j.
    const std::vector<complex64> poles = {{0, 0.9}, {0, -0.9}, {-0.5, 0.5}, {-0.5, -0.5}};
    // Listed in the opposite order to the poles, so pairing by position would give each section
    // the wrong zeros.
    const std::vector<complex64> zeros = {{-0.6, 0.6}, {-0.6, -0.6}, {0, 0.95}, {0, -0.95}};
    const Sections s = run(make(zeros, poles, 2.0), "chebyshev-2", "lowpass");
    ASSERT_EQ(s.count, 10);
    // The section of ±0.9j comes first, at distance 0.1 against 0.293, and carries the gain: 2 (1
    // + 0.9025 z^-2).
    EXPECT_DOUBLE_EQ(s.c[0], 2.0);
    EXPECT_DOUBLE_EQ(s.c[1], 0.0);
    EXPECT_DOUBLE_EQ(s.c[2], 2 * 0.9025);
    EXPECT_DOUBLE_EQ(s.c[5], 1.0);
    // The zeros -0.6 ± 0.6j give -2 * -0.6 = 1.2 and 0.36 + 0.36 = 0.72.
    EXPECT_DOUBLE_EQ(s.c[6], 1.2);
    EXPECT_DOUBLE_EQ(s.c[7], 0.72);
}

TEST(Zpk2sos, Cheby2BandpassRotationKeepsConjugatesTogether) {
    // Three quadratic sections: the real zeros -1 and +1 sort to both ends; the rotation moves -1
    // behind +1 so that neighbours pair as conjugates and (+1, -1) gives 1 - z^-2.
    std::vector<complex64> zeros = {1, -1};
    // With the four zeros added below there are six zeros for six poles, so no section needs a
    // zero at the origin.
    std::vector<complex64> poles;
    for (double w : {0.9, 2.2}) {
        zeros.push_back(std::polar(1.0, w));
        zeros.push_back(std::polar(1.0, -w));
    }
    for (double w : {1.2, 1.5, 1.8}) {
        poles.push_back(std::polar(0.9, w));
        poles.push_back(std::polar(0.9, -w));
    }
    const t_zpk r = make(zeros, poles, 0.1);
    const Sections s = run(r, "chebyshev-2", "bandpass");
    ASSERT_EQ(s.count, 15);
    std::mt19937_64 rng(3);
    // Only the whole response is compared, since the three pole pairs share the radius 0.9 and
    // their order is not the point here. A zero paired with anything but its conjugate would
    // change the product and show up.
    expect_cascade_equals(r, s, rng);
}

// ---- Inputs outside conjugate symmetry: never read past a list. ----

TEST(Zpk2sosMended, NoZerosInMatchedModeMeansZerosAtOrigin) {
    const std::vector<complex64> poles = {
        {0.5, 0.5}, {0.5, -0.5}, {0.2, 0.6}, {0.2, -0.6}, {-0.3, 0}};
    const t_zpk r = make({}, poles, 4.0);
    const Sections s = run(r, "chebyshev-2", "lowpass");
    ASSERT_EQ(s.count, 15);
    // A zero at the origin adds nothing in powers of z^-1, so each numerator is the constant 1,
    // times the gain 4 in the first section.
    EXPECT_EQ(std::vector<double>(s.c.begin(), s.c.begin() + 3), (std::vector<double>{4, 0, 0}));
    EXPECT_EQ(std::vector<double>(s.c.begin() + 5, s.c.begin() + 8),
              (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(std::vector<double>(s.c.begin() + 10, s.c.end()),
              (std::vector<double>{1, 0, 0, 0.3, 0}));
}

TEST(Zpk2sosMended, FewerZerosThanPolesKeepTransferFunction) {
    std::mt19937_64 rng(5);
    const std::vector<complex64> poles = {
        {0.5, 0.5}, {0.5, -0.5}, {0.2, 0.6}, {0.2, -0.6}, {-0.3, 0}};
    // Two zeros for five poles: one section gets the pair, and the three missing zeros lie at the
    // origin, which the factored form counts as z^3.
    const t_zpk r = make({{0.9, 0.2}, {0.9, -0.2}}, poles, 1.5);
    // A response name that is none of the known filter types must keep the given zeros just as
    // chebyshev-2 does.
    for (const char *resp : {"chebyshev-2", "other"}) {
        SCOPED_TRACE(resp);
        const Sections s = run(r, resp, "lowpass");
        ASSERT_EQ(s.count, 15);
        expect_cascade_equals(r, s, rng);
    }
}

TEST(Zpk2sosMended, OddComplexPolesUseEveryPoleOnce) {
    struct Case {
        const char *name;
        std::vector<complex64> poles;
        // Sorted non-real poles, then real ones: pairs from the front, the last entry first-order.
        std::vector<complex64> order;
    };
    // In these rows the non-real poles are expected by ascending real part, while real poles
    // follow in the order they were given, as 0.25 before -0.1 shows.
    const Case cases[] = {
        {"three_complex",
         {{0.1, 0.5}, {0.3, 0.2}, {-0.4, 0.1}},
         {{-0.4, 0.1}, {0.1, 0.5}, {0.3, 0.2}}},
        {"complex_and_real", {{0.25, 0}, {0.5, 0.5}}, {{0.5, 0.5}, {0.25, 0}}},
        {"one_complex", {{0.5, 0.5}}, {{0.5, 0.5}}},
        {"complex_and_two_real",
         {{0.25, 0}, {0.5, 0.5}, {-0.1, 0}},
         {{0.5, 0.5}, {0.25, 0}, {-0.1, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Sections s = run(make({}, c.poles, 1.0), "butterworth", "lowpass");
        const size_t P = c.poles.size();
        ASSERT_EQ(s.count, static_cast<int64_t>(5 * ((P + 1) / 2)));
        // Poles that are not conjugates have a complex sum and product, and the section keeps the
        // real parts. For -0.4 + 0.1j with 0.1 + 0.5j that gives a1 = 0.3 and a2 = -0.04 - 0.05 =
        // -0.09.
        for (size_t k = 0; k + 1 < P; k += 2) {
            const complex64 u = c.order[k], v = c.order[k + 1];
            EXPECT_DOUBLE_EQ(s.c[5 * (k / 2) + 3], -(u + v).real());
            EXPECT_DOUBLE_EQ(s.c[5 * (k / 2) + 4], (u * v).real());
        }
        // The pole left over forms the last section from its real part alone, so a single pole 0.5
        // + 0.5j gives a1 = -0.5 and a2 = 0.
        if (P % 2 == 1) {
            EXPECT_EQ(s.c[5 * (P / 2) + 3], -c.order[P - 1].real());
            EXPECT_EQ(s.c[5 * (P / 2) + 4], 0.0);
        }
    }
}

TEST(Zpk2sosMended, NullArgumentsWriteNothing) {
    const long live = sysmem_live_blocks();
    const t_zpk r = make({}, {{0.5, 0.0}}, 1.0);
    // Both outputs keep their starting values through all three calls, each of which has one null
    // pointer. A partial write by any of them, or a block left allocated, fails the checks at the
    // end.
    double *sos = nullptr;
    int64_t count = -1;
    filtermath_zpk2sos(nullptr, sym("butterworth"), sym("lowpass"), &sos, &count);
    filtermath_zpk2sos(&r, sym("butterworth"), sym("lowpass"), nullptr, &count);
    filtermath_zpk2sos(&r, sym("butterworth"), sym("lowpass"), &sos, nullptr);
    EXPECT_EQ(sos, nullptr);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(sysmem_live_blocks(), live);
}

TEST(Zpk2sosMended, UnpairedComplexZeroPairsWithOrigin) {
    const Sections s =
        run(make({{0.3, 0.7}}, {{0.5, 0.5}, {0.5, -0.5}}, 1.0), "chebyshev-2", "lowpass");
    ASSERT_EQ(s.count, 5);
    // Pairing q = 0.3 + 0.7j with the origin gives 1 - q z^-1, of which the real part -0.3 is
    // kept, and b2 = 0.
    EXPECT_EQ(std::vector<double>(s.c.begin(), s.c.begin() + 3), (std::vector<double>{1, -0.3, 0}));
}

TEST(Zpk2sosMended, NonFiniteValuesNeitherCrashNorLeak) {
    // Under a memory checker this also shows that the sorts stay inside their lists.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Real and imaginary parts are drawn independently, so the lists mix real, unpaired, repeated
    // and half-finite values. Comparisons with NaN are false both ways, which breaks the strict
    // weak ordering that std::sort requires.
    const double parts[] = {0.0, 0.5, -0.5, nan, inf, -inf};
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> pick(0, 5), len(0, 24);
    const char *responses[] = {"butterworth", "chebyshev-1", "chebyshev-2", "other"};
    const char *topologies[] = {"lowpass", "highpass", "bandpass", "bandstop"};
    for (int trial = 0; trial < 400; ++trial) {
        t_zpk r;
        // The two lengths are independent and may be 0, so there can be more zeros than poles or
        // no poles at all.
        const int nz = len(rng), np = len(rng);
        for (int i = 0; i < nz; ++i)
            r.zeros.emplace_back(parts[pick(rng)], parts[pick(rng)]);
        for (int i = 0; i < np; ++i)
            r.poles.emplace_back(parts[pick(rng)], parts[pick(rng)]);
        r.gain = 1.0;
        // Sixteen trials in a row go through every pair of response and topology, so 400 trials
        // run each pair 25 times.
        const Sections s = run(r, responses[trial % 4], topologies[(trial / 4) % 4]);
        // The count depends on the number of poles alone, whatever their values. The coefficients
        // may be NaN and are not compared.
        EXPECT_EQ(s.count, 5 * ((np + 1) / 2));
    }
}

// ---- Random conjugate-symmetric filters: the cascade is the filter. ----

enum class Zeros {
    Implied,    // the zeros the fixed numerators stand for
    SharedReal, // P/2 copies each of c + jb and c - jb (band-stop-like)
    NearPoles,  // a conjugate pair next to each complex pole pair, a real zero near the origin
    FewerByOne, // NearPoles without the real zero (odd P): one zero at the origin
};

struct RandomCase {
    const char *name;
    const char *response;
    const char *topology;
    int P;
    // Must have the same parity as P. Otherwise the halving that yields the number of complex
    // pairs drops a pole, and the section count no longer fits P.
    int real_poles; // leftover first-order pole included
    Zeros zeros;
};

class Zpk2sosRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(Zpk2sosRandom, CascadeEqualsFilterInDistanceOrder) {
    const RandomCase &c = GetParam();
    // A fixed seed per shape keeps failures repeatable. Rows with equal P and real_poles, such as
    // the two Butterworth rows with P = 8, start from the same sequence.
    std::mt19937_64 rng(1000 + c.P * 10 + c.real_poles);
    std::uniform_real_distribution<double> u(0, 1);
    const int complex_pairs = (c.P - c.real_poles) / 2;
    for (int trial = 0; trial < 20; ++trial) {
        t_zpk r;
        r.gain = 0.5 + u(rng);
        // Complex poles spread in angle so each one's nearest zero is its own (NearPoles).
        std::vector<complex64> upper;
        for (int j = 0; j < complex_pairs; ++j) {
            // Every pair has its own angular slot and stays in the middle 40 % of it. With four
            // pairs the first angle lies between 0.16 and 0.24 pi, and neighbours are at least
            // 0.12 pi apart.
            const double w = M_PI * (0.1 + 0.8 * (j + 0.3 + 0.4 * u(rng)) / complex_pairs);
            // Radii run from 0.3 to 0.95, which keeps the poles off the unit circle, where the
            // response is evaluated.
            upper.push_back(std::polar(0.3 + 0.65 * u(rng), w));
        }
        for (const complex64 &p : upper)
            r.poles.insert(r.poles.end(), {std::conj(p), p});
        for (int j = 0; j < c.real_poles; ++j)
            r.poles.emplace_back(1.8 * u(rng) - 0.9, 0.0);
        // Shuffled so that conjugates are no longer neighbours and the split has to find the pairs
        // itself.
        std::shuffle(r.poles.begin(), r.poles.end(), rng);

        const int quads = c.P / 2;
        switch (c.zeros) {
        case Zeros::Implied: {
            const bool hp = std::string(c.topology) == "highpass";
            const bool bp = std::string(c.topology) == "bandpass";
            // Two zeros per quadratic section: +1 and +1 for high-pass, +1 and -1 for band-pass,
            // -1 and -1 otherwise. These must equal the fixed numerators, or the factored form
            // would describe another filter than the cascade.
            for (int k = 0; k < quads; ++k) {
                r.zeros.emplace_back(hp || bp ? 1.0 : -1.0, 0.0);
                r.zeros.emplace_back(hp ? 1.0 : -1.0, 0.0);
            }
            if (c.P % 2)
                r.zeros.emplace_back(hp ? 1.0 : -1.0, 0.0);
            break;
        }
        case Zeros::SharedReal: {
            // All zero pairs are the same, so every section gets the same numerator whichever pair
            // is matched to it. This makes the case independent of the matching order.
            const complex64 q(1.6 * u(rng) - 0.8, 0.2 + u(rng));
            for (int k = 0; k < quads; ++k)
                r.zeros.insert(r.zeros.end(), {q, std::conj(q)});
            break;
        }
        case Zeros::NearPoles:
        case Zeros::FewerByOne:
            for (const complex64 &p : upper) {
                // Scales the pole by 0.99 to 1.01, so the zero keeps the pole's angle and stays
                // far closer to it than to the pole of any other slot.
                const complex64 q = p * (1.0 + 0.02 * (u(rng) - 0.5));
                r.zeros.insert(r.zeros.end(), {q, std::conj(q)});
            }
            if (c.zeros == Zeros::NearPoles && c.P % 2)
                r.zeros.emplace_back(0.1 * (u(rng) - 0.5), 0.0);
            break;
        }
        std::shuffle(r.zeros.begin(), r.zeros.end(), rng);

        const Sections s = run(r, c.response, c.topology);
        ASSERT_EQ(s.count, 5 * ((c.P + 1) / 2));
        expect_cascade_equals(r, s, rng);
        // With at most one real pole every quadratic section holds a conjugate pair, so the keys
        // are true distances. Two real poles such as 0.5 and -0.4 would give a2 = -0.2 and a NaN
        // key.
        if (c.real_poles <= 1) {
            const std::vector<double> keys = section_keys(s);
            EXPECT_EQ(keys.size(), static_cast<size_t>(quads));
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        }
    }
}

const RandomCase kRandomCases[] = {
    {"butter_lowpass_p8", "butterworth", "lowpass", 8, 0, Zeros::Implied},
    {"butter_lowpass_p7", "butterworth", "lowpass", 7, 1, Zeros::Implied},
    {"butter_highpass_p9_real3", "butterworth", "highpass", 9, 3, Zeros::Implied},
    {"cheby1_bandpass_p10_real2", "chebyshev-1", "bandpass", 10, 2, Zeros::Implied},
    {"cheby1_bandpass_p5", "chebyshev-1", "bandpass", 5, 1, Zeros::Implied},
    {"butter_bandstop_p8", "butterworth", "bandstop", 8, 0, Zeros::SharedReal},
    {"other_lowpass_p6_real2", "elliptic", "lowpass", 6, 2, Zeros::SharedReal},
    {"cheby2_lowpass_p12", "chebyshev-2", "lowpass", 12, 0, Zeros::NearPoles},
    {"cheby2_highpass_p9", "chebyshev-2", "highpass", 9, 1, Zeros::NearPoles},
    {"cheby2_lowpass_p3", "chebyshev-2", "lowpass", 3, 1, Zeros::NearPoles},
    {"cheby2_lowpass_p7_fewer", "chebyshev-2", "lowpass", 7, 1, Zeros::FewerByOne},
    {"cheby2_bandstop_p11_fewer", "chebyshev-2", "bandstop", 11, 1, Zeros::FewerByOne},
};

INSTANTIATE_TEST_SUITE_P(Cases, Zpk2sosRandom, ::testing::ValuesIn(kRandomCases),
                         [](const ::testing::TestParamInfo<RandomCase> &i) {
                             // The name becomes part of the test name, so it must be unique in its
                             // table and use only letters, digits and underscores.
                             return std::string(i.param.name);
                         });

// ---- Filters from the design chain: prototype, state space, band, bilinear, zeros-poles-gain. ----

struct DesignCase {
    const char *name;
    const char *response;
    const char *topology;
    // Order of the analog prototype. Band-pass and band-stop double it, so 3 leads to 6 digital
    // poles and three quadratic sections.
    int N;
    double ripple; // rp (type I) or rs (type II) in dB
};

class Zpk2sosDesigned : public ::testing::TestWithParam<DesignCase> {};

TEST_P(Zpk2sosDesigned, SectionsRealiseTheDesign) {
    const DesignCase &c = GetParam();
    const std::string response = c.response, topology = c.topology;
    // Sampling rate 2, so an analog frequency w maps to the digital 2 atan(w / 4).
    const double fs = 2.0, wo = 2.0, bw = 1.0;
    // This baseline spans the whole chain, so the last check also covers the prototype, the state
    // space and the arrays from ss2zpk.
    const long live = sysmem_live_blocks();

    t_zpk *proto = nullptr;
    if (response == "butterworth")
        filtermath_buttap(c.N, &proto);
    else if (response == "chebyshev-1")
        filtermath_cheby1ap(c.N, c.ripple, &proto);
    else
        filtermath_cheby2ap(c.N, c.ripple, &proto);
    ASSERT_NE(proto, nullptr);
    _statespace *ss = statespace_new();
    filtermath_zpk2ss(proto, ss);
    zpk_free(proto);
    // The band transform acts on the analog state space and has to come before the bilinear step,
    // which turns the same object into the digital filter.
    if (topology == "highpass")
        filtermath_lp2hp(ss, wo);
    else if (topology == "bandpass")
        filtermath_lp2bp(ss, wo, bw);
    else if (topology == "bandstop")
        filtermath_lp2bs(ss, sym(c.response), wo, bw);
    else
        filtermath_lp2lp(ss, wo);
    filtermath_bilinear(ss, fs);

    double *zeros = nullptr, *poles = nullptr, gain = 0;
    int64_t nz = 0, np = 0;
    if (response == "chebyshev-2")
        filtermath_ss2zpk(ss, &zeros, &nz, &poles, &np, &gain);
    else
        filtermath_ss2zpk_butterworth(ss, sym(c.topology), &zeros, &nz, &poles, &np, &gain, wo);
    t_zpk *r = zpk_new_init(zeros, nz, poles, np, gain);
    sysmem_freeptr(zeros);
    sysmem_freeptr(poles);
    const int P = static_cast<int>(r->poles.size());
    ASSERT_EQ(P, (topology == "bandpass" || topology == "bandstop") ? 2 * c.N : c.N);
    // The bilinear transform sends analog zeros at infinity to z = -1, so a digital design has as
    // many zeros as poles and the factored form adds none at the origin.
    ASSERT_EQ(r->zeros.size(), r->poles.size());

    const Sections s = run(*r, c.response, c.topology);
    ASSERT_EQ(s.count, 5 * ((P + 1) / 2));
    std::mt19937_64 rng(static_cast<uint64_t>(P) * 31 + c.N);
    expect_cascade_equals(*r, s, rng);
    const std::vector<double> keys = section_keys(s);
    EXPECT_EQ(keys.size(), static_cast<size_t>(P / 2));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // A second reference that bypasses the zeros and poles: the digital state space is evaluated
    // directly. An error made in ss2zpk would go unseen in the comparison above, because both of
    // its sides come from r.
    const filter_eval::Dense dense = filter_eval::to_dense(*ss);
    std::uniform_real_distribution<double> angle(0, M_PI);
    for (int t = 0; t < 8; ++t) {
        // Alternates between radius 1.5 and the unit circle. Angles from 0 to pi suffice, since a
        // filter with real coefficients takes conjugate values in the lower half.
        const complex64 z = std::polar(t % 2 ? 1.0 : 1.5, angle(rng));
        EXPECT_LE(filter_eval::rel_error(cascade(s.c, z), filter_eval::ss_response(dense, z)),
                  kRelTolDesign)
            << "z=" << z;
    }
    zpk_free(r);
    statespace_free(ss);
    EXPECT_EQ(sysmem_live_blocks(), live);
}

// The ripple is 0 for Butterworth, which does not read it. Odd orders in low-pass and high-pass
// rows end in a first-order section; the band rows have an even pole count and so have none.
const DesignCase kDesignCases[] = {
    {"butter_lowpass_n4", "butterworth", "lowpass", 4, 0},
    {"butter_lowpass_n5", "butterworth", "lowpass", 5, 0},
    {"butter_highpass_n7", "butterworth", "highpass", 7, 0},
    {"butter_bandpass_n3", "butterworth", "bandpass", 3, 0},
    {"butter_bandstop_n4", "butterworth", "bandstop", 4, 0},
    {"cheby1_lowpass_n6", "chebyshev-1", "lowpass", 6, 1.0},
    {"cheby1_highpass_n5", "chebyshev-1", "highpass", 5, 0.5},
    {"cheby1_bandpass_n4", "chebyshev-1", "bandpass", 4, 1.0},
    {"cheby2_lowpass_n6", "chebyshev-2", "lowpass", 6, 40},
    {"cheby2_lowpass_n5", "chebyshev-2", "lowpass", 5, 40},
    {"cheby2_highpass_n4", "chebyshev-2", "highpass", 4, 30},
    {"cheby2_bandpass_n3", "chebyshev-2", "bandpass", 3, 40},
    {"cheby2_bandpass_n4", "chebyshev-2", "bandpass", 4, 40},
    {"cheby2_bandstop_n4", "chebyshev-2", "bandstop", 4, 40},
    {"cheby2_bandstop_n5", "chebyshev-2", "bandstop", 5, 40},
    {"cheby2_lowpass_n7", "chebyshev-2", "lowpass", 7, 60},
    {"cheby2_highpass_n9", "chebyshev-2", "highpass", 9, 50},
    {"cheby1_bandstop_n5", "chebyshev-1", "bandstop", 5, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Zpk2sosDesigned, ::testing::ValuesIn(kDesignCases),
                         [](const ::testing::TestParamInfo<DesignCase> &i) {
                             return std::string(i.param.name);
                         });

} // namespace
