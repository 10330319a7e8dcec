// Checks of respscope-design's optimal FIR methods: equiripple designs against scipy's remez
// (weighted error on a dense grid, coefficients where scipy's design is the optimum), firls and
// firwin2 coefficients through the tool against scipy's (optimal_fir_reference.h, written by
// optimal_fir_reference.py), the fewest taps of a requirement, and the refusals.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fir_remez.h"
#include "optimal_fir_reference.h"
#include "support/command.h"

namespace optimal_fir_reference {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to sit in the
// namespace of the types they print. Without them a failing parameterized case would be shown as a
// dump of the struct's bytes.
void PrintTo(const Remez &c, std::ostream *os) {
    *os << c.type << " " << c.taps;
}
void PrintTo(const Firls &c, std::ostream *os) {
    *os << c.taps;
}
void PrintTo(const Firwin2 &c, std::ostream *os) {
    *os << c.window << " " << c.taps;
}
} // namespace optimal_fir_reference

namespace {

using nlohmann::json;
using respscope::test::CommandResult;
using respscope::test::run_command;
using respscope::test::shell_quote;
namespace rd = respscope::design;
namespace ref = optimal_fir_reference;

constexpr double kPi = 3.141592653589793;
// Equiripple against scipy: the largest weighted error on the dense grid no more than this
// fraction above scipy's, and the coefficients within kRemezCoefficientTol where scipy's design
// is the optimum (two optima of one grid problem, each converged to 1e-6 of its deviation).
constexpr double kRemezErrorRel = 1e-6;
constexpr double kRemezCoefficientTol = 1e-6;
// firls and firwin2 coefficients against scipy's: the same formulas, other summation orders.
constexpr double kCoefficientTol = 1e-10;
// The requirement checks use the tool's dense grid: 32 steps per tap and unit of frequency.
constexpr double kDenseStepsPerTap = 32;

// Seventeen significant digits bring any finite double back unchanged when parsed, so the tool can
// design from exactly the edges and weights that the reference tables hold. The longest such text,
// with sign, point and a three-digit exponent, is 24 characters and fits the buffer.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Joins the values with commas and no spaces, so that the whole list stays one command-line
// argument: 0, 0.5 and 1 become "0,0.5,1". A count of 0 gives an empty text.
std::string list(const double *values, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += (i ? "," : "") + number(values[i]);
    return text;
}

// Only the tool's path is quoted. args is appended as it stands, so its spaces separate the
// arguments, and callers must pass text that needs no quoting of its own.
CommandResult design(const std::string &args) {
    return run_command(shell_quote(DESIGN_TOOL) + " --family fir " + args);
}

// The amplitude of linear-phase taps at f (fraction of Nyquist), summed directly in long
// double: H = e^{-jπf(N-1)/2}·A, or j·e^{-jπf(N-1)/2}·A for antisymmetric taps.
double amplitude(const std::vector<double> &h, bool antisymmetric, double f) {
    // The centre of symmetry falls on a tap for an odd count and between two for an even one: 5
    // taps give 2, 4 taps give 1.5. h must not be empty, because size() - 1 is unsigned and would
    // wrap.
    const long double centre = 0.5L * static_cast<long double>(h.size() - 1);
    long double sum = 0;
    for (size_t n = 0; n < h.size(); ++n) {
        // n is converted to long double before the subtraction, so taps ahead of the centre get a
        // negative offset. For 4 taps the offsets are -1.5, -0.5, 0.5 and 1.5.
        const long double angle = static_cast<long double>(kPi) * f * (n - centre);
        // With the phase of the centre taken out, each tap contributes cos(angle) - j·sin(angle).
        // Symmetric taps cancel the sines; antisymmetric taps cancel the cosines and leave -j
        // times the sine sum, which is j times the negated sum. The minus sign here therefore
        // matches the factor j in the definition above.
        sum += h[n] * (antisymmetric ? -std::sin(angle) : std::cos(angle));
    }
    return static_cast<double>(sum);
}

// Both ends are included, so count must be at least 2; a count of 1 would divide by zero. Asking
// for 5 points from 0 to 1 gives 0, 0.25, 0.5, 0.75 and 1.
std::vector<double> linspace(double a, double b, size_t count) {
    std::vector<double> f(count);
    for (size_t i = 0; i < count; ++i)
        f[i] = a + (b - a) * static_cast<double>(i) / static_cast<double>(count - 1);
    // Rounding in the formula could leave the last point slightly beside b. Setting it exactly
    // keeps the band edge itself on the grid and no point past it, which matters because the
    // largest error often sits at an edge.
    f.back() = b;
    return f;
}

// Reads as many reference entries as there are values, without knowing how long the reference is.
// The tests therefore assert the number of taps before they call this.
double max_deviation(const std::vector<double> &values, const double *reference) {
    double worst = 0;
    for (size_t i = 0; i < values.size(); ++i)
        worst = std::max(worst, std::fabs(values[i] - reference[i]));
    return worst;
}

// ---------------------------------------------------------------------------------------
// Equiripple designs against scipy's remez.

class RemezAgainstScipy : public ::testing::TestWithParam<ref::Remez> {};

// Calls the design function directly, not the tool, so that the iteration count, the grid error
// and the convergence flag can be examined. The taps are then judged on an independent dense grid,
// using the test's own amplitude sum.
TEST_P(RemezAgainstScipy, NoWorseOnTheDenseGridAndEqualWhereScipyConverged) {
    const ref::Remez &c = GetParam();
    rd::RemezSpec spec;
    spec.taps = c.taps;
    // Edges come in pairs, two per band, while the desired values and weights below have one entry
    // per band.
    spec.bands.assign(c.edges, c.edges + 2 * c.bands);
    spec.desired.assign(c.desired, c.desired + c.bands);
    spec.weight.assign(c.weight, c.weight + c.bands);
    const std::string type = c.type;
    // Type texts other than the two named here fall through to bandpass, so a new kind of case in
    // the reference table needs its own branch.
    spec.type = type == "differentiator" ? rd::RemezType::differentiator
                : type == "hilbert"      ? rd::RemezType::hilbert
                                         : rd::RemezType::bandpass;
    spec.grid_density = c.grid_density;
    const rd::RemezResult r = rd::remez_design(spec);
    RecordProperty("iterations", r.iterations);
    if (!r.converged) {
        // Not written by the tool; only acceptable where scipy's own design is not the optimum.
        EXPECT_FALSE(c.converged) << "scipy converged, the exchange did not: grid error "
                                  << r.grid_error << ", deviation " << r.deviation;
        return;
    }
    // At the optimum the error alternates between extremes of equal size, so the largest error on
    // the design grid and the levelled deviation must agree. The tolerance is relative to the
    // deviation, which keeps it meaningful for very small ripples.
    EXPECT_NEAR(r.grid_error, r.deviation, rd::kRemezConvergedRel * r.deviation);
    ASSERT_EQ(r.coefficients.size(), static_cast<size_t>(c.taps));
    // Differentiators and Hilbert transformers have antisymmetric taps and bandpass designs
    // symmetric ones. This choice selects both the sine or cosine sum below and the sign expected
    // of the mirrored taps.
    const bool antisymmetric = spec.type != rd::RemezType::bandpass;
    double worst = 0;
    for (size_t b = 0; b < c.bands; ++b)
        for (double f : linspace(c.edges[2 * b], c.edges[2 * b + 1], ref::kDensePoints)) {
            // At f = 0 every sine term is 0, so antisymmetric taps have amplitude 0 there whatever
            // their values. The point can tell nothing about the design and is left out.
            if (spec.type == rd::RemezType::differentiator && f == 0.0)
                continue;
            // The error is measured as the exchange weighs it: distance from the desired amplitude
            // times the weight at that frequency. With weight 10, a miss of 0.001 counts as much
            // as a miss of 0.01 with weight 1.
            const double error = rd::remez_weight(spec, b, f) *
                                 std::fabs(rd::remez_desired(spec, b, f) -
                                           amplitude(r.coefficients, antisymmetric, f));
            worst = std::max(worst, error);
        }
    // A recorded ratio of 1 or less means the design is at least as good as scipy's on this grid.
    // It goes into the test report, so drift shows up before the limit below is reached.
    RecordProperty("dense_error_per_scipy", number(worst / c.dense_error));
    EXPECT_LE(worst, c.dense_error * (1 + kRemezErrorRel));
    // Where scipy's design is not the optimum its taps are no target, and the bound on the error
    // above is the whole comparison.
    if (c.converged) {
        EXPECT_LE(max_deviation(r.coefficients, c.numerator), kRemezCoefficientTol);
    }
    // Compared for exact equality, not within a tolerance, because exactly linear phase needs
    // mirrored taps that are identical. With an odd antisymmetric count the middle tap is its own
    // mirror, so the check holds there only if that tap is 0.
    for (size_t k = 0; k < r.coefficients.size(); ++k) {
        const double mirror = r.coefficients[r.coefficients.size() - 1 - k];
        EXPECT_EQ(r.coefficients[k], antisymmetric ? -mirror : mirror) << k;
    }
}

// Test names must be unique and made of letters, digits and underscores. The index at the end
// separates cases that share type, taps and number of bands.
INSTANTIATE_TEST_SUITE_P(Fir, RemezAgainstScipy, ::testing::ValuesIn(ref::kRemez),
                         [](const auto &info) {
                             const ref::Remez &c = info.param;
                             return std::string(c.type) + "_taps" + std::to_string(c.taps) +
                                    "_bands" + std::to_string(c.bands) + "_case" +
                                    std::to_string(info.index);
                         });

// ---------------------------------------------------------------------------------------
// Least squares and frequency sampling through the tool.

class FirlsAgainstScipy : public ::testing::TestWithParam<ref::Firls> {};

// Passes the reference inputs to the tool as text and compares the taps it prints. firls takes a
// desired value at each band edge, hence 2 * bands of them, but one weight per band.
TEST_P(FirlsAgainstScipy, CoefficientsEqualTheReference) {
    const ref::Firls &c = GetParam();
    const CommandResult r =
        design("--method firls --taps " + std::to_string(c.taps) + " --bands " +
               list(c.edges, 2 * c.bands) + " --desired " + list(c.desired, 2 * c.bands) +
               " --weight " + list(c.weight, c.bands));
    // Fatal on purpose: after a failed run there may be no JSON to parse, and the parse error
    // would hide the message that the tool wrote to stderr.
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["method"], "firls");
    const std::vector<double> h = doc["numerator"].get<std::vector<double>>();
    ASSERT_EQ(h.size(), static_cast<size_t>(c.taps));
    const double deviation = max_deviation(h, c.numerator);
    RecordProperty("max_deviation", number(deviation));
    EXPECT_LE(deviation, kCoefficientTol);
    // The tool reports one deviation per band, not one per edge.
    EXPECT_EQ(doc["deviations"].size(), c.bands);
}

