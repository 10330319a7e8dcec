// Checks of the figures against scipy's, computed on dense grids by measure_reference.py, over
// designs of every IIR family and band and FIR filters; and the refusals of bad masks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "measure.h"
#include "measure_reference.h"

namespace {

namespace rm = respscope::measure;
using measure_reference::Case;

// What the figures promise: gains to 1e-6 dB, frequencies to 1e-7 of Nyquist, delays to 1e-6
// relative (of the largest delay in the band for the mean and extremes).
constexpr double kGainDb = 1e-6;
constexpr double kFrequency = 1e-7;
constexpr double kDelayRel = 1e-6;
constexpr double kPi = 3.141592653589793;

std::vector<rm::Complex> complexes(const std::vector<double> &interleaved) {
    std::vector<rm::Complex> out;
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        out.emplace_back(interleaved[i], interleaved[i + 1]);
    }
    return out;
}

rm::Form form_of(const Case &c) {
    rm::Form f;
    if (c.fir) {
        f.kind = rm::Form::Kind::coefficients;
        f.numerator = c.values;
        f.denominator = {1.0};
    } else {
        f.kind = rm::Form::Kind::sections;
        f.sections = c.values;
    }
    return f;
}

void expect_db(double ours, double reference, const char *what) {
    if (std::isinf(reference)) {
        EXPECT_TRUE(std::isinf(ours) || ours < -300) << what << ": " << ours;
    } else {
        EXPECT_NEAR(ours, reference, kGainDb) << what;
    }
}

class Figures : public ::testing::TestWithParam<Case> {};

