// The fast paths of the views against their plain definitions: the sine/cosine and arctangent
// kernels against long-double references, the instruction-set paths against each other bit
// for bit, the frequency views against term-by-term evaluation with the C library (by how
// many ulps they differ), and the time views bit for bit against the plain difference
// equation.
#pragma GCC diagnostic ignored "-Wpsabi"
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "respscope_views.h"
#include "respscope/constants.h"
#include "respscope/simd/math.h"
#include "respscope/simd/scalar.h"
#include "respscope/simd/sse2.h"
#include "support/expect_bits.h"
#include "test_filter_table.h"

namespace {

using namespace respscope::simd;
using respscope::kPi;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The kernels' error bounds against the exact value (a long-double reference carries 11 more
// bits, so the measured error is exact to about 0.001 ulp).
constexpr double kSinCosMaxUlps = 1.0;
constexpr double kAtan2MaxUlps = 2.0;
// The frequency views against term-by-term evaluation with the C library's sin and cos:
// each term differs by at most kSinCosMaxUlps + 0.52 ulps (the library's own error) of its
// coefficient, so a sum differs by a few ulps of the sum of |terms|.
constexpr double kSumUlpsOfTermSum = 4.0;
// For responses that are well conditioned at every grid point (no near-cancellation in the
// sums), the magnitude differs by at most this many ulps, and the phase, a difference of two
// angles (so its error is absolute, also where it crosses zero), by this many ulps of pi.
constexpr int64_t kViewMaxUlps = 8;
constexpr double kPhaseMaxUlpsOfPi = 8.0;

double ulp_of(long double v) {
    int e = 0;
    frexpl(v, &e);
    return static_cast<double>(ldexpl(1.0L, e - 53));
}

double ulp_error(double got, long double ref) {
    return fabsl(got - ref) / ulp_of(ref);
}

// Distance in representable doubles (0 for equal values and for two NaNs).
int64_t ulp_distance(double a, double b) {
    if (std::isnan(a) && std::isnan(b))
        return 0;
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<int64_t>::max();
    auto ordered = [](double v) {
        int64_t i;
        std::memcpy(&i, &v, sizeof i);
        return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

using respscope::test::same_bits;

// Arguments the views meet (k * omega on grids of many sizes) and stress cases: random in the
// vector range, and neighbours of multiples of pi/2, where the reduction cancels most.
std::vector<double> sincos_arguments(int max_k) {
    std::vector<double> x;
    for (int n : {1, 3, 5, 8, 100, 512, 1000, 4096, 32767}) {
        std::vector<double> omega(static_cast<size_t>(n));
        respscope_grid(n, omega.data());
        for (double w : omega)
            for (int k = 1; k <= max_k; ++k)
                x.push_back(static_cast<double>(k) * w);
    }
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> wide(0.0, kSinCosFastLimit);
    std::uniform_real_distribution<double> small(0.0, kSinCosShortLimit);
    for (int i = 0; i < 200000; ++i) {
        x.push_back(wide(rng));
        x.push_back(small(rng));
    }
    for (int q = 1; q < 120; ++q) {
        double up = q * 1.5707963267948966, down = up;
        for (int d = 0; d < 64; ++d) {
            x.push_back(up = std::nextafter(up, kInf));
            x.push_back(down = std::nextafter(down, 0.0));
        }
    }
    while (x.size() % 4)
        x.push_back(0.5);
    return x;
}

// The kernels on lane set L (this unit is compiled for the baseline set; the wider sets are
// compared bit for bit through the views' paths below).
template <bool Short, class L>
void check_sincos(const std::vector<double> &x, const char *path) {
    double worst_sin = 0.0, worst_cos = 0.0;
    for (size_t i = 0; i < x.size(); i += L::kLanes) {
        typename L::Doubles s, c;
        sincos_in_range<Short, L>(L::load(&x[i]), s, c);
        for (int j = 0; j < L::kLanes; ++j) {
            if (Short && !(x[i + j] <= kSinCosShortLimit))
                continue;
            worst_sin = std::max(worst_sin, ulp_error(L::lane(s, j), sinl(x[i + j])));
            worst_cos = std::max(worst_cos, ulp_error(L::lane(c, j), cosl(x[i + j])));
        }
    }
    EXPECT_LE(worst_sin, kSinCosMaxUlps) << path;
    EXPECT_LE(worst_cos, kSinCosMaxUlps) << path;
    ::testing::Test::RecordProperty(std::string(path) + "_max_ulps_sin", std::to_string(worst_sin));
    ::testing::Test::RecordProperty(std::string(path) + "_max_ulps_cos", std::to_string(worst_cos));
    std::printf("  %s reduction: max error sin %.3f ulp, cos %.3f ulp over %zu arguments\n", path,
                worst_sin, worst_cos, x.size());
}

TEST(SinCosKernel, WithinOneUlpOnBothReductions) {
    const std::vector<double> x = sincos_arguments(64);
    check_sincos<false, Sse2>(x, "three-part");
    check_sincos<true, Sse2>(x, "two-part");
    check_sincos<false, Scalar>(x, "three-part scalar");
    check_sincos<true, Scalar>(x, "two-part scalar");
}

TEST(SinCosKernel, ExactAtZeroAndLibraryBeyondItsRange) {
    const double x[4] = {0.0, 1e6, kInf, kNaN};
    for (int h = 0; h < 4; h += 2) {
        Sse2::Doubles s, c;
        sincos_any<Sse2>(Sse2::load(x + h), s, c);
        for (int j = 0; j < 2; ++j) {
            const double xj = x[h + j];
            if (xj == 0.0) {
                EXPECT_TRUE(same_bits(s[j], 0.0));
                EXPECT_EQ(c[j], 1.0);
            } else if (std::isfinite(xj)) {
                EXPECT_TRUE(same_bits(s[j], std::sin(xj)));
                EXPECT_TRUE(same_bits(c[j], std::cos(xj)));
            } else {
                EXPECT_TRUE(std::isnan(s[j]) && std::isnan(c[j]));
            }
        }
    }
}

TEST(Atan2Kernel, WithinTwoUlpsAndLibraryCasesExact) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), decades(-40.0, 40.0);
    std::vector<double> y, x;
    for (int i = 0; i < 400000; ++i) {
        y.push_back(unit(rng) * std::pow(10.0, i % 3 ? 0.0 : decades(rng)));
        x.push_back(unit(rng) * std::pow(10.0, i % 4 ? 0.0 : decades(rng)));
    }
    const double special[] = {0.0, -0.0, kInf, -kInf, kNaN, 1e-310, -1e-310, 1.0, -1.0, 1e308};
    for (double a : special)
        for (double b : special) {
            y.push_back(a);
            x.push_back(b);
        }
    // respscope_angles takes the negated imaginary sum.
    std::vector<double> neg(y.size()), angle(y.size());
    for (size_t i = 0; i < y.size(); ++i)
        neg[i] = -y[i];
    respscope_angles(neg.data(), x.data(), static_cast<int32_t>(x.size()), angle.data(),
                     respscope_isa_best());
    double worst = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
        const double lib = std::atan2(y[i], x[i]);
        const bool library_case = y[i] == 0.0 || x[i] == 0.0 || !std::isfinite(y[i]) ||
                                  !std::isfinite(x[i]) ||
                                  !(std::fabs(y[i]) / std::fabs(x[i]) >= 2.2250738585072014e-308);
        if (library_case) {
            EXPECT_TRUE(same_bits(angle[i], lib) || (std::isnan(angle[i]) && std::isnan(lib)))
                << "atan2(" << y[i] << ", " << x[i] << ")";
            continue;
        }
        worst = std::max(worst, ulp_error(angle[i], atan2l(y[i], x[i])));
    }
    EXPECT_LE(worst, kAtan2MaxUlps);
    RecordProperty("atan2_max_ulps", std::to_string(worst));
    std::printf("  atan2: max error %.3f ulp\n", worst);
}

