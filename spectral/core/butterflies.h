// The butterflies of the Hartley transform: the first pass (blocks of 4 or 8), the trivial
// butterflies of each stage, the general butterfly, and where its results go (stored as
// they are, or mixed into realfft's packed layout on the last stage).
//
// Every lane does exactly the scalar sequence of operations of the algorithm (no reordering,
// no fused multiply-add), so every lane set gives the same bits as plain scalar code. Lanes
// run either over consecutive butterfly indices i of one block (the late stages) or over
// independent regions of the array gathered into a transposed buffer (the first pass and the
// early stages, whose blocks are small).
#pragma once
#include <stdint.h>

#include "elements.h"
#include "kernels.h"

namespace respscope {
namespace spectral {
namespace {

// The passes below index their array in units of S elements: S = 1 transforms x in place,
// S = kLanes works on a transposed buffer whose lanes are independent regions.
template <class E, int S, class T>
inline void first_pass4(T *x, int32_t n) {
    using V = typename E::Vector;
    for (int32_t b = 0; b < n; b += 4) {
        T *p0 = x + S * b, *p1 = p0 + S, *p2 = p0 + 2 * S, *p3 = p0 + 3 * S;
        const V p = E::difference(p0, p1), q = E::sum(p0, p1);
        const V u = E::difference(p2, p3), v = E::sum(p2, p3);
        E::store(p2, q - v);
        E::store(p0, q + v);
        E::store(p3, p - u);
        E::store(p1, p + u);
    }
}

template <class E, int S, class T>
inline void first_pass8(T *x, int32_t n) {
    using V = typename E::Vector;
    const V root2 = E::broadcast(kSqrt2);
    for (int32_t b = 0; b < n; b += 8) {
        T *f = x + S * b, *g = f + S;
        const V c1 = E::difference(f, g), s1 = E::sum(f, g);
        const V c2 = E::difference(f + 2 * S, g + 2 * S), s2 = E::sum(f + 2 * S, g + 2 * S);
        const V c3 = E::difference(f + 4 * S, g + 4 * S), s3 = E::sum(f + 4 * S, g + 4 * S);
        const V c4 = E::difference(f + 6 * S, g + 6 * S), s4 = E::sum(f + 6 * S, g + 6 * S);
        const V f1 = s1 - s2, f0 = s1 + s2, g1 = c1 - c2, g0 = c1 + c2;
        const V f3 = s3 - s4, f2 = s3 + s4, g3 = root2 * c4, g2 = root2 * c3;
        E::store(f + 4 * S, f0 - f2);
        E::store(f, f0 + f2);
        E::store(f + 6 * S, f1 - f3);
        E::store(f + 2 * S, f1 + f3);
        E::store(g + 4 * S, g0 - g2);
        E::store(g, g0 + g2);
        E::store(g + 6 * S, g1 - g3);
        E::store(g + 2 * S, g1 + g3);
    }
}

// The butterflies at i = 0 and i = kx of every block: twiddles 1 and sqrt(2)/2 need no table.
template <class E, int S, class T>
inline void trivial_butterflies(T *x, int32_t n, int32_t k1) {
    using V = typename E::Vector;
    const V root2 = E::broadcast(kSqrt2);
    const int32_t k2 = 2 * k1, k3 = 3 * k1, k4 = 4 * k1, kx = k1 / 2;
    for (int32_t b = 0; b < n; b += k4) {
        T *f = x + S * b;
        V p = E::difference(f, f + S * k1), q = E::sum(f, f + S * k1);
        V u = E::difference(f + S * k2, f + S * k3), v = E::sum(f + S * k2, f + S * k3);
        E::store(f + S * k2, q - v);
        E::store(f, q + v);
        E::store(f + S * k3, p - u);
        E::store(f + S * k1, p + u);
        T *g = f + S * kx;
        p = E::difference(g, g + S * k1);
        q = E::sum(g, g + S * k1);
        u = root2 * E::load(g + S * k3);
        v = root2 * E::load(g + S * k2);
        E::store(g + S * k2, q - v);
        E::store(g, q + v);
        E::store(g + S * k3, p - u);
        E::store(g + S * k1, p + u);
    }
}

// Where a butterfly's eight results go: vfN to f + N*k1, vgN to g + N*k1 (g lanes run
// downwards with Rev; with Leading the last lane is not stored).
struct PlainOut {
    template <class E, bool Rev, bool Leading, class T>
    static void store_f(T *p, typename E::Vector v) {
        if (Leading)
            E::store_leading(p, v);
        else
            E::store(p, v);
    }
    template <class E, bool Rev, bool Leading, class T>
    static void store_g(T *p, typename E::Vector v) {
        if (Rev && Leading)
            E::store_leading_reversed(p, v);
        else if (Rev)
            E::store_reversed(p, v);
        else
            E::store(p, v);
    }
    // The first four results (x[f], x[f+2k1], x[g+k1], x[g+3k1]), then the other four, so
    // that each half is stored as soon as it is known.
    template <class E, bool Rev, bool Leading, class T, class V>
    static void put_first(T *f, T *g, int32_t k1, V vf0, V vf2, V vg1, V vg3) {
        store_f<E, Rev, Leading>(f + 2 * k1, vf2);
        store_f<E, Rev, Leading>(f, vf0);
        store_g<E, Rev, Leading>(g + 3 * k1, vg3);
        store_g<E, Rev, Leading>(g + k1, vg1);
    }
    template <class E, bool Rev, bool Leading, class T, class V>
    static void put_second(T *f, T *g, int32_t k1, V vf1, V vf3, V vg0, V vg2) {
        store_g<E, Rev, Leading>(g + 2 * k1, vg2);
        store_g<E, Rev, Leading>(g, vg0);
        store_f<E, Rev, Leading>(f + 3 * k1, vf3);
        store_f<E, Rev, Leading>(f + k1, vf1);
    }
    template <class T>
    static void finish_last_stage(T *, int32_t, int32_t) {}
};

// The last stage of realfft with its mixing pass folded in. In the stage with k4 = n every
// butterfly holds both members of four mirrored pairs (k, n - k), lane by lane:
// (f, g+3k1), (g+k1, f+2k1), (f+k1, g+2k1), (g, f+3k1). Each result is rounded to the element
// type first and mixed there, exactly as the separate pass would: x[k] = (a + b) * 0.5 and
// x[n-k] = (a - b) * 0.5 with a = x[k], b = x[n-k].
struct RealMixOut {
    template <class E, bool Rev, bool Leading, class T, class V>
    static void put_first(T *f, T *g, int32_t k1, V vf0, V vf2, V vg1, V vg3) {
        static_assert(Rev, "the last stage runs over consecutive i");
        mix_pair<E, Leading, false>(f, g + 3 * k1, vf0, vg3);
        mix_pair<E, Leading, true>(g + k1, f + 2 * k1, vg1, vf2);
    }
    template <class E, bool Rev, bool Leading, class T, class V>
    static void put_second(T *f, T *g, int32_t k1, V vf1, V vf3, V vg0, V vg2) {
        static_assert(Rev, "the last stage runs over consecutive i");
        mix_pair<E, Leading, false>(f + k1, g + 2 * k1, vf1, vg2);
        mix_pair<E, Leading, true>(g, f + 3 * k1, vg0, vf3);
    }
    // k and j = n - k; KOnG: k on the g side (stored downwards) and j on the f side (upwards),
    // otherwise the other way round. The j results are stored first.
    template <class E, bool Leading, bool KOnG, class T, class V>
    static void mix_pair(T *k, T *j, V a, V b) {
        using R = typename E::Rounded;
        const R half = E::broadcast_rounded(static_cast<T>(0.5));
        const R av = E::round(a), bv = E::round(b);
        const R jv = (av - bv) * half, kv = (av + bv) * half;
        if (Leading) {
            KOnG ? E::store_rounded_leading(j, jv) : E::store_rounded_leading_reversed(j, jv);
            KOnG ? E::store_rounded_leading_reversed(k, kv) : E::store_rounded_leading(k, kv);
        } else {
            KOnG ? E::store_rounded(j, jv) : E::store_rounded_reversed(j, jv);
            KOnG ? E::store_rounded_reversed(k, kv) : E::store_rounded(k, kv);
        }
    }
    // The pairs held by the trivial butterflies of the last stage: k = k1, kx and kx + k1.
    template <class T>
    static void finish_last_stage(T *x, int32_t n, int32_t k1) {
        const T half = static_cast<T>(0.5);
        const int32_t kx = k1 / 2;
        const int32_t ks[3] = {k1, kx, kx + k1};
        for (int32_t k : ks) {
            const T a = x[k], b = x[n - k];
            x[n - k] = (a - b) * half;
            x[k] = (a + b) * half;
        }
    }
};

// The general butterfly of one block at f and g (pointers), offsets in elements. With Rev the
// lanes of g run downwards (lanes are consecutive i); otherwise f and g lanes are regions.
// With Leading only lanes 0 .. kLanes-2 are stored (the last lane is a stand-in that reads in
// bounds).
template <class E, bool Rev, class T, bool Leading = false, class Out = PlainOut>
inline void butterfly(T *f, T *g, int32_t k1, typename E::Vector c1, typename E::Vector s1,
                      typename E::Vector c2, typename E::Vector s2) {
    using V = typename E::Vector;
    const int32_t k2 = 2 * k1, k3 = 3 * k1;
    auto load_g = [](const T *p) { return Rev ? E::load_reversed(p) : E::load(p); };
    const V xf1 = E::load(f + k1), xg1 = load_g(g + k1);
    V a = c2 * xf1 + s2 * xg1;
    V b = s2 * xf1 - c2 * xg1;
    const V xf0 = E::load(f), xg0 = load_g(g);
    const V f1 = xf0 - a, f0 = xf0 + a, g1 = xg0 - b, g0 = xg0 + b;
    const V xf3 = E::load(f + k3), xg3 = load_g(g + k3);
    a = c2 * xf3 + s2 * xg3;
    b = s2 * xf3 - c2 * xg3;
    const V xf2 = E::load(f + k2), xg2 = load_g(g + k2);
    const V f3 = xf2 - a, f2 = xf2 + a, g3 = xg2 - b, g2 = xg2 + b;
    a = c1 * f2 + s1 * g3;
    b = s1 * f2 - c1 * g3;
    Out::template put_first<E, Rev, Leading>(f, g, k1, f0 + a, f0 - a, g1 + b, g1 - b);
    a = s1 * g2 + c1 * f3;
    b = c1 * g2 - s1 * f3;
    Out::template put_second<E, Rev, Leading>(f, g, k1, f1 + b, f1 - b, g0 + a, g0 - a);
}

} // namespace
} // namespace spectral
} // namespace respscope
