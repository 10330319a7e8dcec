// State space to coefficients and to zeros-poles-gain: the round trip to the transfer function
// for random and designed systems (proper and strictly proper), the fixed cases, the fixed
// zeros of the Butterworth variant by band type, counts in doubles, and blocks released.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "respscope/ss2zpk.h"
#include "respscope/tzero.h"
#include "vantro/memory.h"
#include "zeros_eval.h"

namespace {

using filter_eval::cplx;
using filter_eval::Dense;
using filter_eval::StatespacePtr;

// zeros + poles + gain against C (sI - A)^-1 B + D away from poles and zeros: both sides are
// backward stable; multiple roots move individually but their products stay accurate.
constexpr double kRoundTripRelTol = 1e-9;
// The high-frequency gain of a prototype's realisation against the prototype's gain: the
// product of the deflated output entries, a few ulps per state.
constexpr double kGainRelTol = 1e-12;
// Fixed zeros at +-1 or e^(+-iw): cos and sin of one angle, one rounding each.
constexpr double kFixedZeroTol = 1e-15;

// No point lies on the real axis, the imaginary axis or the unit circle, where designs keep their
// fixed zeros. The round trip scales its tolerance by the expected magnitude, so a point on a zero
// would leave no room for rounding.
const cplx kPoints[] = {{0.2, 0.9}, {-0.4, 1.6}, {1.3, -0.2}, {0.05, -2.5}};

// The five outputs of ss2zpk, released with the host allocator.
struct Zpk {
    double *zeros = nullptr;
    double *poles = nullptr;
    // The counts start at -1 and the gain at NaN, values no conversion returns, so an output that
    // was never written fails its check instead of passing by luck.
    int64_t zeros_count = -1;
    int64_t poles_count = -1;
    double gain = NAN;
    ~Zpk() {
        sysmem_freeptr(zeros);
        sysmem_freeptr(poles);
    }
    std::vector<cplx> zero_list() const { return unpack(zeros, zeros_count); }
    std::vector<cplx> pole_list() const { return unpack(poles, poles_count); }
    // Turns interleaved real and imaginary parts into complex values. The count is in doubles: 6
    // gives k = 0, 2, 4 and so three values. A count of 0 or -1 never enters the loop, so the
    // pointer is not read then.
    static std::vector<cplx> unpack(const double *v, int64_t count) {
        std::vector<cplx> out;
        for (int64_t k = 0; k + 1 < count; k += 2) {
            out.push_back(cplx(v[k], v[k + 1]));
        }
        return out;
    }
};

// Takes the holder by reference so that the blocks land in the object whose destructor releases
// them.
void ss2zpk(const _statespace *ss, Zpk &out) {
    filtermath_ss2zpk(ss, &out.zeros, &out.zeros_count, &out.poles, &out.poles_count, &out.gain);
}

// Compares the response computed from A, B, C, D with the one rebuilt from zeros, poles and gain.
// A failed ASSERT returns from this helper alone, so the calling loops go on to their next system.
void expect_round_trip(const _statespace *ss, const std::string &what) {
    SCOPED_TRACE(what);
    Zpk z;
    ss2zpk(ss, z);
    const int32_t n = ss->a->rows;
    ASSERT_EQ(z.poles_count, 2 * n);
    for (const cplx &s : kPoints) {
        const cplx expected = filter_eval::ss_response(*ss, s);
        const cplx got = filter_eval::zpk_response(z.zero_list(), z.pole_list(), z.gain, s);
        // The error is relative to the expected response. A NaN on either side also fails, because
        // comparisons with NaN are false.
        EXPECT_LE(std::abs(got - expected), kRoundTripRelTol * std::abs(expected)) << "s=" << s;
    }
}

TEST(Ss2zpk, RoundTripRandomSystems) {
    std::mt19937_64 rng(17);
    for (int n = 1; n <= 12; ++n) {
        // As an entry scale, 1/sqrt(n) keeps the eigenvalues of a random matrix near magnitude 1
        // for each n, so the fixed sample points stay meaningful as the order grows.
        const Dense proper{zeros_eval::random_matrix(rng, n, n, 1.0 / std::sqrt(double(n))),
                           zeros_eval::random_matrix(rng, n, 1),
                           zeros_eval::random_matrix(rng, 1, n), -0.8};
        expect_round_trip(zeros_eval::make_statespace(proper).get(),
                          "proper n=" + std::to_string(n));
        // The relative degree cannot exceed the number of states, hence the cap: n = 2 runs lags 1
        // and 2. With lag = n no finite zero is left and the gain carries the whole numerator.
        for (int lag = 1; lag <= std::min(n, 3); ++lag) {
            expect_round_trip(
                zeros_eval::make_statespace(zeros_eval::random_lagged(rng, n, lag)).get(),
                "lag " + std::to_string(lag) + " n=" + std::to_string(n));
        }
    }
}

TEST(Ss2zpk, RoundTripDesigns) {
    using zeros_eval::Band;
    using zeros_eval::Family;
    for (Family f : {Family::butterworth, Family::cheby1, Family::cheby2}) {
        for (Band b : {Band::lowpass, Band::highpass, Band::bandpass, Band::bandstop}) {
            // Odd and even orders differ for type II, whose odd prototypes have one zero fewer
            // than poles. The band transforms double the states, so order 8 reaches 16.
            for (int order : {1, 2, 5, 8}) {
                for (bool digital : {false, true}) {
                    const StatespacePtr ss = zeros_eval::design(f, b, order, digital);
                    expect_round_trip(ss.get(), zeros_eval::design_name(f, b, order, digital));
                }
            }
        }
    }
}

TEST(Ss2zpk, ProperSystemGivesTzeroZerosAndD) {
    std::mt19937_64 rng(4);
    const Dense m{zeros_eval::random_matrix(rng, 3, 3), zeros_eval::random_matrix(rng, 3, 1),
                  zeros_eval::random_matrix(rng, 1, 3), 1.75};
    const StatespacePtr ss = zeros_eval::make_statespace(m);
    Zpk z;
    ss2zpk(ss.get(), z);
    EXPECT_EQ(z.poles_count, 6); // doubles, not values
    EXPECT_EQ(z.zeros_count, 6);
    // Exact, since a nonzero feedthrough is itself the gain and 1.75 has no rounding in binary.
    EXPECT_EQ(z.gain, 1.75);
    t_zpk direct;
    // The false asks for the zeros themselves; true would return polynomial coefficients in the
    // same list.
    filtermath_ss_tzero(ss.get(), &direct, false);
    const std::vector<cplx> zeros = z.zero_list();
    ASSERT_EQ(zeros.size(), direct.zeros.size());
    for (size_t k = 0; k < zeros.size(); ++k) {
        EXPECT_EQ(zeros[k], direct.zeros[k]) << k; // same values in the same order
    }
    // Poles in the solver's order.
    const Eigen::VectorXcd ev = Eigen::EigenSolver<Eigen::MatrixXd>(m.a, false).eigenvalues();
    const std::vector<cplx> poles = z.pole_list();
    for (Eigen::Index k = 0; k < ev.size(); ++k) {
        // Exact equality relies on the conversion running the same Eigen solver on an unmodified
        // A. Balancing or sorting there would change the last bits or the order and fail here.
        EXPECT_EQ(poles[static_cast<size_t>(k)], ev(k)) << k;
    }
}

TEST(Ss2zpk, StrictlyProperPrototype) {
    // Fifth-order type II prototype: four zeros, gain = high-frequency gain of the record.
    t_zpk *proto = nullptr;
    filtermath_cheby2ap(5, zeros_eval::kStopDb, &proto);
    const StatespacePtr ss = filter_eval::realise(*proto);
    Zpk z;
    ss2zpk(ss.get(), z);
    EXPECT_EQ(z.zeros_count, 8);
    EXPECT_EQ(z.poles_count, 10);
    // D is 0 for this system, so the gain cannot be read from it and has to come out of the zero
    // reduction.
    EXPECT_NEAR(z.gain, proto->gain, kGainRelTol * std::fabs(proto->gain));
    zpk_free(proto);
}

TEST(Ss2zpk, OrderZeroIsTheConstantD) {
    // A, B and C stay empty, which makes the system order 0; D alone is given a shape.
    StatespacePtr ss(statespace_new());
    matrix64_resize(ss->d, 1, 1);
    ss->d->data[0] = -2.5;
    Zpk z;
    ss2zpk(ss.get(), z);
    EXPECT_EQ(z.zeros_count, 0);
    EXPECT_EQ(z.poles_count, 0);
    EXPECT_EQ(z.gain, -2.5);
    EXPECT_NE(z.zeros, nullptr); // a valid block of 0 bytes
    EXPECT_NE(z.poles, nullptr);

    StatespacePtr empty(statespace_new()); // D without storage reads as 0
    Zpk e;
    ss2zpk(empty.get(), e);
    EXPECT_EQ(e.gain, 0.0);
}

TEST(Ss2coefs, FixedCaseAndUnusedArguments) {
    Eigen::MatrixXd a(2, 2);
    // The characteristic polynomial is s (s + 3) + 2 = s^2 + 3 s + 2, giving 1, 3, 2 with the
    // leading coefficient first. The count is n + 1 real coefficients, not doubled as for complex
    // lists.
    a << 0.0, 1.0, -2.0, -3.0;
    const StatespacePtr ss =
        zeros_eval::make_statespace(a, Eigen::VectorXd::Ones(2), Eigen::VectorXd::Ones(2), 0.0);
    double marker = 0.0;
    double *unused_array = &marker;
    int64_t unused_count = 77;
    double *coefs = nullptr;
    int64_t count = -1;
    filtermath_ss2coefs(ss.get(), &unused_array, &unused_count, &coefs, &count);
    EXPECT_EQ(unused_array, &marker);
    EXPECT_EQ(unused_count, 77);
    ASSERT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(coefs[0], 1.0);
    EXPECT_DOUBLE_EQ(coefs[1], 3.0);
    EXPECT_DOUBLE_EQ(coefs[2], 2.0);
    sysmem_freeptr(coefs);
    filtermath_ss2coefs(ss.get(), nullptr, nullptr, &coefs, &count); // unused may be null
    EXPECT_EQ(count, 3);
    sysmem_freeptr(coefs);
}

TEST(Ss2coefs, OrderZeroGivesOne) {
    StatespacePtr ss(statespace_new());
    double *coefs = nullptr;
    int64_t count = -1;
    filtermath_ss2coefs(ss.get(), nullptr, nullptr, &coefs, &count);
    // The characteristic polynomial of an empty A is the constant 1, so n + 1 = 1 coefficient
    // still comes back.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(coefs[0], 1.0);
    sysmem_freeptr(coefs);
}

// ---- Butterworth variant: zeros fixed by the band type ----

struct ButterCase {
    const char *name;
    const char *type;
    int order;
    double w0;
    std::vector<cplx> zeros;
};

std::vector<ButterCase> butter_cases() {
    // M_PI is rounded, so cos(M_PI / 2) is about 6e-17 rather than 0, well inside kFixedZeroTol.
    const cplx one(1.0, 0.0), minus(-1.0, 0.0), up(std::cos(M_PI / 2), 1.0),
        down(std::cos(M_PI / 2), -1.0);
    // Expected zeros, in output order. Band-pass splits them between +1 and -1, the odd one going
    // to -1: order 5 gives two and three. Band-stop alternates the conjugate pair, so order 3 ends
    // on an unpaired upper zero; w0 = 4 puts the pair at angle pi/2. Text that names no band type
    // is treated like low-pass.
    return {
        {"bandpass_odd5", "bandpass", 5, 0.0, {one, one, minus, minus, minus}},
        {"bandpass_one", "bandpass", 1, 0.0, {minus}},
        {"bandstop_w0_4", "bandstop", 4, 4.0, {up, down, up, down}},
        {"bandstop_odd3", "bandstop", 3, 4.0, {up, down, up}},
        {"highpass3", "highpass", 3, 0.0, {one, one, one}},
        {"lowpass3", "lowpass", 3, 0.0, {minus, minus, minus}},
        {"other_text", "butterworth", 2, 0.0, {minus, minus}},
        {"order0", "highpass", 0, 0.0, {}},
    };
}

TEST(Ss2zpkButterworth, ZerosByBandType) {
    std::mt19937_64 rng(2);
    for (const ButterCase &bc : butter_cases()) {
        SCOPED_TRACE(bc.name);
        // The random B, C and D give the system zeros of its own, so the check also shows that the
        // returned zeros follow the band type and not the matrices.
        const Dense m{zeros_eval::random_matrix(rng, bc.order, bc.order),
                      zeros_eval::random_matrix(rng, bc.order, 1),
                      zeros_eval::random_matrix(rng, 1, bc.order), 0.125};
        const StatespacePtr ss = zeros_eval::make_statespace(m);
        Zpk z;
        filtermath_ss2zpk_butterworth(ss.get(), gensym(bc.type), &z.zeros, &z.zeros_count, &z.poles,
                                      &z.poles_count, &z.gain, bc.w0);
        EXPECT_EQ(z.zeros_count, z.poles_count);
        EXPECT_EQ(z.poles_count, 2 * bc.order);
        EXPECT_EQ(z.gain, 0.125);
        const std::vector<cplx> zeros = z.zero_list();
        ASSERT_EQ(zeros.size(), bc.zeros.size());
        for (size_t k = 0; k < zeros.size(); ++k) {
            // Compared index by index, so the order of the zeros is part of what is tested.
            EXPECT_NEAR(zeros[k].real(), bc.zeros[k].real(), kFixedZeroTol) << k;
            EXPECT_NEAR(zeros[k].imag(), bc.zeros[k].imag(), kFixedZeroTol) << k;
        }
        // The poles are those of the general conversion.
        Zpk general;
        ss2zpk(ss.get(), general);
        EXPECT_EQ(general.pole_list(), z.pole_list());
    }
    // A null symbol is no band type either.
    const StatespacePtr ss = zeros_eval::make_statespace(
        Eigen::MatrixXd::Identity(2, 2), Eigen::VectorXd::Ones(2), Eigen::VectorXd::Ones(2), 1.0);
    Zpk z;
    filtermath_ss2zpk_butterworth(ss.get(), nullptr, &z.zeros, &z.zeros_count, &z.poles,
                                  &z.poles_count, &z.gain, 1.0);
    EXPECT_EQ(z.zero_list(), (std::vector<cplx>{{-1.0, 0.0}, {-1.0, 0.0}}));
}

TEST(Ss2zpk, NoBlocksLeftAfterFreeingOutputs) {
    std::mt19937_64 rng(6);
    const StatespacePtr proper = zeros_eval::make_statespace(
        Dense{zeros_eval::random_matrix(rng, 4, 4), zeros_eval::random_matrix(rng, 4, 1),
              zeros_eval::random_matrix(rng, 1, 4), 1.0});
    const StatespacePtr lagged = zeros_eval::make_statespace(zeros_eval::random_lagged(rng, 4, 2));
    // Taken after both records exist, so that their own blocks are part of the baseline.
    const long before = sysmem_live_blocks();
    for (const StatespacePtr *ss : {&proper, &lagged}) {
        {
            // The inner scope makes the destructor release both blocks before the next conversion
            // is counted.
            Zpk z;
            ss2zpk(ss->get(), z);
            EXPECT_EQ(sysmem_live_blocks(), before + 2); // the two output blocks only
        }
        {
            Zpk z;
            filtermath_ss2zpk_butterworth(ss->get(), gensym("bandstop"), &z.zeros, &z.zeros_count,
                                          &z.poles, &z.poles_count, &z.gain, 1.0);
            EXPECT_EQ(sysmem_live_blocks(), before + 2);
        }
        double *coefs = nullptr;
        int64_t count = 0;
        filtermath_ss2coefs(ss->get(), nullptr, nullptr, &coefs, &count);
        EXPECT_EQ(sysmem_live_blocks(), before + 1);
        // Released on each pass; otherwise the second system would start one block above the
        // baseline and its counts would fail.
        sysmem_freeptr(coefs);
    }
    EXPECT_EQ(sysmem_live_blocks(), before);
}

} // namespace