struct Filter {
    const char *name;
    std::vector<double> b, a;
    bool well_conditioned; // no near-cancellation in the sums on the grid
};

using respscope_test::kTestA;
using respscope_test::kTestB;

std::vector<double> random_coefs(size_t n, unsigned seed, double first) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-0.3, 0.3);
    std::vector<double> c(n);
    for (double &v : c)
        v = u(rng) / static_cast<double>(n);
    c[0] = first;
    return c;
}

std::vector<Filter> filters() {
    return {
        {"biquad", {0.5, 0.25, 0.125}, {1.0, -0.5, 0.25}, true},
        {"one_pole", {1.0, 0.0, 0.0}, {1.0, -0.5, 0.0}, true},
        {"delay3", {0.0, 0.0, 0.0, 1.0}, {1.0}, true},
        {"fir40_dominant_tap", random_coefs(40, 3, 1.0), {1.0}, true},
        {"iir12_dominant", random_coefs(12, 4, 1.0), random_coefs(9, 5, 1.0), true},
        {"long_fir_70", random_coefs(70, 6, 1.0), {2.0}, true}, // three-part reduction
        {"test_filter", kTestB, kTestA, false},
        {"zero_on_circle", {1.0, 0.0, 1.0}, {1.0}, false},
        {"first_num_inf", {kInf, 0.5}, {1.0, 0.25}, false},
        {"empty_num", {}, {1.0, -0.5}, false},
    };
}

