// Hartley and Fourier transforms against naive transforms in long double, round trips,
// single against double precision, the twiddle tables and the small cases with known results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernels.h"
#include "respscope/fht.h"

namespace {

constexpr double kEps64 = 0x1p-53; // unit roundoff of double
constexpr double kEps32 = 0x1p-24; // unit roundoff of float
// Allowed relative RMS error per radix-2 level of a transform, in unit roundoffs. The error of a
// fast transform grows like log2(n); a few roundoffs per level covers the butterflies, the
// twiddle recurrence and the mixing pass.
constexpr double kRoundoffsPerLevel = 2.0;
// A round trip runs two transforms.
constexpr double kRoundTripFactor = 2.0;
// Up to this n every output bin is compared with the naive transform; above it a sample of bins.
constexpr int32_t kAllBinsUpTo = 1024;
constexpr int kSampledBins = 64;

std::vector<double> random_signal(int32_t n, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(static_cast<size_t>(n));
    for (double &x : v)
        x = dist(rng);
    return v;
}

// Output bins to check: all of them for small n, else 0, 1, n/2, n-1 and random ones.
std::vector<int32_t> bins_to_check(int32_t n) {
    std::vector<int32_t> bins;
    if (n <= kAllBinsUpTo) {
        for (int32_t k = 0; k < n; ++k)
            bins.push_back(k);
        return bins;
    }
    bins = {0, 1, n / 2, n - 1};
    std::mt19937 rng(static_cast<uint32_t>(n));
    std::uniform_int_distribution<int32_t> dist(0, n - 1);
    while (static_cast<int>(bins.size()) < kSampledBins)
        bins.push_back(dist(rng));
    return bins;
}

// cos and sin of 2 pi j / n in long double; phase indices m*k are reduced mod n exactly.
struct UnitCircle {
    std::vector<long double> c, s;
    explicit UnitCircle(int32_t n) : c(static_cast<size_t>(n)), s(static_cast<size_t>(n)) {
        const long double pi = std::acos(-1.0L);
        for (int32_t j = 0; j < n; ++j) {
            const long double a =
                2.0L * pi * static_cast<long double>(j) / static_cast<long double>(n);
            c[static_cast<size_t>(j)] = std::cos(a);
            s[static_cast<size_t>(j)] = std::sin(a);
        }
    }
};

enum class Naive { Hartley, Forward, Inverse };

// One bin of a naive transform of re + i im (im may be empty for a real signal).
void naive_bin(Naive kind, const UnitCircle &u, const std::vector<double> &re,
               const std::vector<double> &im, int32_t k, long double *out_re, long double *out_im) {
    const int64_t n = static_cast<int64_t>(re.size());
    long double sr = 0.0L, si = 0.0L;
    for (int64_t m = 0; m < n; ++m) {
        const size_t p = static_cast<size_t>((m * k) % n);
        const long double xr = re[static_cast<size_t>(m)];
        const long double xi = im.empty() ? 0.0L : im[static_cast<size_t>(m)];
        switch (kind) {
        case Naive::Hartley:
            sr += xr * (u.c[p] + u.s[p]);
            break;
        case Naive::Forward:
            sr += xr * u.c[p] + xi * u.s[p];
            si += xi * u.c[p] - xr * u.s[p];
            break;
        case Naive::Inverse:
            sr += xr * u.c[p] - xi * u.s[p];
            si += xi * u.c[p] + xr * u.s[p];
            break;
        }
    }
    *out_re = sr;
    *out_im = si;
}

// Relative RMS distance of got from want over the listed pairs.
struct RmsError {
    long double err2 = 0.0L, ref2 = 0.0L;
    void add(long double got, long double want) {
        err2 += (got - want) * (got - want);
        ref2 += want * want;
    }
    double relative() const { return static_cast<double>(std::sqrt(err2 / ref2)); }
};

class TransformSize : public ::testing::TestWithParam<int> {
protected:
    int log2n() const { return GetParam(); }
    int32_t n() const { return int32_t{1} << GetParam(); }
    double bound64() const { return kRoundoffsPerLevel * log2n() * kEps64; }
    double bound32() const { return kRoundoffsPerLevel * log2n() * kEps32; }
};

TEST_P(TransformSize, Fht64MatchesNaiveHartley) {
    const std::vector<double> x = random_signal(n(), 1);
    std::vector<double> y = x;
    fht64(y.data(), n());
    const UnitCircle u(n());
    RmsError e;
    for (int32_t k : bins_to_check(n())) {
        long double wr, wi;
        naive_bin(Naive::Hartley, u, x, {}, k, &wr, &wi);
        e.add(y[static_cast<size_t>(k)], wr);
    }
    EXPECT_LE(e.relative(), bound64());
}

// Relative RMS error of a complex transform of random data against the naive one.
double complex_error(Naive kind, void (*transform)(int32_t, double *, double *), int32_t n,
                     uint64_t seed) {
    const std::vector<double> re = random_signal(n, seed), im = random_signal(n, seed + 1);
    std::vector<double> yr = re, yi = im;
    transform(n, yr.data(), yi.data());
    const UnitCircle u(n);
    RmsError e;
    for (int32_t k : bins_to_check(n)) {
        long double wr, wi;
        naive_bin(kind, u, re, im, k, &wr, &wi);
        e.add(yr[static_cast<size_t>(k)], wr);
        e.add(yi[static_cast<size_t>(k)], wi);
    }
    return e.relative();
}

TEST_P(TransformSize, Fft64MatchesNaiveDft) {
    EXPECT_LE(complex_error(Naive::Forward, fft64, n(), 2), bound64());
}

TEST_P(TransformSize, Ifft64MatchesNaiveInverseDft) {
    EXPECT_LE(complex_error(Naive::Inverse, ifft64, n(), 4), bound64());
}

// Packed layout: F0, Re F1 .. Re F(n/2-1), F(n/2), then -Im F(n/2-1) .. -Im F1.
TEST_P(TransformSize, Realfft64MatchesNaiveDftPacked) {
    const std::vector<double> x = random_signal(n(), 6);
    std::vector<double> y = x;
    realfft64(n(), y.data());
    const UnitCircle u(n());
    RmsError e;
    for (int32_t k : bins_to_check(n())) {
        const int32_t bin = k <= n() / 2 ? k : n() - k;
        long double wr, wi;
        naive_bin(Naive::Forward, u, x, {}, bin, &wr, &wi);
        e.add(y[static_cast<size_t>(k)], k <= n() / 2 ? wr : -wi);
    }
    EXPECT_LE(e.relative(), bound64());
}

// got / n against x, relative RMS.
double round_trip_error(const std::vector<double> &got, const std::vector<double> &x) {
    RmsError e;
    const long double n = static_cast<long double>(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        e.add(got[i] / n, x[i]);
    return e.relative();
}

TEST_P(TransformSize, Fht64TwiceIsNTimesInput) {
    const std::vector<double> x = random_signal(n(), 7);
    std::vector<double> y = x;
    fht64(y.data(), n());
    fht64(y.data(), n());
    EXPECT_LE(round_trip_error(y, x), kRoundTripFactor * bound64());
}

TEST_P(TransformSize, Ifft64AfterFft64IsNTimesInput) {
    const std::vector<double> re = random_signal(n(), 8), im = random_signal(n(), 9);
    std::vector<double> yr = re, yi = im;
    fft64(n(), yr.data(), yi.data());
    ifft64(n(), yr.data(), yi.data());
    EXPECT_LE(round_trip_error(yr, re), kRoundTripFactor * bound64());
    EXPECT_LE(round_trip_error(yi, im), kRoundTripFactor * bound64());
}

TEST_P(TransformSize, Realifft64AfterRealfft64IsNTimesInput) {
    const std::vector<double> x = random_signal(n(), 10);
    std::vector<double> y = x;
    realfft64(n(), y.data());
    realifft64(n(), y.data());
    EXPECT_LE(round_trip_error(y, x), kRoundTripFactor * bound64());
}

// The float versions against the double ones on the same (float) input: the difference is the
// float rounding of the single-precision transform.
struct PrecisionPair {
    const char *name;
    std::function<void(int32_t, float *, float *)> single;
    std::function<void(int32_t, double *, double *)> dual;
};

const PrecisionPair kPrecisionPairs[] = {
    {"fht", [](int32_t n, float *a, float *) { fht(a, n); },
     [](int32_t n, double *a, double *) { fht64(a, n); }},
    {"fft", [](int32_t n, float *a, float *b) { fft(n, a, b); },
     [](int32_t n, double *a, double *b) { fft64(n, a, b); }},
    {"ifft", [](int32_t n, float *a, float *b) { ifft(n, a, b); },
     [](int32_t n, double *a, double *b) { ifft64(n, a, b); }},
    {"realfft", [](int32_t n, float *a, float *) { realfft(n, a); },
     [](int32_t n, double *a, double *) { realfft64(n, a); }},
    {"realifft", [](int32_t n, float *a, float *) { realifft(n, a); },
     [](int32_t n, double *a, double *) { realifft64(n, a); }},
};

TEST_P(TransformSize, SingleAgreesWithDoubleToSingleRounding) {
    for (const PrecisionPair &pair : kPrecisionPairs) {
        SCOPED_TRACE(pair.name);
        const std::vector<double> re = random_signal(n(), 11), im = random_signal(n(), 12);
        std::vector<float> fr(re.begin(), re.end()), fi(im.begin(), im.end());
        std::vector<double> dr(fr.begin(), fr.end()), di(fi.begin(), fi.end());
        pair.single(n(), fr.data(), fi.data());
        pair.dual(n(), dr.data(), di.data());
        RmsError e;
        for (size_t k = 0; k < dr.size(); ++k) {
            e.add(fr[k], dr[k]);
            e.add(fi[k], di[k]);
        }
        EXPECT_LE(e.relative(), bound32());
    }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, TransformSize, ::testing::Range(2, 18),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "n" + std::to_string(1 << info.param);
                         });

// Small inputs with exact results: impulses give sums of zeros and ones only.
enum class Op { Fht, Fft, Ifft, Realfft };

struct SmallCase {
    const char *name;
    Op op;
    std::vector<double> re, im, want_re, want_im;
};

const SmallCase kSmallCases[] = {
    {"fht_impulse_at_0", Op::Fht, {1, 0, 0, 0}, {}, {1, 1, 1, 1}, {}},
    {"fht_impulse_at_1", Op::Fht, {0, 1, 0, 0}, {}, {1, 1, -1, -1}, {}},
    {"fht8_impulse_at_0", Op::Fht, {1, 0, 0, 0, 0, 0, 0, 0}, {}, {1, 1, 1, 1, 1, 1, 1, 1}, {}},
    {"fht8_impulse_at_4", Op::Fht, {0, 0, 0, 0, 1, 0, 0, 0}, {}, {1, -1, 1, -1, 1, -1, 1, -1}, {}},
    {"fft_impulse_at_0", Op::Fft, {1, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}},
    {"fft_impulse_at_1", Op::Fft, {0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, -1, 0}, {0, -1, 0, 1}},
    {"ifft_impulse_at_1", Op::Ifft, {0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, -1, 0}, {0, 1, 0, -1}},
    {"fft_imaginary_impulse_at_1",
     Op::Fft,
     {0, 0, 0, 0},
     {0, 1, 0, 0},
     {0, 1, 0, -1},
     {1, 0, -1, 0}},
    {"realfft_impulse_at_1", Op::Realfft, {0, 1, 0, 0}, {}, {1, 0, -1, 1}, {}},
    {"realfft8_impulse_at_2",
     Op::Realfft,
     {0, 0, 1, 0, 0, 0, 0, 0},
     {},
     {1, 0, -1, 0, 1, -1, 0, 1},
     {}},
};

template <class T>
void run_small(const SmallCase &c, std::vector<T> &re, std::vector<T> &im) {
    const int32_t n = static_cast<int32_t>(re.size());
    if constexpr (sizeof(T) == sizeof(float)) {
        switch (c.op) {
        case Op::Fht:
            fht(re.data(), n);
            break;
        case Op::Fft:
            fft(n, re.data(), im.data());
            break;
        case Op::Ifft:
            ifft(n, re.data(), im.data());
            break;
        case Op::Realfft:
            realfft(n, re.data());
            break;
        }
    } else {
        switch (c.op) {
        case Op::Fht:
            fht64(re.data(), n);
            break;
        case Op::Fft:
            fft64(n, re.data(), im.data());
            break;
        case Op::Ifft:
            ifft64(n, re.data(), im.data());
            break;
        case Op::Realfft:
            realfft64(n, re.data());
            break;
        }
    }
}

template <class T>
void check_small(const SmallCase &c) {
    std::vector<T> re(c.re.begin(), c.re.end()), im(c.im.begin(), c.im.end());
    run_small(c, re, im);
    for (size_t k = 0; k < re.size(); ++k)
        EXPECT_EQ(re[k], static_cast<T>(c.want_re[k])) << "re[" << k << "]";
    for (size_t k = 0; k < im.size(); ++k)
        EXPECT_EQ(im[k], static_cast<T>(c.want_im[k])) << "im[" << k << "]";
}

class SmallTransform : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallTransform, DoubleGivesExactResult) {
    check_small<double>(GetParam());
}
TEST_P(SmallTransform, FloatGivesExactResult) {
    check_small<float>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(KnownResults, SmallTransform, ::testing::ValuesIn(kSmallCases),
                         [](const ::testing::TestParamInfo<SmallCase> &info) {
                             return info.param.name;
                         });

// Tables: correctly rounded entries 2..15 (within half an ulp of a long double evaluation whose
// own error is far below that), fixed seeds at 0 and 1, zeros from 16 on.
TEST(FhtTables, EntriesAreRoundedCosSinAndHalfSecant) {
    using namespace respscope::spectral;
    const long double pi = std::acos(-1.0L);
    for (int i = 2; i <= 15; ++i) {
        SCOPED_TRACE(i);
        const long double a = pi / std::ldexp(1.0L, i + 1);
        const long double want[3] = {std::cos(a), std::sin(a), 1.0L / (2.0L * std::cos(a))};
        const double got[3] = {costab[i], sintab[i], halsec[i]};
        for (int t = 0; t < 3; ++t) {
            const long double half_ulp = 0.5L * (std::nextafter(got[t], 2.0) - got[t]);
            EXPECT_LE(std::fabs(static_cast<long double>(got[t]) - want[t]), half_ulp)
                << "table " << t;
        }
    }
    EXPECT_EQ(costab[0], 0.0);
    EXPECT_EQ(sintab[0], 1.0);
    EXPECT_EQ(costab[1], 0.7071067811865476);
    EXPECT_EQ(sintab[1], 0.7071067811865476);
    EXPECT_EQ(halsec[0], 0.0);
    EXPECT_EQ(halsec[1], 0.0);
    for (int i = 16; i < 20; ++i) {
        EXPECT_EQ(costab[i], 0.0);
        EXPECT_EQ(sintab[i], 0.0);
        EXPECT_EQ(halsec[i], 0.0);
    }
}

TEST(FhtVersion, IsTwentyCharactersAndATerminatingZero) {
    EXPECT_EQ(std::strlen(fht_version), 20u);
    EXPECT_EQ(fht_version[20], '\0');
}

} // namespace