INSTANTIATE_TEST_SUITE_P(Fir, FirlsAgainstScipy, ::testing::ValuesIn(ref::kFirls),
                         [](const auto &info) {
                             return "taps" + std::to_string(info.param.taps) + "_bands" +
                                    std::to_string(info.param.bands) + "_case" +
                                    std::to_string(info.index);
                         });

class Firwin2AgainstScipy : public ::testing::TestWithParam<ref::Firwin2> {};

// Builds the command from the reference case: gains pair up with frequency points one to one, and
// the optional arguments are added only where the case uses them.
TEST_P(Firwin2AgainstScipy, CoefficientsEqualTheReference) {
    const ref::Firwin2 &c = GetParam();
    std::string args = "--method firwin2 --taps " + std::to_string(c.taps) + " --freq-points " +
                       list(c.freq, c.points) + " --gains " + list(c.gains, c.points) +
                       " --window " + c.window;
    // The shape parameter is passed for the Kaiser window alone; the other windows are named
    // without it.
    if (std::string(c.window) == "kaiser")
        args += " --beta " + number(c.beta);
    if (c.antisymmetric)
        args += " --antisymmetric";
    const CommandResult r = design(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> h = json::parse(r.out)["numerator"].get<std::vector<double>>();
    ASSERT_EQ(h.size(), static_cast<size_t>(c.taps));
    const double deviation = max_deviation(h, c.numerator);
    RecordProperty("max_deviation", number(deviation));
    EXPECT_LE(deviation, kCoefficientTol);
}

INSTANTIATE_TEST_SUITE_P(Fir, Firwin2AgainstScipy, ::testing::ValuesIn(ref::kFirwin2),
                         [](const auto &info) {
                             const ref::Firwin2 &c = info.param;
                             return std::string(c.window) + "_taps" + std::to_string(c.taps) +
                                    (c.antisymmetric ? "_antisymmetric" : "") + "_case" +
                                    std::to_string(info.index);
                         });

// ---------------------------------------------------------------------------------------
// The fewest taps for a requirement.

struct RequirementCase {
    // Also used as the GoogleTest name, which may not contain a decimal point, so 0.25 is written
    // 0p25.
    const char *name;
    // One edge in each list describes a lowpass or a highpass, two in each a bandpass or a
    // bandstop. Which of the two it is follows from the order of the edges; see layout_of.
    std::vector<double> pass, stop;
    // gpass_db is the whole spread allowed in the passband, from lowest to highest gain. gstop_db
    // is the attenuation below gain 1 and is written as a positive number.
    double gpass_db, gstop_db;
};

// The pass edges come first and the stop edges second in each row, also where the stopband lies
// lower in frequency. Both lists of a row must have the same length, since layout_of looks at the
// length of pass alone.
const RequirementCase kRequirements[] = {
    {"lowpass_0p2_0p25_0p5dB_60dB", {0.2}, {0.25}, 0.5, 60},
    {"lowpass_0p4_0p5_0p1dB_40dB", {0.4}, {0.5}, 0.1, 40},
    {"highpass_0p3_0p2_1dB_50dB", {0.3}, {0.2}, 1, 50},
    {"bandpass_0p3_0p5_0p2dB_70dB", {0.3, 0.5}, {0.2, 0.6}, 0.2, 70},
    {"bandstop_0p2_0p6_0p5dB_45dB", {0.2, 0.6}, {0.3, 0.5}, 0.5, 45},
    {"lowpass_short_0p2_0p6_3dB_20dB", {0.2}, {0.6}, 3, 20},
};

void PrintTo(const RequirementCase &c, std::ostream *os) {
    *os << c.name;
}

// The bands from 0 to Nyquist in rising order. bands holds two edges for each entry of passes, so
// band b runs from bands[2b] to bands[2b + 1]; the gaps between bands are transitions and are not
// checked.
struct Layout {
    std::vector<double> bands;
    std::vector<bool> passes;
};

// Turns pass and stop edges into the band list that remez takes, with 0 and 1 added as the outer
// edges. For pass 0.2 and stop 0.25 it gives 0, 0.2, 0.25, 1 with the first band passing.
Layout layout_of(const RequirementCase &c) {
    // With single edges, the lower one tells the kind: pass below stop is a lowpass, otherwise a
    // highpass. Pass 0.3 with stop 0.2 gives 0, 0.2, 0.3, 1 and the second band passes.
    if (c.pass.size() == 1)
        return c.pass[0] < c.stop[0] ? Layout{{0, c.pass[0], c.stop[0], 1}, {true, false}}
                                     : Layout{{0, c.stop[0], c.pass[0], 1}, {false, true}};
    // Stop edges outside the pass edges make a bandpass: pass 0.3 and 0.5 with stop 0.2 and 0.6
    // give 0, 0.2, 0.3, 0.5, 0.6, 1 with the middle band passing.
    if (c.stop[0] < c.pass[0])
        return {{0, c.stop[0], c.pass[0], c.pass[1], c.stop[1], 1}, {false, true, false}};
    // Otherwise the stop edges lie inside, as in a bandstop, and the two outer bands pass.
    return {{0, c.pass[0], c.stop[0], c.stop[1], c.pass[1], 1}, {true, false, true}};
}

// Whether taps meet both levels on the dense grid: |A - 1| <= δp in the passbands, |A| <= δs
// in the stopbands.
bool meets(const std::vector<double> &h, const Layout &layout, double dp, double ds) {
    const double taps = static_cast<double>(h.size());
    for (size_t b = 0; b < layout.passes.size(); ++b) {
        const double f1 = layout.bands[2 * b], f2 = layout.bands[2 * b + 1];
        // Ripples get narrower as taps are added, so the number of points grows with the taps and
        // the width of the band. For 31 taps over 0 to 0.2, 32 * 31 * 0.2 = 198.4 rounds up to 199
        // steps, or 200 points. Any band of positive width gets at least the 2 points that
        // linspace needs.
        const size_t count =
            static_cast<size_t>(std::ceil(kDenseStepsPerTap * taps * (f2 - f1))) + 1;
        for (double f : linspace(f1, f2, count)) {
            // Requirement designs are of the bandpass type, whose taps are symmetric, hence the
            // cosine sum. The amplitude keeps its sign, so a passband near -1 fails instead of
            // passing by magnitude.
            const double a = amplitude(h, false, f);
            if (layout.passes[b] ? std::fabs(a - 1) > dp : std::fabs(a) > ds)
                return false;
        }
    }
    return true;
}

class FewestTaps : public ::testing::TestWithParam<RequirementCase> {};

// Checks the tool's search from both sides: the taps it returns satisfy the requirement, and a
// separate design with the next lower usable count does not.
TEST_P(FewestTaps, MeetBothLevelsAndOneTapFewerFails) {
    const RequirementCase &c = GetParam();
    // The passband may swing between 1 - dp and 1 + dp, and the ratio of these two is the allowed
    // spread. Solving for dp gives the next line: 0.5 dB is a ratio of 1.0593 and dp = 0.0288. In
    // the stopband 60 dB gives ds = 0.001.
    const double ratio = std::pow(10.0, c.gpass_db / 20);
    const double dp = (ratio - 1) / (ratio + 1), ds = std::pow(10.0, -c.gstop_db / 20);
    // --pass and --stop take their edges as separate values.
    std::string edges = " --pass";
    for (double f : c.pass)
        edges += " " + number(f);
    edges += " --stop";
    for (double f : c.stop)
        edges += " " + number(f);
    const CommandResult r = design("--method remez" + edges + " --gpass " + number(c.gpass_db) +
                                   " --gstop " + number(c.gstop_db));
    ASSERT_EQ(r.status, 0) << r.err;
    // A successful search also writes exactly one line to stderr, the one that states the count
    // checked below.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const json doc = json::parse(r.out);
    const std::vector<double> h = doc["numerator"].get<std::vector<double>>();
    const int64_t taps = doc["taps"].get<int64_t>();
    ASSERT_EQ(h.size(), static_cast<size_t>(taps));
    EXPECT_NE(r.err.find(std::to_string(taps) + " taps, the fewest"), std::string::npos) << r.err;
    const Layout layout = layout_of(c);
    EXPECT_TRUE(meets(h, layout, dp, ds));
    // One margin for the passband level and one for the stopband level. Neither may be negative,
    // since that would contradict the claim that the requirement is met.
    const std::vector<double> margins = doc["margins_db"].get<std::vector<double>>();
    ASSERT_EQ(margins.size(), 2u);
    EXPECT_GE(margins[0], 0);
    EXPECT_GE(margins[1], 0);
    ASSERT_EQ(doc["deviations"].size(), layout.passes.size());

    // The next count down that the band allows, designed alone with the same weights, fails.
    const bool odd_only = layout.passes.back();
    const int64_t fewer = taps - (odd_only ? 2 : 1);
    std::string desired, weight;
    for (bool pass : layout.passes) {
        desired += std::string(desired.empty() ? "" : ",") + (pass ? "1" : "0");
        // Weighting the stopband by dp / ds makes both limits weigh the same: an error of ds there
        // counts as dp. With dp = 0.0288 and ds = 0.001 the weight is about 28.8. The weighted
        // optimum then meets both levels if any design of that count does, so its failure speaks
        // for the count.
        weight += (weight.empty() ? "" : ",") + number(pass ? 1.0 : dp / ds);
    }
    const CommandResult less = design("--method remez --taps " + std::to_string(fewer) +
                                      " --bands " + list(layout.bands.data(), layout.bands.size()) +
                                      " --desired " + desired + " --weight " + weight);
    RecordProperty("taps", static_cast<int>(taps));
    RecordProperty("fewer_designed", less.status == 0 ? "yes" : "no");
    // Status 1 means that the exchange did not converge, so there are no taps to check. Other
    // failures, such as a refused argument, are errors of this test and are caught by the
    // assertion below.
    if (less.status == 1)
        return; // no equiripple design of that count either
    ASSERT_EQ(less.status, 0) << less.err;
    EXPECT_FALSE(
        meets(json::parse(less.out)["numerator"].get<std::vector<double>>(), layout, dp, ds))
        << fewer << " taps meet the requirement too";
}

INSTANTIATE_TEST_SUITE_P(Fir, FewestTaps, ::testing::ValuesIn(kRequirements),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The dictionary, the list forms and what goes to stderr.

TEST(OptimalFirOutput, KeysInTheirOrderAndListFormsAgree) {
    // Each case gives two spellings of one request and the order of the keys expected in the
    // output. Lists may be split by commas, by spaces or by both; the last case has no lists and
    // changes the order of the options instead.
    const struct {
        const char *comma, *separate;
        std::vector<std::string> keys;
    } cases[] = {
        {"--method remez --taps 31 --bands 0,0.2,0.3,1 --desired 1,0 --weight 1,10",
         "--method remez --taps 31 --bands 0 0.2 0.3 1 --desired 1 0 --weight 1 10",
         {"schema", "response", "topology", "taps", "method", "numerator", "denominator",
          "deviations"}},
        {"--method firls --taps 21 --bands 0,0.3,0.4,1 --desired 1,1,0,0",
         "--method firls --taps 21 --bands 0 0.3 0.4 1 --desired 1 1 0,0",
         {"schema", "response", "topology", "taps", "method", "numerator", "denominator",
          "deviations"}},
        {"--method firwin2 --taps 21 --freq-points 0,0.4,1 --gains 1,1,0",
         "--method firwin2 --taps 21 --freq-points 0 0.4 1 --gains 1 1 0",
         {"schema", "response", "topology", "taps", "method", "numerator", "denominator",
          "window"}},
        {"--method remez --pass 0.2 --stop 0.3 --gpass 1 --gstop 40",
         "--method remez --stop 0.3 --pass 0.2 --gstop 40 --gpass 1",
         {"schema", "response", "topology", "taps", "method", "numerator", "denominator",
          "deviations", "margins_db", "requirements"}},
    };
    for (const auto &c : cases) {
        const CommandResult a = design(c.comma), b = design(c.separate);
        ASSERT_EQ(a.status, 0) << c.comma << ": " << a.err;
        // Compares the raw text, so the order of keys and the digits of the numbers must agree as
        // well as the values.
        EXPECT_EQ(a.out, b.out) << c.separate;
        const json doc = json::parse(a.out);
        // The json type keeps its keys sorted by name, so the order in which the tool wrote them
        // is lost on parsing. It is recovered by sorting the keys by their position in the raw
        // text. The search includes both quotes, so that a key is not found inside a longer one.
        std::vector<std::pair<size_t, std::string>> at;
        for (auto it = doc.begin(); it != doc.end(); ++it)
            at.emplace_back(a.out.find("\"" + it.key() + "\""), it.key());
        std::sort(at.begin(), at.end());
        std::vector<std::string> keys;
        for (const auto &p : at)
            keys.push_back(p.second);
        EXPECT_EQ(keys, c.keys) << c.comma;
        EXPECT_EQ(doc["denominator"], json::array({1.0}));
        EXPECT_EQ(doc["response"], "fir");
    }
}

// The progress line is checked for its wording only, as the figures in it depend on the course of
// the exchange.
TEST(OptimalFirOutput, EquirippleSaysIterationsAndDeviation) {
    const CommandResult r = design("--method remez --taps 31 --bands 0,0.2,0.3,1 --desired 1,0");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(" iterations, deviation "), std::string::npos) << r.err;
    // Equal weights: both bands' deviations are the deviation, to the dense grid's resolution.
    const std::vector<double> d = json::parse(r.out)["deviations"].get<std::vector<double>>();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[0], d[1], 0.01 * d[0]);
}

