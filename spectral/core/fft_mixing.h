// The mixing passes that make the Fourier transforms out of Hartley transforms, over
// k = 1 .. n/2-1 and j = n - k in the element type, and the four Fourier transforms.
#pragma once
#include <stdint.h>

#include "stage_driver.h"

namespace respscope {
namespace spectral {
namespace {

// P (Packed of one lane set) supplies kLanes elements of type T at k upwards and at j
// downwards.
template <class P, class T>
inline void mix_fft_step(T *re, T *im, int32_t k, int32_t j) {
    using V = typename P::Vector;
    const V half = P::broadcast(static_cast<T>(0.5));
    const V rk = P::load(re + k), rj = P::load_reversed(re + j);
    const V ik = P::load(im + k), ij = P::load_reversed(im + j);
    const V q = rk + rj, r = rk - rj, s = ik + ij, t = ik - ij;
    P::store(re + k, (q + t) * half);
    P::store_reversed(re + j, (q - t) * half);
    P::store(im + k, (s - r) * half);
    P::store_reversed(im + j, (s + r) * half);
}

template <class P, class T>
inline void mix_ifft_step(T *re, T *im, int32_t k, int32_t j) {
    using V = typename P::Vector;
    const V half = P::broadcast(static_cast<T>(0.5));
    const V rk = P::load(re + k), rj = P::load_reversed(re + j);
    const V ik = P::load(im + k), ij = P::load_reversed(im + j);
    const V q = rk + rj, r = rk - rj, s = ik + ij, t = ik - ij;
    P::store(im + k, (r + s) * half);
    P::store_reversed(im + j, (s - r) * half);
    P::store(re + k, (q - t) * half);
    P::store_reversed(re + j, (t + q) * half);
}

template <class P, class T>
inline void mix_realfft_step(T *x, T *, int32_t k, int32_t j) {
    using V = typename P::Vector;
    const V half = P::broadcast(static_cast<T>(0.5));
    const V a = P::load(x + k), b = P::load_reversed(x + j);
    P::store_reversed(x + j, (a - b) * half);
    P::store(x + k, (a + b) * half);
}

template <class P, class T>
inline void mix_realifft_step(T *x, T *, int32_t k, int32_t j) {
    using V = typename P::Vector;
    const V a = P::load(x + k), b = P::load_reversed(x + j);
    P::store_reversed(x + j, a - b);
    P::store(x + k, a + b);
}

// Runs a mixing step over all k, kLanes at a time, the rest one at a time.
template <class P, class T, void (*Vec)(T *, T *, int32_t, int32_t),
          void (*One)(T *, T *, int32_t, int32_t)>
inline void mix_pass(int32_t n, T *a, T *b) {
    constexpr int W = P::kLanes;
    int32_t k = 1;
    for (; k + W <= n / 2; k += W)
        Vec(a, b, k, n - k);
    for (; k < n / 2; ++k)
        One(a, b, k, n - k);
}

template <class L, class T>
void hartley(T *x, int32_t n) {
    hartley_arrays<Elements<L, T>, 1>(&x, n);
}

template <class L, class T>
void fourier(int32_t n, T *re, T *im) {
    using P = Packed<L, T>;
    using One = Packed<simd::Scalar, T>;
    mix_pass<P, T, mix_fft_step<P, T>, mix_fft_step<One, T>>(n, re, im);
    T *const parts[2] = {re, im};
    hartley_arrays<Elements<L, T>, 2>(parts, n);
}

template <class L, class T>
void inverse_fourier(int32_t n, T *re, T *im) {
    using P = Packed<L, T>;
    using One = Packed<simd::Scalar, T>;
    T *const parts[2] = {re, im};
    hartley_arrays<Elements<L, T>, 2>(parts, n);
    mix_pass<P, T, mix_ifft_step<P, T>, mix_ifft_step<One, T>>(n, re, im);
}

template <class L, class T>
void real_fourier(int32_t n, T *x) {
    using P = Packed<L, T>;
    using One = Packed<simd::Scalar, T>;
    if (!hartley_arrays<Elements<L, T>, 1, RealMixOut>(&x, n))
        mix_pass<P, T, mix_realfft_step<P, T>, mix_realfft_step<One, T>>(n, x, nullptr);
}

template <class L, class T>
void inverse_real_fourier(int32_t n, T *x) {
    using P = Packed<L, T>;
    using One = Packed<simd::Scalar, T>;
    mix_pass<P, T, mix_realifft_step<P, T>, mix_realifft_step<One, T>>(n, x, nullptr);
    hartley<L>(x, n);
}

} // namespace
} // namespace spectral
} // namespace respscope
