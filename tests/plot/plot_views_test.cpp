// Tests of what the page shows a filter designer: series overlaid with a legend, axes set by
// option, the pole-zero panel for every form, and, rendered in headless Chromium, the passband
// ripple, the settled time span and a flat delay as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <complex>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "page_support.h"
#include "panels.h"
#include "svg_plot.h"

namespace {

namespace plot = respscope::plot;
using namespace respscope::test;

// A series of one biquad's magnitude and step response, scaled by `gain`.
plot::Series biquad_series(const std::string &label, double gain, int n = 256) {
    plot::Series s;
    s.label = label;
    std::vector<double> magnitude, step;
    for (int i = 0; i < n; ++i) {
        const double w = i * M_PI / n;
        // gain · 0.25 (1 + z^-1)^2 / (1 − 0.5 z^-1) at e^jw
        magnitude.push_back(gain * 0.25 * std::norm(1.0 + std::polar(1.0, -w)) /
                            std::abs(1.0 - std::polar(0.5, -w)));
        step.push_back(gain * (2 - std::pow(0.5, i)));
    }
    s.outlets[0] = magnitude;
    s.outlets[5] = step;
    return s;
}

// ---------------------------------------------------------------------------------------
// Several messages: one series each, a legend, at most kMaxSeries.

TEST_F(SvgPage, EachMessageIsOneSeriesWithALegend) {
    plot::Figure figure;
    for (int k = 0; k < 3; ++k)
        figure.series.push_back(biquad_series("dictionary f" + std::to_string(k), 1.0 + k));
    figure.series.push_back(plot::Series{"numpoints 64", std::nullopt, {}}); // sent no list
    const json page = parse_figure(figure, dir_);
    const std::vector<std::string> labels{"dictionary f0", "dictionary f1", "dictionary f2"};
    EXPECT_EQ(page["legend"].get<std::vector<std::string>>(), labels);
    for (const char *view : {"magnitude response", "step response"}) {
        std::vector<std::string> drawn;
        for (const json &c : panel(page, view)["curves"])
            drawn.push_back(c["label"]);
        EXPECT_EQ(drawn, labels) << view;
    }
    EXPECT_EQ(page["heading"].get<std::string>().substr(0, 10), "3 filters:");
}

TEST_F(SvgPage, BeyondEightSeriesTheLastEightAndANote) {
    plot::Figure figure;
    for (int k = 0; k < 11; ++k)
        figure.series.push_back(biquad_series("list " + std::to_string(k), 1.0));
    const json page = parse_figure(figure, dir_);
    std::vector<std::string> expected;
    for (int k = 3; k < 11; ++k)
        expected.push_back("list " + std::to_string(k));
    EXPECT_EQ(page["legend"].get<std::vector<std::string>>(), expected);
    EXPECT_EQ(panel(page, "step response")["curves"].size(), plot::kMaxSeries);
    ASSERT_EQ(page["legend_notes"].size(), 1u);
    EXPECT_NE(page["legend_notes"][0].get<std::string>().find("3 earlier filters not drawn"),
              std::string::npos);
}

TEST_F(SvgPage, OneSeriesHasNoLegendButItsLabel) {
    plot::Figure figure;
    figure.series.push_back(biquad_series("list 0.25 0.5 0.25 -0.5 0", 1.0));
    const json page = parse_figure(figure, dir_);
    EXPECT_TRUE(page["legend"].empty());
    EXPECT_EQ(panel(page, "step response")["curves"][0]["label"], "list 0.25 0.5 0.25 -0.5 0");
}

// ---------------------------------------------------------------------------------------
// Axes set by option, and their units.

std::vector<double> tick_values(const json &p, const char *axis) {
    std::vector<double> v;
    for (const json &t : p[axis])
        v.push_back(std::stod(t.get<std::string>()));
    return v;
}

plot::Figure all_views(int n) {
    plot::Figure figure;
    plot::Series s = biquad_series("list", 1.0, n);
    for (int outlet = 1; outlet < 5; ++outlet) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i)
            v.push_back(outlet == 4 ? std::pow(0.5, i) : 3.0 + std::sin(0.01 * i));
        s.outlets[outlet] = v;
    }
    figure.series.push_back(s);
    return figure;
}