// Leaving out --method and asking for window must give the same text. Neither output has a method
// key, unlike the designs above.
TEST(OptimalFirOutput, WindowMethodIsTheDefault) {
    const CommandResult a = design("--band lowpass --taps 31 --freq 0.3");
    const CommandResult b = design("--method window --band lowpass --taps 31 --freq 0.3");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(json::parse(a.out).count("method"), 0u);
}

// ---------------------------------------------------------------------------------------
// Bad arguments: status 2, nothing on stdout, one line saying what is wrong.

struct BadCase {
    // Serves as the test name too, so it must be unique within the table and free of hyphens and
    // spaces.
    const char *name;
    const char *args;
    // A fragment that must occur somewhere in the message. It names the option or rule at fault
    // and leaves the rest of the wording free to change.
    const char *says;
};

// Each row is meant to break one rule, with the other arguments kept plausible, so that the
// expected message is the one reported. When a new check is added to the tool, rows that it would
// catch first need a look.
const BadCase kBadCases[] = {
    {"unknown_method", "--method parks --taps 5", "--method must be one of"},
    {"method_options_without_method", "--taps 5 --bands 0,1 --desired 1", "need --method"},
    {"window_method_with_bands", "--method window --taps 5 --bands 0,1", "--method window"},
    {"remez_without_taps", "--method remez --bands 0,1 --desired 1", "needs --taps N"},
    {"remez_bands_missing", "--method remez --taps 5 --desired 1", "--bands is missing"},
    {"remez_desired_missing", "--method remez --taps 5 --bands 0,1", "--desired is missing"},
    {"remez_odd_edges", "--method remez --taps 5 --bands 0,0.2,0.3 --desired 1,0", "in pairs"},
    {"remez_edges_decreasing", "--method remez --taps 5 --bands 0,0.3,0.2,1 --desired 1,0",
     "increasing"},
    {"remez_edges_touching", "--method remez --taps 5 --bands 0,0.3,0.3,1 --desired 1,0",
     "increasing"},
    {"remez_edge_above_1", "--method remez --taps 5 --bands 0,0.3,0.4,1.1 --desired 1,0",
     "from 0 to 1"},
    {"remez_edge_negative", "--method remez --taps 5 --bands -0.1,0.3 --desired 1", "from 0 to 1"},
    {"remez_desired_count", "--method remez --taps 5 --bands 0,0.3,0.4,1 --desired 1",
     "one value per band"},
    {"remez_weight_count", "--method remez --taps 5 --bands 0,0.3,0.4,1 --desired 1,0 --weight 1",
     "one value per band"},
    {"remez_weight_negative",
     "--method remez --taps 5 --bands 0,0.3,0.4,1 --desired 1,0 --weight 1,-1", "positive"},
    {"remez_weight_zero", "--method remez --taps 5 --bands 0,0.3,0.4,1 --desired 1,0 --weight 0,1",
     "positive"},
    {"remez_text_in_list", "--method remez --taps 5 --bands 0,x,0.4,1 --desired 1,0",
     "takes numbers"},
    {"remez_empty_list_item", "--method remez --taps 5 --bands 0,,0.4,1 --desired 1,0",
     "takes numbers"},
    {"remez_unknown_type", "--method remez --taps 5 --bands 0,1 --desired 1 --type lowpass",
     "--type must be one of"},
    {"remez_grid_density_zero", "--method remez --taps 5 --bands 0,1 --desired 1 --grid-density 0",
     "--grid-density must be"},
    {"remez_grid_density_text",
     "--method remez --taps 5 --bands 0,1 --desired 1 --grid-density 1.5", "--grid-density must"},
    {"remez_grid_too_coarse",
     "--method remez --taps 3001 --bands 0,0.3,0.301,1 --desired 1,0 --grid-density 1",
     "fewer than"},
    {"remez_taps_4096", "--method remez --taps 4096 --bands 0,1 --desired 1",
     "--taps must be from 1"},
    {"even_highpass", "--method remez --taps 20 --bands 0,0.3,0.4,1 --desired 0,1",
     "needs an odd --taps"},
    {"odd_differentiator_to_nyquist",
     "--method remez --taps 21 --bands 0,1 --desired 1 --type "
     "differentiator",
     "needs an even --taps"},
    {"odd_hilbert_to_nyquist", "--method remez --taps 21 --bands 0.1,1 --desired 1 --type hilbert",
     "needs an even --taps"},
    {"hilbert_from_zero", "--method remez --taps 20 --bands 0,0.9 --desired 1 --type hilbert",
     "starts at 0"},
    {"antisymmetric_one_tap", "--method remez --taps 1 --bands 0.1,0.9 --desired 1 --type hilbert",
     "at least 2"},
    {"remez_with_window", "--method remez --taps 5 --bands 0,1 --desired 1 --window hann",
     "--window does not apply"},
    {"remez_with_band", "--method remez --band lowpass --taps 5 --bands 0,1 --desired 1",
     "--band does not apply"},
    {"remez_with_order", "--method remez --order 4 --taps 5 --bands 0,1 --desired 1",
     "--order does not apply"},
    {"remez_form_zpk", "--method remez --taps 5 --bands 0,1 --desired 1 --form zpk",
     "only coefficients"},
    {"remez_method_twice", "--method remez --method firls --taps 5", "given twice"},
    {"taps_and_requirement", "--method remez --taps 5 --pass 0.2 --stop 0.3 --gpass 1 --gstop 40",
     "--taps excludes"},
    {"requirement_gpass_missing", "--method remez --pass 0.2 --stop 0.3 --gstop 40",
     "--gpass is missing"},
    {"requirement_gstop_missing", "--method remez --pass 0.2 --stop 0.3 --gpass 1",
     "--gstop is missing"},
    {"requirement_gpass_zero", "--method remez --pass 0.2 --stop 0.3 --gpass 0 --gstop 40",
     "--gpass must be"},
    {"requirement_gstop_negative", "--method remez --pass 0.2 --stop 0.3 --gpass 1 --gstop -4",
     "--gstop must be"},
    {"requirement_overlap", "--method remez --pass 0.2 0.4 --stop 0.3 0.5 --gpass 1 --gstop 40",
     "--stop edges must lie"},
    {"requirement_with_bands",
     "--method remez --pass 0.2 --stop 0.3 --gpass 1 --gstop 40 --bands 0,1", "--bands does not"},
    {"requirement_band_disagrees",
     "--method remez --band highpass --pass 0.2 --stop 0.3 --gpass 1 --gstop 40",
     "which make a lowpass"},
    {"requirement_hilbert",
     "--method remez --pass 0.2 --stop 0.3 --gpass 1 --gstop 40 --type "
     "hilbert",
     "only bandpass"},
    {"requirement_too_many_taps",
     "--method remez --pass 0.2 --stop 0.2001 --gpass 0.01 --gstop 100", "more than 4095"},
    {"firls_even_taps", "--method firls --taps 20 --bands 0,0.3,0.4,1 --desired 1,1,0,0",
     "odd --taps"},
    {"firls_desired_per_band", "--method firls --taps 21 --bands 0,0.3,0.4,1 --desired 1,0",
     "one value per band edge"},
    {"firls_desired_negative", "--method firls --taps 21 --bands 0,0.3,0.4,1 --desired 1,1,0,-1",
     "must not be negative"},
    {"firls_empty_band", "--method firls --taps 21 --bands 0,0.3,0.3,0.3 --desired 1,1,0,0",
     "increasing"},
    {"firls_overlap", "--method firls --taps 21 --bands 0,0.4,0.3,1 --desired 1,1,0,0",
     "increasing"},
    {"firls_with_type", "--method firls --taps 21 --bands 0,1 --desired 1,1 --type hilbert",
     "--type does not apply"},
    {"firwin2_freq_missing", "--method firwin2 --taps 21 --gains 1,0", "--freq-points is missing"},
    {"firwin2_gains_count", "--method firwin2 --taps 21 --freq-points 0,0.5,1 --gains 1,0",
     "one value per --freq-points"},
    {"firwin2_not_from_0", "--method firwin2 --taps 21 --freq-points 0.1,1 --gains 1,0",
     "start at 0"},
    {"firwin2_not_to_1", "--method firwin2 --taps 21 --freq-points 0,0.9 --gains 1,0", "end at 1"},
    {"firwin2_decreasing", "--method firwin2 --taps 21 --freq-points 0,0.6,0.4,1 --gains 1,1,0,0",
     "nondecreasing"},
    {"firwin2_thrice", "--method firwin2 --taps 21 --freq-points 0,0.5,0.5,0.5,1 --gains 1,1,0,0,0",
     "more than twice"},
    {"firwin2_zero_repeated", "--method firwin2 --taps 21 --freq-points 0,0,1 --gains 1,0,0",
     "must not repeat 0 or 1"},
    {"firwin2_even_nyquist_gain", "--method firwin2 --taps 20 --freq-points 0,1 --gains 1,1",
     "needs an odd --taps"},
    {"firwin2_antisymmetric_zero_gain",
     "--method firwin2 --taps 20 --freq-points 0,1 --gains 1,1 --antisymmetric", "gain 0 at"},
    {"firwin2_odd_antisymmetric_nyquist",
     "--method firwin2 --taps 21 --freq-points 0,1 --gains 0,1 --antisymmetric",
     "needs an even --taps"},
    {"firwin2_unknown_window",
     "--method firwin2 --taps 21 --freq-points 0,1 --gains 1,0 --window bartlett",
     "--window must be one of"},
    {"firwin2_kaiser_without_beta",
     "--method firwin2 --taps 21 --freq-points 0,1 --gains 1,0 --window kaiser", "needs --beta"},
    {"firwin2_with_bands", "--method firwin2 --taps 21 --freq-points 0,1 --gains 1,0 --bands 0,1",
     "--bands does not apply"},
    {"antisymmetric_for_remez", "--method remez --taps 5 --bands 0,1 --desired 1 --antisymmetric",
     "--antisymmetric does not apply"},
};