// The definitions, term by term with the C library's sin and cos.
void scalar_sums(const std::vector<double> &c, double w, double &re, double &sn) {
    re = c.empty() ? 0.0 : c[0];
    sn = 0.0;
    for (size_t k = 1; k < c.size(); ++k) {
        const double kw = static_cast<double>(k) * w;
        re += c[k] * std::cos(kw);
        sn += c[k] * std::sin(kw);
    }
}
double scalar_magnitude(const Filter &f, double w) {
    double re = 0.0, im = 0.0;
    for (size_t k = 0; k < f.b.size(); ++k) {
        const double kw = static_cast<double>(k) * w;
        re += f.b[k] * std::cos(kw);
        im -= f.b[k] * std::sin(kw);
    }
    double are, asn;
    scalar_sums(f.a, w, are, asn);
    return std::sqrt(re * re + im * im) / std::sqrt(are * are + asn * asn);
}
double scalar_phase(const Filter &f, double w) {
    double bre, bsn, are, asn;
    scalar_sums(f.b, w, bre, bsn);
    scalar_sums(f.a, w, are, asn);
    const double pb = f.b.empty() ? 0.0 : std::atan2(-bsn, bre);
    const double pa = f.a.empty() ? 0.0 : std::atan2(-asn, are);
    return pb - pa;
}

double abs_sum(const std::vector<double> &c) {
    double s = 0.0;
    for (double v : c)
        s += std::fabs(v);
    return s;
}