TEST_F(SvgPage, OptionsSetTheAxes) {
    plot::Figure figure = all_views(512);
    figure.axes.db_range = plot::ValueRange{-80, 5};
    figure.axes.time_span = 64;
    figure.axes.delay_range = plot::ValueRange{0, 40.5};
    const json page = parse_figure(figure, dir_);
    std::vector<double> y = tick_values(panel(page, "magnitude response"), "y_ticks");
    EXPECT_GE(y.front(), -80);
    EXPECT_LE(y.back(), 5);
    EXPECT_LE(y.back() - y.front(), 85);
    EXPECT_GE(y.back() - y.front(), 60);
    const std::vector<double> x = tick_values(panel(page, "impulse response"), "x_ticks");
    EXPECT_LE(x.back(), 63);
    EXPECT_GE(x.back(), 50);
    for (const char *view : {"phase delay", "group delay"}) {
        y = tick_values(panel(page, view), "y_ticks");
        EXPECT_GE(y.front(), 0) << view;
        EXPECT_LE(y.back(), 40.5) << view;
        EXPECT_GE(y.back(), 30) << view;
    }
}

TEST_F(SvgPage, SampleRateLabelsHertzAndSecondsButDelaysStayInSamples) {
    plot::Figure figure = all_views(512);
    figure.axes.sample_rate = 48000;
    const json page = parse_figure(figure, dir_);
    const json &magnitude = panel(page, "magnitude response");
    EXPECT_EQ(magnitude["labels"][0], "frequency (Hz)");
    const std::vector<double> x = tick_values(magnitude, "x_ticks");
    EXPECT_EQ(x.front(), 0);
    EXPECT_EQ(x.back(), 20000); // the axis ends at fs/2 = 24000 Hz, between ticks
    EXPECT_NEAR(magnitude["curves"][0]["x_max"].get<double>(), magnitude["frame"][2].get<double>(),
                2.0);
    EXPECT_EQ(panel(page, "impulse response")["labels"][0], "time (s)");
    EXPECT_LT(tick_values(panel(page, "impulse response"), "x_ticks").back(), 0.01);
    EXPECT_EQ(panel(page, "group delay")["labels"][1], "group delay (samples)");
}

TEST_F(SvgPage, LogarithmicFrequencyFromTheFirstBin) {
    plot::Figure figure = all_views(512);
    figure.axes.log_frequency = true;
    const json page = parse_figure(figure, dir_);
    const json &phase = panel(page, "phase response");
    EXPECT_NE(phase["labels"][0].get<std::string>().find("logarithmic"), std::string::npos);
    EXPECT_EQ(phase["x_ticks"].get<std::vector<std::string>>(),
              (std::vector<std::string>{"0.01", "0.1", "1"}));
    // Frequency 0 has no place: one vertex fewer than points.
    EXPECT_EQ(phase["vertices"], 511);
}

// Time panels: to the settling, or the whole length with a note when a response has not
// settled by the last sample; the drawn ranges on every panel group.
TEST_F(SvgPage, TimePanelsSayWhenTheResponseHasNotSettled) {
    struct Case {
        double pole;
        double x_high;
        bool note;
    };
    // 0.5^k is within 1e-4 of 0 from k = 14: 14 × 1.15 rounds up to 17, below the minimum.
    constexpr double kMinimumEnd = 31; // the shortest span, 32 samples
    for (const Case &c : {Case{0.5, kMinimumEnd, false}, Case{0.999, 399, true}}) {
        plot::Figure figure;
        plot::Series s;
        s.label = "decay";
        std::vector<double> &v = s.outlets[4];
        for (int k = 0; k < 400; ++k)
            v.push_back(std::pow(c.pole, k));
        figure.series.push_back(s);
        const json page = parse_figure(figure, dir_);
        const json &p = panel(page, "impulse response");
        ASSERT_EQ(p["x_range"].size(), 2u);
        EXPECT_EQ(p["x_range"][0], 0);
        EXPECT_EQ(p["x_range"][1], c.x_high);
        ASSERT_EQ(p["y_range"].size(), 2u);
        EXPECT_LT(p["y_range"][0].get<double>(), c.pole * c.pole);
        EXPECT_GE(p["y_range"][1].get<double>(), 1);
        bool noted = false;
        for (const json &n : p["notes"])
            noted |= n.get<std::string>().find("not settled by the last sample: all 400 samples") !=
                     std::string::npos;
        EXPECT_EQ(noted, c.note) << c.pole;
        const std::vector<plot::DrawnRanges> ranges = plot::drawn_ranges(figure);
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].view, "impulse response");
        EXPECT_EQ(ranges[0].x.high, c.x_high);
    }
}

