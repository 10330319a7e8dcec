// The views' computations called directly: unwrapping against a step-by-step transcription,
// magnitude and phase against an independent complex evaluation, the two filter forms
// against each other, and the time responses against the frequency response.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "respscope_views.h"
#include "support/reference_response.h"

namespace {

using cplx = std::complex<double>;
namespace reference = respscope::test::reference;
using reference::Filter;
constexpr double kPi = 3.141592653589793;

// Shifts accumulate at most a few hundred steps of 2pi: each differs from the direct
// transcription's sequence of additions by a few ulps of the running value.
constexpr double kUnwrapTol = 1e-11;
// Independent evaluations of the same response (other summation, std::complex, expanded
// polynomials) agree to this relative error for the well-scaled filters used here.
constexpr double kEvalRelTol = 1e-12;

std::vector<double> grid(int32_t n) {
    std::vector<double> omega(static_cast<size_t>(n) + 1);
    respscope_grid(n, omega.data());
    omega[n] = kPi;
    return omega;
}

// A filter in coefficient form (zpk_count 0) or zeros-poles-gain form, over the caller's arrays.
struct Form {
    const double *num = nullptr;
    int64_t num_count = 0;
    const double *den = nullptr;
    int64_t den_count = 0;
    const double *zeros = nullptr;
    const double *poles = nullptr;
    int64_t zpk_count = 0;
    double gain = 0.0;
};

Form coef_filter(const std::vector<double> &b, const std::vector<double> &a) {
    Form f;
    f.num = b.data();
    f.num_count = static_cast<int64_t>(b.size());
    f.den = a.data();
    f.den_count = static_cast<int64_t>(a.size());
    return f;
}

// One view of the form's frequency evaluation: magnitude or raw phase (the other null).
void freq_view(const Form &f, const double *omega, int32_t n, double *magnitude, double *phi) {
    if (f.zpk_count > 0) {
        respscope_zpk_views(f.zeros, f.poles, f.zpk_count, f.gain, omega, n, magnitude, phi);
        return;
    }
    std::vector<double> scratch(4 * static_cast<size_t>(n));
    respscope_coef_freq_views(f.num, f.num_count, f.den, f.den_count, omega, n, scratch.data(),
                              magnitude, phi, respscope_isa_best());
}

// The magnitude on the grid of n points.
void magnitude_on_grid(const Form &f, int32_t n, double *magnitude) {
    freq_view(f, grid(n).data(), n, magnitude, nullptr);
}

// The raw phase at omega[0 .. n - 1].
void raw_phase(const Form &f, const double *omega, int32_t n, double *phi) {
    freq_view(f, omega, n, nullptr, phi);
}

// The two passes exactly as defined: every shift rewrites all later elements, O(N^2).
struct Direct {
    std::vector<double> phase, phase_delay, group_delay;
};
Direct direct_phase_views(std::vector<double> phi, const std::vector<double> &omega) {
    const size_t n = phi.size();
    Direct r;
    for (size_t i = 1; i < n; ++i) {
        const double d = phi[i] - phi[i - 1];
        if (d > kPi) {
            for (size_t j = i; j < n; ++j)
                phi[j] -= 2 * kPi;
        } else if (!(d >= -kPi)) {
            for (size_t j = i; j < n; ++j)
                phi[j] += 2 * kPi;
        }
    }
    r.phase = phi;
    r.phase_delay.assign(n, 0.0);
    r.group_delay.assign(n, 0.0);
    r.phase_delay[0] = -phi[1] / omega[1];
    for (size_t i = 1; i < n; ++i) {
        const double d = phi[i] - phi[i - 1];
        if (d > kPi / 2) {
            for (size_t j = i; j < n; ++j)
                phi[j] -= kPi;
        } else if (!(d >= -kPi / 2)) {
            for (size_t j = i; j < n; ++j)
                phi[j] += kPi;
        }
        r.phase_delay[i] = -phi[i] / omega[i];
    }
    r.group_delay[0] = (phi[0] - phi[1]) / (omega[1] - omega[0]);
    for (size_t i = 1; i < n; ++i)
        r.group_delay[i] = (phi[i - 1] - phi[i]) / (omega[i] - omega[i - 1]);
    return r;
}

void expect_near_or_same(double expected, double actual, double tol, const char *what, size_t i) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " at " << i;
        return;
    }
    EXPECT_NEAR(expected, actual, tol) << what << " at " << i;
}

