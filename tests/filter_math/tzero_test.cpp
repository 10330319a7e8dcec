// Transmission zeros: the fixed small cases, the zeros of random and designed systems against
// the roots of an independently obtained numerator, the reduction for |D| below the tolerance
// (termination, layout, untouched S otherwise, several inputs and outputs), the reflection
// vector, and the records left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "respscope/tzero.h"
#include "vantro/memory.h"
#include "zeros_eval.h"

namespace {

using filter_eval::cplx;
using filter_eval::Dense;
using filter_eval::StatespacePtr;
using zeros_eval::make_statespace;

// Zeros against the roots of the independent numerator: both come from eigenvalue problems of
// size <= 20 whose simple eigenvalues are accurate to ~1e-13 of the system's scale.
constexpr double kZeroRelTol = 1e-8;
// gain * prod(s - z) against the independent numerator, relative to its largest coefficient;
// used where zeros are multiple (their positions then move by eps^(1/multiplicity)).
constexpr double kPolyRelTol = 1e-9;
// The polynomial mode against the expansion of the zeros mode's zeros (simple zeros, both
// from eigenvalue problems of size <= 6), relative to the coefficient but not below 1.
constexpr double kModesRelTol = 1e-10;
// Reference coefficients above the expected degree must vanish to this, relative.
constexpr double kDegreeRelTol = 1e-11;
// Random zeros closer than this (relative to the scale 1 of the test systems) are compared
// as polynomials only.
constexpr double kSeparation = 1e-2;
// Hand-checked small cases, a few ulps.
constexpr double kSmallTol = 1e-13;

struct ZeroSet {
    std::vector<cplx> zeros;
    double gain = 0.0;
};

ZeroSet zeros_of(const _statespace *ss) {
    t_zpk out;
    out.gain = NAN;
    filtermath_ss_tzero(ss, &out, false);
    return ZeroSet{out.zeros, out.gain};
}

// Zeros and gain of ss against the numerator of its transfer function obtained independently;
// degree is the number of finite zeros the system has. The polynomials are always compared;
// roots are matched when the zeros are simple (simple_zeros) and well separated.
void expect_numerator(const _statespace *ss, const Dense &m, int degree, bool simple_zeros,
                      const std::string &what) {
    SCOPED_TRACE(what);
    const ZeroSet got = zeros_of(ss);
    const std::vector<double> ref = zeros_eval::numerator_coefficients(m);
    const double scale = zeros_eval::max_abs(ref);
    ASSERT_GT(scale, 0.0);
    for (size_t j = static_cast<size_t>(degree) + 1; j < ref.size(); ++j) {
        ASSERT_LE(std::fabs(ref[j]), kDegreeRelTol * scale) << "reference degree above " << degree;
    }
    ASSERT_EQ(got.zeros.size(), static_cast<size_t>(degree)) << "spurious or missing zeros";
    const std::vector<double> mine = zeros_eval::expand(got.zeros, got.gain);
    for (int j = 0; j <= degree; ++j) {
        EXPECT_NEAR(mine[static_cast<size_t>(j)], ref[static_cast<size_t>(j)], kPolyRelTol * scale)
            << "coefficient of s^" << j;
    }
    const std::vector<cplx> roots = zeros_eval::polynomial_roots(ref, degree);
    if (simple_zeros && zeros_eval::min_separation(roots) > kSeparation) {
        EXPECT_LE(zeros_eval::multiset_error(got.zeros, roots, 1.0), kZeroRelTol);
    }
}

// ---- The fixed cases ----

TEST(Tzero, OneStateWithFeedthrough) {
    Eigen::MatrixXd a(1, 1);
    a << 0.5;
    const StatespacePtr ss =
        make_statespace(a, Eigen::VectorXd::Ones(1), Eigen::VectorXd::Ones(1), 2.0);
    const ZeroSet z = zeros_of(ss.get());
    ASSERT_EQ(z.zeros.size(), 1u);
    EXPECT_NEAR(std::abs(z.zeros[0]), 0.0, kSmallTol); // A - BC/D = 0.5 - 0.5
    EXPECT_EQ(z.gain, 2.0);
}

StatespacePtr two_state_case() {
    Eigen::MatrixXd a(2, 2);
    a << 0.0, 1.0, -0.5, 1.0;
    Eigen::VectorXd b(2), c(2);
    b << 0.0, 1.0;
    c << 1.0, 0.0;
    return make_statespace(a, b, c, 1.0);
}

TEST(Tzero, TwoStatesZerosAndPolynomial) {
    const StatespacePtr ss = two_state_case();
    const ZeroSet z = zeros_of(ss.get());
    const std::vector<cplx> expected = {{0.5, std::sqrt(5.0) / 2.0}, {0.5, -std::sqrt(5.0) / 2.0}};
    EXPECT_LE(zeros_eval::multiset_error(z.zeros, expected, 1.0), kSmallTol);
    EXPECT_EQ(z.gain, 1.0);

    t_zpk poly;
    filtermath_ss_tzero(ss.get(), &poly, true);
    ASSERT_EQ(poly.zeros.size(), 3u);
    const double expected_poly[] = {1.0, -1.0, 1.5};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(poly.zeros[k].real(), expected_poly[k], kSmallTol);
        EXPECT_EQ(poly.zeros[k].imag(), 0.0);
    }
    EXPECT_EQ(poly.gain, 1.0);
}

