// Tests of the SVG renderer: pages are parsed by an independent XML parser (check_svg.py)
// and, where Chromium is installed, rendered headless and inspected as pixels and as DOM.
#include "page_support.h"
#include "support/reference_response.h"
#include "svg_plot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
namespace plot = respscope::plot;
namespace reference = respscope::test::reference;
using namespace respscope::test;

// The shape most tests draw: one series, its message as title, lists by outlet.
struct OneSeries {
    // Reaches the renderer as the series label; with no filter description attached, the page
    // shows this text as its heading.
    std::string title;
    plot::MagnitudeScale magnitude = plot::MagnitudeScale::decibel;
    // Keyed by outlet number, which also picks the view: 0 magnitude, 1 phase, 2 phase delay, 3
    // group delay, 4 impulse and 5 step response. An absent key means the outlet is not connected,
    // while a key with an empty list is connected and still gets a panel.
    std::map<int, std::vector<double>> outlets;
    plot::AxisOptions axes;
    // Builds the one-series figure afresh on each call, so a test may change a field and draw
    // again. The magnitude field is written over the copied axis options, so setting
    // axes.magnitude directly has no effect; use the magnitude field instead. The series carries
    // no filter description, hence these pages have no pole-zero panel.
    plot::Figure figure() const {
        plot::Figure f;
        f.axes = axes;
        f.axes.magnitude = magnitude;
        f.series.push_back(plot::Series{title, std::nullopt, outlets});
        return f;
    }
};

json parse_page(const OneSeries &figure, const TempDir &dir) {
    return parse_figure(figure.figure(), dir);
}

// A second-order low-pass section's six views on N points, computed here directly.
OneSeries biquad_figure(int n) {
    // Coefficients in rising powers of z^-1. The numerator is 0.0675 (1 + z^-1)^2, a double zero
    // at Nyquist, and the gain at frequency 0 is 0.27 / 0.2698, just above 1.
    const std::vector<double> b = {0.0675, 0.135, 0.0675}, a = {1, -1.143, 0.4128};
    OneSeries figure;
    figure.title = "list 0.0675 0.135 0.0675 -1.143 0.4128";
    std::vector<double> views[6];
    for (int i = 0; i < n; ++i) {
        // The grid starts at 0 and stops one step short of π. Nyquist, where the numerator
        // vanishes, is therefore never sampled and the magnitude list holds no zero that would
        // become −inf in decibels.
        const double w = i * M_PI / n;
        const std::complex<double> zinv = std::polar(1.0, -w);
        const std::complex<double> num = reference::polynomial_at(b, zinv),
                                   den = reference::polynomial_at(a, zinv);
        // Difference of the two arguments, without wrapping the result back into −π … π.
        const double phase = std::arg(num) - std::arg(den);
        views[0].push_back(std::abs(num) / std::abs(den));
        views[1].push_back(phase);
        // At frequency 0 the quotient would be 0/0, a NaN that would break the curve and add a
        // marker, so the first point gets the finite value 1.0.
        views[2].push_back(i > 0 ? -phase / w : 1.0);
        // A plain cosine falling from 1.5 towards 0.5 gives the group delay panel finite, gently
        // varying values; the tests here check how they are drawn, not the numbers themselves.
        views[3].push_back(1.0 + 0.5 * std::cos(w));
    }
    // The two time views come from the shared reference implementation, with the same coefficients
    // and the same number of points as the frequency views.
    const reference::Filter f = reference::Filter::coefficients(b, a);
    views[4] = reference::time_response(f, reference::Input::impulse, n);
    views[5] = reference::time_response(f, reference::Input::step, n);
    for (int outlet = 0; outlet < 6; ++outlet)
        figure.outlets[outlet] = views[outlet];
    return figure;
}

// ---------------------------------------------------------------------------------------
// Panels of exactly the connected outlets, in outlet order.

struct PanelCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and made
    // of letters, digits and underscores.
    const char *name;
    // Must be in ascending order: the expected panel names are built in this order and compared
    // with the page's order.
    std::vector<int> connected;
};