TEST(PhaseViews, LinearPassesEqualDirectDefinition) {
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> raw(-2 * kPi, 2 * kPi);
    for (int32_t n : {2, 3, 17, 200, 1000}) {
        for (int trial = 0; trial < 5; ++trial) {
            std::vector<double> phi(n);
            for (auto &v : phi)
                v = raw(rng);
            if (trial == 4 && n > 3)
                phi[n / 2] = std::nan(""); // a difference that is not a number counts as below
            const auto omega = grid(n);
            const Direct expected = direct_phase_views(phi, omega);
            std::vector<double> phase(n), pd(n), gd(n);
            respscope_phase_views(omega.data(), phi.data(), n, phase.data(), pd.data(), gd.data());
            for (int32_t i = 0; i < n; ++i) {
                expect_near_or_same(expected.phase[i], phase[i], kUnwrapTol, "phase", i);
                // Delays divide by omega_i >= 0.5/N * 2pi, which scales the tolerance.
                const double delay_tol = kUnwrapTol * n;
                expect_near_or_same(expected.phase_delay[i], pd[i], delay_tol, "phase delay", i);
                expect_near_or_same(expected.group_delay[i], gd[i], delay_tol, "group delay", i);
            }
        }
    }
}

TEST(PhaseViews, JumpBeyondThreePiIsOnlyPartlyRemoved) {
    // Steps of 4pi: the first pass takes 2pi per index, leaving 2pi of each jump.
    const int32_t n = 4;
    std::vector<double> phi = {0.0, 4 * kPi - 0.5, 0.0, 0.0};
    const auto omega = grid(n);
    const Direct expected = direct_phase_views(phi, omega);
    std::vector<double> phase(n), pd(n), gd(n);
    respscope_phase_views(omega.data(), phi.data(), n, phase.data(), pd.data(), gd.data());
    EXPECT_NEAR(phase[1], 2 * kPi - 0.5, kUnwrapTol);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(expected.phase[i], phase[i], kUnwrapTol) << i;
}

TEST(PhaseViews, SinglePointUsesPiAsSecondGridPoint) {
    const int32_t n = 1;
    std::vector<double> phi = {-kPi};
    const auto omega = grid(n);
    ASSERT_EQ(omega[1], kPi);
    double phase = 0, pd = 0, gd = 0;
    respscope_phase_views(omega.data(), phi.data(), n, &phase, &pd, &gd);
    EXPECT_EQ(phase, -kPi);
    EXPECT_EQ(pd, 1.0); // -phi_0 / pi
    EXPECT_EQ(gd, 0.0);
}

TEST(Grid, StartsAtZeroAndStopsBelowHalfTheRate) {
    for (int32_t n : {1, 4, 512, 32767}) {
        const auto omega = grid(n);
        EXPECT_EQ(omega[0], 0.0);
        EXPECT_DOUBLE_EQ(omega[n - 1], (0.5 - 0.5 / n) * 2 * kPi);
        for (int32_t i = 1; i < n; ++i)
            ASSERT_LT(omega[i - 1], omega[i]);
    }
}

struct RandomFilter {
    std::vector<double> b, a;
};
RandomFilter random_filter(std::mt19937_64 &rng, int nb, int na) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    RandomFilter f;
    for (int k = 0; k < nb; ++k)
        f.b.push_back(u(rng));
    f.a.push_back(1.0);
    for (int k = 1; k < na; ++k)
        f.a.push_back(0.2 * u(rng)); // keeps |A| away from 0 on the circle
    return f;
}

TEST(Magnitude, CoefficientFormMatchesComplexEvaluation) {
    std::mt19937_64 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        RandomFilter f = random_filter(rng, 1 + trial % 7, 1 + (trial * 3) % 5);
        Form x = coef_filter(f.b, f.a);
        const int32_t n = 64;
        std::vector<double> mag(n), phi(n);
        magnitude_on_grid(x, n, mag.data());
        const auto omega = grid(n);
        raw_phase(x, omega.data(), n, phi.data());
        const Filter coefficients = Filter::coefficients(f.b, f.a);
        for (int32_t i = 0; i < n; ++i) {
            const cplx h = reference::frequency_response(coefficients, omega[i]);
            EXPECT_NEAR(mag[i], std::abs(h), kEvalRelTol * std::abs(h)) << trial << " " << i;
            // Raw phase is a difference of two angles: compare modulo 2pi.
            const double diff = std::remainder(phi[i] - std::arg(h), 2 * kPi);
            EXPECT_NEAR(diff, 0.0, 1e-10) << trial << " " << i;
        }
    }
}

// Coefficients of gain * prod (1 - r_k z^-1) for interleaved roots in conjugate pairs.
std::vector<double> expand(const std::vector<double> &roots, double gain) {
    std::vector<cplx> pairs;
    for (size_t k = 0; k + 1 < roots.size(); k += 2)
        pairs.emplace_back(roots[k], roots[k + 1]);
    std::vector<double> out = reference::expand(pairs);
    for (double &c : out)
        c *= gain;
    return out;
}