TEST(Tzero, OrderZeroLeavesRecordUntouched) {
    for (bool polynomial : {false, true}) {
        StatespacePtr ss(statespace_new());
        matrix64_resize(ss->d, 1, 1);
        ss->d->data[0] = 3.0;
        t_zpk out;
        out.zeros = {{7.0, 8.0}};
        out.poles = {{9.0, 0.0}};
        out.gain = -4.0;
        filtermath_ss_tzero(ss.get(), &out, polynomial);
        EXPECT_EQ(out.zeros, (complex64_list{{7.0, 8.0}}));
        EXPECT_EQ(out.poles, (complex64_list{{9.0, 0.0}}));
        EXPECT_EQ(out.gain, -4.0);
    }
    t_zpk out;
    out.gain = 5.0;
    filtermath_ss_tzero(nullptr, &out, false); // a null record is order 0
    EXPECT_EQ(out.gain, 5.0);
    filtermath_ss_tzero(two_state_case().get(), nullptr, false); // nothing to write: no crash
}

TEST(Tzero, PolesListNeverTouched) {
    std::mt19937_64 rng(11);
    for (double d : {1.5, 0.0}) {
        const Dense m{zeros_eval::random_matrix(rng, 4, 4), zeros_eval::random_matrix(rng, 4, 1),
                      zeros_eval::random_matrix(rng, 1, 4), d};
        const StatespacePtr ss = make_statespace(m);
        for (bool polynomial : {false, true}) {
            t_zpk out;
            out.poles = {{1.0, 2.0}, {3.0, -4.0}};
            out.zeros = {{5.0, 5.0}, {6.0, 6.0}, {7.0, 7.0}, {8.0, 8.0}, {9.0, 9.0}, {1.0, 1.0}};
            filtermath_ss_tzero(ss.get(), &out, polynomial);
            EXPECT_EQ(out.poles, (complex64_list{{1.0, 2.0}, {3.0, -4.0}}));
        }
    }
}

// With |D| >= eps the zeros are the eigenvalues of A - B C / D and the gain D.
TEST(Tzero, ProperSystemsAreEigenvaluesOfClosedLoop) {
    std::mt19937_64 rng(5);
    for (int n = 1; n <= 8; ++n) {
        const Dense m{zeros_eval::random_matrix(rng, n, n), zeros_eval::random_matrix(rng, n, 1),
                      zeros_eval::random_matrix(rng, 1, n), 0.7};
        const ZeroSet z = zeros_of(make_statespace(m).get());
        const Eigen::MatrixXd closed = m.a - m.b * m.c / m.d;
        const Eigen::VectorXcd ev =
            Eigen::EigenSolver<Eigen::MatrixXd>(closed, false).eigenvalues();
        const std::vector<cplx> expected(ev.data(), ev.data() + ev.size());
        EXPECT_LE(zeros_eval::multiset_error(z.zeros, expected, 1.0), kZeroRelTol) << "n=" << n;
        EXPECT_EQ(z.gain, 0.7);
    }
}

// ---- Random systems against the independent numerator ----

enum class Feed { nonzero, tiny, zero };

struct RandomCase {
    const char *name;
    Feed feed;
    int lag; // relative degree when the feedthrough is (numerically) zero
};

const RandomCase kRandomCases[] = {
    {"d_nonzero", Feed::nonzero, 0}, {"d_tiny", Feed::tiny, 1},      {"d_zero", Feed::zero, 1},
    {"d_zero_lag2", Feed::zero, 2},  {"d_zero_lag3", Feed::zero, 3},
};

class TzeroRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(TzeroRandom, ZerosAreNumeratorRoots) {
    const RandomCase &rc = GetParam();
    std::mt19937_64 rng(1234);
    for (int n = 1; n <= 12; ++n) {
        for (int trial = 0; trial < 4; ++trial) {
            if (rc.lag > n) {
                continue;
            }
            Dense m;
            if (rc.feed == Feed::nonzero) {
                m = Dense{zeros_eval::random_matrix(rng, n, n, 1.0 / std::sqrt(double(n))),
                          zeros_eval::random_matrix(rng, n, 1),
                          zeros_eval::random_matrix(rng, 1, n), 0.0};
                m.d = std::normal_distribution<double>(0.0, 1.0)(rng);
            } else {
                m = zeros_eval::random_lagged(rng, n, rc.lag);
            }
            const int degree = rc.feed == Feed::nonzero ? n : n - rc.lag;
            const std::string what = std::string(rc.name) + " n=" + std::to_string(n) +
                                     " trial=" + std::to_string(trial);
            if (rc.feed == Feed::tiny) {
                // Below the tolerance D is taken as 0: the zeros are those of the system with
                // D = 0, and the one zero dropped lies beyond |C B / D| > 1e12, far outside
                // any band of interest.
                const double d = 1e-3 * zeros_eval::zero_tolerance(m.a);
                const double cb = (m.c * m.b)(0, 0);
                EXPECT_GT(std::fabs(cb / d), 1e12);
                Dense with_d = m;
                with_d.d = d;
                const StatespacePtr ss = make_statespace(with_d);
                expect_numerator(ss.get(), m, degree, true, what);
            } else {
                const StatespacePtr ss = make_statespace(m);
                expect_numerator(ss.get(), m, degree, true, what);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, TzeroRandom, ::testing::ValuesIn(kRandomCases),
                         [](const ::testing::TestParamInfo<RandomCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- Designs of the chain, analog and after the bilinear transform ----

struct DesignCase {
    zeros_eval::Family family;
    zeros_eval::Band band;
    int order;
    bool digital;
};

std::vector<DesignCase> design_cases() {
    std::vector<DesignCase> out;
    using zeros_eval::Band;
    using zeros_eval::Family;
    for (Family f : {Family::butterworth, Family::cheby1, Family::cheby2}) {
        for (Band b : {Band::lowpass, Band::highpass, Band::bandpass, Band::bandstop}) {
            for (int order = 1; order <= 10; ++order) {
                for (bool digital : {false, true}) {
                    out.push_back({f, b, order, digital});
                }
            }
        }
    }
    return out;
}

class TzeroDesign : public ::testing::TestWithParam<DesignCase> {};

TEST_P(TzeroDesign, ZerosAreNumeratorRoots) {
    const DesignCase &dc = GetParam();
    const StatespacePtr ss = zeros_eval::design(dc.family, dc.band, dc.order, dc.digital);
    // The numerator of these designs has clustered and N-fold roots, which its coefficients
    // fix only loosely: the polynomials are compared with it, the zeros with their closed form.
    expect_numerator(ss.get(), filter_eval::to_dense(*ss),
                     zeros_eval::expected_zero_count(dc.family, dc.band, dc.order, dc.digital),
                     false, zeros_eval::design_name(dc.family, dc.band, dc.order, dc.digital));
    const std::vector<cplx> exact =
        zeros_eval::analytic_zeros(dc.family, dc.band, dc.order, dc.digital);
    const ZeroSet z = zeros_of(ss.get());
    // Butterworth and type I zeros sit N-fold at 0, +-1 or +-i wo, where single zeros move by
    // eps^(1/N); their group means and multiplicities are checked. Type II zeros are simple.
    EXPECT_LE(zeros_eval::cluster_error(z.zeros, exact, 1.0), kZeroRelTol);
    if (dc.family == zeros_eval::Family::cheby2 || dc.order == 1) {
        EXPECT_LE(zeros_eval::multiset_error(z.zeros, exact, 1.0), kZeroRelTol);
    }
}

INSTANTIATE_TEST_SUITE_P(Chain, TzeroDesign, ::testing::ValuesIn(design_cases()),
                         [](const ::testing::TestParamInfo<DesignCase> &info) {
                             return zeros_eval::design_name(info.param.family, info.param.band,
                                                            info.param.order, info.param.digital);
                         });

// ---- Degenerate systems with D = 0 ----

struct DegenerateCase {
    const char *name;
    Dense system;
    std::vector<cplx> zeros;
    double gain;
};

std::vector<DegenerateCase> degenerate_cases() {
    Eigen::MatrixXd a(2, 2);
    a << -1.0, 2.0, 0.5, -3.0;
    const Eigen::MatrixXd b = (Eigen::MatrixXd(2, 1) << 1.0, -2.0).finished();
    const Eigen::MatrixXd c = (Eigen::MatrixXd(1, 2) << 3.0, 1.0).finished();
    const Eigen::MatrixXd zero_col = Eigen::MatrixXd::Zero(2, 1);
    const Eigen::MatrixXd zero_row = Eigen::MatrixXd::Zero(1, 2);
    // C adj(sI - A) B = 3 (s - 1) + (-2 s - 1.5) = s - 4.5: one zero at 4.5, gain 1.
    return {
        {"b_zero", Dense{a, zero_col, c, 0.0}, {}, 0.0},
        {"c_zero", Dense{a, b, zero_row, 0.0}, {}, 0.0},
        {"b_and_c_zero", Dense{a, zero_col, zero_row, 0.0}, {}, 0.0},
        {"one_zero", Dense{a, b, c, 0.0}, {{4.5, 0.0}}, 1.0},
        // A = 0 makes the tolerance 0; D = 0 must still deflate. H = C B / s = 1 / s, and
        // det(sI) H(s) = s: one zero at 0 (cancelling one of the two poles there), gain 1.
        {"a_zero_d_zero", Dense{Eigen::MatrixXd::Zero(2, 2), b, c, 0.0}, {{0.0, 0.0}}, 1.0},
        // B = 0 with D != 0: H = D, numerator D det(sI - A), zeros at the poles.
        {"b_zero_d_nonzero", Dense{a, zero_col, c, 2.0}, {}, 2.0},
    };
}

TEST(Tzero, DegenerateStrictlyProperSystems) {
    for (const DegenerateCase &dc : degenerate_cases()) {
        SCOPED_TRACE(dc.name);
        const ZeroSet z = zeros_of(make_statespace(dc.system).get());
        std::vector<cplx> expected = dc.zeros;
        if (std::string(dc.name) == "b_zero_d_nonzero") {
            const Eigen::VectorXcd ev =
                Eigen::EigenSolver<Eigen::MatrixXd>(dc.system.a, false).eigenvalues();
            expected.assign(ev.data(), ev.data() + ev.size());
        }
        EXPECT_LE(zeros_eval::multiset_error(z.zeros, expected, 1.0), kSmallTol);
        EXPECT_NEAR(z.gain, dc.gain, kSmallTol);
        for (const cplx &x : z.zeros) {
            EXPECT_TRUE(std::isfinite(x.real()) && std::isfinite(x.imag()));
        }
    }
}

// An all-pole prototype has no finite zero and its gain is the high-frequency gain, the
// leading numerator coefficient; an odd type II prototype has N - 1 zeros.
TEST(Tzero, PrototypesStrictlyProper) {
    for (int order = 1; order <= 9; order += 2) {
        for (zeros_eval::Family f : {zeros_eval::Family::butterworth, zeros_eval::Family::cheby2}) {
            t_zpk *proto = nullptr;
            if (f == zeros_eval::Family::butterworth) {
                filtermath_buttap(order, &proto);
            } else {
                filtermath_cheby2ap(order, zeros_eval::kStopDb, &proto);
            }
            const StatespacePtr ss = filter_eval::realise(*proto);
            const ZeroSet z = zeros_of(ss.get());
            SCOPED_TRACE(std::to_string(order));
            ASSERT_EQ(z.zeros.size(), proto->zeros.size());
            EXPECT_LE(zeros_eval::multiset_error(z.zeros, proto->zeros, 1.0), kZeroRelTol);
            EXPECT_NEAR(z.gain, proto->gain, kZeroRelTol * std::fabs(proto->gain));
            zpk_free(proto);
        }
    }
}

TEST(Tzero, PolynomialModeMatchesZeros) {
    std::mt19937_64 rng(77);
    for (int lag : {0, 1, 2}) {
        for (int n = 1; n <= 6; ++n) {
            if (lag > n) {
                continue;
            }
            Dense m = lag == 0 ? Dense{zeros_eval::random_matrix(rng, n, n),
                                       zeros_eval::random_matrix(rng, n, 1),
                                       zeros_eval::random_matrix(rng, 1, n), 1.25}
                               : zeros_eval::random_lagged(rng, n, lag);
            const StatespacePtr ss = make_statespace(m);
            const ZeroSet z = zeros_of(ss.get());
            t_zpk poly;
            filtermath_ss_tzero(ss.get(), &poly, true);
            // The monic polynomial of the finite zeros: n - lag + 1 coefficients, leading 1.
            const size_t count = static_cast<size_t>(n - lag + 1);
            ASSERT_EQ(poly.zeros.size(), count);
            EXPECT_EQ(poly.zeros[0], cplx(1.0, 0.0));
            EXPECT_EQ(poly.gain, z.gain);
            const std::vector<double> from_zeros = zeros_eval::expand(z.zeros, 1.0); // ascending
            for (size_t k = 0; k < count; ++k) {
                EXPECT_NEAR(poly.zeros[k].real(), from_zeros[count - 1 - k],
                            kModesRelTol * std::max(1.0, std::fabs(from_zeros[count - 1 - k])));
                EXPECT_EQ(poly.zeros[k].imag(), 0.0);
            }
        }
    }
}

TEST(Tzero, BadRecordsDoNotCrash) {
    // A without storage for its shape, B and C shorter than n: absent values read as 0.
    StatespacePtr ss(statespace_new());
    matrix64_resize(ss->a, 2, 2);
    ss->a->data[0] = -1.0;
    ss->a->data[1] = 0.0;
    ss->a->data[2] = 0.0;
    ss->a->data[3] = -2.0;
    matrix64_resize(ss->b, 1, 1);
    ss->b->data[0] = 1.0;
    // c and d left empty: C = 0, D = 0, the transfer function vanishes.
    const ZeroSet z = zeros_of(ss.get());
    EXPECT_TRUE(z.zeros.empty());
    EXPECT_EQ(z.gain, 0.0);

    // An A claiming more elements than it stores is order 0: nothing is read or written.
    ss->a->columns = 3;
    ss->a->rows = 3;
    t_zpk out;
    out.gain = 6.0;
    filtermath_ss_tzero(ss.get(), &out, false);
    EXPECT_EQ(out.gain, 6.0);
    ss->a->columns = 2;
    ss->a->rows = 2;
}

TEST(Tzero, NoBlocksLeft) {
    const long before = sysmem_live_blocks();
    for (int lag : {0, 2}) {
        std::mt19937_64 rng(3);
        Dense m = lag == 0 ? Dense{zeros_eval::random_matrix(rng, 5, 5),
                                   zeros_eval::random_matrix(rng, 5, 1),
                                   zeros_eval::random_matrix(rng, 1, 5), 1.0}
                           : zeros_eval::random_lagged(rng, 5, lag);
        const StatespacePtr ss = make_statespace(m);
        const long with_record = sysmem_live_blocks();
        for (bool polynomial : {false, true}) {
            t_zpk out;
            filtermath_ss_tzero(ss.get(), &out, polynomial);
            EXPECT_EQ(sysmem_live_blocks(), with_record);
        }
    }
    EXPECT_EQ(sysmem_live_blocks(), before);
}

// ---- The reduction on its own ----

struct Compound {
    _matrix64 *m = matrix64_new();
    Compound(int columns, int rows) { matrix64_resize(m, columns, rows); }
    ~Compound() { matrix64_free(m); }
    Compound(const Compound &) = delete;
    Compound &operator=(const Compound &) = delete;
    double &at(int r, int c) { return m->data[r * m->columns + c]; }
};

// S = [B A; D C] for m inputs and p outputs, ld = m + n.
void fill_compound(Compound &s, const Eigen::MatrixXd &a, const Eigen::MatrixXd &b,
                   const Eigen::MatrixXd &c, const Eigen::MatrixXd &d) {
    const int n = static_cast<int>(a.rows());
    const int mi = static_cast<int>(b.cols());
    for (int r = 0; r < n; ++r) {
        for (int k = 0; k < mi; ++k) {
            s.at(r, k) = b(r, k);
        }
        for (int k = 0; k < n; ++k) {
            s.at(r, mi + k) = a(r, k);
        }
    }
    for (int r = 0; r < c.rows(); ++r) {
        for (int k = 0; k < mi; ++k) {
            s.at(n + r, k) = d(r, k);
        }
        for (int k = 0; k < n; ++k) {
            s.at(n + r, mi + k) = c(r, k);
        }
    }
}

TEST(TzReduce, FullRankFeedthroughLeavesMatrixUnchanged) {
    std::mt19937_64 rng(21);
    for (int n = 0; n <= 6; ++n) {
        const Eigen::MatrixXd a = zeros_eval::random_matrix(rng, n, n);
        const double eps = zeros_eval::zero_tolerance(a);
        Compound s(n + 1, n + 1);
        fill_compound(s, a, zeros_eval::random_matrix(rng, n, 1),
                      zeros_eval::random_matrix(rng, 1, n),
                      Eigen::MatrixXd::Constant(1, 1, n == 0 ? 0.5 : eps)); // |D| = eps: kept
        std::vector<double> before(s.m->data, s.m->data + s.m->count);
        int32_t mu = -7, nu = -7;
        filtermath_ss_tzreduce(s.m, 1, n, 1, eps, 1, 0, &mu, &nu);
        EXPECT_EQ(mu, 1);
        EXPECT_EQ(nu, n);
        for (int32_t k = 0; k < s.m->count; ++k) {
            EXPECT_EQ(filter_eval::bits(s.m->data[k]),
                      filter_eval::bits(before[static_cast<size_t>(k)]));
        }
    }
}

// The reduced system in the leading part of S has the zeros of the original: its numerator
// times the deflated factor is the original numerator.
TEST(TzReduce, ReducedSystemKeepsZeros) {
    std::mt19937_64 rng(99);
    for (int n = 1; n <= 8; ++n) {
        for (int lag = 1; lag <= std::min(n, 3); ++lag) {
            const Dense m = zeros_eval::random_lagged(rng, n, lag);
            const double eps = zeros_eval::zero_tolerance(m.a);
            Compound s(n + 1, n + 1);
            fill_compound(s, m.a, m.b, m.c, Eigen::MatrixXd::Zero(1, 1));
            int32_t mu = -1, nu = -1;
            filtermath_ss_tzreduce(s.m, 1, n, 1, eps, 1, 0, &mu, &nu);
            ASSERT_EQ(mu, 1);
            ASSERT_EQ(nu, n - lag);
            Dense r;
            r.a.resize(nu, nu);
            r.b.resize(nu, 1);
            r.c.resize(1, nu);
            for (int i = 0; i < nu; ++i) {
                r.b(i, 0) = s.at(i, 0);
                r.c(0, i) = s.at(nu, 1 + i);
                for (int k = 0; k < nu; ++k) {
                    r.a(i, k) = s.at(i, 1 + k);
                }
            }
            r.d = s.at(nu, 0);
            EXPECT_GE(std::fabs(r.d), eps);
            // Compare monic numerators: roots of the reduced against the original.
            const std::vector<double> orig = zeros_eval::numerator_coefficients(m);
            const std::vector<double> red = zeros_eval::numerator_coefficients(r);
            for (int j = 0; j <= nu; ++j) {
                EXPECT_NEAR(red[static_cast<size_t>(j)] / red[static_cast<size_t>(nu)],
                            orig[static_cast<size_t>(j)] / orig[static_cast<size_t>(nu)],
                            kPolyRelTol * zeros_eval::max_abs(orig) /
                                std::fabs(orig[static_cast<size_t>(nu)]))
                    << "n=" << n << " lag=" << lag << " j=" << j;
            }
        }
    }
}

TEST(TzReduce, TerminatesOnDegenerateInput) {
    struct Degenerate {
        const char *name;
        int n;
        double fill; // every entry of S
        int mu, nu;
    };
    const Degenerate cases[] = {
        {"all_zero_n0", 0, 0.0, 0, 0},
        {"all_zero_n5", 5, 0.0, 0, 0},
        {"all_nan_n3", 3, NAN, 0, 0},
        {"all_ones_n4", 4, 1.0, 1, 4},
    };
    for (const Degenerate &dc : cases) {
        SCOPED_TRACE(dc.name);
        Compound s(dc.n + 1, dc.n + 1);
        for (int32_t k = 0; k < s.m->count; ++k) {
            s.m->data[k] = dc.fill;
        }
        int32_t mu = -1, nu = -1;
        filtermath_ss_tzreduce(s.m, 1, dc.n, 1, 1e-14, 1, 0, &mu, &nu);
        EXPECT_EQ(mu, dc.mu);
        EXPECT_EQ(nu, dc.nu);
    }
}

// Entries drawn from {0, tiny, 1, -3, inf, NaN}: the reduction ends with sizes in range, and
// the zero computation on the same systems stays in bounds (checked under the sanitizers).
TEST(TzReduce, MixedNonFiniteInputEnds) {
    const double pool[] = {0.0, 1e-300, 1.0, -3.0, INFINITY, NAN};
    std::mt19937_64 rng(12);
    std::uniform_int_distribution<int> pick(0, 5);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = trial % 7;
        Compound s(n + 1, n + 1);
        for (int32_t k = 0; k < s.m->count; ++k) {
            s.m->data[k] = pool[pick(rng)];
        }
        int32_t mu = -1, nu = -1;
        filtermath_ss_tzreduce(s.m, 1, n, 1, 1e-14, 1, 0, &mu, &nu);
        EXPECT_TRUE(mu == 0 || mu == 1);
        EXPECT_TRUE(nu >= 0 && nu <= n);
        if (mu == 0) {
            EXPECT_EQ(nu, 0);
        }
        Dense m{Eigen::MatrixXd(n, n), Eigen::MatrixXd(n, 1), Eigen::MatrixXd(1, n),
                pool[pick(rng)]};
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                m.a(r, c) = pool[pick(rng)];
            }
            m.b(r, 0) = pool[pick(rng)];
            m.c(0, r) = pool[pick(rng)];
        }
        const StatespacePtr ss = make_statespace(m);
        for (bool polynomial : {false, true}) {
            t_zpk out;
            filtermath_ss_tzero(ss.get(), &out, polynomial);
            EXPECT_LE(out.zeros.size(), static_cast<size_t>(n) + 1);
        }
    }
}

TEST(TzReduce, BadArguments) {
    Compound s(3, 3);
    for (int32_t k = 0; k < 9; ++k) {
        s.m->data[k] = 1.0 + k;
    }
    int32_t mu = -1, nu = -1;
    filtermath_ss_tzreduce(s.m, 1, 2, 0, 1e-14, 1, 0, &mu, &nu); // no outputs: nothing to do
    EXPECT_EQ(mu, 0);
    EXPECT_EQ(nu, 2);
    filtermath_ss_tzreduce(s.m, 1, 3, 1, 1e-14, 1, 0, &mu, &nu); // S too small for n = 3
    EXPECT_EQ(mu, 0);
    EXPECT_EQ(nu, 0);
    filtermath_ss_tzreduce(nullptr, 1, 2, 1, 1e-14, 1, 0, &mu, &nu);
    EXPECT_EQ(nu, 0);
    filtermath_ss_tzreduce(s.m, 1, 2, 1, 1e-14, 1, 0, nullptr, nullptr);
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(s.m->data[k], 1.0 + k); // untouched by all of the above
    }
}

// Two inputs, two outputs: a block-diagonal pair of single-channel systems, mixed by random
// orthogonal transforms of inputs, outputs and states, has the union of their zeros. The
// reduced system has a square invertible D, so its zeros are eig(A - B D^-1 C).
TEST(TzReduce, TwoInputsTwoOutputs) {
    std::mt19937_64 rng(8);
    for (int trial = 0; trial < 5; ++trial) {
        const Dense g1 = zeros_eval::random_lagged(rng, 3, 2); // one zero
        const Dense g2 = zeros_eval::random_lagged(rng, 3, 1); // two zeros
        const int n = 6;
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n), b = Eigen::MatrixXd::Zero(n, 2),
                        c = Eigen::MatrixXd::Zero(2, n), d = Eigen::MatrixXd::Zero(2, 2);
        a.topLeftCorner(3, 3) = g1.a;
        a.bottomRightCorner(3, 3) = g2.a;
        b.block(0, 0, 3, 1) = g1.b;
        b.block(3, 1, 3, 1) = g2.b;
        c.block(0, 0, 1, 3) = g1.c;
        c.block(1, 3, 1, 3) = g2.c;
        const auto orth = [&](int k) {
            return Eigen::MatrixXd(
                Eigen::HouseholderQR<Eigen::MatrixXd>(zeros_eval::random_matrix(rng, k, k))
                    .householderQ());
        };
        const Eigen::MatrixXd t = orth(n), u = orth(2), v = orth(2);
        a = t.transpose() * a * t;
        b = t.transpose() * b * u;
        c = v * c * t;
        std::vector<cplx> expected;
        for (const Dense *g : {&g1, &g2}) {
            const std::vector<double> coef = zeros_eval::numerator_coefficients(*g);
            const int degree = g == &g1 ? 1 : 2;
            for (const cplx &z : zeros_eval::polynomial_roots(coef, degree)) {
                expected.push_back(z);
            }
        }
        const double eps = zeros_eval::zero_tolerance(a);
        Compound s(2 + n, n + 2);
        fill_compound(s, a, b, c, d);
        int32_t mu = -1, nu = -1;
        filtermath_ss_tzreduce(s.m, 2, n, 2, eps, 2, 0, &mu, &nu);
        ASSERT_EQ(mu, 2);
        ASSERT_EQ(nu, 3);
        Eigen::MatrixXd ra(nu, nu), rb(nu, 2), rc(2, nu), rd(2, 2);
        for (int i = 0; i < nu; ++i) {
            for (int k = 0; k < 2; ++k) {
                rb(i, k) = s.at(i, k);
            }
            for (int k = 0; k < nu; ++k) {
                ra(i, k) = s.at(i, 2 + k);
            }
        }
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 2; ++k) {
                rd(i, k) = s.at(nu + i, k);
            }
            for (int k = 0; k < nu; ++k) {
                rc(i, k) = s.at(nu + i, 2 + k);
            }
        }
        const Eigen::MatrixXd closed = ra - rb * rd.inverse() * rc;
        const Eigen::VectorXcd ev =
            Eigen::EigenSolver<Eigen::MatrixXd>(closed, false).eigenvalues();
        const std::vector<cplx> got(ev.data(), ev.data() + ev.size());
        EXPECT_LE(zeros_eval::multiset_error(got, expected, 1.0), kZeroRelTol) << "trial " << trial;
    }
}