TEST_F(SvgPage, DecibelAxisFollowsTheStopband) {
    // A response at −60 dB and below: the axis reaches below it but not to −200.
    std::vector<double> values;
    for (int i = 0; i < 512; ++i)
        values.push_back(i < 100 ? 1.0 : 1e-3 * (1 + std::sin(0.3 * i)));
    values[300] = 0; // a zero on the grid: −inf, not the floor
    plot::Figure figure;
    figure.series.push_back(plot::Series{"fir", std::nullopt, {{0, values}}});
    const json page = parse_figure(figure, dir_);
    const std::vector<double> y = tick_values(panel(page, "magnitude response"), "y_ticks");
    EXPECT_EQ(y.back(), 0);
    EXPECT_LT(y.front(), -80); // the stopband dips (1 + sin) to about −100 dB
    EXPECT_GT(y.front(), -200 + 1);
}

// ---------------------------------------------------------------------------------------
// Poles and zeros in each form.

struct PoleZeroCase {
    const char *name;
    plot::FilterInfo filter;
    int zeros, poles;
    std::vector<int> multiplicities; // of the markers that have one, in drawing order
};

plot::FilterInfo butterworth_zpk() {
    plot::FilterInfo f;
    f.family = "butterworth";
    f.band = "lowpass";
    f.has_zpk = true;
    f.gain = 0.0102;
    f.zeros = {-1, 0, -1, 0, -1, 0, -1, 0};
    f.poles = {0.5565, 0.5142, 0.4277, 0.1637, 0.4277, -0.1637, 0.5565, -0.5142};
    return f;
}
plot::FilterInfo butterworth_coefficients() {
    plot::FilterInfo f;
    f.has_coefficients = true;
    f.numerator = {0.01, 0.04, 0.06, 0.04, 0.01}; // 0.01 (1 + z^-1)^4
    f.denominator = {1.0, -1.9684, 1.7359, -0.7245, 0.1204};
    return f;
}
plot::FilterInfo two_sections() {
    plot::FilterInfo f;
    f.has_sections = true;
    f.sections = {0.1, 0.2, 0.1, -1.0, 0.34, 1, -2, 1, -0.9, 0.25}; // zeros −1, −1 and 1, 1
    return f;
}
plot::FilterInfo fir_63() {
    plot::FilterInfo f;
    f.has_coefficients = true;
    for (int k = 0; k < 63; ++k)
        f.numerator.push_back(1.0 / 63);
    f.denominator = {1};
    return f;
}
plot::FilterInfo biquad_list() {
    plot::FilterInfo f;
    f.from_list = true;
    f.numerator = {1, 0, 0};
    f.denominator = {1, -0.5, 0};
    return f;
}

const PoleZeroCase kPoleZeroCases[] = {
    {"zpk_fourfold_zero", butterworth_zpk(), 4, 4, {4}},
    {"coefficients_fourfold_zero", butterworth_coefficients(), 4, 4, {4}},
    {"sections_double_zeros", two_sections(), 4, 4, {2, 2}},
    {"fir_poles_at_origin", fir_63(), 62, 62, {62}},
    {"list_pole_and_zero", biquad_list(), 1, 1, {}},
};

class PoleZeroPanel : public SvgPage, public ::testing::WithParamInterface<PoleZeroCase> {};