const PanelCase kPanelCases[] = {
    {"all_six", {0, 1, 2, 3, 4, 5}}, {"none", {}},
    {"magnitude_only", {0}},         {"step_only", {5}},
    {"phase_family", {1, 2, 3}},     {"magnitude_and_step", {0, 5}},
    {"time_views", {4, 5}},          {"all_but_phase_delay", {0, 1, 3, 4, 5}},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on
// failure instead of a dump of its bytes.
void PrintTo(const PanelCase &c, std::ostream *os) {
    *os << c.name;
}

class PanelsOfConnectedOutlets : public SvgPage, public ::testing::WithParamInterface<PanelCase> {};

// Copies the connected subset of a full six-view figure, then checks the page's panels by name and
// order and the page's size by row count.
TEST_P(PanelsOfConnectedOutlets, ExactlyThoseOutletsGetPanels) {
    const PanelCase &c = GetParam();
    const OneSeries all = biquad_figure(256);
    OneSeries figure;
    figure.title = all.title;
    for (int outlet : c.connected)
        figure.outlets[outlet] = all.outlets.at(outlet);
    figure.outlets[7] = {1, 2, 3}; // not an outlet: ignored
    // A std::map puts −1 before the real outlets, so the renderer meets this key first when it
    // walks the map in order. With the "none" case these two stray lists are the whole figure, and
    // the page must still have no panel.
    figure.outlets[-1] = {1, 2, 3};
    const json page = parse_page(figure, dir_);
    std::vector<std::string> expected;
    // The view names are indexed by outlet number.
    for (int outlet : c.connected)
        expected.push_back(kViewNames[outlet]);
    EXPECT_EQ(panel_views(page), expected);
    // Three columns of panels (the passband detail among them): the page grows by one row
    // per three, and fits a 1400 x 1000 window.
    const double rows = static_cast<double>((page["panels"].size() + 2) / 3);
    EXPECT_LE(page["width"].get<double>(), 1400);
    EXPECT_LE(page["height"].get<double>(), 1000);
    // Without panels the row count is 0 and the bounds per row say nothing useful, so they are
    // skipped.
    if (!c.connected.empty()) {
        // The row count is an integer division that rounds up before the cast: seven panels give
        // (7 + 2) / 3 = 3 rows, hence a height above 750 and below 1300, on top of the window
        // limit of 1000.
        EXPECT_GT(page["height"].get<double>(), rows * 250);
        EXPECT_LT(page["height"].get<double>(), rows * 400 + 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Plot, PanelsOfConnectedOutlets, ::testing::ValuesIn(kPanelCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Labels and units.

TEST_F(SvgPage, AxesCarryLabelsAndUnits) {
    OneSeries figure = biquad_figure(512);
    figure.axes.time_span = 512; // the whole list, not the settled part
    const json page = parse_page(figure, dir_);
    ASSERT_EQ(panel_views(page).size(), 6u);
    // The page is UTF-8; the escapes are the multiplication sign and the letter pi, compared byte
    // for byte with the parsed label.
    const std::string frequency = "normalised frequency (\u00d7\u03c0 rad/sample)";
    const struct {
        const char *view;
        std::string x_label, y_label;
    } expected[] = {
        {"magnitude response", frequency, "magnitude (dB)"},
        {"phase response", frequency, "phase (rad)"},
        {"phase delay", frequency, "phase delay (samples)"},
        {"group delay", frequency, "group delay (samples)"},
        {"impulse response", "time (samples)", "amplitude"},
        {"step response", "time (samples)", "amplitude"},
    };
    for (const auto &e : expected) {
        const json &p = panel(page, e.view);
        // Holds the x label first and the y label second.
        const std::vector<std::string> labels = p["labels"];
        EXPECT_EQ(labels, (std::vector<std::string>{e.x_label, e.y_label})) << e.view;
        EXPECT_EQ(p["points"], 512) << e.view;
    }
    // The frequency axis runs over 0 … 1 (×π), the time axis over the sample indices.
    const std::vector<std::string> freq_ticks = panel(page, "phase response")["x_ticks"];
    EXPECT_EQ(freq_ticks.front(), "0");
    EXPECT_EQ(freq_ticks.back(), "1.0");
    const std::vector<std::string> time_ticks = panel(page, "impulse response")["x_ticks"];
    EXPECT_EQ(time_ticks.front(), "0");
    // Sample indices end at 511, so no tick may lie beyond it. The lower bound of 300 shows that
    // the requested span was used: this section's poles have a radius of about 0.64, so an axis
    // ending at the settling would be far shorter.
    EXPECT_LE(std::stod(time_ticks.back()), 511.0);
    EXPECT_GT(std::stod(time_ticks.back()), 300.0);
}

// With no filter description the message itself names the page, bare in the visible heading and
// after the program's name in the document title.
TEST_F(SvgPage, TitleNamesTheFilterMessage) {
    OneSeries figure = biquad_figure(16);
    figure.title = "dictionary lowpass-7";
    const json page = parse_page(figure, dir_);
    EXPECT_EQ(page["heading"], "dictionary lowpass-7");
    EXPECT_EQ(page["title"], "respscope: dictionary lowpass-7");
}

// ---------------------------------------------------------------------------------------
// Tick values are "nice" (1, 2 or 5 × 10^k apart) and the axis encloses the data.

struct TickCase {
    const char *name;
    // Lowest and highest data value; equal values give a list with no spread at all.
    double lo, hi;
};

// Beside ordinary ranges the table holds spans from which no step can be derived directly.
// "constant" and "all_zero" have zero width, and "flat_to_rounding" spans two neighbouring-double
// steps below 2.0, far too little to label. "offset_small_span" needs decimals on large numbers,
// and "huge" has a width of 2e300, which is still finite but overflows if squared.
const TickCase kTickCases[] = {
    {"unit_range", 0.0, 0.93},
    {"phase_like", -3.2, 3.14},
    {"micro", 1e-6, 3e-6},
    {"large", -1e5, 2e5},
    {"constant", 5.0, 5.0},
    {"all_zero", 0.0, 0.0},
    {"flat_to_rounding", 2.0 - 4e-16, 2.0},
    {"offset_small_span", 1000.0, 1000.5},
    {"huge", -1e300, 1e300},
    {"negative", -7.7, -0.3},
};

void PrintTo(const TickCase &c, std::ostream *os) {
    *os << c.name;
}

class NiceTicks : public SvgPage, public ::testing::WithParamInterface<TickCase> {};

// Reads the tick labels back as numbers, so what is judged is the text a reader sees rather than
// the renderer's internal values.
TEST_P(NiceTicks, EvenNiceStepsEnclosingTheData) {
    const TickCase &c = GetParam();
    OneSeries figure;
    figure.title = c.name;
    std::vector<double> values;
    // A straight ramp of 101 values that includes both ends of the range.
    for (int i = 0; i <= 100; ++i)
        values.push_back(c.lo + (c.hi - c.lo) * (i / 100.0));
    figure.outlets[1] = values; // phase: plain linear axis
    const json page = parse_page(figure, dir_);
    ASSERT_EQ(page["panels"].size(), 1u);
    std::vector<double> ticks;
    for (const json &t : page["panels"][0]["y_ticks"])
        ticks.push_back(std::stod(t.get<std::string>()));
    // These stop the test on failure because the step below is taken from the first two ticks.
    ASSERT_GE(ticks.size(), 3u);
    ASSERT_LE(ticks.size(), 12u);
    const double step = ticks[1] - ticks[0];
    // Labels are rounded to the step's decimals: allow that much.
    const double label_rounding = std::fabs(step) * 1e-6 + std::fabs(ticks.back()) * 1e-15;
    for (size_t k = 1; k < ticks.size(); ++k)
        EXPECT_NEAR(ticks[k] - ticks[k - 1], step, label_rounding) << "uneven ticks";
    // Divides the step by its power of ten: 5e-7 has a logarithm of about −6.3, floor −7, and
    // leaves 5. The small addition keeps an exact power of ten from falling one decade low through
    // rounding, which would leave 10 instead of 1. A zero or negative step gives no valid mantissa
    // and fails the check that follows.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-6));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                std::fabs(mantissa - 5) < 1e-6)
        << "step " << step;
    // The axis runs from the first to the last tick, so these must enclose the data (up to
    // a thousandth of a step, less than a pixel).
    constexpr double kSnap = 1e-3;
    // With data from −3.2 and a step of 1, for example, a first tick at −3 would fail and −4 would
    // pass; the allowance is only a thousandth of a step plus the rounding of the labels.
    EXPECT_LE(ticks.front(), c.lo + kSnap * step + label_rounding);
    EXPECT_GE(ticks.back(), c.hi - kSnap * step - label_rounding);
    // Every label is distinct.
    const std::vector<std::string> labels = page["panels"][0]["y_ticks"];
    // A set drops duplicates, so equal sizes mean no label repeats. Too few decimals would show
    // here, as when 1000.1 and 1000.2 are both printed as 1000.
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
}

INSTANTIATE_TEST_SUITE_P(Plot, NiceTicks, ::testing::ValuesIn(kTickCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Magnitude scale and non-finite points.

TEST_F(SvgPage, DecibelScaleShowsZeroMagnitudeAsMinusInfinity) {
    OneSeries figure;
    figure.title = "zero at a grid point";
    // In decibels this is 0, −20, −40, −inf, −40, −20: one hole in the middle, with finite values
    // on both sides.
    figure.outlets[0] = {1.0, 0.1, 0.01, 0.0, 0.01, 0.1};
    json page = parse_page(figure, dir_);
    const json &db = panel(page, "magnitude response");
    EXPECT_EQ(db["markers"]["-inf"], 1);
    EXPECT_EQ(db["markers"]["+inf"], 0);
    EXPECT_EQ(db["labels"][1], "magnitude (dB)");
    // 1 … 0.01 is 0 … −40 dB: the ticks span that.
    const std::vector<std::string> db_ticks = db["y_ticks"];
    EXPECT_LE(std::stod(db_ticks.front()), -40.0);
    EXPECT_GE(std::stod(db_ticks.back()), 0.0);
    EXPECT_LT(std::stod(db_ticks.front()), -39.0);

    figure.magnitude = plot::MagnitudeScale::linear;
    // Replaces the parsed page, so the reference taken above into the old one must not be used
    // from here on.
    page = parse_page(figure, dir_);
    const json &linear = panel(page, "magnitude response");
    EXPECT_EQ(linear["markers"]["-inf"], 0); // 0 is a finite linear value
    EXPECT_EQ(linear["labels"][1], "magnitude (linear)");
    EXPECT_EQ(linear["moves"], 1); // one unbroken curve
    const std::vector<std::string> lin_ticks = linear["y_ticks"];
    // Both ends are exact: 0 and 1 are themselves ticks, so the axis needs no margin around the
    // data.
    EXPECT_EQ(std::stod(lin_ticks.front()), 0.0);
    EXPECT_EQ(std::stod(lin_ticks.back()), 1.0);
}

TEST_F(SvgPage, DecibelAxisStopsAFixedSpanBelowThePeak) {
    // A far stopband hundreds of dB down would squeeze the passband into a line; the axis
    // floor is 200 dB below the largest value, and the panel says so.
    constexpr double kSpan = 200.0;
    OneSeries figure;
    figure.title = "deep stopband";
    // Sample i is 10^(−i/20), which is −i dB, so the list falls by 1 dB per point.
    std::vector<double> values;
    for (int i = 0; i <= 400; ++i)
        values.push_back(std::pow(10.0, -i / 20.0)); // 0 … −400 dB
    figure.outlets[0] = values;
    json page = parse_page(figure, dir_);
    std::vector<std::string> ticks = panel(page, "magnitude response")["y_ticks"];
    // The lowest tick must lie at or above the floor of −200 but below −140: the axis is cut off,
    // yet still uses most of its span.
    EXPECT_GE(std::stod(ticks.front()), -kSpan);
    EXPECT_LT(std::stod(ticks.front()), -kSpan + 60.0);
    ASSERT_EQ(panel(page, "magnitude response")["notes"].size(), 1u);
    EXPECT_NE(panel(page, "magnitude response")["notes"][0].get<std::string>().find("floor"),
              std::string::npos);
    // Within the span the axis follows the data.
    values.resize(121); // 0 … −120 dB
    figure.outlets[0] = values;
    page = parse_page(figure, dir_);
    ticks = panel(page, "magnitude response")["y_ticks"].get<std::vector<std::string>>();
    // The shortened list ends at −120 dB, above the floor, so the lowest tick has to enclose it
    // again.
    EXPECT_LE(std::stod(ticks.front()), -120.0);
    // The panel still has a first note at this depth; what must be gone is the mention of the
    // floor.
    EXPECT_EQ(panel(page, "magnitude response")["notes"][0].get<std::string>().find("floor"),
              std::string::npos);
}

TEST_F(SvgPage, NegativeMagnitudeTakesItsAbsoluteValueInDecibels) {
    // The zeros-poles-gain form sends negative values for a negative gain.
    OneSeries figure;
    figure.title = "negative gain";
    // The absolute value 10 is 20 dB. A logarithm taken of −10 itself would be NaN at all 50
    // points, which the marker count below would show.
    figure.outlets[0] = std::vector<double>(50, -10.0);
    const json page = parse_page(figure, dir_);
    const json &p = panel(page, "magnitude response");
    EXPECT_EQ(p["markers"]["nan"], 0);
    // The starting values lie outside any expected tick, so the first label replaces both.
    double lo = 1e9, hi = -1e9;
    for (const json &t : p["y_ticks"]) {
        lo = std::min(lo, std::stod(t.get<std::string>()));
        hi = std::max(hi, std::stod(t.get<std::string>()));
    }
    EXPECT_LE(lo, 20.0);
    EXPECT_GE(hi, 20.0);
}

struct NonFiniteCase {
    const char *name;
    int points;
    // Each index must be below the number of points, since the test writes to it without a check.
    std::vector<std::pair<int, double>> holes; // index, non-finite value
    // Expected markers of each kind. These may be fewer than the holes, because a decimated list
    // shares markers within a pixel column.
    int nan, pos_inf, neg_inf;
};

// Lists of 100 points get one marker per hole, even for the neighbours 50 and 51; lists of 32767
// points put many samples in one pixel column. Each case needs at least one hole away from the
// ends, because the test expects a broken curve.
const NonFiniteCase kNonFiniteCases[] = {
    {"short_nan", 100, {{10, NAN}, {50, NAN}, {51, NAN}}, 3, 0, 0},
    {"short_mixed", 100, {{0, INFINITY}, {30, -INFINITY}, {99, NAN}}, 1, 1, 1},
    {"decimated_single_nan", 32767, {{12345, NAN}}, 1, 0, 0},
    {"decimated_infinities",
     32767,
     {{100, INFINITY}, {20000, -INFINITY}, {32766, INFINITY}},
     0,
     2,
     1},
    // Neighbours in one pixel column share one marker per kind.
    {"decimated_same_column", 32767, {{5000, NAN}, {5001, NAN}, {5002, NAN}}, 1, 0, 0},
};

void PrintTo(const NonFiniteCase &c, std::ostream *os) {
    *os << c.name;
}

class NonFiniteMarkers : public SvgPage, public ::testing::WithParamInterface<NonFiniteCase> {};

// Punches the holes into a smooth finite curve, then checks the marker counts and that the curve
// restarts. In "short_mixed" the holes at 0, 30 and 99 leave two runs, 1 to 29 and 31 to 98, so
// there are two moves.
TEST_P(NonFiniteMarkers, MarkedAndLeftOutOfTheCurve) {
    const NonFiniteCase &c = GetParam();
    std::vector<double> values;
    for (int i = 0; i < c.points; ++i)
        values.push_back(std::sin(i * 0.001));
    for (const auto &hole : c.holes)
        values[hole.first] = hole.second;
    OneSeries figure;
    figure.title = c.name;
    // A linear axis keeps the sign of an infinity; in decibels the absolute value would merge the
    // two kinds.
    figure.outlets[3] = values; // group delay
    const json page = parse_page(figure, dir_);
    const json &p = panel(page, "group delay");
    EXPECT_EQ(p["markers"]["nan"], c.nan);
    EXPECT_EQ(p["markers"]["+inf"], c.pos_inf);
    EXPECT_EQ(p["markers"]["-inf"], c.neg_inf);
    // The curve is broken where the holes are: more than one sub-path unless every hole
    // sits at an end.
    EXPECT_GT(p["moves"].get<int>(), 1);
    EXPECT_GT(p["vertices"].get<int>(), 0);
}

INSTANTIATE_TEST_SUITE_P(Plot, NonFiniteMarkers, ::testing::ValuesIn(kNonFiniteCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SvgPage, EmptyAndAllNonFiniteListsStillGiveWellFormedPanels) {
    OneSeries figure;
    figure.title = "degenerate";
    // Connected but empty: the panel is still drawn, with no points and no vertices, and counts
    // among the four.
    figure.outlets[0] = {};
    // There is no finite value to take a range from, so the axis has to come from somewhere other
    // than the data.
    figure.outlets[1] = std::vector<double>(40, NAN);
    // The difference 1e308 − (−1e308) exceeds the largest double and becomes infinite, so a range
    // computed that way would spoil the coordinates. The last value is subnormal.
    figure.outlets[4] = {1e308, -1e308, INFINITY, 1e-320};
    // One sample gives both axes a range of zero width.
    figure.outlets[5] = {7.0};
    const json page = parse_page(figure, dir_);
    ASSERT_EQ(page["panels"].size(), 4u);
    EXPECT_EQ(panel(page, "magnitude response")["points"], 0);
    EXPECT_EQ(panel(page, "magnitude response")["vertices"], 0);
    EXPECT_EQ(panel(page, "phase response")["markers"]["nan"], 40);
    EXPECT_EQ(panel(page, "phase response")["vertices"], 0);
    EXPECT_EQ(panel(page, "impulse response")["markers"]["+inf"], 1);
    EXPECT_EQ(panel(page, "step response")["vertices"], 1); // a lone point is drawn as a dot
}

// ---------------------------------------------------------------------------------------
// Decimation: bounded drawing at 32767 points, yet every extreme of the data shows.

TEST_F(SvgPage, DecimationBoundsThePathAndKeepsExtremes) {
    constexpr int kPoints = 32767;
    // At most first, lowest, highest and last value of each pixel column.
    constexpr int kMaxVertices = 4 * plot::kPlotAreaWidth;
    std::vector<double> values(kPoints);
    // The product of sine and cosine stays within ±1, so the spikes of ±10 set below decide the
    // range of the axis.
    for (int i = 0; i < kPoints; ++i)
        values[i] = std::sin(i * 0.37) * std::cos(i * 0.0011);
    values[20000] = 10.0; // single-sample spikes that thinning out the data would lose
    values[25001] = -10.0;
    OneSeries figure = biquad_figure(kPoints);
    figure.outlets[4] = values;
    // Asks for the whole list. An axis that ended at the settling could leave out samples and
    // weaken the bounds checked on the time panels.
    figure.axes.time_span = kPoints;
    const json page = parse_page(figure, dir_);
    ASSERT_EQ(page["panels"].size(), 7u); // and the passband detail
    for (const json &p : page["panels"]) {
        EXPECT_LE(p["vertices"].get<int>(), kMaxVertices) << p["view"];
        // At least as many vertices as the plot area has pixel columns: thinning must not go below
        // the resolution of the screen.
        EXPECT_GE(p["vertices"].get<int>(), plot::kPlotAreaWidth) << p["view"];
        // Allows on average fewer than 16 bytes of path text per permitted vertex.
        EXPECT_LT(p["curve_bytes"].get<int>(), 16 * kMaxVertices) << p["view"];
    }
    const json &impulse = panel(page, "impulse response");
    const std::vector<double> frame = impulse["frame"]; // left, top, right, bottom
    constexpr double kPixelSlack = 1.0;
    // SVG's y axis points down, so the smallest y is the top edge and belongs to the +10 spike.
    // The axis ends exactly at ±10, which is why the curve must touch the frame to within a pixel.
    EXPECT_NEAR(impulse["curve_y_min"].get<double>(), frame[1], kPixelSlack) << "spike +10 lost";
    EXPECT_NEAR(impulse["curve_y_max"].get<double>(), frame[3], kPixelSlack) << "spike -10 lost";
    // A page of six 32767-point views stays small enough for any browser.
    std::ifstream file(dir_.path() / "page.svg", std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so the position is the file's size in bytes.
    EXPECT_LT(static_cast<long>(file.tellg()), 400000L);
}

TEST_F(SvgPage, ShortListsAreDrawnPointByPoint) {
    constexpr int kPoints = 300;
    OneSeries figure = biquad_figure(kPoints);
    // Keeps the time panels at the full 300 samples, as the vertex count below requires.
    figure.axes.time_span = kPoints;
    const json page = parse_page(figure, dir_);
    // The list of view names leaves out the passband detail, although it is among the page's
    // panels.
    ASSERT_EQ(panel_views(page).size(), 6u);
    // The passband detail shows a section of the curve, so its vertex count need not match the
    // list.
    for (const json &p : page["panels"])
        if (p["detail"].is_null()) {
            EXPECT_EQ(p["vertices"], kPoints) << p["view"];
        }
}

// ---------------------------------------------------------------------------------------
// Text from the user is escaped and made valid.

struct EscapeCase {
    const char *name;
    // The second string is what remains after invalid bytes have been replaced, forbidden
    // characters dropped, and the escaping undone by the parser.
    std::string title, parsed; // as given, as an XML parser reads it back
};

// Text that already looks escaped, such as &amp;, must come back literally, so its ampersand is
// escaped again. Malformed UTF-8 gives one U+FFFD per byte: two for the overlong form, three for
// the surrogate. Control bytes and U+FFFE, which XML 1.0 forbids, vanish. The control string
// passes its length of 7 so that the zero byte does not end it, and its literals are split because
// a hex escape would swallow a following b, c or d.
const EscapeCase kEscapeCases[] = {
    {"markup", "<script>alert(1)</script>", "<script>alert(1)</script>"},
    {"entities", "a & b &amp; \"c\" 'd'", "a & b &amp; \"c\" 'd'"},
    {"cdata_end", "x]]>y", "x]]>y"},
    {"control_bytes",
     std::string("a\x01"
                 "b\x1b"
                 "c\x00"
                 "d",
                 7),
     "abcd"},
    {"invalid_utf8",
     "a\xff\xfe"
     "b",
     "a\ufffd\ufffd"
     "b"},
    {"overlong", "\xc0\xaf", "\ufffd\ufffd"},
    {"surrogate", "\xed\xa0\x80", "\ufffd\ufffd\ufffd"},
    {"truncated", "ok\xe2\x82", "ok\ufffd\ufffd"},
    {"non_characters",
     "a\xef\xbf\xbe"
     "b",
     "ab"},
    {"valid_unicode", "\u03a9 \u2192 \u03c0 \U0001F50A", "\u03a9 \u2192 \u03c0 \U0001F50A"},
};

void PrintTo(const EscapeCase &c, std::ostream *os) {
    *os << c.name;
}

class TitleEscaping : public SvgPage, public ::testing::WithParamInterface<EscapeCase> {};

// Checks both places where the title appears, then the element names, since text that came through
// as markup would show up there as a script element.
TEST_P(TitleEscaping, ParsesBackToTheTextWithoutMarkup) {
    const EscapeCase &c = GetParam();
    OneSeries figure = biquad_figure(8);
    figure.title = c.title;
    const json page = parse_page(figure, dir_);
    EXPECT_EQ(page["heading"], c.parsed);
    EXPECT_EQ(page["title"], "respscope: " + c.parsed);
    for (const json &tag : page["tags"])
        EXPECT_NE(tag, "script");
    EXPECT_EQ(panel_views(page).size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Plot, TitleEscaping, ::testing::ValuesIn(kEscapeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SvgPage, LongTitleIsCutOnThePageAndKeptWhole) {
    std::string title;
    // Each round adds five bytes, two of them for the omega, so the title is 200 bytes long for
    // 160 characters.
    for (int i = 0; i < 40; ++i)
        title += "\u03c9<&>"; // 160 characters, some escaped
    OneSeries figure = biquad_figure(8);
    figure.title = title;
    const json page = parse_page(figure, dir_);
    EXPECT_EQ(page["title"], "respscope: " + title);
    const std::string heading = page["heading"];
    // The ellipsis takes three bytes in UTF-8, hence the 3 in this and the next check.
    EXPECT_EQ(heading.substr(heading.size() - 3), "\u2026");
    // What precedes the ellipsis must be an unaltered start of the title. A cut through an escaped
    // character such as &lt; would leave a broken entity, so the page would not parse.
    EXPECT_EQ(heading.substr(0, heading.size() - 3), title.substr(0, heading.size() - 3));
    EXPECT_LT(heading.size(), title.size());
    // Guards against cutting far too early: more than 100 of the 200 bytes must remain.
    EXPECT_GT(heading.size(), title.size() / 2);
}

TEST(XmlEscape, ReplacesEachSpecialCharacter) {
    EXPECT_EQ(plot::xml_escape("<a href=\"x\">'&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
    // Tab, newline and carriage return are the control characters that XML 1.0 allows, so they
    // pass unchanged.
    EXPECT_EQ(plot::xml_escape("tab\tnewline\ncr\r"), "tab\tnewline\ncr\r");
    EXPECT_EQ(plot::xml_escape(""), "");
}

// ---------------------------------------------------------------------------------------
// Options and file errors.

TEST(MagnitudeScaleOption, AcceptsDbAndLinearOnly) {
    // Starts at the value the first call must change, so a parser that leaves the variable alone
    // is noticed.
    plot::MagnitudeScale scale = plot::MagnitudeScale::linear;
    EXPECT_TRUE(plot::parse_magnitude_scale("db", &scale));
    EXPECT_EQ(scale, plot::MagnitudeScale::decibel);
    EXPECT_TRUE(plot::parse_magnitude_scale("linear", &scale));
    EXPECT_EQ(scale, plot::MagnitudeScale::linear);
    // The match is exact: upper case, a trailing space and longer words are all refused. The
    // variable still holds linear from the call above, and a refusal must not touch it.
    for (const char *bad : {"", "dB", "DB", "log", "linear ", "decibel"}) {
        EXPECT_FALSE(plot::parse_magnitude_scale(bad, &scale)) << bad;
        EXPECT_EQ(scale, plot::MagnitudeScale::linear) << "changed by " << bad;
    }
}

// The parent folder does not exist, so the file cannot be opened. The message must name the path,
// and a caller that wants no message may pass a null pointer.
TEST(WriteSvg, ReportsAnUnwritablePath) {
    std::string error;
    const std::string path = "/nonexistent-folder-for-plot-test/page.svg";
    EXPECT_FALSE(plot::write_svg(path, biquad_figure(8).figure(), &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(plot::write_svg(path, biquad_figure(8).figure(), nullptr));
}

// ---------------------------------------------------------------------------------------
// vantro --plot: the lists the object sends, drawn.

TEST_F(VantroPlot, DrawsEveryConnectedOutletAndKeepsPrinting) {
    const fs::path svg = dir_.path() / "test.svg";
    // Without "--format none" the lists are printed as well as drawn; the count below expects one
    // line per outlet.
    const CommandResult r = vantro("--plot " + quote(svg.string()) + " buttertest_double");
    ASSERT_EQ(r.status, 0) << stderr_text();
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6)
        << "the six lists still go to stdout";
    const json page = parse_file(svg);
    EXPECT_EQ(panel_views(page), (std::vector<std::string>(kViewNames, kViewNames + 6)));
    EXPECT_EQ(page["heading"], "buttertest_double");
    for (const json &p : page["panels"])
        EXPECT_EQ(p["points"], 512) << p["view"];
    EXPECT_EQ(panel(page, "magnitude response")["labels"][1], "magnitude (dB)");
}

// The biquad is described by its own message, so the heading spells out its coefficients instead
// of repeating the text, and a pole-zero panel appears between the two connected views.
TEST_F(VantroPlot, OnlyConnectedOutletsAndTheLinearScale) {
    const fs::path svg = dir_.path() / "two.svg";
    const CommandResult r =
        vantro("--connect 0,5 --args '@numpoints 64' --magnitude linear --plot " +
               quote(svg.string()) + " 'list 1 0 0 -0.5 0'");
    ASSERT_EQ(r.status, 0) << stderr_text();
    const json page = parse_file(svg);
    // The list is a known filter: its poles and zeros get a panel too.
    EXPECT_EQ(panel_views(page),
              (std::vector<std::string>{"magnitude response", "poles and zeros", "step response"}));
    EXPECT_EQ(page["heading"], "biquad b0 b1 b2 a1 a2 = 1 0 0 -0.5 0");
    EXPECT_EQ(panel(page, "magnitude response")["labels"][1], "magnitude (linear)");
    EXPECT_EQ(panel(page, "step response")["points"], 64);
    // 1 / (1 - 0.5 z^-1) runs from 2 at DC down to 2/3 at Nyquist.
    std::vector<double> ticks;
    for (const json &t : panel(page, "magnitude response")["y_ticks"])
        ticks.push_back(std::stod(t.get<std::string>()));
    // At DC the response is 1 / (1 − 0.5) = 2 and at Nyquist 1 / (1 + 0.5) = 2/3; the ticks must
    // enclose both.
    EXPECT_LE(ticks.front(), 2.0 / 3.0);
    EXPECT_GE(ticks.back(), 2.0);
}

struct VantroErrorCase {
    const char *name;
    std::string args;
    // A fragment of the expected message, searched for anywhere in the error output.
    const char *says;
};

// The cases cover bad values, options given without the one they depend on, and a file that cannot
// be opened. In the last case both limits are absent from the mask, and the message names gpass.
const VantroErrorCase kVantroErrors[] = {
    {"bad_scale", "--plot x.svg --magnitude dB buttertest_double", "want db or linear"},
    {"scale_without_plot", "--magnitude linear buttertest_double", "--plot only"},
    {"empty_plot_file", "--plot '' buttertest_double", "needs a file"},
    {"unwritable_plot", "--plot /nonexistent-folder-for-plot-test/x.svg buttertest_double",
     "cannot open"},
    {"mask_without_plot", "--mask pass=0.2:stop=0.3:gpass=1:gstop=40 buttertest_double",
     "--measure or --plot"},
    {"bad_mask_with_plot", "--plot x.svg --mask pass=0.3:stop=0.2 buttertest_double",
     "gpass= is missing"},
};

void PrintTo(const VantroErrorCase &c, std::ostream *os) {
    *os << c.name;
}

class VantroPlotErrors : public VantroPlot,
                         public ::testing::WithParamInterface<VantroErrorCase> {};

// Counts newlines, so a second message or a usage text after the error would fail the test.
TEST_P(VantroPlotErrors, ExitStatusTwoWithOneLine) {
    const VantroErrorCase &c = GetParam();
    const CommandResult r = vantro(c.args);
    EXPECT_EQ(r.status, 2);
    const std::string err = stderr_text();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Plot, VantroPlotErrors, ::testing::ValuesIn(kVantroErrors),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Rendering in headless Chromium.

// Every panel frame (six views and the passband detail) is a crisp line in its own colour: in
// the screenshot each shows as one connected region of that colour, panel-sized, laid out in
// three columns.
TEST_F(HeadlessChromium, ScreenshotShowsSevenPanelFrames) {
    const OneSeries figure = biquad_figure(32767);
    const fs::path svg = dir_.path() / "six.svg";
    ASSERT_TRUE(plot::write_svg(svg.string(), figure.figure(), nullptr));
    const fs::path shot = dir_.path() / "six.png";
    // The figure is drawn a second time for the parser, which reports the page's size; the same
    // figure gives the same size as the file shown in the browser.
    const json page = parse_page(figure, dir_);
    const int width = static_cast<int>(page["width"].get<double>());
    const int height = static_cast<int>(page["height"].get<double>());
    // The window is exactly as large as the page, so the screenshot holds all of it and one page
    // unit is one pixel.
    const CommandResult r = run(command("--screenshot=" + quote(shot.string()) + " --window-size=" +
                                            std::to_string(width) + "," + std::to_string(height),
                                        svg));
    ASSERT_EQ(r.status, 0) << "chromium failed";
    ASSERT_TRUE(fs::exists(shot));
    // Frames are kPlotAreaWidth wide and kPlotAreaHeight high; nothing else in that colour is.
    const CommandResult frames =
        run(quote(PLOT_PYTHON3) + " " + quote(PLOT_PNG_FRAMES) + " " + quote(shot.string()) +
            " 202020 " + std::to_string(plot::kPlotAreaWidth - 10) + " " +
            std::to_string(plot::kPlotAreaHeight - 10));
    // Checked before parsing, because a failed script may leave no valid JSON to read.
    ASSERT_EQ(frames.status, 0);
    const json found = json::parse(frames.out);
    EXPECT_EQ(found["width"], width);
    ASSERT_EQ(found["frames"].size(), 7u) << frames.out; // with the passband detail
    // Sets merge equal coordinates, so frames that line up exactly count once; an offset of a
    // single pixel would add a fourth column or row.
    std::set<int> lefts, tops;
    for (const json &box : found["frames"]) {
        lefts.insert(box[0].get<int>());
        tops.insert(box[1].get<int>());
    }
    EXPECT_EQ(lefts.size(), 3u) << "three columns";
    // Seven frames in three columns fill rows of three, three and one.
    EXPECT_EQ(tops.size(), 3u) << "three rows";
}

// The same page inside an HTML wrapper: the browser's own XML parser reads it and a script
// reports the panels' rendered boxes, which must be non-empty and must not overlap.
TEST_F(HeadlessChromium, DomHasSixRenderedPanels) {
    const std::string svg_text = plot::render_svg(biquad_figure(4096).figure());
    const json result = in_browser(svg_text, R"(
out = {parseerror: doc.getElementsByTagName('parsererror').length, panels: []};
for (const g of document.querySelectorAll('svg g.panel:not([data-detail])')) {
  const r = g.getBoundingClientRect();
  out.panels.push({view: g.dataset.view, x: r.x, y: r.y, w: r.width, h: r.height,
    curves: g.querySelectorAll('path.curve').length});
})");
    ASSERT_FALSE(result.is_null()) << "chromium gave no result";
    // A browser reports malformed XML by putting a parsererror element into the document, so a
    // count of 0 means the page was read as well-formed.
    EXPECT_EQ(result["parseerror"], 0);
    // Stops here on a wrong count, since the loops below index six entries.
    ASSERT_EQ(result["panels"].size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const json &a = result["panels"][i];
        EXPECT_EQ(a["view"], kViewNames[i]);
        EXPECT_GT(a["w"].get<double>(), 400.0);
        EXPECT_GT(a["h"].get<double>(), 200.0);
        EXPECT_EQ(a["curves"], 1);
        // Compares each panel with the earlier ones, so the 15 pairs are checked once each.
        for (size_t j = 0; j < i; ++j) {
            const json &b = result["panels"][j];
            // Two boxes are apart if one lies wholly to the right of or below the other; boxes
            // that just touch at an edge count as apart.
            const bool apart =
                a["x"].get<double>() >= b["x"].get<double>() + b["w"].get<double>() ||
                b["x"].get<double>() >= a["x"].get<double>() + a["w"].get<double>() ||
                a["y"].get<double>() >= b["y"].get<double>() + b["h"].get<double>() ||
                b["y"].get<double>() >= a["y"].get<double>() + a["h"].get<double>();
            EXPECT_TRUE(apart) << a["view"] << " overlaps " << b["view"];
        }
    }
}

} // namespace
