// The six views through the loaded module: the filters with known responses as tables, a
// one-point grid, and a pole on the unit circle.
#include <gtest/gtest.h>

#include <cmath>

#include "module_fixture.h"

using namespace object_test;

namespace {

constexpr double kPi = 3.141592653589793;
// Known responses are met to a few ulps of values of order 1..10 ("up to the last bits").
constexpr double kKnownTol = 1e-14;
// Delays divide a phase by a small angle; allow for the rounding of that phase.
constexpr double kDelayTol = 1e-12;

enum { MAG = 0, PHASE = 1, PDELAY = 2, GDELAY = 3, IMPULSE = 4, STEP = 5 };

struct ViewCase {
    const char *name;
    const char *list; // the "list" message
    int numpoints;
    int outlet;
    std::vector<double> expected;
    double tolerance;
};

// Failures name the case rather than dump its bytes.
void PrintTo(const ViewCase &c, std::ostream *os) {
    *os << c.name;
}

class KnownViews : public ::testing::TestWithParam<ViewCase> {};

TEST_P(KnownViews, Match) {
    const ViewCase &k = GetParam();
    Scope s(("@numpoints " + std::to_string(k.numpoints)).c_str());
    ASSERT_EQ(s.send(k.list), 0);
    const std::vector<double> got = s.list(k.outlet);
    ASSERT_EQ(got.size(), k.expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], k.expected[i], k.tolerance) << "index " << i;
}

std::vector<double> repeat(double v, size_t n) {
    return std::vector<double>(n, v);
}
std::vector<double> ramp(double step, size_t n) {
    std::vector<double> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(step * static_cast<double>(i));
    return out;
}

const ViewCase kViewCases[] = {
    {"mag_two_tap_average",
     "list 1 1 0 0 0",
     4,
     MAG,
     {2, 1.8477590650225735, 1.4142135623730951, 0.7653668647301797},
     kKnownTol},
    {"mag_pass_through", "list 1 0 0 0 0", 7, MAG, repeat(1.0, 7), kKnownTol},
    {"mag_dc_is_ratio_of_sums", "list 0.5 0.25 0.125 -0.5 0.25", 1, MAG, {0.875 / 0.75}, kKnownTol},
    {"phase_one_sample_delay",
     "list 0 1 0 0 0",
     4,
     PHASE,
     {0, -kPi / 4, -kPi / 2, -3 * kPi / 4},
     kKnownTol},
    {"pdelay_one_sample_delay", "list 0 1 0 0 0", 4, PDELAY, repeat(1.0, 4), kDelayTol},
    {"gdelay_one_sample_delay", "list 0 1 0 0 0", 4, GDELAY, repeat(1.0, 4), kDelayTol},
    {"phase_two_sample_delay_unwrapped", "list 0 0 1 0 0", 8, PHASE, ramp(-kPi / 4, 8), kKnownTol},
    {"pdelay_two_sample_delay", "list 0 0 1 0 0", 8, PDELAY, repeat(2.0, 8), kDelayTol},
    {"gdelay_two_sample_delay", "list 0 0 1 0 0", 8, GDELAY, repeat(2.0, 8), kDelayTol},
    {"phase_zero_on_circle_keeps_half_turn",
     "list 1 0 1 0 0",
     5,
     PHASE,
     {0, -0.2 * kPi, -0.4 * kPi, 0.4 * kPi, 0.2 * kPi},
     kKnownTol},
    {"pdelay_zero_on_circle_no_trace", "list 1 0 1 0 0", 5, PDELAY, repeat(1.0, 5), kDelayTol},
    {"gdelay_zero_on_circle_no_trace", "list 1 0 1 0 0", 5, GDELAY, repeat(1.0, 5), kDelayTol},
    {"impulse_one_pole", "list 1 0 0 -0.5 0", 5, IMPULSE, {1, 0.5, 0.25, 0.125, 0.0625}, 0.0},
    {"step_one_pole", "list 1 0 0 -0.5 0", 5, STEP, {1, 1.5, 1.75, 1.875, 1.9375}, 0.0},
    {"impulse_three_tap", "list 1 1 1 0 0", 5, IMPULSE, {1, 1, 1, 0, 0}, 0.0},
    {"step_three_tap", "list 1 1 1 0 0", 5, STEP, {1, 2, 3, 3, 3}, 0.0},
    {"impulse_single_point", "list 0.75 2 3 -0.5 0.1", 1, IMPULSE, {0.75}, 0.0},
    {"step_single_point", "list 0.75 2 3 -0.5 0.1", 1, STEP, {0.75}, 0.0},
    // One point: phi_0 = 0 at frequency 0 for a positive sum; the delays use omega_1 = pi and
    // take the phase there as phi_0, so both are 0.
    {"pdelay_single_point", "list 0 1 0 0 0", 1, PDELAY, {0.0}, 0.0},
    {"gdelay_single_point", "list 0 1 0 0 0", 1, GDELAY, {0.0}, 0.0},
    // A negative response at frequency 0 has phase pi there: phase delay -pi/pi = -1.
    {"phase_single_point_negative", "list -1 0 0 0 0", 1, PHASE, {-kPi}, 0.0},
    {"pdelay_single_point_negative", "list -1 0 0 0 0", 1, PDELAY, {1.0}, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Object, KnownViews, ::testing::ValuesIn(kViewCases),
                         [](const ::testing::TestParamInfo<ViewCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(ObjectViews, PhaseDelayAtZeroRepeatsNextPoint) {
    Scope s("@numpoints 32");
    s.send("list 0.5 0.25 0.125 -0.5 0.25");
    const std::vector<double> pd = s.list(PDELAY);
    EXPECT_EQ(pd[0], pd[1]);
}

TEST(ObjectViews, PoleOnTheCircleAtAGridPointGivesInfinity) {
    // a = [1, -1, 0]: a pole at z = 1, frequency 0 of the grid.
    Scope s("@numpoints 8");
    s.send("list 1 0 0 -1 0");
    const std::vector<double> mag = s.list(MAG);
    EXPECT_EQ(mag[0], INFINITY);
    for (size_t i = 1; i < mag.size(); ++i)
        EXPECT_TRUE(std::isfinite(mag[i])) << i;
    // The step response of an integrator grows: 1, 2, 3, ...
    EXPECT_EQ(s.list(STEP), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ObjectViews, UnstableFilterSentAsComputed) {
    Scope s("@numpoints 2000");
    s.send("list 1 0 0 -2 0"); // y[n] = x[n] + 2 y[n-1]
    const std::vector<double> h = s.list(IMPULSE);
    EXPECT_EQ(h[10], 1024.0);
    EXPECT_EQ(h[1023], std::ldexp(1.0, 1023));
    EXPECT_EQ(h[1024], INFINITY);
    // Two samples on, the zero a[2] multiplies the infinite sample: NaN, sent as computed.
    EXPECT_EQ(h[1025], INFINITY);
    EXPECT_TRUE(std::isnan(h[1026]));
}

TEST(ObjectViews, SinglePointListsForEveryView) {
    Scope s("@numpoints 1");
    s.send("list 0.5 0.25 0.125 -0.5 0.25");
    for (int outlet = 0; outlet < 6; ++outlet) {
        const std::vector<double> v = s.list(outlet);
        ASSERT_EQ(v.size(), 1u) << outlet;
        EXPECT_TRUE(std::isfinite(v[0])) << outlet;
    }
}

} // namespace