TEST_P(PoleZeroPanel, MarkersWithMultiplicities) {
    const PoleZeroCase &c = GetParam();
    plot::Figure figure;
    plot::Series s = biquad_series(c.name, 1.0);
    s.filter = c.filter;
    figure.series.push_back(s);
    const json page = parse_figure(figure, dir_);
    const json &p = panel(page, "poles and zeros");
    EXPECT_EQ(p["zero_count"], c.zeros);
    EXPECT_EQ(p["pole_count"], c.poles);
    EXPECT_EQ(p["multiplicities"].get<std::vector<int>>(), c.multiplicities);
    EXPECT_EQ(p["root_groups"].get<std::vector<std::string>>(), std::vector<std::string>{c.name});
    // One marker per distinct place: the markers and their multiplicities add up to the roots.
    int marked = static_cast<int>(p["zeros"].size() + p["poles"].size());
    for (int m : c.multiplicities)
        marked += m - 1;
    EXPECT_EQ(marked, c.zeros + c.poles);
}

INSTANTIATE_TEST_SUITE_P(Plot, PoleZeroPanel, ::testing::ValuesIn(kPoleZeroCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SvgPage, NoPoleZeroPanelWithoutAKnownFilter) {
    plot::Figure figure;
    figure.series.push_back(biquad_series("buttertest_double", 1.0));
    const json page = parse_figure(figure, dir_);
    EXPECT_EQ(panel_views(page), (std::vector<std::string>{"magnitude response", "step response"}));
}

// ---------------------------------------------------------------------------------------
// vantro --plot: several messages, titles from the dictionaries, the plot options.

// A 63-tap low-pass FIR (windowed sinc, cut-off 0.3 of Nyquist, Hamming window), as a
// coefficient-form dictionary.
std::string fir_dictionary() {
    std::string numbers;
    for (int k = 0; k < 63; ++k) {
        const double t = k - 31.0;
        const double h = (t == 0 ? 0.3 : std::sin(0.3 * M_PI * t) / (M_PI * t)) *
                         (0.54 - 0.46 * std::cos(2 * M_PI * k / 62));
        numbers += (k ? ", " : "") + std::to_string(h);
    }
    return "{\"schema\": \"tapsmith\", \"response\": \"window\", \"topology\": \"lowpass\", "
           "\"numerator\": [" +
           numbers + "], \"denominator\": [1.0]}";
}

TEST_F(VantroPlot, SeveralMessagesAreOverlaidWithTitlesFromTheDictionaries) {
    const fs::path fir = dir_.path() / "fir.json", svg = dir_.path() / "two.svg";
    std::ofstream(fir) << fir_dictionary();
    const CommandResult r =
        vantro("--format none --dict f=" + quote(fir.string()) + " --plot " + quote(svg.string()) +
               " 'dictionary f' 'numpoints 256' 'list 1 0 0 -0.5 0' buttertest_double");
    ASSERT_EQ(r.status, 0) << stderr_text();
    const json page = parse_file(svg);
    // "numpoints 256" sends no list: three series.
    EXPECT_EQ(page["legend"].get<std::vector<std::string>>(),
              (std::vector<std::string>{"dictionary f", "list 1 0 0 -0.5 0", "buttertest_double"}));
    EXPECT_EQ(page["title"], "respscope: 3 filters: Window low-pass, order 62 (coefficients); "
                             "biquad b0 b1 b2 a1 a2 = 1 0 0 -0.5 0; buttertest_double");
    const json &pz = panel(page, "poles and zeros");
    EXPECT_EQ(pz["root_groups"].get<std::vector<std::string>>(),
              (std::vector<std::string>{"dictionary f", "list 1 0 0 -0.5 0"}));
    EXPECT_EQ(pz["pole_count"], 63); // 62 at the origin and the biquad's one
    EXPECT_EQ(panel(page, "magnitude response")["curves"].size(), 3u);
    EXPECT_EQ(panel(page, "magnitude response")["curves"][0]["vertices"], 512);
    EXPECT_EQ(panel(page, "magnitude response")["curves"][1]["vertices"], 256);
}

TEST_F(VantroPlot, PlotOptionsReachThePage) {
    const fs::path svg = dir_.path() / "options.svg";
    const CommandResult r = vantro("--format none --db-range -90:10 --time-span 40 --fs 8000 "
                                   "--log-freq --delay-range 0:50 --plot " +
                                   quote(svg.string()) + " buttertest_double");
    ASSERT_EQ(r.status, 0) << stderr_text();
    const json page = parse_file(svg);
    const std::vector<double> db = tick_values(panel(page, "magnitude response"), "y_ticks");
    EXPECT_GE(db.front(), -90);
    EXPECT_LE(db.back(), 10);
    EXPECT_EQ(panel(page, "magnitude response")["labels"][0], "frequency (Hz), logarithmic");
    EXPECT_EQ(tick_values(panel(page, "magnitude response"), "x_ticks").back(), 1000);
    EXPECT_EQ(panel(page, "step response")["labels"][0], "time (s)");
    EXPECT_LE(tick_values(panel(page, "step response"), "x_ticks").back(), 39.0 / 8000);
    EXPECT_LE(tick_values(panel(page, "group delay"), "y_ticks").back(), 50);
}

// ---------------------------------------------------------------------------------------
// In the browser: the detail a designer needs is visible as pixels.

// Plot area of a panel in page pixels: left, top, right, bottom (inside the frame).
std::array<int, 4> plot_area_of(const json &p) {
    const double x = p["origin"][0], y = p["origin"][1];
    return {static_cast<int>(x) + plot::kPlotLeft + 1, static_cast<int>(y) + plot::kPlotTop + 1,
            static_cast<int>(x) + plot::kPlotLeft + plot::kPlotAreaWidth - 1,
            static_cast<int>(y) + plot::kPlotTop + plot::kPlotAreaHeight - 1};
}

class DesignerViews : public HeadlessChromium {
protected:
    void SetUp() override {
        HeadlessChromium::SetUp();
        if (IsSkipped())
            return;
        if (std::string(PLOT_VANTRO).empty())
            GTEST_SKIP() << "vantro is not part of this build";
    }
    // Runs vantro with the arguments and screenshots its page; the page's summary in *page.
    fs::path draw(const std::string &args, const std::string &name, json *page) {
        const fs::path svg = dir_.path() / (name + ".svg"), png = dir_.path() / (name + ".png");
        const CommandResult r = run(quote(PLOT_VANTRO) + " --format none --plot " +
                                    quote(svg.string()) + " " + args + " 2>/dev/null");
        EXPECT_EQ(r.status, 0) << args;
        *page = parse_file(svg);
        EXPECT_TRUE(screenshot(svg, *page, png)) << "chromium failed";
        return png;
    }
    std::string series_colour(size_t k) const { return std::string(plot::kSeriesColours[k] + 1); }
};

// A Chebyshev type I low-pass with 0.5 dB ripple: in the passband detail the ripple spans at
// least 20 pixels, as drawn.
TEST_F(DesignerViews, PassbandRippleOfHalfADecibelSpansTwentyPixels) {
    if (std::string(PLOT_DESIGN).empty())
        GTEST_SKIP() << "respscope-design is not built";
    const fs::path design = dir_.path() / "cheby1.json";
    ASSERT_EQ(run(quote(PLOT_DESIGN) +
                  " --family chebyshev-1 --band lowpass --order 5 "
                  "--ripple 0.5 --freq 0.3 > " +
                  quote(design.string()))
                  .status,
              0);
    json page;
    const fs::path png =
        draw("--args '@numpoints 1024' --dict c=" + quote(design.string()) + " 'dictionary c'",
             "cheby1", &page);
    // The design tool writes all three forms; the object reads the sections.
    EXPECT_EQ(page["heading"], "Chebyshev type I low-pass, order 5 (second-order sections)");
    const std::array<int, 4> area = plot_area_of(detail_panel(page));
    const auto columns = curve_pixels(png, series_colour(0), area[0], area[1], area[2], area[3]);
    ASSERT_GT(columns.size(), 100u);
    // The ripple: rows of the curve in the columns before the passband edge, where the
    // response falls away (the last tenth of the detail).
    const int edge = area[0] + (area[2] - area[0]) * 8 / 10;
    int top = 100000, bottom = -1;
    for (const auto &c : columns)
        if (c.first < edge) {
            top = std::min(top, c.second.first);
            bottom = std::max(bottom, c.second.second);
        }
    constexpr int kRipplePixels = 20;
    EXPECT_GE(bottom - top, kRipplePixels) << "0.5 dB ripple drawn over " << bottom - top << " px";
    // ... and stays in the upper part of the detail, which reaches 3 dB down.
    EXPECT_LT(bottom, area[1] + (area[3] - area[1]) / 2);
}

// A 63-tap FIR: the time panels end soon after the last tap, so its impulse response fills
// most of the panel's width; its delay of 31 samples is drawn as a flat line.
TEST_F(DesignerViews, FirFillsTheTimePanelsAndItsDelayIsFlat) {
    const fs::path fir = dir_.path() / "fir.json";
    std::ofstream(fir) << fir_dictionary();
    json page;
    const fs::path png = draw("--dict f=" + quote(fir.string()) + " 'dictionary f'", "fir", &page);
    const json &impulse = panel(page, "impulse response");
    std::array<int, 4> area = plot_area_of(impulse);
    auto columns = curve_pixels(png, series_colour(0), area[0], area[1], area[2], area[3]);
    // The baseline (0) row: where the curve sits in its last columns.
    ASSERT_FALSE(columns.empty());
    const int baseline = columns.rbegin()->second.first;
    int last_excursion = area[0];
    for (const auto &c : columns)
        if (std::abs(c.second.first - baseline) > 3 || std::abs(c.second.second - baseline) > 3)
            last_excursion = c.first;
    const double filled = static_cast<double>(last_excursion - area[0]) / (area[2] - area[0]);
    EXPECT_GT(filled, 0.6) << "the taps fill " << filled * 100 << " % of the panel";
    EXPECT_LT(filled, 0.95) << "the settled tail shows at the end";
    // Group and phase delay: flat lines with short, distinct tick labels around 31.
    for (const char *view : {"group delay", "phase delay"}) {
        const json &p = panel(page, view);
        area = plot_area_of(p);
        columns = curve_pixels(png, series_colour(0), area[0], area[1], area[2], area[3]);
        ASSERT_GT(columns.size(), 300u) << view;
        int top = 100000, bottom = -1;
        for (const auto &c : columns) {
            top = std::min(top, c.second.first);
            bottom = std::max(bottom, c.second.second);
        }
        EXPECT_LE(bottom - top, 3) << view << " is not drawn flat";
        const std::vector<std::string> ticks = p["y_ticks"];
        EXPECT_EQ(std::set<std::string>(ticks.begin(), ticks.end()).size(), ticks.size()) << view;
        for (const std::string &t : ticks)
            EXPECT_LE(t.size(), 4u) << view << ": " << t;
        const std::vector<double> values = tick_values(p, "y_ticks");
        EXPECT_LT(values.front(), 31);
        EXPECT_GT(values.back(), 31);
        EXPECT_EQ(p["clipped"], 0) << view;
    }
}

// The test filter: its group delay's rounding-noise spikes near Nyquist are clipped and marked,
// so that the delay peak near the cut-off fills a good part of the panel's height.
TEST_F(DesignerViews, TestFilterDelayIsScaledToTheResponseNotItsNoise) {
    json page;
    const fs::path png = draw("buttertest_double", "test", &page);
    const json &p = panel(page, "group delay");
    EXPECT_GT(p["clipped"].get<int>(), 0);
    const std::vector<double> ticks = tick_values(p, "y_ticks");
    EXPECT_LT(ticks.back(), 100);
    const std::array<int, 4> area = plot_area_of(p);
    // Columns of the first 80 % of the band: the response, not the noise.
    const int right = area[0] + (area[2] - area[0]) * 8 / 10;
    const auto columns = curve_pixels(png, series_colour(0), area[0], area[1], right, area[3]);
    int top = 100000, bottom = -1;
    for (const auto &c : columns) {
        top = std::min(top, c.second.first);
        bottom = std::max(bottom, c.second.second);
    }
    EXPECT_GT(bottom - top, (area[3] - area[1]) / 2) << "the delay peak is squashed";
}

// Every form's poles and zeros show as markers in the series colour inside the panel.
TEST_F(DesignerViews, PoleZeroMarkersAreDrawnForEachForm) {
    const fs::path zpk = dir_.path() / "zpk.json", sos = dir_.path() / "sos.json";
    std::ofstream(zpk) << "{\"schema\": \"tapsmith\", \"gain\": 0.25, \"zeroes\": [-1, 0, -1, 0],"
                          " \"poles\": [0.5, 0.5, 0.5, -0.5]}";
    std::ofstream(sos) << "{\"schema\": \"tapsmith\", \"numerator\": [1, 2, 1], \"denominator\": "
                          "[1, -0.9, 0.25], \"sos\": [1, 2, 1, -0.9, 0.25]}";
    const std::string forms[] = {
        "--dict z=" + quote(zpk.string()) + " 'dictionary z'",
        "--dict s=" + quote(sos.string()) + " 'dictionary s'",
        "'list 0.2 0.4 0.2 -0.6 0.2'",
    };
    int k = 0;
    for (const std::string &args : forms) {
        json page;
        const fs::path png = draw(args, "pz" + std::to_string(k++), &page);
        const json &p = panel(page, "poles and zeros");
        EXPECT_EQ(p["pole_count"], 2) << args;
        EXPECT_EQ(p["zero_count"], 2) << args;
        const std::array<int, 4> area = plot_area_of(p);
        const auto columns =
            curve_pixels(png, series_colour(0), area[0], area[1], area[2], area[3]);
        EXPECT_GE(columns.size(), 8u) << args << ": no markers to be seen";
    }
}

// Tick labels never run into headings, axis labels or notes, nor into each other, and the
// page fits a 1400 x 1000 window, with all seven panels and the legend.
TEST_F(DesignerViews, TextsDoNotCollideAndThePageFitsTheWindow) {
    const fs::path fir = dir_.path() / "fir.json";
    std::ofstream(fir) << fir_dictionary();
    const fs::path svg = dir_.path() / "texts.svg";
    ASSERT_EQ(run(quote(PLOT_VANTRO) + " --format none --dict f=" + quote(fir.string()) +
                  " --plot " + quote(svg.string()) +
                  " 'dictionary f' buttertest_double 'list 1 0 0 -0.5 0' 2>/dev/null")
                  .status,
              0);
    const json page = parse_file(svg);
    EXPECT_LE(page["width"].get<double>(), 1400);
    EXPECT_LE(page["height"].get<double>(), 1000);
    EXPECT_EQ(page["panels"].size(), 8u); // six views, the passband detail, poles and zeros
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    const json result = in_browser(text.str(), R"(
out = {overlaps: [], texts: 0};
for (const g of document.querySelectorAll('svg g.panel, svg g.legend')) {
  const boxes = [];
  for (const t of g.querySelectorAll('text')) {
    const r = t.getBoundingClientRect();
    if (r.width > 0) boxes.push({cls: t.getAttribute('class'), text: t.textContent, r: r});
  }
  out.texts += boxes.length;
  for (let i = 0; i < boxes.length; ++i)
    for (let j = 0; j < i; ++j) {
      const a = boxes[i].r, b = boxes[j].r;
      if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
        out.overlaps.push(g.dataset.view + ': "' + boxes[i].text + '" / "' + boxes[j].text + '"');
    }
}
const svg = document.querySelector('svg').getBoundingClientRect();
out.width = svg.width; out.height = svg.height;)");
    ASSERT_FALSE(result.is_null()) << "chromium gave no result";
    EXPECT_GT(result["texts"].get<int>(), 100);
    EXPECT_TRUE(result["overlaps"].empty()) << result["overlaps"].dump(1);
    EXPECT_LE(result["width"].get<double>(), 1400);
    EXPECT_LE(result["height"].get<double>(), 1000);
}

} // namespace
