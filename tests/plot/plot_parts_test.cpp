// Tests of the plotter's parts on their own: automatic ranges, ticks, roots and titles. Roots
// are checked by expanding them again with the filter math library.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "filter_info.h"
#include "pole_zero.h"
#include "respscope/poly.h"
#include "scales.h"
#include "svg_plot.h"
#include "ticks.h"

namespace {

namespace plot = respscope::plot;

// Returns n evenly spaced values with both ends included, so the step is (to - from) / (n - 1) and
// n must be at least 2. The difference is a double and is multiplied by i before the division, so
// no integer division takes place.
std::vector<double> ramp(double from, double to, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + (to - from) * i / (n - 1));
    return v;
}

// ---------------------------------------------------------------------------------------
// Decibel floor: the 1st percentile less the margin, never deeper than the maximum span.

TEST(DecibelRange, FloorFromTheFirstPercentileAndAtMostTheMaximumSpan) {
    // The step is 0.06 dB over 1000 intervals. The 1st percentile therefore lies 10 steps above
    // the bottom, at -60 + 0.6 = -59.4, and the margin is taken off below that.
    const std::vector<double> shallow = ramp(0, -60, 1001);
    plot::DecibelRange r = plot::decibel_range({&shallow});
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.hi, 0);
    EXPECT_NEAR(r.lo, -59.4 - plot::kDecibelMargin, 1e-9); // 1st percentile of 0 … −60
    EXPECT_FALSE(r.capped);
    // The finite values reach down to -500, so the 1st percentile is near -495 and the maximum
    // span, counted down from the peak at 3, decides the floor instead. The result is then marked
    // as capped.
    std::vector<double> deep = ramp(3, -500, 1001);
    deep[10] = -INFINITY; // a zero on the grid does not count
    r = plot::decibel_range({&deep});
    EXPECT_EQ(r.hi, 3);
    EXPECT_EQ(r.lo, 3 - plot::kDecibelMaxSpan);
    EXPECT_TRUE(r.capped);
    // With no finite value there is nothing to take a peak or a percentile from, and the result
    // says so through found.
    const std::vector<double> none(5, NAN);
    EXPECT_FALSE(plot::decibel_range({&none}).found);
}

// ---------------------------------------------------------------------------------------
// Passband: points within 3 dB of the peak, when they are not a narrow resonance.

struct PassbandCase {
    const char *name;
    std::vector<double> db;
    bool found;
    // Both indices are inclusive. They are compared only when found is true, so rows without a
    // band leave them at 0.
    size_t first, last;
};

// Index 99 + i holds -i dB, so index 102 sits at exactly -3 dB. The lowpass row expects it as the
// last index, which makes the 3 dB limit inclusive.
std::vector<double> lowpass_db() { // 0 dB to index 99, then falling 1 dB per point
    std::vector<double> v(100, 0.0);
    for (int i = 1; i <= 100; ++i)
        v.push_back(-i);
    return v;
}
// Only indices 250 and 251 of the 500 points come within 3 dB of the peak, which is too narrow a
// share to be taken for a passband.
std::vector<double> resonance_db() { // one sharp peak over a −40 dB floor
    std::vector<double> v(500, -40.0);
    v[250] = 0;
    v[251] = -1;
    return v;
}

const PassbandCase kPassbandCases[] = {
    {"lowpass", lowpass_db(), true, 0, 102},
    {"resonance", resonance_db(), false, 0, 0},
    {"all_nan", std::vector<double>(50, NAN), false, 0, 0},
    {"empty", {}, false, 0, 0},
};

// Holds no state of its own; it only gives the parameterised test access to one row of the table
// through GetParam.
class PassbandOf : public ::testing::TestWithParam<PassbandCase> {};

TEST_P(PassbandOf, WithinThreeDecibelsOfThePeak) {
    const PassbandCase &c = GetParam();
    const plot::Passband band = plot::find_passband({&c.db});
    EXPECT_EQ(band.found, c.found);
    if (!c.found)
        return;
    EXPECT_EQ(band.first, c.first);
    EXPECT_EQ(band.last, c.last);
}