TEST_P(Figures, AgreeWithTheDenseReference) {
    const Case &c = GetParam();
    const rm::Form form = form_of(c);
    std::optional<rm::Mask> mask;
    if (c.has_mask) {
        mask = rm::Mask{c.mask_pass, c.mask_stop, c.gpass, c.gstop};
    }
    const rm::Figures f = rm::measure(form, form, complexes(c.zeros), complexes(c.poles), mask);
    expect_db(f.dc_gain_db, c.dc_db, "dc gain");
    expect_db(f.nyquist_gain_db, c.nyquist_db, "nyquist gain");
    EXPECT_NEAR(f.peak_gain_db, c.peak_db, kGainDb);
    // Where the top is flat (maximally flat designs at DC, ripple crests) its place is known
    // only to where the magnitude still differs: the peak frequency is held to its level.
    EXPECT_NEAR(20 * std::log10(std::abs(rm::response_at(form, c.peak_frequency * kPi))), c.peak_db,
                kGainDb);
    ASSERT_EQ(f.edges_3db.size(), c.edges.size());
    for (size_t i = 0; i < c.edges.size(); ++i) {
        EXPECT_NEAR(f.edges_3db[i], c.edges[i], kFrequency) << "edge " << i;
    }
    ASSERT_EQ(f.group_delay_dc.has_value(), c.group_delay_dc.has_value());
    if (c.group_delay_dc) {
        EXPECT_NEAR(*f.group_delay_dc, *c.group_delay_dc, kDelayRel * std::fabs(*c.group_delay_dc));
    }
    ASSERT_TRUE(f.group_delay_passband.has_value());
    const double scale = kDelayRel * std::max(1.0, std::fabs(c.delay_max));
    EXPECT_NEAR(f.group_delay_passband->min, c.delay_min, scale);
    EXPECT_NEAR(f.group_delay_passband->max, c.delay_max, scale);
    EXPECT_NEAR(f.group_delay_passband->mean, c.delay_mean, scale);
    EXPECT_NEAR(f.max_pole_radius, c.max_pole_radius, 1e-12);
    EXPECT_TRUE(f.stable);
    EXPECT_EQ(f.linear_phase, c.fir);
    ASSERT_EQ(f.step.has_value(), c.has_step);
    if (c.has_step) {
        EXPECT_NEAR(f.step->final_value, c.step_final, 1e-12 * std::fabs(c.step_final));
        EXPECT_NEAR(f.step->overshoot_percent, c.overshoot_percent, 1e-8);
        EXPECT_EQ(f.step->rise_time, c.rise_time);
        EXPECT_EQ(f.step->settling_time, c.settling_time);
    }
    ASSERT_EQ(f.meets.has_value(), c.has_mask);
    if (c.has_mask) {
        EXPECT_NEAR(*f.worst_passband_loss_db, c.worst_loss_db, kGainDb);
        EXPECT_NEAR(*f.min_stopband_attenuation_db, c.min_attenuation_db, kGainDb);
        EXPECT_EQ(*f.meets, c.meets);
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, Figures, ::testing::ValuesIn(measure_reference::kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An unstable filter keeps its frequency figures and loses its step ones.
TEST(FiguresOf, AnUnstableFilterHasNoStepFigures) {
    rm::Form f;
    f.sections = {1, 0, 0, -1.5, 1.2};
    f.kind = rm::Form::Kind::sections;
    const double r = std::sqrt(1.2);
    const rm::Figures figures = rm::measure(
        f, f, {}, {std::polar(r, std::acos(0.75 / r)), std::polar(r, -std::acos(0.75 / r))}, {});
    EXPECT_FALSE(figures.stable);
    EXPECT_NEAR(figures.max_pole_radius, r, 1e-15);
    EXPECT_FALSE(figures.step.has_value());
    EXPECT_TRUE(std::isfinite(figures.peak_gain_db));
}

struct BadMask {
    const char *name;
    const char *text;
    const char *says;
};

const BadMask kBadMasks[] = {
    {"missing_gstop", "pass=0.2:stop=0.3:gpass=1", "gstop= is missing"},
    {"unknown_field", "pass=0.2:stop=0.3:gpass=1:gstop=40:x=1", "cannot read 'x=1'"},
    {"not_a_number", "pass=0.2:stop=abc:gpass=1:gstop=40", "cannot read 'stop=abc'"},
    {"edge_at_nyquist", "pass=0.2:stop=1:gpass=1:gstop=40", "strictly between 0"},
    {"edge_at_zero", "pass=0:stop=0.3:gpass=1:gstop=40", "strictly between 0"},
    {"decreasing", "pass=0.4,0.3:stop=0.2,0.5:gpass=1:gstop=40", "increasing"},
    {"mixed_counts", "pass=0.2,0.4:stop=0.5:gpass=1:gstop=40", "as many stop edges"},
    {"overlapping", "pass=0.2,0.4:stop=0.3,0.5:gpass=1:gstop=40", "outside the pass edges"},
    {"gstop_not_above", "pass=0.2:stop=0.3:gpass=3:gstop=3", "gstop must be above"},
    {"gpass_zero", "pass=0.2:stop=0.3:gpass=0:gstop=40", "gpass must be a positive"},
    {"twice", "pass=0.2:pass=0.2:stop=0.3:gpass=1:gstop=40", "cannot read 'pass=0.2'"},
    {"trailing_comma", "pass=0.2,:stop=0.3:gpass=1:gstop=40", "cannot read"},
};

class Masks : public ::testing::TestWithParam<BadMask> {};

TEST_P(Masks, AreRefusedWithOneLine) {
    std::string problem;
    EXPECT_FALSE(rm::parse_mask(GetParam().text, 0, &problem).has_value());
    EXPECT_NE(problem.find(GetParam().says), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    EXPECT_EQ(problem.rfind("--mask: ", 0), 0u) << problem;
}

INSTANTIATE_TEST_SUITE_P(Bad, Masks, ::testing::ValuesIn(kBadMasks),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Masks, EdgesInHertzWithARate) {
    std::string problem;
    const auto m =
        rm::parse_mask("stop=2000,8000:pass=3000,6000:gpass=1:gstop=40", 48000, &problem);
    ASSERT_TRUE(m.has_value()) << problem;
    EXPECT_DOUBLE_EQ(m->pass[0], 0.125);
    EXPECT_DOUBLE_EQ(m->stop[1], 1.0 / 3);
}

} // namespace
