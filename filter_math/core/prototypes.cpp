// Normalised analog low-pass prototypes (Butterworth, Chebyshev type I and II) in
// zeros-poles-gain form, built so that conjugate pairs are exact and the order is fixed.
#include "prototypes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "complex_order.h"
#include "respscope/constants.h"

namespace respscope::filtermath {

namespace {

constexpr double kDecibelFactor = 0.1; // 10^(0.1 r) turns r dB into a power ratio
constexpr double kHalf = 0.5;
const complex64 kMinusOne(-1.0, 0.0);

// 10^x; the platform's exp10 where the C library has one.
double power_of_ten(double x) {
#if defined(__GLIBC__)
    return ::exp10(x);
#else
    return std::pow(10.0, x);
#endif
}

// 1 + 0i multiplied, first entry to last, by each entry negated (a multiplication by -1 + 0i).
complex64 product_of_negated(const complex64_list &values) {
    complex64 product(1.0, 0.0);
    for (const complex64 &v : values) {
        product = product * (kMinusOne * v);
    }
    return product;
}

// The Chebyshev poles before any reciprocal: N seeds on the left half of the unit circle,
// symmetrised so that entries m and N-1-m are exact conjugates (and the middle one of an odd
// order exactly real) before the sinh/cosh scaling, which keeps that symmetry.
complex64_list chebyshev_poles(int32_t n, double mu) {
    const size_t count = static_cast<size_t>(n);
    complex64_list seeds(count);
    for (size_t m = 0; m < count; ++m) {
        const double theta = static_cast<double>(2 * m + 1) * kPi / (2.0 * n) + kHalfPi;
        seeds[m] = complex64(std::cos(theta), std::sin(theta));
    }
    const double sh = std::sinh(mu);
    const double ch = std::cosh(mu);
    complex64_list poles(count);
    for (size_t m = 0; m < count; ++m) {
        const complex64 &b = seeds[m];
        const complex64 &mirror = seeds[count - 1 - m];
        const double x = (b.real() + mirror.real()) * kHalf;
        const double y = (b.imag() - mirror.imag()) * kHalf;
        poles[m] = complex64(sh * x, ch * y);
    }
    return poles;
}

// The type II zeros: conjugate pairs by increasing magnitude, positive member first.
complex64_list chebyshev2_zeros(int32_t N) {
    // Zero seeds cos((2k+1) pi / 2N), without the vanishing middle one of an odd order.
    complex64_list seeds;
    seeds.reserve(static_cast<size_t>(N));
    for (int32_t k = 0; k < N; ++k) {
        if (N % 2 == 1 && k == (N - 1) / 2) {
            continue;
        }
        seeds.emplace_back(std::cos((2.0 * k + 1.0) * kPi / (2.0 * N)), 0.0);
    }
    // Antisymmetrised seeds (w of entry M-1-d is exactly -w of entry d) give candidates i/w
    // whose mirror entries are exact conjugates. The quotient of i by a real w is written as
    // +0 + i(1/w), its correctly rounded value: a general complex division leaves the sign of
    // the zero real part, and the last bit of 1/w, to the runtime's division algorithm.
    const size_t count = seeds.size();
    complex64_list candidates(count);
    for (size_t d = 0; d < count; ++d) {
        const double w = (seeds[d].real() - seeds[count - 1 - d].real()) * kHalf;
        candidates[d] = complex64(0.0, 1.0 / w);
    }
    // Sorted from the largest positive imaginary part down, then interleaved from the middle:
    // conjugate pairs by increasing magnitude, positive member first.
    std::sort(candidates.begin(), candidates.end(), ascending);
    const size_t half = count / 2;
    complex64_list zeros(count);
    for (size_t j = 0; j < half; ++j) {
        zeros[2 * j] = candidates[half - 1 - j];
        zeros[2 * j + 1] = candidates[count - half + j];
    }
    return zeros;
}

} // namespace

Zpk butterworth_prototype(int32_t N) {
    complex64_list poles(static_cast<size_t>(N), complex64(0.0, 0.0));
    const int32_t paired = 2 * (N / 2);
    for (int32_t k = 1; k < paired; k += 2) {
        const double theta = k * kPi / (2.0 * N) + kHalfPi;
        const complex64 p(std::cos(theta), std::sin(theta));
        poles[k - 1] = p;
        // The partner is built by flipping the sign, not computed from its own angle, so the
        // pair is conjugate to the last bit.
        poles[k] = complex64(p.real(), -p.imag());
    }
    if (N % 2 == 1) {
        poles[N - 1] = complex64(-1.0, 0.0);
    }
    const double gain = product_of_negated(poles).real();
    return Zpk{complex64_list(), std::move(poles), gain};
}

Zpk chebyshev1_prototype(int32_t N, double rp) {
    const double eps = std::sqrt(power_of_ten(kDecibelFactor * rp) - 1.0);
    const double mu = std::asinh(1.0 / eps) / static_cast<double>(N);
    complex64_list poles = chebyshev_poles(N, mu);
    double gain = product_of_negated(poles).real();
    if (N % 2 == 0) {
        gain = gain / std::sqrt(eps * eps + 1.0);
    }
    return Zpk{complex64_list(), std::move(poles), gain};
}

Zpk chebyshev2_prototype(int32_t N, double rs) {
    const double delta = 1.0 / std::sqrt(power_of_ten(kDecibelFactor * rs) - 1.0);
    const double mu = std::asinh(1.0 / delta) / static_cast<double>(N);

    complex64_list zeros = chebyshev2_zeros(N);
    complex64_list poles = chebyshev_poles(N, mu);
    for (complex64 &p : poles) {
        p = complex64(1.0, 0.0) / p;
    }
    const double gain = (product_of_negated(poles) / product_of_negated(zeros)).real();
    return Zpk{std::move(zeros), std::move(poles), gain};
}

} // namespace respscope::filtermath
