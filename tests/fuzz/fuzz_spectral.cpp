// Fuzz target: the transforms and windows on valid lengths. Each input picks a power of two
// from 4 to 16384 and random data (now and then non-finite), runs the Hartley transform and the
// Fourier wrappers in both precisions, and checks the round trips (forward then inverse gives
// n times the input) whenever the data are finite; then fills windows of any length from -3
// to 5000 in arrays of exactly that length and checks their documented values.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "byte_source.h"
#include "fuzz_check.h"
#include "respscope/spectral.h"

namespace {

// Round-trip error bound, relative to n * max |x| and per log2 n butterfly stage: a few units
// of rounding of each precision.
constexpr double kRoundTripDouble = 8e-16;
constexpr double kRoundTripFloat = 5e-7;
// Window values computed two ways (the documented formula here, the library's there).
constexpr double kWindowTol = 1e-12;

template <class T>
bool finite(const std::vector<T> &v) {
    for (T x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

template <class T>
double peak_of(const std::vector<T> &x) {
    double peak = 0.0;
    for (T v : x)
        peak = std::fmax(peak, std::fabs(static_cast<double>(v)));
    return peak;
}

// got must be n x; peak is the largest magnitude among all inputs of the transform.
template <class T>
void expect_times_n(const std::vector<T> &got, const std::vector<T> &x, int32_t n, double rel,
                    const char *what, double peak) {
    // Values so large that n^2 times them leave the type's range overflow legitimately.
    if (!(peak * n * n < 0.01 * static_cast<double>(std::numeric_limits<T>::max())))
        return;
    const double tol = rel * std::log2(static_cast<double>(n)) * n * peak + 1e-300;
    for (size_t i = 0; i < x.size(); ++i)
        FUZZ_CHECK(std::fabs(static_cast<double>(got[i]) - n * static_cast<double>(x[i])) <= tol,
                   "%s n=%d: element %zu off by %g (tolerance %g)", what, n, i,
                   std::fabs(static_cast<double>(got[i]) - n * static_cast<double>(x[i])), tol);
}

template <class T>
std::vector<T> signal(fuzz::ByteSource &in, int32_t n, bool special) {
    std::vector<T> v(static_cast<size_t>(n));
    for (T &x : v)
        x = static_cast<T>(special && in.chance(4) ? in.number() : in.moderate(1.0));
    return v;
}

void transforms(fuzz::ByteSource &in) {
    const int32_t n = int32_t{1} << in.range(2, 14);
    const bool special = in.chance(40);
    switch (in.range(0, 7)) {
    case 0: {
        std::vector<double> x = signal<double>(in, n, special), y = x;
        fht64(y.data(), n);
        fht64(y.data(), n);
        if (finite(x))
            expect_times_n(y, x, n, kRoundTripDouble, "fht64", peak_of(x));
        break;
    }
    case 1: {
        std::vector<float> x = signal<float>(in, n, special), y = x;
        fht(y.data(), n);
        fht(y.data(), n);
        if (finite(x))
            expect_times_n(y, x, n, kRoundTripFloat, "fht", peak_of(x));
        break;
    }
    case 2: {
        std::vector<double> re = signal<double>(in, n, special),
                            im = signal<double>(in, n, special);
        std::vector<double> r = re, i = im;
        fft64(n, r.data(), i.data());
        ifft64(n, r.data(), i.data());
        if (finite(re) && finite(im)) {
            expect_times_n(r, re, n, kRoundTripDouble, "fft64 re",
                           std::fmax(peak_of(re), peak_of(im)));
            expect_times_n(i, im, n, kRoundTripDouble, "fft64 im",
                           std::fmax(peak_of(re), peak_of(im)));
        }
        break;
    }
    case 3: {
        std::vector<float> re = signal<float>(in, n, special), im = signal<float>(in, n, special);
        std::vector<float> r = re, i = im;
        fft(n, r.data(), i.data());
        ifft(n, r.data(), i.data());
        if (finite(re) && finite(im)) {
            expect_times_n(r, re, n, kRoundTripFloat, "fft re",
                           std::fmax(peak_of(re), peak_of(im)));
            expect_times_n(i, im, n, kRoundTripFloat, "fft im",
                           std::fmax(peak_of(re), peak_of(im)));
        }
        break;
    }
    case 4: {
        std::vector<double> x = signal<double>(in, n, special), y = x;
        realfft64(n, y.data());
        realifft64(n, y.data());
        if (finite(x))
            expect_times_n(y, x, n, kRoundTripDouble, "realfft64", peak_of(x));
        break;
    }
    case 5: {
        std::vector<float> x = signal<float>(in, n, special), y = x;
        realfft(n, y.data());
        realifft(n, y.data());
        if (finite(x))
            expect_times_n(y, x, n, kRoundTripFloat, "realfft", peak_of(x));
        break;
    }
    case 6: { // the packed real transform against the complex one
        std::vector<double> x = signal<double>(in, n, false), re = x, im(size_t(n), 0.0);
        realfft64(n, x.data());
        fft64(n, re.data(), im.data());
        double peak = 0.0;
        for (double v : re)
            peak = std::fmax(peak, std::fabs(v));
        for (double v : im)
            peak = std::fmax(peak, std::fabs(v));
        const double tol = kRoundTripDouble * std::log2(double(n)) * (peak + 1.0) * 4.0;
        FUZZ_CHECK(std::fabs(x[0] - re[0]) <= tol && std::fabs(x[n / 2] - re[n / 2]) <= tol,
                   "realfft64 ends");
        for (int32_t k = 1; k < n / 2; ++k)
            FUZZ_CHECK(std::fabs(x[k] - re[k]) <= tol && std::fabs(x[n - k] + im[k]) <= tol,
                       "realfft64 packing at %d (n=%d)", k, n);
        break;
    }
    default: { // in-place transforms of non-finite data only have to stay in bounds
        std::vector<double> x(static_cast<size_t>(n));
        for (double &v : x)
            v = in.number();
        fht64(x.data(), n);
        break;
    }
    }
}

void windows(fuzz::ByteSource &in) {
    const int64_t n = in.chance(200) ? in.range(-3, 300) : in.range(300, 5000);
    // An array of exactly n doubles (none for n < 1), so any access past it is caught.
    std::vector<double> w(static_cast<size_t>(n > 0 ? n : 0), -7.0);
    double *p = n > 0 ? w.data() : nullptr;
    const double a = in.number();
    const int64_t m = in.range(-3, 9);
    switch (in.range(0, 8)) {
    case 0:
        window_square(p, n);
        for (double v : w)
            FUZZ_CHECK(v == 1.0, "square");
        break;
    case 1:
        window_triangle(p, n);
        for (int64_t j = 0; j < n / 2 && n >= 2; ++j)
            FUZZ_CHECK(w[size_t(j)] == w[size_t(n - 1 - j)] &&
                           std::fabs(w[size_t(j)] - double(j) / double(n / 2)) <= kWindowTol,
                       "triangle %lld at %lld", (long long)n, (long long)j);
        if (n == 1)
            FUZZ_CHECK(w[0] == -7.0, "triangle of one value must stay untouched");
        break;
    case 2:
        window_hanning(p, n);
        for (int64_t i = 0; i < n; ++i)
            FUZZ_CHECK(std::fabs(w[size_t(i)] -
                                 (0.5 * std::cos(double(i) / double(n) * 2 * M_PI + M_PI) + 0.5)) <=
                           kWindowTol,
                       "hanning");
        break;
    case 3:
        window_hamming(p, n);
        for (double v : w)
            FUZZ_CHECK(v >= 0.0869565 && v <= 1.0 + kWindowTol, "hamming %g", v);
        break;
    case 4:
        window_ghamming(p, n, a);
        if (std::isfinite(a) && std::fabs(a) < 1e6)
            for (int64_t i = 0; i < n; ++i)
                FUZZ_CHECK(std::fabs(w[size_t(i)] -
                                     ((1 - a) * std::cos(double(i) / double(n) * 2 * M_PI + M_PI) +
                                      a)) <= kWindowTol * (1 + std::fabs(a)),
                           "ghamming");
        break;
    case 5:
        window_blackman(p, n);
        for (double v : w)
            FUZZ_CHECK(v >= 0.0 && v <= 1.0 + kWindowTol, "blackman %g", v);
        break;
    case 6: { // square-root windows over a Hann window
        window_hanning(p, n);
        switch (m & 3) {
        case 0:
            window_sqrtmult(p, n, m);
            break;
        case 1:
            window_sqrt(p, n);
            break;
        default:
            window_adjsqrt(p, n);
            break;
        }
        for (double v : w)
            FUZZ_CHECK(!(v < 0.0), "square-root window gave %g", v);
        break;
    }
    case 7:
        window_scale(p, n, a);
        for (double v : w)
            FUZZ_CHECK(v == -7.0 * a || (std::isnan(v) && std::isnan(-7.0 * a)), "scale");
        break;
    default: {
        window_hanning(p, n);
        double sq = 0.0, sum = 0.0;
        for (double v : w) {
            sq += v * v;
            sum += v;
        }
        const double energy = window_getsum(p, n);
        FUZZ_CHECK(std::fabs(energy - sq) <= kWindowTol * (1.0 + sq), "getsum");
        const double scale = window_getscale(p, n, m);
        if (n >= 2)
            FUZZ_CHECK(std::fabs(scale - double(m) / sq) <= kWindowTol * (1.0 + std::fabs(scale)),
                       "getscale");
        const double sqrt_scale = window_getsqrtscale(p, n);
        if (n < 1)
            FUZZ_CHECK(std::isnan(sqrt_scale), "getsqrtscale of nothing");
        else if (n >= 2)
            FUZZ_CHECK(std::fabs(sqrt_scale - sq / sum) <= kWindowTol, "getsqrtscale");
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::ByteSource in(data, size);
    if (in.flag())
        transforms(in);
    else
        windows(in);
    return 0;
}
