// Checks of the figures against scipy's, computed on dense grids by measure_reference.py, over
// designs of every IIR family and band and FIR filters; and the refusals of bad masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "measure.h"
#include "measure_reference.h"
#include "step.h"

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

// The step run over all kStepSamples, sample by sample (each section over the whole signal in
// turn), and its figures by their definitions: what the figures' shortcuts (sections run
// together, a repeating state standing for the rest) must reproduce exactly, as they compute
// the same operations in the same order.
std::optional<rm::StepFigures> whole_run_step_figures(const rm::Form &form, double final_value) {
    std::vector<double> y(static_cast<size_t>(rm::kStepSamples), 1.0);
    const auto feedback = [&](const std::vector<double> &b, const std::vector<double> &a) {
        const std::vector<double> x = y;
        for (size_t n = 0; n < y.size(); ++n) {
            double acc = 0;
            for (size_t k = 0; k < b.size() && k <= n; ++k) {
                acc += b[k] * x[n - k];
            }
            for (size_t k = 1; k < a.size() && k <= n; ++k) {
                acc -= a[k] * y[n - k];
            }
            y[n] = acc / a[0];
        }
    };
    if (form.kind == rm::Form::Kind::sections) {
        for (size_t s = 0; s + 5 <= form.sections.size(); s += 5) {
            const double *c = &form.sections[s];
            feedback({c[0], c[1], c[2]}, {1.0, c[3], c[4]});
        }
    } else {
        // The input's running sums through the feedback alone, as the figures run it.
        std::vector<double> sums(form.numerator.size());
        double total = 0;
        for (size_t k = 0; k < sums.size(); ++k) {
            sums[k] = total += form.numerator[k];
        }
        for (size_t n = 0; n < y.size(); ++n) {
            y[n] = sums[std::min(n, sums.size() - 1)];
        }
        feedback({1.0}, form.denominator);
    }
    const double sign = final_value < 0 ? -1 : 1, target = sign * final_value;
    for (double &v : y) {
        v *= sign;
    }
    long last_outside = -1;
    for (size_t n = 0; n < y.size(); ++n) {
        if (!(std::fabs(y[n] - target) <= 0.02 * target)) {
            last_outside = static_cast<long>(n);
        }
    }
    if (last_outside + 1 > rm::kStepSamples - rm::kSettledTail) {
        return std::nullopt;
    }
    const auto first_at = [&](double level) {
        return static_cast<long>(
            std::find_if(y.begin(), y.end(), [&](double v) { return v >= level; }) - y.begin());
    };
    rm::StepFigures f;
    f.final_value = final_value;
    f.overshoot_percent =
        std::max(0.0, (*std::max_element(y.begin(), y.end()) - target) / target * 100);
    f.rise_time = first_at(0.9 * target) - first_at(0.1 * target);
    f.settling_time = last_outside + 1;
    return f;
}

struct StepCase {
    const char *name;
    rm::Form form;
};

rm::Form sections(std::vector<double> values) {
    rm::Form f;
    f.kind = rm::Form::Kind::sections;
    f.sections = std::move(values);
    return f;
}

rm::Form coefficients(std::vector<double> numerator, std::vector<double> denominator) {
    rm::Form f;
    f.numerator = std::move(numerator);
    f.denominator = std::move(denominator);
    return f;
}

const StepCase kStepCases[] = {
    // An equaliser (peaking, low shelf, high shelf at 48 kHz) whose step ends in a cycle of four
    // samples in the last digit.
    {"equaliser_cycle",
     sections({1.0616237889328701, -1.8601148764443352, 0.814541945454859, -1.8601148764443352,
               0.8761657343877289, 0.9983849611749432, -1.9796478852333461, 0.9814056369721463,
               -1.9796184480158348, 0.9798200353646006, 1.35159306317152, -0.9937894096617224,
               0.35798280201986604, -0.4949608597258106, 0.21074731525547435})},
    // The same equaliser as coefficients.
    {"equaliser_coefficients",
     coefficients({1.4325659565017623, -6.403948315285337, 11.798018003293997, -11.567078763868912,
                   6.479462907241231, -2.0251881885999055, 0.28617004034393295},
                  {1.0, -4.33469418418598, 7.649568517238355, -7.107508623864998, 3.786268688719993,
                   -1.174555436195567, 0.18092335432256895})},
    // A Chebyshev type I lowpass of order 9, whose step comes to rest on one value.
    {"chebyshev1_order9_rest", sections({1.3367903870140515e-06,
                                         2.673580774028103e-06,
                                         1.3367903870140515e-06,
                                         -1.3893980220175457,
                                         0.9615968229885358,
                                         1.0,
                                         2.0,
                                         1.0,
                                         -1.4461076935688348,
                                         0.8899164678154594,
                                         1.0,
                                         2.0,
                                         1.0,
                                         -1.5722328216326495,
                                         0.8280914540752136,
                                         1.0,
                                         2.0,
                                         1.0,
                                         -1.69892692016019,
                                         0.7840001912186407,
                                         1.0,
                                         1.0,
                                         0.0,
                                         -0.8761781634381003,
                                         0.0})},
    // Poles at radius 0.999999: still ringing at the end, no step figures.
    {"slow_pole", sections({1e-6, 0, 0, -2 * 0.999999 * std::cos(0.01), 0.999998000001})},
    // A delay of two, then two sections of 0.5 (1 + z^-2): the step is 0, 0, 0.25, 0.25, 0.75,
    // 0.75, 1, ...: outputs that repeat while the state does not.
    {"delays_repeat_outputs", sections({0, 0, 1, 0, 0, 0.5, 0, 0.5, 0, 0, 0.5, 0, 0.5, 0, 0})},
    {"fir_taps", coefficients({0.25, -0.5, 1.5, 0.75, 0.125}, {2.0})},
};

void PrintTo(const StepCase &c, std::ostream *os) {
    *os << c.name;
}

class StepFiguresOf : public ::testing::TestWithParam<StepCase> {};

// At the final value, and at one the step never settles to (no figures).
TEST_P(StepFiguresOf, AreThoseOfTheWholeRun) {
    const rm::Form &form = GetParam().form;
    const double dc = rm::response_at(form, 0).real();
    for (const double final_value : {dc, 1.05 * dc}) {
        const std::optional<rm::StepFigures> ours = rm::step_figures(form, final_value);
        const std::optional<rm::StepFigures> whole = whole_run_step_figures(form, final_value);
        ASSERT_EQ(ours.has_value(), whole.has_value()) << final_value;
        if (!ours) {
            continue;
        }
        EXPECT_EQ(ours->overshoot_percent, whole->overshoot_percent);
        EXPECT_EQ(ours->rise_time, whole->rise_time);
        EXPECT_EQ(ours->settling_time, whole->settling_time);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, StepFiguresOf, ::testing::ValuesIn(kStepCases),
                         [](const auto &info) { return std::string(info.param.name); });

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