// The sums of the vector path against the C library's, in ulps of the sum of |terms|, and the
// views in ulps where the response is well conditioned. Prints the largest differences.
TEST(FrequencyViews, WithinFewUlpsOfTermByTermEvaluation) {
    for (Filter &f : filters()) {
        int64_t worst_mag = 0;
        double worst_sum = 0.0, worst_phase = 0.0;
        for (int32_t n : {1, 7, 64, 1000, 4096}) {
            std::vector<double> omega(static_cast<size_t>(n) + 1);
            respscope_grid(n, omega.data());
            omega[n] = kPi;
            std::vector<double> scratch(4 * static_cast<size_t>(n)), mag(n), phi(n);
            const int64_t nb = static_cast<int64_t>(f.b.size());
            const int64_t na = static_cast<int64_t>(f.a.size());
            respscope_coef_freq_views(f.b.data(), nb, f.a.data(), na, omega.data(), n,
                                      scratch.data(), mag.data(), nullptr, respscope_isa_best());
            respscope_coef_freq_views(f.b.data(), nb, f.a.data(), na, omega.data(), n,
                                      scratch.data(), nullptr, phi.data(), respscope_isa_best());
            // The sums as the last evaluation left them (the denominator's real parts were
            // overwritten by its angles, so sums are checked from a fresh evaluation).
            respscope_sums s = {scratch.data(), scratch.data() + n, scratch.data() + 2 * n,
                                scratch.data() + 3 * n};
            respscope_coef_sums(f.b.data(), static_cast<int64_t>(f.b.size()), f.a.data(),
                                static_cast<int64_t>(f.a.size()), omega.data(), n, &s,
                                respscope_isa_best());
            const double eps = std::numeric_limits<double>::epsilon();
            for (int32_t i = 0; i < n; ++i) {
                double bre, bsn, are, asn;
                scalar_sums(f.b, omega[i], bre, bsn);
                scalar_sums(f.a, omega[i], are, asn);
                if (std::isfinite(bre) && std::isfinite(bsn)) {
                    const double tb = abs_sum(f.b) * eps;
                    worst_sum = std::max({worst_sum, std::fabs(s.b_re[i] - bre) / tb,
                                          std::fabs(s.b_sin[i] - bsn) / tb});
                }
                const double ta = abs_sum(f.a) * eps;
                worst_sum = std::max(
                    {worst_sum, std::fabs(s.a_re[i] - are) / ta, std::fabs(s.a_sin[i] - asn) / ta});
                const int64_t dm = ulp_distance(mag[i], scalar_magnitude(f, omega[i]));
                const double dp = std::fabs(phi[i] - scalar_phase(f, omega[i])) / ulp_of(kPi);
                if (f.well_conditioned) {
                    worst_mag = std::max(worst_mag, dm);
                    worst_phase = std::max(worst_phase, dp);
                }
            }
            if (std::string(f.name) == "first_num_inf") {
                for (double m : mag)
                    EXPECT_TRUE(std::isnan(m)) << "b[0] * sin 0 is not a number";
            }
        }
        EXPECT_LE(worst_sum, kSumUlpsOfTermSum) << f.name;
        EXPECT_LE(worst_mag, kViewMaxUlps) << f.name;
        EXPECT_LE(worst_phase, kPhaseMaxUlpsOfPi) << f.name;
        RecordProperty(std::string(f.name) + "_sum_ulps", std::to_string(worst_sum));
        std::printf("  %-20s sums %.2f ulp of sum|terms|", f.name, worst_sum);
        if (f.well_conditioned)
            std::printf(", magnitude %lld ulp, phase %.2f ulp of pi",
                        static_cast<long long>(worst_mag), worst_phase);
        std::printf("\n");
    }
}

// Every instruction-set path gives the same bits as the one-lane path: sums, angles and
// magnitudes. A path this build or processor lacks is skipped with a message.
class PathBits : public ::testing::TestWithParam<respscope_isa> {};