TEST(Magnitude, ZpkFormMatchesExpandedCoefficients) {
    std::vector<double> zeros = {-1.0, 0.0, 0.3, 0.7, 0.3, -0.7, 0.9, 0.0};
    std::vector<double> poles = {0.5, 0.2, 0.5, -0.2, -0.4, 0.0, 0.8, 0.0};
    const double gain = 0.37;
    Form z{};
    z.zeros = zeros.data();
    z.poles = poles.data();
    z.gain = gain;
    z.zpk_count = 5;
    std::vector<double> b = expand(zeros, gain), a = expand(poles, 1.0);
    Form c = coef_filter(b, a);

    const int32_t n = 100;
    std::vector<double> mz(n), mc(n), pz(n), pc(n);
    magnitude_on_grid(z, n, mz.data());
    magnitude_on_grid(c, n, mc.data());
    const auto omega = grid(n);
    raw_phase(z, omega.data(), n, pz.data());
    raw_phase(c, omega.data(), n, pc.data());
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(mz[i], mc[i], kEvalRelTol * 10 * mc[i]) << i;
        // zpk form: angle of prod (e - z_k) = angle of e^{j4w} prod(1 - z_k e^{-jw}); the
        // factors e^{j4w} cancel between numerator and denominator.
        EXPECT_NEAR(std::remainder(pz[i] - pc[i], 2 * kPi), 0.0, 1e-10) << i;
    }
}

// A negative gain is its modulus in the magnitude and a half-turn, -pi, in the raw phase.
TEST(Magnitude, ZpkFormNegativeGainIsModulusAndHalfTurn) {
    std::vector<double> zeros = {0.2, 0.0}, poles = {-0.3, 0.0};
    Form x{};
    x.zeros = zeros.data();
    x.poles = poles.data();
    x.zpk_count = 2;
    const int32_t n = 8;
    std::vector<double> pos(n), neg(n), ppos(n), pneg(n);
    const auto omega = grid(n);
    x.gain = 2.0;
    magnitude_on_grid(x, n, pos.data());
    raw_phase(x, omega.data(), n, ppos.data());
    x.gain = -2.0;
    magnitude_on_grid(x, n, neg.data());
    raw_phase(x, omega.data(), n, pneg.data());
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_GT(pos[i], 0.0);
        EXPECT_EQ(neg[i], pos[i]);
        EXPECT_EQ(pneg[i], ppos[i] - kPi);
    }
}

TEST(Magnitude, EmptyCoefficientArraysAreZero) {
    std::vector<double> b, a = {1.0, 0.5};
    Form x = coef_filter(b, a);
    const int32_t n = 4;
    std::vector<double> mag(n), phi(n);
    magnitude_on_grid(x, n, mag.data());
    const auto omega = grid(n);
    raw_phase(x, omega.data(), n, phi.data());
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(mag[i], 0.0);
        EXPECT_TRUE(std::isfinite(phi[i]));
    }
    std::vector<double> b1 = {1.0}, a0;
    Form y = coef_filter(b1, a0);
    magnitude_on_grid(y, n, mag.data());
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(mag[i], INFINITY) << "an empty denominator is 0";
}

TEST(Filter, ImpulseResponseTransformsToFrequencyResponse) {
    // A stable filter's impulse response decays below rounding within the run, so its DFT
    // on the grid is the frequency response.
    std::vector<double> b = {0.3, -0.2, 0.5}, a = {1.0, -0.6, 0.25};
    const int32_t len = 600;
    std::vector<double> x(len, 0.0), h(len);
    x[0] = 1.0;
    respscope_filter(b.data(), 3, a.data(), 3, x.data(), h.data(), len);
    Form f = coef_filter(b, a);
    const int32_t n = 32;
    std::vector<double> mag(n);
    magnitude_on_grid(f, n, mag.data());
    const auto omega = grid(n);
    const Filter fir = Filter::coefficients(h, {1.0});
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(std::abs(reference::frequency_response(fir, omega[i])), mag[i], 1e-12) << i;
}

TEST(Filter, StepIsRunningSumOfImpulse) {
    std::vector<double> b = {0.1, 0.4, 0.1, -0.2}, a = {1.0, -0.5, 0.1};
    const int32_t n = 50;
    std::vector<double> imp_in(n, 0.0), step_in(n, 1.0), h(n), s(n);
    imp_in[0] = 1.0;
    respscope_filter(b.data(), 4, a.data(), 3, imp_in.data(), h.data(), n);
    respscope_filter(b.data(), 4, a.data(), 3, step_in.data(), s.data(), n);
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        sum += h[i];
        EXPECT_NEAR(s[i], sum, 1e-13) << i;
    }
}

TEST(Filter, FeedbackIgnoresLeadingDenominatorCoefficient) {
    std::vector<double> b = {1.0, 2.0}, a = {7.0, 0.0};
    std::vector<double> x = {1.0, 0.0, 0.0}, y(3);
    respscope_filter(b.data(), 2, a.data(), 2, x.data(), y.data(), 3);
    EXPECT_EQ(y, (std::vector<double>{1.0, 2.0, 0.0}));
    respscope_filter(b.data(), 0, a.data(), 2, x.data(), y.data(), 3);
    EXPECT_EQ(y, (std::vector<double>{0.0, 0.0, 0.0})) << "an empty numerator gives zeros";
}

} // namespace
