// The sections' views called directly: the cascade's time views bit for bit the plain
// difference equation run section after section, and the frequency views bit for bit the
// coefficient form's evaluation of each section, multiplied and summed in section order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "respscope_views.h"
#include "support/expect_bits.h"

namespace {

using Values = std::vector<double>;
constexpr double kPi = 3.141592653589793;
// Exactly twice kPi as a double, so a remainder by kTwoPi is at most kPi in magnitude with no
// rounding slack.
constexpr double kTwoPi = 6.283185307179586;

using respscope::test::same_bits;

// Each section is five values in a row, b0, b1, b2, a1, a2, with a leading denominator coefficient
// of 1 left out. Callers rely on that stride of 5.
Values random_sections(std::mt19937_64 &rng, int sections) {
    std::uniform_real_distribution<double> coef(-1.0, 1.0), radius(0.2, 0.995), angle(0.0, kPi);
    Values sos;
    for (int s = 0; s < sections; ++s) {
        // Stable poles r e^(+-j theta): a1 = -2 r cos theta, a2 = r^2.
        const double r = radius(rng), t = angle(rng);
        // A braced list is evaluated left to right, so the three numerator draws keep a fixed
        // order for a given generator state. With r = 0.5 and t = 0 the last two values are -1 and
        // 0.25, a double pole at 0.5.
        sos.insert(sos.end(), {coef(rng), coef(rng), coef(rng), -2 * r * std::cos(t), r * r});
    }
    return sos;
}

// Still finite (the largest double is about 1.798e308), so the overflow arises in the outputs and
// not in the coefficients. The value also marks its case: the test compares poison with it.
constexpr double kOverflowing = 1.5e308;

struct TimeCase {
    const char *name;
    int sections;
    int points;
    double poison; // replaces the second section's b1 unless 0
};

const TimeCase kTimeCases[] = {
    {"one_section_0_points", 1, 0, 0.0},
    {"one_section_1_point", 1, 1, 0.0},
    {"two_sections_2_points", 2, 2, 0.0},
    {"three_sections_3_points", 3, 3, 0.0},
    {"ten_sections_4096_points", 10, 4096, 0.0},
    {"twelve_sections_777_points", 12, 777, 0.0},
    {"five_sections_2_points", 5, 2, 0.0},
    {"nine_sections_3_points", 9, 3, 0.0},
    {"seven_sections_500_points", 7, 500, 0.0},
    {"infinite_coefficient", 3, 64, std::numeric_limits<double>::infinity()},
    {"nan_coefficient", 3, 64, std::numeric_limits<double>::quiet_NaN()},
    // Sections run together only when all their coefficients are finite.
    {"infinite_coefficient_in_a_group", 6, 64, std::numeric_limits<double>::infinity()},
    {"nan_coefficient_in_a_group", 9, 64, std::numeric_limits<double>::quiet_NaN()},
    // Outputs that overflow to infinity and on to not-a-number, as computed.
    {"overflowing_outputs", 9, 300, kOverflowing},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const TimeCase &c, std::ostream *os) {
    *os << c.name;
}

class SectionsTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(SectionsTime, BitForBitTheDifferenceEquationSectionAfterSection) {
    const TimeCase &k = GetParam();
    // The seed depends on the section count alone, so cases with equal counts start from the same
    // coefficients and differ just in length and poison.
    std::mt19937_64 rng(1234 + k.sections);
    Values sos = random_sections(rng, k.sections);
    // A NaN compares unequal to 0, so the NaN cases pass this test too. Index 5 + 1 exists only
    // from two sections on.
    if (k.poison != 0.0 && k.sections >= 2)
        sos[5 + 1] = k.poison;
    // Index 5 + 3 is the second section's a1. With a2 = r * r below 1, the larger root of z^2 -
    // 2.5 z + a2 lies between about 2 and 2.5, so the output at least doubles per sample in the
    // long run and overflows well within 300 points.
    if (k.poison == kOverflowing)
        sos[5 + 3] = -2.5; // and a pole outside the unit circle
    const int n = k.points;
    for (bool step : {false, true}) {
        // The step input is all ones; the impulse input is zero except for its first sample, which
        // is set below if there is one.
        Values x(n, step ? 1.0 : 0.0), y(n, 0.0);
        if (n > 0)
            x[0] = 1.0;
        for (int s = 0; s < k.sections; ++s) {
            const double *v = sos.data() + 5 * s;
            const double a[3] = {1.0, v[3], v[4]};
            respscope_filter(v, 3, a, 3, x.data(), y.data(), n);
            // The output becomes the next section's input. It is copied, so y still holds the
            // whole cascade's response after the last section.
            x = y;
        }
        // Either view alone, and both at once (the two chains interleaved).
        Values alone(n, -7.0), both_impulse(n, -7.0), both_step(n, -7.0);
        // A null pointer leaves that response out. The outputs start at -7, so a sample that is
        // not written shows up as a mismatch.
        respscope_sections_time_views(sos.data(), k.sections, n, step ? nullptr : alone.data(),
                                      step ? alone.data() : nullptr);
        respscope_sections_time_views(sos.data(), k.sections, n, both_impulse.data(),
                                      both_step.data());
        // Makes sure the case still reaches non-finite values; otherwise a change to the random
        // coefficients could turn it into an ordinary one unnoticed.
        if (k.poison == kOverflowing) {
            bool overflowed = false;
            for (double v : y)
                overflowed = overflowed || !std::isfinite(v);
            EXPECT_TRUE(overflowed) << "the case overflows";
        }
        EXPECT_TRUE(same_bits(alone, y)) << (step ? "step" : "impulse");
        EXPECT_TRUE(same_bits(step ? both_step : both_impulse, y)) << (step ? "step" : "impulse");
    }
}

INSTANTIATE_TEST_SUITE_P(Views, SectionsTime, ::testing::ValuesIn(kTimeCases),
                         [](const ::testing::TestParamInfo<TimeCase> &info) {
                             // GoogleTest accepts only unique names of letters, digits and
                             // underscores here, which binds the names in kTimeCases.
                             return std::string(info.param.name);
                         });

// Every kernel path this build has and this processor runs.
std::vector<respscope_isa> isas() {
    std::vector<respscope_isa> out;
    // Casting the index relies on the enumerators running from 0 to kIsaCount - 1 without gaps.
    for (int i = 0; i < respscope::simd::kIsaCount; ++i)
        if (respscope_isa_available(static_cast<respscope_isa>(i)))
            out.push_back(static_cast<respscope_isa>(i));
    return out;
}

// One section in coefficient form: b = (b0, b1, b2), a = (1, a1, a2).
void coef_views(const double *v, const Values &omega, int32_t n, respscope_isa isa,
                Values &magnitude, Values &phi) {
    double b[3] = {v[0], v[1], v[2]}, a[3] = {1.0, v[3], v[4]};
    // Four runs of n doubles, the room the evaluation needs for its real and sine sums of
    // numerator and denominator.
    Values scratch(4 * static_cast<size_t>(n));
    magnitude.assign(n, 0.0);
    phi.assign(n, 0.0);
    respscope_coef_freq_views(b, 3, a, 3, omega.data(), n, scratch.data(), magnitude.data(),
                              phi.data(), isa);
}

TEST(SectionsFreq, EachSectionAsTheCoefficientFormInSectionOrder) {
    std::mt19937_64 rng(99);
    for (int sections : {1, 2, 7, 12}) {
        for (int32_t n : {1, 5, 256, 1001}) {
            const Values sos = random_sections(rng, sections);
            // One slot more than the grid: index n takes pi, while n stays the count passed on and
            // the length of each output.
            Values omega(static_cast<size_t>(n) + 1);
            respscope_grid(n, omega.data());
            omega[n] = kPi;
            for (respscope_isa isa : isas()) {
                Values want_mag(n, 0.0), want_phi(n, 0.0), mag, phi;
                for (int s = 0; s < sections; ++s) {
                    coef_views(sos.data() + 5 * s, omega, n, isa, mag, phi);
                    for (int32_t i = 0; i < n; ++i) {
                        // The first section is assigned, since multiplying into the initial zeros
                        // would give zero. For the phase, adding 0.0 would turn a -0.0 into +0.0
                        // and change the bits.
                        want_mag[i] = s == 0 ? mag[i] : want_mag[i] * mag[i];
                        want_phi[i] = s == 0 ? phi[i] : want_phi[i] + phi[i];
                    }
                }
                // Wrapped once, after the whole sum: wrapping after each section could round
                // differently and break the bit comparison. A sum of 4.0 becomes 4.0 - 6.283... =
                // -2.283...
                for (double &p : want_phi)
                    p = std::remainder(p, kTwoPi);
                Values got_mag(n), got_phi(n);
                respscope_sections_freq_views(sos.data(), sections, omega.data(), n, got_mag.data(),
                                              got_phi.data(), isa);
                EXPECT_TRUE(same_bits(got_mag, want_mag))
                    << sections << " " << n << " " << respscope::simd::isa_name(isa);
                EXPECT_TRUE(same_bits(got_phi, want_phi))
                    << sections << " " << n << " " << respscope::simd::isa_name(isa);
                for (double p : got_phi)
                    EXPECT_LE(std::fabs(p), kPi);
                // Either output alone gives the same values.
                Values only_mag(n), only_phi(n);
                respscope_sections_freq_views(sos.data(), sections, omega.data(), n,
                                              only_mag.data(), nullptr, isa);
                respscope_sections_freq_views(sos.data(), sections, omega.data(), n, nullptr,
                                              only_phi.data(), isa);
                EXPECT_TRUE(same_bits(only_mag, want_mag));
                EXPECT_TRUE(same_bits(only_phi, want_phi));
            }
        }
    }
}

} // namespace