TEST_P(PathBits, SameBitsAsTheScalarPath) {
    const respscope_isa isa = GetParam();
    if (!respscope_isa_available(isa))
        GTEST_SKIP() << isa_name(isa) << " path not built or not run by this processor";
    for (Filter &f : filters()) {
        for (int32_t n : {1, 5, 512, 4099}) {
            std::vector<double> omega(static_cast<size_t>(n));
            respscope_grid(n, omega.data());
            std::vector<double> r[2];
            const respscope_isa paths[2] = {respscope_isa::scalar, isa};
            for (int p_index = 0; p_index < 2; ++p_index) {
                r[p_index].assign(7 * static_cast<size_t>(n), 0.0);
                double *p = r[p_index].data();
                respscope_sums s = {p, p + n, p + 2 * n, p + 3 * n};
                respscope_coef_sums(f.b.data(), static_cast<int64_t>(f.b.size()), f.a.data(),
                                    static_cast<int64_t>(f.a.size()), omega.data(), n, &s,
                                    paths[p_index]);
                respscope_magnitude_from_sums(&s, 0.0, n, p + 6 * n, paths[p_index]);
                respscope_angles(s.b_sin, s.b_re, n, p + 4 * n, paths[p_index]);
                respscope_angles(s.a_sin, s.a_re, n, p + 5 * n, paths[p_index]);
            }
            ASSERT_TRUE(same_bits(r[0], r[1])) << f.name << " n=" << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathBits,
                         ::testing::ValuesIn(respscope::simd::kIsas + 1,
                                             respscope::simd::kIsas + respscope::simd::kIsaCount),
                         [](const ::testing::TestParamInfo<respscope_isa> &info) {
                             return std::string(isa_name(info.param));
                         });

// |re + j im| by scaling with a power of two, in the test's own words: the larger part's
// exponent e, both parts times 2^-e, the root times 2^e.
double scaled_abs(double re, double im) {
    const double m = std::max(std::fabs(re), std::fabs(im));
    if (m == 0.0)
        return 0.0;
    const int e = std::ilogb(m) + 1;
    const double x = std::scalbn(re, -e), y = std::scalbn(im, -e);
    return std::scalbn(std::sqrt(x * x + y * y), e);
}

// Where the sum of squares leaves the double range (coefficients beyond 1e154 or below
// 1e-154), the magnitude is the scaled formula's, on every path the same bits, and it is the
// ratio the coefficients describe (the response of b / a does not depend on their scale);
// elsewhere the plain formula's bits stay.
struct ScaleCase {
    const char *name;
    std::vector<double> b, a;
    double scale; // the coefficients times this describe the same response
};

TEST(Magnitude, ScaledWhereTheSumOfSquaresOverflowsOrUnderflows) {
    const std::vector<ScaleCase> cases = {
        {"both_1e200", {1e200, 1e200}, {1e200}, 1e200},
        {"both_1e-200", {1e-200, 1e-200}, {1e-200}, 1e-200},
        {"numerator_1e300_over_1e300", {1e300, -0.5e300, 0.25e300}, {1e300, 0.5e300}, 1e300},
        {"numerator_1e-300", {1e-300, 0.5e-300, 0.25e-300}, {1e-300, 0.5e-300}, 1e-300},
        {"plain_range", {1.0, 1.0}, {1.0}, 1.0},
    };
    for (const ScaleCase &c : cases) {
        const int32_t n = 37; // whole vectors of every lane count and a remainder
        std::vector<double> omega(n);
        respscope_grid(n, omega.data());
        // The same response at scale 1.
        std::vector<double> b1, a1;
        for (double v : c.b)
            b1.push_back(v / c.scale);
        for (double v : c.a)
            a1.push_back(v / c.scale);
        std::vector<double> unit(4 * n), unit_mag(n);
        respscope_sums u = {unit.data(), unit.data() + n, unit.data() + 2 * n, unit.data() + 3 * n};
        respscope_coef_sums(b1.data(), static_cast<int64_t>(b1.size()), a1.data(),
                            static_cast<int64_t>(a1.size()), omega.data(), n, &u,
                            respscope_isa::scalar);
        respscope_magnitude_from_sums(&u, 0.0, n, unit_mag.data(), respscope_isa::scalar);
        std::vector<double> scalar_mag;
        for (respscope_isa isa : {respscope_isa::scalar, respscope_isa::sse2, respscope_isa::avx2,
                                  respscope_isa::avx512}) {
            if (!respscope_isa_available(isa))
                continue;
            std::vector<double> sums(4 * n), mag(n);
            respscope_sums s = {sums.data(), sums.data() + n, sums.data() + 2 * n,
                                sums.data() + 3 * n};
            respscope_coef_sums(c.b.data(), static_cast<int64_t>(c.b.size()), c.a.data(),
                                static_cast<int64_t>(c.a.size()), omega.data(), n, &s, isa);
            respscope_magnitude_from_sums(&s, 0.0, n, mag.data(), isa);
            for (int32_t i = 0; i < n; ++i) {
                const double want =
                    scaled_abs(s.b_re[i], -s.b_sin[i]) / scaled_abs(s.a_re[i], -s.a_sin[i]);
                EXPECT_TRUE(std::isfinite(mag[i])) << c.name << " " << isa_name(isa) << " " << i;
                EXPECT_NEAR(mag[i], want, 2e-16 * want)
                    << c.name << " " << isa_name(isa) << " " << i;
                EXPECT_NEAR(mag[i], unit_mag[i], 1e-14 * unit_mag[i] + 1e-300)
                    << c.name << " " << isa_name(isa) << " " << i;
            }
            if (scalar_mag.empty())
                scalar_mag = mag;
            else
                EXPECT_TRUE(same_bits(scalar_mag, mag)) << c.name << " " << isa_name(isa);
        }
        if (std::string(c.name) == "plain_range")
            for (int32_t i = 0; i < n; ++i) {
                const double b_im = 0.0 - u.b_sin[i];
                EXPECT_TRUE(same_bits(
                    scalar_mag[i], std::sqrt(u.b_re[i] * u.b_re[i] + b_im * b_im) /
                                       std::sqrt(u.a_re[i] * u.a_re[i] + u.a_sin[i] * u.a_sin[i])))
                    << i;
            }
    }
}

// Sections with coefficients beyond the squares' range: finite, the response of the scaled
// section, the same bits on every path.
TEST(Magnitude, SectionsScaledWhereTheSumOfSquaresOverflowsOrUnderflows) {
    const int32_t n = 37;
    std::vector<double> omega(n);
    respscope_grid(n, omega.data());
    for (double scale : {1e200, 1e-200}) {
        const double sos[5] = {scale, scale, 0.0, 0.0, 0.0}; // scale * (1 + z^-1)
        std::vector<double> scalar_mag;
        for (respscope_isa isa : {respscope_isa::scalar, respscope_isa::sse2, respscope_isa::avx2,
                                  respscope_isa::avx512}) {
            if (!respscope_isa_available(isa))
                continue;
            std::vector<double> mag(n);
            respscope_sections_views_kernel(sos, 1, omega.data(), n, mag.data(), nullptr, isa);
            for (int32_t i = 0; i < n; ++i) {
                const double want = scale * 2.0 * std::cos(omega[i] / 2.0);
                EXPECT_TRUE(std::isfinite(mag[i])) << scale << " " << isa_name(isa) << " " << i;
                EXPECT_NEAR(mag[i], want, 1e-14 * scale)
                    << scale << " " << isa_name(isa) << " " << i;
            }
            if (scalar_mag.empty())
                scalar_mag = mag;
            else
                EXPECT_TRUE(same_bits(scalar_mag, mag)) << scale << " " << isa_name(isa);
        }
    }
}

struct TimeCase {
    const char *name;
    std::vector<double> b, a;
    int32_t n;
};

std::vector<TimeCase> time_cases() {
    std::vector<double> long_a(40, 0.0);
    long_a[0] = 1.0;
    long_a[1] = -0.9;
    long_a[39] = 0.05; // 39 feedback terms: beyond the unrolled counts
    return {
        {"test_filter_subnormal_tail", kTestB, kTestA, 32767},
        {"biquad_settles", {0.5, 0.25, 0.125}, {1.0, -0.5, 0.25}, 4096},
        {"one_pole", {1.0, 0.0, 0.0}, {1.0, -0.5, 0.0}, 2000},
        {"fir_only", {1.0, 1.0, 1.0}, {1.0, 0.0, 0.0}, 10},
        {"no_feedback_array", {0.5, -0.25}, {1.0}, 10},
        {"empty_numerator", {}, {1.0, -0.5}, 10},
        {"empty_denominator", {1.0, 2.0}, {}, 10},
        {"step_sum_zero_settles", {1.0, -1.0}, {1.0, -0.5}, 3000},
        {"negative_zero_taps", {-0.0, 1.0, -0.0}, {1.0, -0.0, 0.5}, 50},
        {"numerator_inf", {1.0, kInf, 0.5}, {1.0, -0.5}, 20},
        {"numerator_nan_last", {1.0, 0.5, kNaN}, {1.0, -0.5}, 20},
        {"denominator_inf", {1.0, 0.5}, {1.0, kInf}, 20},
        {"denominator_inf_late_tap", {1.0}, {1.0, 0.0, 0.0, -kInf}, 20},
        {"unstable_overflows", {1.0}, {1.0, -3.0}, 1000},
        {"long_feedback_generic", {1.0, 0.3}, long_a, 3000},
        {"numerator_longer_than_n", random_coefs(50, 8, 1.0), {1.0, -0.5}, 20},
        {"single_point", {2.0, 1.0}, {1.0, 0.5}, 1},
        {"no_points", {2.0, 1.0}, {1.0, 0.5}, 0},
    };
}

// Bit for bit the plain difference equation, each response alone and both together.
TEST(TimeViews, BitIdenticalToThePlainDifferenceEquation) {
    for (TimeCase &c : time_cases()) {
        const size_t n = static_cast<size_t>(c.n);
        std::vector<double> impulse_in(n, 0.0), step_in(n, 1.0);
        if (n > 0)
            impulse_in[0] = 1.0;
        std::vector<double> want_impulse(n), want_step(n);
        const int64_t nb = static_cast<int64_t>(c.b.size()), na = static_cast<int64_t>(c.a.size());
        respscope_filter(c.b.data(), nb, c.a.data(), na, impulse_in.data(), want_impulse.data(),
                         c.n);
        respscope_filter(c.b.data(), nb, c.a.data(), na, step_in.data(), want_step.data(), c.n);

        for (int mode = 0; mode < 3; ++mode) { // both, impulse only, step only
            std::vector<double> impulse(n, 7.0), step(n, 7.0);
            respscope_time_views(c.b.data(), nb, c.a.data(), na, c.n,
                                 mode != 2 ? impulse.data() : nullptr,
                                 mode != 1 ? step.data() : nullptr);
            for (size_t i = 0; i < n; ++i) {
                if (mode != 2) {
                    ASSERT_TRUE(same_bits(impulse[i], want_impulse[i]))
                        << c.name << " impulse[" << i << "] " << impulse[i] << " vs "
                        << want_impulse[i] << " mode " << mode;
                }
                if (mode != 1) {
                    ASSERT_TRUE(same_bits(step[i], want_step[i]))
                        << c.name << " step[" << i << "] " << step[i] << " vs " << want_step[i]
                        << " mode " << mode;
                }
            }
        }
    }
}

// A non-finite numerator takes the plain sums on the unit impulse, without an input array:
// bit for bit respscope_filter on one.
TEST(TimeViews, NonFiniteNumeratorTakesThePlainSums) {
    const double b[] = {1.0, kInf};
    const double a[] = {1.0, -0.5};
    constexpr int32_t n = 16;
    std::vector<double> impulse(n), x(n, 0.0), want(n);
    x[0] = 1.0;
    respscope_filter(b, 2, a, 2, x.data(), want.data(), n);
    respscope_time_views(b, 2, a, 2, n, impulse.data(), nullptr);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_TRUE(same_bits(impulse[i], want[i])) << i << ": " << impulse[i] << " vs " << want[i];
    EXPECT_TRUE(std::isnan(impulse[2])) << "0 * inf counts in the plain sums";
}

} // namespace