// The lambda makes each row's name the suffix of its test name. GoogleTest accepts only letters,
// digits and underscores there and wants the names unique, so new rows must keep to both.
INSTANTIATE_TEST_SUITE_P(Plot, PassbandOf, ::testing::ValuesIn(kPassbandCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Settled span of time responses.

struct SpanCase {
    const char *name;
    std::vector<double> response;
    // A number of samples, not the index of the last one.
    size_t span;
};

// Fills the first taps samples and leaves the rest at exactly zero; taps must not exceed n. The
// last of 63 taps is sin(18.9) + 0.5, about 0.55, well away from zero, so the response really does
// stay unsettled up to index 62.
std::vector<double> fir_impulse(size_t taps, size_t n) {
    std::vector<double> v(n, 0.0);
    for (size_t k = 0; k < taps; ++k)
        v[k] = std::sin(0.3 * (k + 1.0)) + 0.5;
    return v;
}
// Starts at 1 and multiplies by pole at each step. A pole above 1 makes it grow, so its peak is
// the last sample.
std::vector<double> decay(double pole, size_t n) {
    std::vector<double> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = std::pow(pole, static_cast<double>(k));
    return v;
}
// The 0.5^k part drops below 1e-4 at k = 14, so the NaN in the last place is the only thing that
// can keep the response from settling. n must be at least 1, since back() needs an element.
std::vector<double> with_nan_tail(size_t n) {
    std::vector<double> v = decay(0.5, n);
    v.back() = NAN;
    return v;
}

// The span is bounded on both sides. A quick decay is raised to kSpanMinimum, but no row expects
// more samples than its response has: 10 samples give 10, and the growing response, unsettled at
// its last sample 399, gives 400 and not 460. For 0.9^k, 88 × 1.15 = 101.2 rounds up to 102.
const SpanCase kSpanCases[] = {
    // Last unsettled sample 62: 63 × 1.15 = 72.45, rounded up.
    {"fir_63_taps", fir_impulse(63, 512), 73},
    // 0.9^k stays beyond 1e-4 of the peak up to k = 87 (0.9^87 = 1.05e-4).
    {"decay_0p9", decay(0.9, 512), static_cast<size_t>(std::ceil(88 * 1.15))},
    {"quick_decay_minimum", decay(0.1, 512), plot::kSpanMinimum},
    {"shorter_than_minimum", decay(0.1, 10), 10},
    {"non_finite_end_never_settles", with_nan_tail(300), 300},
    {"unstable", decay(1.01, 400), 400},
};

class SettledSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SettledSpan, LastUnsettledSamplePlusMargin) {
    const SpanCase &c = GetParam();
    EXPECT_EQ(plot::settled_span({&c.response}), c.span);
}

INSTANTIATE_TEST_SUITE_P(Plot, SettledSpan, ::testing::ValuesIn(kSpanCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A plain TEST may share the name with the parameterised suite above because that one is
// registered as Plot/SettledSpan. The quick response alone would get the minimum; one axis for
// both must reach as far as the slower one needs.
TEST(SettledSpan, TheLaterOfSeveralResponses) {
    const std::vector<double> quick = decay(0.1, 512), slow = fir_impulse(63, 512);
    EXPECT_EQ(plot::settled_span({&quick, &slow}), 73u);
}

// ---------------------------------------------------------------------------------------
// Robust delay range.

TEST(RobustRange, FlatDelayGetsTheMinimumSpanAroundIt) {
    // The ripple of 1e-9 is far below the minimum span, so the range is widened around 31. The
    // tolerance of 1e-6 below leaves room for the ripple's effect on the centre.
    std::vector<double> flat(1000);
    for (size_t i = 0; i < flat.size(); ++i)
        flat[i] = 31.0 + 1e-9 * std::sin(0.1 * i);
    const plot::RobustRange r = plot::robust_range({&flat});
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.lo, 31.0 - plot::kMinimumDelaySpan / 2, 1e-6);
    EXPECT_NEAR(r.hi, 31.0 + plot::kMinimumDelaySpan / 2, 1e-6);
    EXPECT_FALSE(r.clips);
}

TEST(RobustRange, IsolatedSpikesFallOutsideAndAreReported) {
    // The two spikes replace inner points of the ramp, so its end values 5 and 15 are still in the
    // list and must come back as the limits.
    std::vector<double> delay = ramp(5, 15, 1000);
    delay[500] = 1000;
    delay[900] = -1000;
    const plot::RobustRange r = plot::robust_range({&delay});
    EXPECT_NEAR(r.lo, 5, 1e-9); // the range is cut to the extent of the values inside the fences
    EXPECT_NEAR(r.hi, 15, 1e-9);
    EXPECT_TRUE(r.clips);
}

TEST(RobustRange, PointsAtTheNoiseFloorOfTheMagnitudeDoNotCount) {
    // A smooth delay up to index 800, rounding noise of ±300 where the magnitude sits at its
    // floor (−500 dB) behind it: the range follows the smooth part only.
    std::vector<double> delay = ramp(2, 50, 1000), magnitude(1000);
    for (size_t i = 0; i < 1000; ++i) {
        // Falls 0.3 dB per index and reaches -239.7 dB at index 799. That leaves some 260 dB down
        // to the floor value, so the two parts are clearly apart.
        magnitude[i] = i < 800 ? std::pow(10.0, -0.3 * i / 20.0) : 1e-25;
        if (i >= 800)
            delay[i] = (i % 2 ? 300.0 : -300.0) * std::sin(1.0 * i);
    }
    const plot::RobustRange r = plot::robust_range({&delay}, {&magnitude});
    EXPECT_NEAR(r.lo, 2, 1e-9);
    // The last smooth point is 2 + 48 × 799 / 999, about 40.4. The upper limit must therefore lie
    // above 40 and stay short of the 50 that the full ramp would have reached.
    EXPECT_LT(r.hi, 50);
    EXPECT_GT(r.hi, 40);
    // Points left out of the range for their low magnitude still count as clipped when they fall
    // outside it.
    EXPECT_TRUE(r.clips);
    // Without the magnitude the noise widens the range.
    EXPECT_GT(plot::robust_range({&delay}).hi, 60);
}

// Delay axis from the band: a delay rising from 80 to 150 where the magnitude is within 20 dB
// of its peak, a spike of ±N/2 and rounding noise where it is far below.
TEST(DelayRange, CoversEveryDelayWithinTwentyDecibelsOfThePeak) {
    std::vector<double> delay(1000), magnitude(1000);
    for (size_t i = 0; i < 1000; ++i) {
        // Index 49 has magnitude 0.118, about -18.6 dB, so all of the first 50 points are within
        // the 20 dB limit. The rest sit at -80 dB.
        magnitude[i] = i < 50 ? 1.0 - 0.018 * static_cast<double>(i) : 1e-4; // to -20 dB at 50
        delay[i] = i < 50 ? 80.0 + 70.0 * static_cast<double>(i) / 49 : 0.5;
    }
    delay[25] = 200; // inside the band: drawn though lonely
    // These two spikes lie in the stopband. They must not stretch the axis and only show up
    // through clips.
    delay[500] = -500;
    delay[900] = 2000;
    const plot::RobustRange r = plot::delay_range({&delay}, {&magnitude});
    ASSERT_TRUE(r.found);
    // Exact comparison works because both limits are values taken from the list: delay[0] is 80
    // and the lone point in the band is 200.
    EXPECT_EQ(r.lo, 80);
    EXPECT_EQ(r.hi, 200);
    EXPECT_TRUE(r.clips);
    // The robust range of the same values takes the stopband's 0.5 for the delay.
    EXPECT_LT(plot::robust_range({&delay}, {&magnitude}).hi, 80);
}

// The first half has a magnitude of 1 everywhere, so the whole delay is in the band. The second
// half passes two delays but one magnitude, which leaves the second delay without a partner and
// sends it through the robust range.
TEST(DelayRange, FlatBandDelayGetsTheMinimumSpanAndListsWithoutMagnitudeTheirRobustOne) {
    const std::vector<double> flat(100, 31.0), magnitude(100, 1.0);
    plot::RobustRange r = plot::delay_range({&flat}, {&magnitude});
    EXPECT_EQ(r.lo, 31.0 - plot::kMinimumDelaySpan / 2);
    EXPECT_EQ(r.hi, 31.0 + plot::kMinimumDelaySpan / 2);
    EXPECT_FALSE(r.clips);
    std::vector<double> alone = ramp(5, 15, 1000);
    alone[10] = 1e6;
    r = plot::delay_range({&flat, &alone}, {&magnitude});
    EXPECT_EQ(r.lo, 5);
    // The limits are joined first: 5 comes from the ramp and 31 from the flat delay. The joint
    // range is already wide enough, so the upper limit is 31 itself, without half the minimum span
    // added.
    EXPECT_EQ(r.hi, 31); // the spike lies outside the fences
    EXPECT_TRUE(r.clips);
}

// 0.999^399 is still about 0.67, so the slow response never settles within its 400 samples. One
// such response makes the joint result unsettled, and its span is then the full sample count.
TEST(Settling, NotSettledWhenTheMarginReachesBeyondTheLastSample) {
    const std::vector<double> quick = decay(0.5, 400), slow = decay(0.999, 400),
                              nan_end = with_nan_tail(300);
    EXPECT_TRUE(plot::settling({&quick}).settled);
    const plot::Settling both = plot::settling({&quick, &slow});
    EXPECT_FALSE(both.settled);
    EXPECT_EQ(both.span, 400u);
    EXPECT_FALSE(plot::settling({&nan_end}).settled);
}

// Drawn ranges' numbers: short, and read back exactly.
TEST(ExactNumber, ShortestTextThatReadsBackTheSame) {
    // A null text means that only the round trip is checked, as for 1/3, whose digits are not
    // worth spelling out. The other rows also fix the notation: -2.5e-6 is written out in full,
    // while 1.5e-7 and 3e20 take an exponent, and negative zero loses its sign.
    const struct {
        double v;
        const char *text;
    } cases[] = {{0, "0"},
                 {-0.0, "0"},
                 {-200, "-200"},
                 {0.1, "0.1"},
                 {2.139, "2.139"},
                 {1.0 / 3, nullptr},
                 {1.5e-7, "1.5e-07"},
                 {3e20, "3e+20"},
                 {1234567.125, "1234567.125"},
                 {-2.5e-6, "-0.0000025"}};
    for (const auto &c : cases) {
        const std::string text = plot::exact_number(c.v);
        // The comparison is exact on purpose: a text with too few digits, such as 1234567.125 cut
        // to six, would read back as another number.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.v) << text;
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
    }
    // These stand outside the loop because NaN never compares equal to itself, so the round-trip
    // check would fail for it.
    EXPECT_EQ(plot::exact_number(NAN), "nan");
    EXPECT_EQ(plot::exact_number(-INFINITY), "-inf");
}

// The position is q × (n - 1), so 0.625 × 4 = 2.5 falls halfway between the values 3 and 4. The
// input has to be sorted already, and an empty list gives 0.
TEST(Quantile, InterpolatesBetweenSortedValues) {
    const std::vector<double> v{1, 2, 3, 4, 5};
    EXPECT_EQ(plot::quantile(v, 0), 1);
    EXPECT_EQ(plot::quantile(v, 0.5), 3);
    EXPECT_EQ(plot::quantile(v, 0.625), 3.5);
    EXPECT_EQ(plot::quantile(v, 1), 5);
    EXPECT_EQ(plot::quantile({}, 0.5), 0);
}

// ---------------------------------------------------------------------------------------
// Logarithmic ticks.

TEST(LogAxis, DecadesOrOneTwoFiveSteps) {
    // The range spans about 2.7 decades. It starts at 0.00195, so 0.001 lies outside and 0.01 is
    // the first tick; the axis ends need not be ticks themselves.
    plot::Axis a = plot::log_axis(1.0 / 512, 1.0);
    EXPECT_EQ(a.ticks, (std::vector<double>{0.01, 0.1, 1}));
    EXPECT_NEAR(a.fraction(1.0 / 512), 0, 1e-12);
    EXPECT_NEAR(a.fraction(1.0), 1, 1e-12);
    a = plot::log_axis(20, 24000);
    EXPECT_EQ(plot::tick_labels(a), (std::vector<std::string>{"100", "1000", "10000"}));
    // Both ends, 0.2 and 1, are steps of the 1-2-5 series and must be kept as ticks.
    a = plot::log_axis(0.2, 1.0); // under two decades: 1-2-5 steps
    EXPECT_EQ(plot::tick_labels(a), (std::vector<std::string>{"0.2", "0.5", "1"}));
    a = plot::log_axis(-1, 5); // not a logarithmic range: a default one
    EXPECT_GT(a.ticks.size(), 1u);
}

// ---------------------------------------------------------------------------------------
// Roots: expanded again with filtermath_poly, they give back the monic polynomial.

// Companion-matrix eigenvalues are backward stable (an error of a few n·eps relative to the
// coefficients); expanding 62 roots again adds as many roundings: 1e-8 of the largest
// coefficient bounds both with room.
constexpr double kRootRoundTrip = 1e-8;

// Roots carry no leading factor, so each coefficient is divided by c[0], which must not be zero; c
// runs from the highest power down. The tolerance scales with the largest quotient: for the cubic
// 2, -3, -11, 6 that is 5.5, hence 5.5e-8. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void expect_expands_to(const std::vector<plot::Complex> &roots, const std::vector<double> &c) {
    ASSERT_EQ(roots.size() + 1, c.size());
    complex64_list expanded;
    filtermath_poly(complex64_list(roots.begin(), roots.end()), expanded);
    ASSERT_EQ(expanded.size(), c.size());
    double largest = 0;
    for (double v : c)
        largest = std::max(largest, std::fabs(v / c[0]));
    for (size_t k = 0; k < c.size(); ++k) {
        EXPECT_NEAR(expanded[k].real(), c[k] / c[0], kRootRoundTrip * largest)
            << "coefficient " << k;
        // The coefficients are real, so the imaginary parts of conjugate roots have to cancel on
        // expansion.
        EXPECT_NEAR(expanded[k].imag(), 0, kRootRoundTrip * largest) << "coefficient " << k;
    }
}

TEST(PolynomialRoots, CompanionEigenvaluesExpandBackToThePolynomial) {
    const std::vector<double> cubic{2, -3, -11, 6}; // 2(z − 3)(z + 2)(z − 1/2)
    std::vector<plot::Complex> roots;
    ASSERT_TRUE(plot::polynomial_roots(cubic, &roots));
    expect_expands_to(roots, cubic);
    // A 63-tap windowed sinc centred on index 31. At t = 0 the quotient would be 0/0, so its limit
    // 0.3 is used. The window is 0.08 at the ends, which keeps the first tap small but not zero,
    // and the degree is thus the full 62. Divided by that first tap, the centre tap grows to about
    // 450, which sets the tolerance.
    std::vector<double> fir(63);
    for (size_t k = 0; k < fir.size(); ++k) {
        const double t = static_cast<double>(k) - 31;
        fir[k] = (t == 0 ? 0.3 : std::sin(0.3 * M_PI * t) / (M_PI * t)) *
                 (0.54 - 0.46 * std::cos(2 * M_PI * k / 62));
    }
    ASSERT_TRUE(plot::polynomial_roots(fir, &roots));
    expect_expands_to(roots, fir);
}

TEST(PolynomialRoots, LeadingZerosConstantsAndBadInput) {
    // Starts with one entry so that the checks below also show that old contents are replaced, not
    // added to.
    std::vector<plot::Complex> roots{1.0};
    ASSERT_TRUE(plot::polynomial_roots({0, 0, 1, -0.5}, &roots)); // z − 0.5
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_NEAR(roots[0].real(), 0.5, 1e-15);
    // A constant has no roots, and that is a success with an empty list, not a failure. The empty
    // polynomial is accepted as well.
    ASSERT_TRUE(plot::polynomial_roots({4}, &roots));
    EXPECT_TRUE(roots.empty());
    ASSERT_TRUE(plot::polynomial_roots({}, &roots));
    // One NaN among the coefficients is enough for a refusal, reported by the return value.
    EXPECT_FALSE(plot::polynomial_roots({1, NAN, 2}, &roots));
    // kMaxRootDegree + 2 coefficients make a polynomial of degree kMaxRootDegree + 1, the first
    // degree beyond the limit.
    EXPECT_FALSE(
        plot::polynomial_roots(std::vector<double>(plot::kMaxRootDegree + 2, 1.0), &roots));
}

struct RationalCase {
    const char *name;
    std::vector<double> b, a;
    // zeros and poles are totals that already include the roots at the origin; the last two say
    // how many of the total those are.
    size_t zeros, poles, at_origin_zeros, at_origin_poles;
};

// Coefficients are in rising powers of z^-1. Padding with zeros must not add roots: in one_pole
// both lists are padded to three entries, yet the expected result is one zero and one pole, with
// no pair at the origin that would cancel.
const RationalCase kRationalCases[] = {
    // 1 / (1 − 0.5 z^-1) = z / (z − 0.5)
    {"one_pole", {1, 0, 0}, {1, -0.5, 0}, 1, 1, 1, 0},
    // z^-1 = 1 / z
    {"unit_delay", {0, 1}, {1}, 0, 1, 0, 1},
    // 63-tap FIR: 62 zeros, 62 poles at the origin
    {"fir_63", std::vector<double>(63, 1.0), {1}, 62, 62, 0, 62},
    {"biquad", {0.2, 0.4, 0.2}, {1, -0.5, 0.25}, 2, 2, 0, 0},
};

class RationalRoots : public ::testing::TestWithParam<RationalCase> {};

TEST_P(RationalRoots, CountsIncludeTheOrigin) {
    const RationalCase &c = GetParam();
    std::vector<plot::Complex> zeros, poles;
    ASSERT_TRUE(plot::rational_roots(c.b, c.a, &zeros, &poles));
    EXPECT_EQ(zeros.size(), c.zeros);
    EXPECT_EQ(poles.size(), c.poles);
    // Compares with exactly zero, so roots at the origin must be true zeros and not tiny values
    // left over from an eigenvalue computation.
    const auto at_origin = [](const std::vector<plot::Complex> &v) {
        size_t n = 0;
        for (const auto &z : v)
            n += std::abs(z) == 0.0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(at_origin(zeros), c.at_origin_zeros);
    EXPECT_EQ(at_origin(poles), c.at_origin_poles);
    // pole_count has to agree with the list of poles from rational_roots, those at the origin
    // included: 62 for the FIR row.
    plot::FilterInfo f;
    f.has_coefficients = true;
    f.numerator = c.b;
    f.denominator = c.a;
    EXPECT_EQ(plot::pole_count(f), static_cast<long>(c.poles));
}

INSTANTIATE_TEST_SUITE_P(Plot, RationalRoots, ::testing::ValuesIn(kRationalCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Roots are stored flat as real and imaginary parts in turn, so this is a double zero at -1 and
// the pole pair 0.5 ± 0.5j.
plot::FilterInfo butterworth_like_zpk() {
    plot::FilterInfo f;
    f.has_zpk = true;
    f.gain = 0.25;
    f.zeros = {-1, 0, -1, 0};
    f.poles = {0.5, 0.5, 0.5, -0.5};
    return f;
}

// The same filter in each form gives the same zeros and poles.
TEST(FilterRoots, EveryFormGivesTheSameRoots) {
    // (z + 1)^2 / ((z − 0.5 − 0.3j)(z − 0.5 + 0.3j)) · (z − 0.2) / (z + 0.6), gain 0.1.
    plot::FilterInfo zpk;
    zpk.has_zpk = true;
    zpk.gain = 0.1;
    zpk.zeros = {-1, 0, -1, 0, 0.2, 0, 99, 99}; // a fourth zero beyond the poles' count is ignored
    zpk.poles = {0.5, 0.3, 0.5, -0.3, -0.6, 0};
    plot::FilterInfo sos;
    sos.has_sections = true;
    // Five numbers per section, b0 b1 b2 a1 a2, with a leading denominator coefficient of 1
    // implied. For the pair 0.5 ± 0.3j, a1 = -1 and a2 = 0.25 + 0.09 = 0.34. The second section is
    // only first order: its zero b2 and a2 must not add roots at the origin, or the totals would
    // be four instead of three.
    sos.sections = {0.1, 0.2, 0.1, -1.0, 0.34, /**/ 1, -0.2, 0, 0.6, 0};
    plot::FilterInfo coefficients;
    coefficients.has_coefficients = true;
    // (0.1 + 0.2 u + 0.1 u²)(1 − 0.2 u) and (1 − u + 0.34 u²)(1 + 0.6 u), u = z^-1
    coefficients.numerator = {0.1, 0.18, 0.06, -0.02};
    coefficients.denominator = {1, -0.4, -0.26, 0.204};
    // The forms may list their roots in different orders, so both sides are sorted before they are
    // compared index by index. std::complex has no less-than operator, hence the explicit order by
    // real part, then imaginary part, which separates conjugates.
    const auto sorted = [](std::vector<plot::Complex> v) {
        std::sort(v.begin(), v.end(), [](const plot::Complex &a, const plot::Complex &b) {
            return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag();
        });
        return v;
    };
    const plot::Roots reference = plot::filter_roots(zpk);
    ASSERT_TRUE(reference.known);
    EXPECT_EQ(reference.source, "zeros, poles, gain");
    ASSERT_EQ(reference.zeros.size(), 3u);
    for (const plot::FilterInfo *form : {&sos, &coefficients}) {
        const plot::Roots r = plot::filter_roots(*form);
        ASSERT_TRUE(r.known) << r.source;
        ASSERT_EQ(r.poles.size(), 3u) << r.source;
        std::vector<plot::Complex> zeros = r.zeros, poles = r.poles;
        ASSERT_EQ(zeros.size(), 3u) << r.source;
        zeros = sorted(zeros);
        poles = sorted(poles);
        const std::vector<plot::Complex> want_z = sorted(reference.zeros),
                                         want_p = sorted(reference.poles);
        // Rounding moves a double root by about the square root of its own size: √2.2e-16 is
        // 1.5e-8, which the 1e-6 for the zeros covers. The poles are all distinct and can be held
        // to 1e-12.
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(std::abs(zeros[k] - want_z[k]), 0, 1e-6) << r.source; // double root: √eps
            EXPECT_NEAR(std::abs(poles[k] - want_p[k]), 0, 1e-12) << r.source;
        }
    }
}

// Forms are added one at a time to the same filter, so each step shows which one wins: sections
// before zeros and poles, and those before coefficients.
TEST(FilterRoots, SectionsComeFirstThenZerosPolesGain) {
    plot::FilterInfo f = butterworth_like_zpk();
    EXPECT_EQ(plot::filter_roots(f).source, "zeros, poles, gain");
    f.has_coefficients = true;
    f.numerator = {1, 1};
    f.denominator = {1, -0.5};
    EXPECT_EQ(plot::filter_roots(f).source, "zeros, poles, gain");
    f.has_sections = true;
    // One first-order section with its pole at 0.5. A single pole proves that the roots come from
    // here and not from the zeros-and-poles form, which still holds two.
    f.sections = {1, 1, 0, -0.5, 0};
    const plot::Roots r = plot::filter_roots(f);
    EXPECT_EQ(r.source, "second-order sections");
    ASSERT_EQ(r.poles.size(), 1u);
    EXPECT_NEAR(r.poles[0].real(), 0.5, 1e-15);
}

TEST(Coincident, RootsWithinTheToleranceShareAMarker) {
    // The first three points lie within about 2.3e-5 of each other, far inside the tolerance of
    // 1e-3. The conjugate pair is 1 apart and stays separate. The NaN root gets no group, so six
    // roots give three groups with multiplicities 3, 1 and 1.
    const std::vector<plot::Complex> roots{{-1, 0},    {-1 + 1e-5, 1e-5}, {-1, -1e-5},
                                           {0.5, 0.5}, {0.5, -0.5},       {NAN, 0}};
    const std::vector<plot::Coincident> groups = plot::coincident(roots, 1e-3);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].multiplicity, 3);
    EXPECT_EQ(groups[1].multiplicity, 1);
    EXPECT_EQ(groups[2].multiplicity, 1);
}

// ---------------------------------------------------------------------------------------
// Titles from the description.

struct TitleCase {
    const char *name;
    plot::FilterInfo filter;
    const char *title;
};

// 16 numbers are 8 complex values, hence order 8 in the title. No order is set here, so it has to
// come from the poles.
plot::FilterInfo zpk_bandpass() {
    plot::FilterInfo f;
    f.family = "chebyshev-1";
    f.band = "bandpass";
    f.has_zpk = true;
    f.poles = std::vector<double>(16, 0.1);
    f.zeros = std::vector<double>(16, 0.0);
    return f;
}
plot::FilterInfo coefficient_lowpass() {
    plot::FilterInfo f;
    f.family = "butterworth";
    f.band = "lowpass";
    f.has_coefficients = true;
    f.numerator = {1, 4, 6, 4, 1};
    f.denominator = {1, 0.1, 0.2, 0.1, 0.01};
    return f;
}
// A denominator of 1 under 63 taps means 62 poles at the origin, which gives the title's order 62.
plot::FilterInfo fir_unnamed() {
    plot::FilterInfo f;
    f.has_coefficients = true;
    f.numerator = std::vector<double>(63, 0.01);
    f.denominator = {1};
    return f;
}
// With from_list set the title quotes the numbers themselves. The leading denominator 1 is left
// out, so six stored coefficients appear as five.
plot::FilterInfo list_biquad() {
    plot::FilterInfo f;
    f.from_list = true;
    f.numerator = {1, 0, 0};
    f.denominator = {1, -0.5, 0};
    return f;
}
// Each form implies another order: 8 from the poles, 2 from the coefficients and 4 from the two
// sections. The number in the title therefore tells which form was read.
plot::FilterInfo all_three_forms() {
    plot::FilterInfo f = zpk_bandpass();
    f.has_coefficients = true;
    f.numerator = {1, 0, -1};
    f.denominator = {1, 0, 0.5};
    f.has_sections = true;
    f.sections = {1, 0, -1, 0, 0.5, 1, 0, -1, 0, 0.25}; // order 4
    return f;
}
// Has no coefficients, sections or roots, so the order comes from the entry alone and the title
// names no source in brackets.
plot::FilterInfo order_only() {
    plot::FilterInfo f;
    f.family = "elliptic";
    f.band = "highpass";
    f.order = 5;
    return f;
}

// A band-pass design of order 4 has 8 poles. When the stated order and the number of poles differ,
// the title gives the stated order first and the pole count in brackets.
plot::FilterInfo bandpass_with_design_order() {
    plot::FilterInfo f = zpk_bandpass(); // 8 poles
    f.family = "butterworth";
    f.order = 4;
    return f;
}
plot::FilterInfo fir_named() {
    plot::FilterInfo f = fir_unnamed();
    f.family = "fir";
    f.band = "lowpass";
    return f;
}

const TitleCase kTitleCases[] = {
    {"design_order_and_poles_apart", bandpass_with_design_order(),
     "Butterworth band-pass, order 4 (8 poles; zeros, poles, gain)"},
    {"fir_spelled_as_in_prose", fir_named(), "FIR low-pass, order 62 (coefficients)"},
    {"cheby1_bandpass_zpk", zpk_bandpass(),
     "Chebyshev type I band-pass, order 8 (zeros, poles, gain)"},
    {"butter_lowpass_coefficients", coefficient_lowpass(),
     "Butterworth low-pass, order 4 (coefficients)"},
    {"fir_without_names", fir_unnamed(), "Order 62 (coefficients)"},
    {"list", list_biquad(), "biquad b0 b1 b2 a1 a2 = 1 0 0 -0.5 0"},
    {"unknown_names_and_order_entry", order_only(), "Elliptic high-pass, order 5"},
    {"sections_first_as_the_object_reads", all_three_forms(),
     "Chebyshev type I band-pass, order 4 (second-order sections)"},
    {"nothing_known", plot::FilterInfo{}, ""},
};

class Title : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Title, FromWhatTheFilterSays) {
    EXPECT_EQ(plot::describe(GetParam().filter), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Plot, Title, ::testing::ValuesIn(kTitleCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