void PrintTo(const BadCase &c, std::ostream *os) {
    *os << c.name;
}

class OptimalFirBadArguments : public ::testing::TestWithParam<BadCase> {};

// Status 2 marks a refused command line, as distinct from status 1 for a design that was attempted
// and did not converge.
TEST_P(OptimalFirBadArguments, ExitStatusTwoAndOneLine) {
    const BadCase &c = GetParam();
    const CommandResult r = design(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    // Fatal, so that a silent refusal is reported as such and not as a wrong line count and a
    // missing phrase.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Fir, OptimalFirBadArguments, ::testing::ValuesIn(kBadCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Calls run_command itself because design() always adds --family fir. The three options stand for
// a method name, an option with a list and a plain flag.
TEST(OptimalFirCli, MethodOptionsAreRefusedForIirFamilies) {
    for (const char *option : {"--method remez", "--bands 0,1", "--antisymmetric"}) {
        const CommandResult r = run_command(shell_quote(DESIGN_TOOL) +
                                            " --family butterworth --band lowpass --order 2 "
                                            "--freq 0.3 " +
                                            option);
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_NE(r.err.find("applies to --family fir only"), std::string::npos) << r.err;
    }
}

// A layout the exchange cannot bring to the deviation in double precision: status 1, nothing
// written.
TEST(OptimalFirCli, NotConvergedIsStatusOneAndNothingWritten) {
    // The arguments are valid, so this is not status 2. Empty stdout matters to callers that
    // redirect it to a file: they get no taps from an exchange that stopped short of the optimum.
    const CommandResult r =
        design("--method remez --taps 101 --bands 0,0.9 --desired 1 --type differentiator");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("did not converge"), std::string::npos) << r.err;
}

} // namespace
