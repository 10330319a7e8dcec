// The Hartley transform and the Fourier wrappers, written once over a vector policy and
// instantiated by each instruction-set source; everything here has internal linkage so that
// code built with different instruction sets never mixes.
//
// A policy O supplies R (a double or a vector of W doubles, with + - * lane by lane), ld/st
// (lanes from consecutive elements, widened to double and rounded back on store), ldrev/strev
// (lanes from elements p[0], p[-1], ... p[-(W-1)]) and ldd (lanes from a double array).
// Vector lanes run over the index i of the butterflies, which are independent, and each lane
// does exactly the scalar sequence of operations, so every width gives the same bits.
#pragma once
#include <stdint.h>
#include "fht_internal.h"

namespace {

using respscope::fht_detail::costab;
using respscope::fht_detail::halsec;
using respscope::fht_detail::kSqrt2;
using respscope::fht_detail::sintab;

template <class T>
struct ScalarOps {
    using R = double;
    static constexpr int W = 1;
    static R ld(const T *p) { return *p; }
    static R ldrev(const T *p) { return *p; }
    static R ldd(const double *p) { return *p; }
    static void st(T *p, R v) { *p = static_cast<T>(v); }
    static void strev(T *p, R v) { *p = static_cast<T>(v); }
};

template <class T>
inline void fht_bitreverse(T *x, int32_t n) {
    int32_t r = 0;
    for (int32_t j = 1; j < n; ++j) {
        // Reversed increment: clear the leading ones from the top, then set the next bit.
        int32_t bit = n >> 1;
        while (r & bit) {
            r ^= bit;
            bit >>= 1;
        }
        r |= bit;
        if (j > r) {
            const T tmp = x[j];
            x[j] = x[r];
            x[r] = tmp;
        }
    }
}

// Sums and differences of two array elements are taken in the element type (float for fht);
// everything else is double and is rounded to the element type on store.
template <class T>
inline void fht_first_pass4(T *x, int32_t n) {
    for (int32_t b = 0; b < n; b += 4) {
        const double p = x[b] - x[b + 1], q = x[b] + x[b + 1];
        const double u = x[b + 2] - x[b + 3], v = x[b + 2] + x[b + 3];
        x[b + 2] = static_cast<T>(q - v);
        x[b] = static_cast<T>(q + v);
        x[b + 3] = static_cast<T>(p - u);
        x[b + 1] = static_cast<T>(p + u);
    }
}

template <class T>
inline void fht_first_pass8(T *x, int32_t n) {
    for (int32_t f = 0; f < n; f += 8) {
        const int32_t g = f + 1;
        const double c1 = x[f] - x[g], s1 = x[f] + x[g];
        const double c2 = x[f + 2] - x[g + 2], s2 = x[f + 2] + x[g + 2];
        const double c3 = x[f + 4] - x[g + 4], s3 = x[f + 4] + x[g + 4];
        const double c4 = x[f + 6] - x[g + 6], s4 = x[f + 6] + x[g + 6];
        const double f1 = s1 - s2, f0 = s1 + s2, g1 = c1 - c2, g0 = c1 + c2;
        const double f3 = s3 - s4, f2 = s3 + s4, g3 = kSqrt2 * c4, g2 = kSqrt2 * c3;
        x[f + 4] = static_cast<T>(f0 - f2);
        x[f] = static_cast<T>(f0 + f2);
        x[f + 6] = static_cast<T>(f1 - f3);
        x[f + 2] = static_cast<T>(f1 + f3);
        x[g + 4] = static_cast<T>(g0 - g2);
        x[g] = static_cast<T>(g0 + g2);
        x[g + 6] = static_cast<T>(g1 - g3);
        x[g + 2] = static_cast<T>(g1 + g3);
    }
}

// The butterflies at i = 0 and i = kx of every block: twiddles 1 and sqrt(2)/2 need no table.
template <class T>
inline void fht_trivial(T *x, int32_t n, int32_t k1) {
    const int32_t k2 = 2 * k1, k3 = 3 * k1, k4 = 4 * k1, kx = k1 / 2;
    for (int32_t f = 0; f < n; f += k4) {
        double p = x[f] - x[f + k1], q = x[f] + x[f + k1];
        double u = x[f + k2] - x[f + k3], v = x[f + k2] + x[f + k3];
        x[f + k2] = static_cast<T>(q - v);
        x[f] = static_cast<T>(q + v);
        x[f + k3] = static_cast<T>(p - u);
        x[f + k1] = static_cast<T>(p + u);
        const int32_t g = f + kx;
        p = x[g] - x[g + k1];
        q = x[g] + x[g + k1];
        u = kSqrt2 * x[g + k3];
        v = kSqrt2 * x[g + k2];
        x[g + k2] = static_cast<T>(q - v);
        x[g] = static_cast<T>(q + v);
        x[g + k3] = static_cast<T>(p - u);
        x[g + k1] = static_cast<T>(p + u);
    }
}

// The general butterfly of one block at f = b + i, g = b + k1 - i (W consecutive i per call).
template <class O, class T>
inline void fht_butterfly(T *x, int32_t f, int32_t g, int32_t k1, typename O::R c1,
                          typename O::R s1, typename O::R c2, typename O::R s2) {
    using R = typename O::R;
    const int32_t k2 = 2 * k1, k3 = 3 * k1;
    const R xf1 = O::ld(x + f + k1), xg1 = O::ldrev(x + g + k1);
    R a = c2 * xf1 + s2 * xg1;
    R b = s2 * xf1 - c2 * xg1;
    const R xf0 = O::ld(x + f), xg0 = O::ldrev(x + g);
    const R f1 = xf0 - a, f0 = xf0 + a, g1 = xg0 - b, g0 = xg0 + b;
    const R xf3 = O::ld(x + f + k3), xg3 = O::ldrev(x + g + k3);
    a = c2 * xf3 + s2 * xg3;
    b = s2 * xf3 - c2 * xg3;
    const R xf2 = O::ld(x + f + k2), xg2 = O::ldrev(x + g + k2);
    const R f3 = xf2 - a, f2 = xf2 + a, g3 = xg2 - b, g2 = xg2 + b;
    a = c1 * f2 + s1 * g3;
    b = s1 * f2 - c1 * g3;
    O::st(x + f + k2, f0 - a);
    O::st(x + f, f0 + a);
    O::strev(x + g + k3, g1 - b);
    O::strev(x + g + k1, g1 + b);
    a = s1 * g2 + c1 * f3;
    b = c1 * g2 - s1 * f3;
    O::strev(x + g + k2, g0 - a);
    O::strev(x + g, g0 + a);
    O::st(x + f + k3, f1 - b);
    O::st(x + f + k1, f1 + b);
}

// Twiddle recurrence of stage e for i = i0 .. i1-1, in increasing i. Wc and Ws carry the
// recurrence state from one call to the next; the four outputs are indexed from i0.
inline void fht_twiddles(double *Wc, double *Ws, int e, int32_t i0, int32_t i1, double *c1,
                         double *s1, double *c2, double *s2) {
    for (int32_t i = i0; i < i1; ++i) {
        const uint32_t ui = static_cast<uint32_t>(i);
        const int t = __builtin_ctz(ui);
        const int L = e - t;
        const double c = Wc[L], s = Ws[L];
        if (L >= 2) {
            // Angle halving: the next i with the same lowest bit lies midway between the
            // angles held at L-1 and at e-d.
            const int d = t + 2 + __builtin_ctz(~(ui >> (t + 2)));
            Wc[L] = halsec[L] * (Wc[L - 1] + Wc[e - d]);
            Ws[L] = halsec[L] * (Ws[L - 1] + Ws[e - d]);
        }
        const int32_t k = i - i0;
        c1[k] = c;
        s1[k] = s;
        c2[k] = c * c - s * s;
        s2[k] = 2.0 * (c * s);
    }
}

template <class O, class T>
void fht_run(T *x, int32_t n) {
    using S = ScalarOps<T>;
    constexpr int W = O::W;
    constexpr int32_t kChunk = 256;  // twiddles computed ahead per pass over the blocks

    fht_bitreverse(x, n);
    const int K = __builtin_ctz(static_cast<uint32_t>(n));
    const bool odd = (K & 1) != 0;
    if (odd)
        fht_first_pass8(x, n);
    else
        fht_first_pass4(x, n);
    if (n < 16) return;

    for (int e = odd ? 3 : 2;; e += 2) {
        const int32_t k1 = int32_t{1} << e, k4 = 4 * k1, kx = k1 / 2;
        fht_trivial(x, n, k1);

        double Wc[20], Ws[20];
        Wc[0] = 0.0;
        Ws[0] = 1.0;
        Wc[1] = 0.7071067811865476;
        Ws[1] = 0.7071067811865476;
        for (int L = 2; L <= e; ++L) {
            Wc[L] = costab[L];
            Ws[L] = sintab[L];
        }

        alignas(32) double c1[kChunk], s1[kChunk], c2[kChunk], s2[kChunk];
        for (int32_t i0 = 1; i0 < kx; i0 += kChunk) {
            const int32_t i1 = kx - i0 < kChunk ? kx : i0 + kChunk;
            fht_twiddles(Wc, Ws, e, i0, i1, c1, s1, c2, s2);
            for (int32_t b = 0; b < n; b += k4) {
                int32_t i = i0;
                for (; i + W <= i1; i += W) {
                    const int32_t k = i - i0;
                    fht_butterfly<O>(x, b + i, b + k1 - i, k1, O::ldd(c1 + k), O::ldd(s1 + k),
                                     O::ldd(c2 + k), O::ldd(s2 + k));
                }
                for (; i < i1; ++i) {
                    const int32_t k = i - i0;
                    fht_butterfly<S>(x, b + i, b + k1 - i, k1, c1[k], s1[k], c2[k], s2[k]);
                }
            }
        }
        if (k4 >= n) break;
    }
}

// Mixing passes over k = 1 .. n/2-1 and j = n - k, in the element type.
template <class T>
inline void mix_fft(int32_t n, T *re, T *im) {
    const T half = static_cast<T>(0.5);
    for (int32_t k = 1; k < n / 2; ++k) {
        const int32_t j = n - k;
        const T q = re[k] + re[j], r = re[k] - re[j], s = im[k] + im[j], t = im[k] - im[j];
        re[k] = (q + t) * half;
        re[j] = (q - t) * half;
        im[k] = (s - r) * half;
        im[j] = (s + r) * half;
    }
}

template <class T>
inline void mix_ifft(int32_t n, T *re, T *im) {
    const T half = static_cast<T>(0.5);
    for (int32_t k = 1; k < n / 2; ++k) {
        const int32_t j = n - k;
        const T q = re[k] + re[j], r = re[k] - re[j], s = im[k] + im[j], t = im[k] - im[j];
        im[k] = (r + s) * half;
        im[j] = (s - r) * half;
        re[k] = (q - t) * half;
        re[j] = (t + q) * half;
    }
}

template <class T>
inline void mix_realfft(int32_t n, T *x) {
    const T half = static_cast<T>(0.5);
    for (int32_t k = 1; k < n / 2; ++k) {
        const int32_t j = n - k;
        const T a = x[k], b = x[j];
        x[j] = (a - b) * half;
        x[k] = (a + b) * half;
    }
}

template <class T>
inline void mix_realifft(int32_t n, T *x) {
    for (int32_t k = 1; k < n / 2; ++k) {
        const int32_t j = n - k;
        const T a = x[k], b = x[j];
        x[j] = a - b;
        x[k] = a + b;
    }
}

template <class O, class T>
void fft_run(int32_t n, T *re, T *im) {
    mix_fft(n, re, im);
    fht_run<O>(re, n);
    fht_run<O>(im, n);
}

template <class O, class T>
void ifft_run(int32_t n, T *re, T *im) {
    fht_run<O>(re, n);
    fht_run<O>(im, n);
    mix_ifft(n, re, im);
}

template <class O, class T>
void realfft_run(int32_t n, T *x) {
    fht_run<O>(x, n);
    mix_realfft(n, x);
}

template <class O, class T>
void realifft_run(int32_t n, T *x) {
    mix_realifft(n, x);
    fht_run<O>(x, n);
}

// The kernel table of one instruction set, from its float and double policies.
template <class OF, class OD>
constexpr respscope::fht_detail::Kernels make_kernels(const char *name) {
    return respscope::fht_detail::Kernels{
        name,
        fht_run<OF, float>,
        fht_run<OD, double>,
        fft_run<OF, float>,
        fft_run<OD, double>,
        ifft_run<OF, float>,
        ifft_run<OD, double>,
        realfft_run<OF, float>,
        realfft_run<OD, double>,
        realifft_run<OF, float>,
        realifft_run<OD, double>,
    };
}

}  // namespace
