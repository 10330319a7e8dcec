// Tests of the page's figures and masks: the mask's shaded areas against the requirement's
// edges and levels (as marked and as drawn on the panel's axes), the figures panel against
// what vantro --measure prints for the same filter, --mask over the requirements, the first
// filter's mask and figures only, and none for a filter that is not measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "page_support.h"
#include "panels.h"
#include "svg_plot.h"

namespace {

namespace plot = respscope::plot;
namespace measure = respscope::measure;
using namespace respscope::test;

using Edges = std::array<double, 2>;

// Pixels are written with one decimal.
constexpr double kPixelRounding = 0.05 + 1e-9;
// Edges given in Hz are turned into fractions of Nyquist and back: a few roundings each way.
constexpr double kRelTolHzRoundTrip = 8 * std::numeric_limits<double>::epsilon();

// A low-pass magnitude (a Butterworth of order 8 at 0.3) on n points.
std::vector<double> lowpass_magnitude(int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(1 / std::sqrt(1 + std::pow(i / (0.3 * n), 16)));
    return v;
}

plot::Series measured_series(const std::string &label, std::optional<measure::Mask> mask) {
    plot::Series s;
    s.label = label;
    s.outlets[0] = lowpass_magnitude(512);
    s.figures = plot::SeriesFigures{{{"dc_gain_db", "0", "dB", "0.0"}}, std::move(mask), false};
    return s;
}

// Where the panel's axis puts v, as a fraction of its width or height, kept inside.
double axis_fraction(double v, const std::vector<double> &range, bool logarithmic) {
    const double f = logarithmic ? (std::log10(v) - std::log10(range[0])) /
                                       (std::log10(range[1]) - std::log10(range[0]))
                                 : (v - range[0]) / (range[1] - range[0]);
    return std::clamp(std::isnan(f) ? 0.0 : f, 0.0, 1.0);
}

// The masks of a panel have the bands, edges and levels asked for, and shade from the level
// to the axis' bottom (passbands) or top (stopbands) between the edges, on the panel's axes.
void expect_masks(const json &p, const std::vector<Edges> &pass, const std::vector<Edges> &stop,
                  double gpass, double gstop, bool linear, bool log_frequency,
                  const std::string &where) {
    std::vector<std::pair<std::string, Edges>> expected;
    for (const Edges &e : pass)
        expected.push_back({"pass", e});
    for (const Edges &e : stop)
        expected.push_back({"stop", e});
    ASSERT_EQ(p["masks"].size(), expected.size()) << where << ": " << p["masks"].dump();
    EXPECT_TRUE(p["masks_beneath"].get<bool>()) << where << ": masks drawn over the curves";
    const std::vector<double> x_range = p["x_range"], y_range = p["y_range"];
    for (size_t k = 0; k < expected.size(); ++k) {
        const json &m = p["masks"][k];
        const bool is_pass = expected[k].first == "pass";
        const std::string at = where + " " + expected[k].first + std::to_string(k);
        EXPECT_EQ(m["band"], expected[k].first) << at;
        for (int e = 0; e < 2; ++e)
            EXPECT_NEAR(m["edges"][e].get<double>(), expected[k].second[e],
                        kRelTolHzRoundTrip * expected[k].second[e])
                << at;
        const double db = -(is_pass ? gpass : gstop);
        EXPECT_DOUBLE_EQ(m["level_db"].get<double>(), db) << at;
        const double level = linear ? std::pow(10.0, db / 20) : db;
        EXPECT_DOUBLE_EQ(m["level"].get<double>(), level) << at;
        // The shaded area on the axes the panel says it draws.
        const double x0 =
            plot::kPlotLeft +
            axis_fraction(expected[k].second[0], x_range, log_frequency) * plot::kPlotAreaWidth;
        const double x1 =
            plot::kPlotLeft +
            axis_fraction(expected[k].second[1], x_range, log_frequency) * plot::kPlotAreaWidth;
        const double bottom = plot::kPlotTop + plot::kPlotAreaHeight;
        const double level_y =
            bottom - axis_fraction(level, y_range, false) * plot::kPlotAreaHeight;
        const double y0 = is_pass ? level_y : plot::kPlotTop, y1 = is_pass ? bottom : level_y;
        if (x1 - x0 < kPixelRounding || y1 - y0 < kPixelRounding) {
            EXPECT_TRUE(m["area"].is_null()) << at << ": nothing of it is inside the axes";
            continue;
        }
        ASSERT_FALSE(m["area"].is_null()) << at;
        const std::vector<double> area = m["area"];
        EXPECT_NEAR(area[0], x0, kPixelRounding) << at;
        EXPECT_NEAR(area[0] + area[2], x1, 2 * kPixelRounding) << at;
        EXPECT_NEAR(area[1], y0, kPixelRounding) << at;
        EXPECT_NEAR(area[1] + area[3], y1, 2 * kPixelRounding) << at;
    }
}

// ---------------------------------------------------------------------------------------
// In process: the first series' mask and figures only, none without them, the layout.

TEST_F(SvgPage, OnlyTheFirstFiltersMaskAndFigures) {
    const measure::Mask first{{0.2}, {0.3}, 1, 40}, second{{0.25}, {0.35}, 2, 60};
    plot::Figure figure;
    figure.series.push_back(measured_series("dictionary a", first));
    figure.series.push_back(measured_series("dictionary b", second));
    const json page = parse_figure(figure, dir_);
    expect_masks(panel(page, "magnitude response"), {{0, 0.2}}, {{0.3, 1}}, 1, 40, false, false,
                 "magnitude");
    expect_masks(detail_panel(page), {{0, 0.2}}, {{0.3, 1}}, 1, 40, false, false, "detail");
    ASSERT_FALSE(page["figures"].is_null());
    EXPECT_EQ(page["figures"]["heading"], "Figures of dictionary a");
    const std::vector<std::string> notes = panel(page, "magnitude response")["notes"];
    EXPECT_NE(notes[0].find("the first filter's requirements"), std::string::npos) << notes[0];

    // The first series without figures: no mask and no panel, whatever the others have.
    figure.series[0].figures.reset();
    const json without = parse_figure(figure, dir_);
    EXPECT_TRUE(without["figures"].is_null());
    EXPECT_TRUE(panel(without, "magnitude response")["masks"].empty());
    EXPECT_TRUE(detail_panel(without)["masks"].empty());
    // Figures without a mask: the panel, no shading.
    figure.series[0] = measured_series("dictionary a", std::nullopt);
    const json unmasked = parse_figure(figure, dir_);
    EXPECT_FALSE(unmasked["figures"].is_null());
    EXPECT_TRUE(panel(unmasked, "magnitude response")["masks"].empty());
}

TEST_F(SvgPage, FiguresPanelShowsEachRowAndWhetherTheMaskIsMet) {
    const std::vector<measure::TextRow> rows = {
        {"edges_3db", "0.20302075507434833 0.40302075507434833 0.6030207550743483",
         "x pi rad/sample", "[0.20302075507434833,0.40302075507434833,0.6030207550743483]"},
        {"stable", "true", "", "true"},
        {"meets", "false", "", "false"},
    };
    plot::Figure figure;
    figure.series.push_back(measured_series("list", std::nullopt));
    figure.series[0].figures->rows = rows;
    json page = parse_figure(figure, dir_);
    ASSERT_FALSE(page["figures"].is_null());
    const json &shown = page["figures"]["rows"];
    ASSERT_EQ(shown.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(shown[k]["figure"], rows[k].name);
        EXPECT_EQ(shown[k]["value"], rows[k].json);
        EXPECT_EQ(shown[k]["name_text"], rows[k].name);
        EXPECT_EQ(shown[k]["unit_text"], rows[k].unit);
        std::string joined;
        for (const json &line : shown[k]["value_lines"])
            joined += (joined.empty() ? "" : " ") + line.get<std::string>();
        EXPECT_EQ(joined, rows[k].value) << "wrapped at the spaces only";
    }
    EXPECT_GT(shown[0]["value_lines"].size(), 1u) << "three edges do not fit one line";
    EXPECT_TRUE(shown[1]["verdict"].is_null());
    EXPECT_EQ(shown[2]["verdict"], "missed");

    // More rows than the panel holds: those that fit, then a line for the rest.
    figure.series[0].figures->rows.assign(40, measure::TextRow{"stable", "true", "", "true"});
    page = parse_figure(figure, dir_);
    const size_t fit = page["figures"]["rows"].size();
    EXPECT_GT(fit, 15u);
    EXPECT_LT(fit, 40u);
    ASSERT_EQ(page["figures"]["notes"].size(), 1u);
    EXPECT_NE(
        page["figures"]["notes"][0].get<std::string>().find(std::to_string(40 - fit) + " more"),
        std::string::npos);
}

// All views, the detail, poles and zeros and the figures take the nine cells: with several
// series the legend is a strip under the header, and the page still fits 1400 x 1000 with no
// two panels in one place.
TEST_F(SvgPage, FiguresPanelAndLegendFitThePage) {
    plot::Figure figure;
    for (const char *label : {"dictionary a", "dictionary b"}) {
        plot::Series s = measured_series(label, measure::Mask{{0.2}, {0.3}, 1, 40});
        for (int outlet = 1; outlet < 6; ++outlet)
            s.outlets[outlet] = std::vector<double>(512, 0.5);
        s.filter = plot::FilterInfo{};
        s.filter->from_list = true;
        s.filter->numerator = {1, 0, 0};
        s.filter->denominator = {1, -0.5, 0};
        figure.series.push_back(s);
    }
    for (size_t series : {2, 1}) {
        figure.series.resize(series);
        const json page = parse_figure(figure, dir_);
        EXPECT_LE(page["width"].get<double>(), 1400);
        EXPECT_LE(page["height"].get<double>(), 1000);
        EXPECT_EQ(page["panels"].size(), 8u);
        ASSERT_FALSE(page["figures"].is_null());
        EXPECT_EQ(page["legend_layout"], series == 1 ? json(nullptr) : json("strip"));
        std::vector<std::vector<double>> origins;
        origins.push_back(page["figures"]["origin"].get<std::vector<double>>());
        for (const json &p : page["panels"])
            origins.push_back(p["origin"].get<std::vector<double>>());
        std::sort(origins.begin(), origins.end());
        EXPECT_EQ(std::unique(origins.begin(), origins.end()), origins.end());
        EXPECT_LE(origins.back()[1] + plot::kPanelHeight, page["height"].get<double>());
    }
}

// respscope-design's description for the arguments, in `file`; false when it fails.
bool design_to(const std::string &args, const fs::path &file) {
    return run(quote(PLOT_DESIGN) + " " + args + " > " + quote(file.string()) + " 2>/dev/null")
               .status == 0;
}

// ---------------------------------------------------------------------------------------
// vantro --plot on designs from requirements: the mask is the requirement's, in the axis'
// units, on a decibel or linear axis, linear or logarithmic in frequency.

struct MaskCase {
    const char *name;
    std::string design;            // respscope-design's arguments
    std::string options;           // vantro's, besides --plot
    std::vector<Edges> pass, stop; // the bands, in the units of the frequency axis
    double gpass, gstop;           // gpass 0: none asked (a window design)
    bool linear, log_frequency;
};

void PrintTo(const MaskCase &c, std::ostream *os) {
    *os << c.name;
}

const MaskCase kMaskCases[] = {
    {"butterworth_lowpass",
     "--family butterworth --pass 0.2 --stop 0.3 --gpass 3 --gstop 40",
     "",
     {{0, 0.2}},
     {{0.3, 1}},
     3,
     40,
     false,
     false},
    {"chebyshev1_bandpass_hz_log",
     "--family chebyshev-1 --pass 6000 10000 --stop 4000 14000 --gpass 1 --gstop 40 --fs 48000",
     "--fs 48000 --log-freq",
     {{6000, 10000}},
     {{0, 4000}, {14000, 24000}},
     1,
     40,
     false,
     true},
    {"elliptic_bandstop_linear",
     "--family elliptic --pass 0.1 0.6 --stop 0.2 0.5 --gpass 0.5 --gstop 50",
     "--magnitude linear",
     {{0, 0.1}, {0.6, 1}},
     {{0.2, 0.5}},
     0.5,
     50,
     true,
     false},
    {"fir_highpass_hz",
     "--family fir --pass 0.5 --stop 0.4 --gstop 50",
     "--fs 8000",
     {{2000, 4000}},
     {{0, 1600}},
     0,
     50,
     false,
     false},
};

class VantroPlotMasks : public VantroPlot, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(VantroPlotMasks, RequirementsShadedAtTheirEdgesAndLevels) {
    const MaskCase &c = GetParam();
    if (std::string(PLOT_DESIGN).empty())
        GTEST_SKIP() << "respscope-design is not built";
    const fs::path design = dir_.path() / "design.json", svg = dir_.path() / "page.svg";
    ASSERT_TRUE(design_to(c.design, design));
    ASSERT_TRUE(json::parse(std::ifstream(design)).contains("requirements"));
    const CommandResult r =
        vantro("--format none " + c.options + " --dict f=" + quote(design.string()) + " --plot " +
               quote(svg.string()) + " 'dictionary f'");
    ASSERT_EQ(r.status, 0) << stderr_text();
    const json page = parse_file(svg);
    // A window design is asked no passband loss: the loss its passband deviation allows, a
    // deviation as large as the stopband's.
    const double gpass =
        c.gpass > 0 ? c.gpass : -20 * std::log10(1 - std::pow(10.0, -c.gstop / 20));
    expect_masks(panel(page, "magnitude response"), c.pass, c.stop, gpass, c.gstop, c.linear,
                 c.log_frequency, "magnitude");
    expect_masks(detail_panel(page), c.pass, c.stop, gpass, c.gstop, c.linear, false, "detail");
    // A design from requirements meets them.
    ASSERT_FALSE(page["figures"].is_null());
    const json &last = page["figures"]["rows"].back();
    EXPECT_EQ(last["figure"], "meets");
    EXPECT_EQ(last["value"], "true");
    EXPECT_EQ(last["verdict"], "met");
}

INSTANTIATE_TEST_SUITE_P(Plot, VantroPlotMasks, ::testing::ValuesIn(kMaskCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The figures panel holds what vantro --measure prints: each row's value as its JSON line
// has it, and name, value and unit as its table has them.

struct FiguresCase {
    const char *name;
    std::string options; // vantro's, for both runs
    std::string message;
};

void PrintTo(const FiguresCase &c, std::ostream *os) {
    *os << c.name;
}

const FiguresCase kFiguresCases[] = {
    {"requirements", "", "'dictionary f'"},
    {"requirements_in_hz", "--fs 48000", "'dictionary f'"},
    {"mask_option_missed", "--mask pass=0.2:stop=0.22:gpass=0.5:gstop=60", "'dictionary f'"},
    {"test_filter", "", "buttertest_double"},
    {"biquad_list_in_hz", "--fs 8000", "'list 0.2 0.4 0.2 -0.3 0.1'"},
};

class VantroPlotFigures : public VantroPlot, public ::testing::WithParamInterface<FiguresCase> {};

// The value the JSON line has for a table row's name: a figure, or an item of one ({min, max,
// mean}) named NAME_ITEM.
json measured_value(const json &measured, const std::string &name) {
    if (measured.contains(name))
        return measured[name];
    const size_t cut = name.rfind('_');
    return cut == std::string::npos ? json()
                                    : measured.value(name.substr(0, cut), json::object())
                                          .value(name.substr(cut + 1), json());
}

TEST_P(VantroPlotFigures, RowsAreWhatMeasurePrints) {
    const FiguresCase &c = GetParam();
    if (std::string(PLOT_DESIGN).empty())
        GTEST_SKIP() << "respscope-design is not built";
    const fs::path design = dir_.path() / "ell.json", svg = dir_.path() / "page.svg";
    ASSERT_TRUE(
        design_to("--family elliptic --pass 0.2 --stop 0.25 --gpass 0.5 --gstop 60", design));
    const std::string common = c.options + " --dict f=" + quote(design.string()) + " ";
    ASSERT_EQ(
        vantro("--format none --plot " + quote(svg.string()) + " " + common + c.message).status, 0)
        << stderr_text();
    const CommandResult line = vantro("--measure " + common + c.message);
    const CommandResult table = vantro("--measure --format table " + common + c.message);
    ASSERT_EQ(line.status, 0) << stderr_text();
    ASSERT_EQ(table.status, 0) << stderr_text();
    const json measured = json::parse(line.out)["measure"];
    std::vector<std::string> table_rows = lines_of(table.out);
    ASSERT_GT(table_rows.size(), 2u);
    table_rows.erase(table_rows.begin(), table_rows.begin() + 2); // the header and the message

    const json page = parse_file(svg);
    ASSERT_FALSE(page["figures"].is_null());
    const json &rows = page["figures"]["rows"];
    ASSERT_EQ(rows.size(), table_rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        const std::string name = rows[k]["figure"];
        EXPECT_EQ(json::parse(rows[k]["value"].get<std::string>()), measured_value(measured, name))
            << name;
        std::string shown = rows[k]["name_text"].get<std::string>() + ",";
        for (size_t i = 0; i < rows[k]["value_lines"].size(); ++i)
            shown += (i ? " " : "") + rows[k]["value_lines"][i].get<std::string>();
        EXPECT_EQ(shown + "," + rows[k]["unit_text"].get<std::string>(), table_rows[k]);
    }
    // Whether the mask is met shows as such; without a mask there is no such row.
    const json &last = rows.back();
    if (measured.contains("meets"))
        EXPECT_EQ(last["verdict"], measured["meets"].get<bool>() ? "met" : "missed");
    else
        EXPECT_NE(last["figure"], "meets");
}

INSTANTIATE_TEST_SUITE_P(Plot, VantroPlotFigures, ::testing::ValuesIn(kFiguresCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --mask takes the place of the requirements, edges in Hz with --fs: its mask is shaded, and a
// mask closer than the design's is missed.
TEST_F(VantroPlot, MaskOptionOverridesTheRequirements) {
    if (std::string(PLOT_DESIGN).empty())
        GTEST_SKIP() << "respscope-design is not built";
    const fs::path design = dir_.path() / "butter.json", svg = dir_.path() / "page.svg";
    ASSERT_TRUE(
        design_to("--family butterworth --pass 0.2 --stop 0.4 --gpass 3 --gstop 30", design));
    const CommandResult r =
        vantro("--format none --fs 8000 --mask pass=800:stop=1000:gpass=2:gstop=35 --dict f=" +
               quote(design.string()) + " --plot " + quote(svg.string()) + " 'dictionary f'");
    ASSERT_EQ(r.status, 0) << stderr_text();
    const json page = parse_file(svg);
    const json &magnitude = panel(page, "magnitude response");
    expect_masks(magnitude, {{0, 800}}, {{1000, 4000}}, 2, 35, false, false, "magnitude");
    EXPECT_NE(magnitude["notes"][0].get<std::string>().find("--mask"), std::string::npos);
    ASSERT_FALSE(page["figures"].is_null());
    EXPECT_EQ(page["figures"]["rows"].back()["verdict"], "missed");
}

// A filter vantro does not measure (an FIR longer than the root finder takes, with
// requirements and a --mask): its lists are drawn, with neither figures nor a mask.
TEST_F(VantroPlot, UnmeasuredFilterHasNoFiguresNorMask) {
    const fs::path fir = dir_.path() / "long.json", svg = dir_.path() / "page.svg";
    std::string taps;
    for (int k = 0; k < 5000; ++k)
        taps += std::string(k ? "," : "") + "0.0002"; // a moving average
    std::ofstream(fir) << "{\"schema\": \"tapsmith\", \"numerator\": [" << taps
                       << "], \"denominator\": [1], \"requirements\": {\"pass\": [0.2], "
                          "\"stop\": [0.3], \"gpass\": 1, \"gstop\": 40}}";
    const CommandResult r =
        vantro("--format none --connect 0 --mask pass=0.2:stop=0.3:gpass=1:gstop=40"
               " --dict f=" +
               quote(fir.string()) + " --plot " + quote(svg.string()) + " 'dictionary f'");
    ASSERT_EQ(r.status, 0) << stderr_text();
    const json page = parse_file(svg);
    EXPECT_EQ(panel(page, "magnitude response")["points"], 512);
    EXPECT_TRUE(page["figures"].is_null());
    for (const json &p : page["panels"])
        EXPECT_TRUE(p["masks"].empty()) << p["view"];
}

} // namespace