// ---- The reflection vector ----

TEST(Housh, BelowToleranceReturnsSquaredNorm) {
    complex64_list u = {{3e-9, 0.0}, {4e-9, 0.0}};
    double s = -1.0, zero = -1.0;
    filtermath_ss_housh(u, 2, 1e-6, &s, &zero);
    EXPECT_DOUBLE_EQ(s, 25e-18);
    EXPECT_EQ(zero, 1.0);
    EXPECT_EQ(u, (complex64_list{{3e-9, 0.0}, {4e-9, 0.0}}));
}

TEST(Housh, PivotSignAndReflection) {
    struct Case {
        const char *name;
        complex64_list u;
        int32_t j;
        double added; // real part added to the pivot
    };
    const Case cases[] = {
        {"negative_pivot", {{3.0, 0.0}, {-4.0, 0.0}}, 2, -5.0},
        {"zero_pivot", {{3.0, 0.0}, {0.0, 0.0}, {4.0, 0.0}}, 2, 5.0},
        {"positive_first", {{2.0, 0.0}, {1.0, 0.0}, {-2.0, 0.0}}, 1, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        complex64_list u = c.u;
        double s = 0.0, zero = 0.0;
        filtermath_ss_housh(u, c.j, 1e-12, &s, &zero);
        EXPECT_EQ(zero, 0.0);
        const size_t pivot = static_cast<size_t>(c.j) - 1;
        EXPECT_DOUBLE_EQ(u[pivot].real() - c.u[pivot].real(), c.added);
        // (I - s u u^H) maps the input onto a multiple of the j-th unit vector.
        cplx dot(0.0, 0.0);
        for (size_t k = 0; k < u.size(); ++k) {
            dot += std::conj(u[k]) * c.u[k];
        }
        for (size_t k = 0; k < u.size(); ++k) {
            const cplx image = c.u[k] - s * u[k] * dot;
            if (k == pivot) {
                EXPECT_NEAR(std::abs(image), std::fabs(c.added), kSmallTol);
            } else {
                EXPECT_NEAR(std::abs(image), 0.0, kSmallTol);
            }
        }
    }
}

TEST(Housh, PivotOutsideVectorIsIdentity) {
    complex64_list u = {{1.0, 0.0}, {2.0, 0.0}};
    double s = -1.0, zero = -1.0;
    filtermath_ss_housh(u, 3, 0.0, &s, &zero);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(zero, -1.0);
    EXPECT_EQ(u, (complex64_list{{1.0, 0.0}, {2.0, 0.0}}));
    filtermath_ss_housh(u, 0, 0.0, &s, &zero);
    EXPECT_EQ(u, (complex64_list{{1.0, 0.0}, {2.0, 0.0}}));
}

} // namespace
