// The Hartley transform and the Fourier wrappers, written once over a vector policy and
// instantiated by each instruction-set source; everything here has internal linkage so that
// code built with different instruction sets never mixes.
//
// Every lane of a vector does exactly the scalar sequence of operations of the algorithm (no
// reordering, no fused multiply-add), so every policy gives the same bits as plain scalar code.
// Lanes run either over consecutive butterfly indices i of one block (the late stages) or over
// W independent regions of the array gathered into a transposed buffer (the first pass and the
// early stages, whose blocks are small).
//
// A policy O supplies R (a double or W doubles, + - * lane by lane); ld/st (W consecutive
// elements widened to double, rounded back on store), ldrev/strev (elements p[0], p[-1], ...),
// stpart/strevpart (the same without the last lane), ldd (from a double array), bc (broadcast),
// addx/subx (sum or difference of two array elements in the element type), transpose_in/out
// and ld_revlanes for the region buffer, and swap_tiles with kTileBits for the bit reversal.
#pragma once
#include <stdint.h>

#include "fht_internal.h"

namespace {

using respscope::fht_detail::costab;
using respscope::fht_detail::halsec;
using respscope::fht_detail::kSqrt2;
using respscope::fht_detail::sintab;

// Bit reversal of the numbers below 2^b, b <= 3.
constexpr int32_t kRevTile[4][8] = {{0}, {0, 1}, {0, 2, 1, 3}, {0, 4, 2, 6, 1, 5, 3, 7}};

// P[ah][cl] <-> Q[rev cl][rev ah] for two 2^b x 2^b tiles given by their row pointers (P may be
// Q): all elements are read before any is written.
template <int b, class T>
inline void swap_tiles_generic(T *const *p, T *const *q) {
    constexpr int N = 1 << b;
    const int32_t *rev = kRevTile[b];
    T tp[N][N], tq[N][N];
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            tp[r][c] = p[r][c];
            tq[r][c] = q[r][c];
        }
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            q[rev[c]][rev[r]] = tp[r][c];
            p[rev[c]][rev[r]] = tq[r][c];
        }
}

template <class T>
struct ScalarOps {
    using R = double;
    static constexpr int W = 1;
    static R ld(const T *p) { return *p; }
    static R ldrev(const T *p) { return *p; }
    static R ldd(const double *p) { return *p; }
    static R bc(double v) { return v; }
    // Sum and difference of two array elements, in the element type.
    static R addx(const T *a, const T *b) { return *a + *b; }
    static R subx(const T *a, const T *b) { return *a - *b; }
    static void st(T *p, R v) { *p = static_cast<T>(v); }
    static void strev(T *p, R v) { *p = static_cast<T>(v); }
    static void stpart(T *, R) {}
    static void strevpart(T *, R) {}
    // W elements in the element type (the mixing folded into the last stage).
    using V = T;
    static V narrow(R v) { return static_cast<T>(v); }
    static V bcv(T v) { return v; }
    static void stv(T *p, V v) { *p = v; }
    static void strevv(T *p, V v) { *p = v; }
    static void stpartv(T *, V) {}
    static void strevpartv(T *, V) {}
    static constexpr int kTileBits = 3;
    static void swap_tiles(T *const *p, T *const *q) { swap_tiles_generic<kTileBits>(p, q); }
};

// The bit-reversal permutation (the same permutation as stepping a reversed counter), with
// j split as (a, m, c): a and c of L bits, m of K - 2L bits; its partner is (rev c, m, rev a).
template <class O, class T>
inline void fht_bitreverse(T *x, int32_t n) {
    const int K = __builtin_ctz(static_cast<uint32_t>(n));
    const int L = K / 2, M = K - 2 * L;
    const int32_t side = int32_t{1} << L;
    int32_t rev[1 << 8];
    rev[0] = 0;
    for (int32_t c = 1; c < side; ++c) rev[c] = (rev[c >> 1] >> 1) | ((c & 1) << (L - 1));
    if (L < 6) {
        // Small arrays stay in the first-level cache: write c as rev c'; then j < r exactly
        // when a < c', so the pairs are enumerated directly, each once.
        for (int32_t a = 0; a < side; ++a) {
            for (int32_t m = 0; m < (int32_t{1} << M); ++m) {
                const int32_t jtop = (a << (L + M)) | (m << L), rlow = (m << L) | rev[a];
                for (int32_t c = a + 1; c < side; ++c) {
                    const int32_t j = jtop | rev[c], r = (c << (L + M)) | rlow;
                    const T tmp = x[j];
                    x[j] = x[r];
                    x[r] = tmp;
                }
            }
        }
        return;
    }
    // Large arrays go tile by tile so that the cache lines brought in are used: with
    // a = (ah, am) and c = (cm, cl), ah and cl of b bits, the 2^b x 2^b elements of tile
    // (am, cm) (2^b rows of 2^b neighbours) swap with those of tile (rev cm, rev am).
    constexpr int b = O::kTileBits;
    const int Lm = L - b;
    const int32_t mids = int32_t{1} << Lm;
    int32_t revm[1 << 6];
    revm[0] = 0;
    for (int32_t c = 1; c < mids; ++c) revm[c] = (revm[c >> 1] >> 1) | ((c & 1) << (Lm - 1));
    for (int32_t am = 0; am < mids; ++am) {
        for (int32_t cm = 0; cm < mids; ++cm) {
            const int32_t pam = revm[cm], pcm = revm[am];
            if (am > pam || (am == pam && cm > pcm)) continue;  // the partner tile did it
            for (int32_t m = 0; m < (int32_t{1} << M); ++m) {
                T *prow[1 << b], *qrow[1 << b];
                for (int32_t t = 0; t < (1 << b); ++t) {
                    prow[t] = x + (((((t << Lm) | am) << (L + M)) | (m << L) | (cm << b)));
                    qrow[t] = x + (((((t << Lm) | pam) << (L + M)) | (m << L) | (pcm << b)));
                }
                O::swap_tiles(prow, qrow);
            }
        }
    }
}

// Gathers W regions of B elements into buf, position-major (buf[p*W + l] = x[l*B + p]), and back.
template <int W, class T>
inline void transpose_in_generic(const T *x, int32_t B, T *buf) {
    for (int32_t p = 0; p < B; ++p)
        for (int l = 0; l < W; ++l) buf[p * W + l] = x[l * B + p];
}

template <int W, class T>
inline void transpose_out_generic(const T *buf, int32_t B, T *x) {
    for (int32_t p = 0; p < B; ++p)
        for (int l = 0; l < W; ++l) x[l * B + p] = buf[p * W + l];
}

// The passes below index their array in units of S elements: S = 1 transforms x in place,
// S = O::W works on a transposed buffer whose lanes are W independent regions.
template <class O, int S, class T>
inline void fht_first_pass4(T *x, int32_t n) {
    using R = typename O::R;
    for (int32_t b = 0; b < n; b += 4) {
        T *p0 = x + S * b, *p1 = p0 + S, *p2 = p0 + 2 * S, *p3 = p0 + 3 * S;
        const R p = O::subx(p0, p1), q = O::addx(p0, p1);
        const R u = O::subx(p2, p3), v = O::addx(p2, p3);
        O::st(p2, q - v);
        O::st(p0, q + v);
        O::st(p3, p - u);
        O::st(p1, p + u);
    }
}

template <class O, int S, class T>
inline void fht_first_pass8(T *x, int32_t n) {
    using R = typename O::R;
    const R root2 = O::bc(kSqrt2);
    for (int32_t b = 0; b < n; b += 8) {
        T *f = x + S * b, *g = f + S;
        const R c1 = O::subx(f, g), s1 = O::addx(f, g);
        const R c2 = O::subx(f + 2 * S, g + 2 * S), s2 = O::addx(f + 2 * S, g + 2 * S);
        const R c3 = O::subx(f + 4 * S, g + 4 * S), s3 = O::addx(f + 4 * S, g + 4 * S);
        const R c4 = O::subx(f + 6 * S, g + 6 * S), s4 = O::addx(f + 6 * S, g + 6 * S);
        const R f1 = s1 - s2, f0 = s1 + s2, g1 = c1 - c2, g0 = c1 + c2;
        const R f3 = s3 - s4, f2 = s3 + s4, g3 = root2 * c4, g2 = root2 * c3;
        O::st(f + 4 * S, f0 - f2);
        O::st(f, f0 + f2);
        O::st(f + 6 * S, f1 - f3);
        O::st(f + 2 * S, f1 + f3);
        O::st(g + 4 * S, g0 - g2);
        O::st(g, g0 + g2);
        O::st(g + 6 * S, g1 - g3);
        O::st(g + 2 * S, g1 + g3);
    }
}

// The butterflies at i = 0 and i = kx of every block: twiddles 1 and sqrt(2)/2 need no table.
template <class O, int S, class T>
inline void fht_trivial(T *x, int32_t n, int32_t k1) {
    using R = typename O::R;
    const R root2 = O::bc(kSqrt2);
    const int32_t k2 = 2 * k1, k3 = 3 * k1, k4 = 4 * k1, kx = k1 / 2;
    for (int32_t b = 0; b < n; b += k4) {
        T *f = x + S * b;
        R p = O::subx(f, f + S * k1), q = O::addx(f, f + S * k1);
        R u = O::subx(f + S * k2, f + S * k3), v = O::addx(f + S * k2, f + S * k3);
        O::st(f + S * k2, q - v);
        O::st(f, q + v);
        O::st(f + S * k3, p - u);
        O::st(f + S * k1, p + u);
        T *g = f + S * kx;
        p = O::subx(g, g + S * k1);
        q = O::addx(g, g + S * k1);
        u = root2 * O::ld(g + S * k3);
        v = root2 * O::ld(g + S * k2);
        O::st(g + S * k2, q - v);
        O::st(g, q + v);
        O::st(g + S * k3, p - u);
        O::st(g + S * k1, p + u);
    }
}

// Where a butterfly's eight results go: vfN to f + N*k1, vgN to g + N*k1 (g lanes run
// downwards with Rev; with Part the last lane is not stored).
struct PlainOut {
    template <class O, bool Rev, bool Part, class T>
    static void stf(T *p, typename O::R v) {
        if (Part)
            O::stpart(p, v);
        else
            O::st(p, v);
    }
    template <class O, bool Rev, bool Part, class T>
    static void stg(T *p, typename O::R v) {
        if (Rev && Part)
            O::strevpart(p, v);
        else if (Rev)
            O::strev(p, v);
        else
            O::st(p, v);
    }
    // The first four results (x[f], x[f+2k1], x[g+k1], x[g+3k1]), then the other four, so
    // that each half is stored as soon as it is known.
    template <class O, bool Rev, bool Part, class T, class R>
    static void put_a(T *f, T *g, int32_t k1, R vf0, R vf2, R vg1, R vg3) {
        stf<O, Rev, Part>(f + 2 * k1, vf2);
        stf<O, Rev, Part>(f, vf0);
        stg<O, Rev, Part>(g + 3 * k1, vg3);
        stg<O, Rev, Part>(g + k1, vg1);
    }
    template <class O, bool Rev, bool Part, class T, class R>
    static void put_b(T *f, T *g, int32_t k1, R vf1, R vf3, R vg0, R vg2) {
        stg<O, Rev, Part>(g + 2 * k1, vg2);
        stg<O, Rev, Part>(g, vg0);
        stf<O, Rev, Part>(f + 3 * k1, vf3);
        stf<O, Rev, Part>(f + k1, vf1);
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
    template <class O, bool Rev, bool Part, class T, class R>
    static void put_a(T *f, T *g, int32_t k1, R vf0, R vf2, R vg1, R vg3) {
        static_assert(Rev, "the last stage runs over consecutive i");
        pair_fk<O, Part>(f, g + 3 * k1, vf0, vg3);
        pair_gk<O, Part>(g + k1, f + 2 * k1, vg1, vf2);
    }
    template <class O, bool Rev, bool Part, class T, class R>
    static void put_b(T *f, T *g, int32_t k1, R vf1, R vf3, R vg0, R vg2) {
        static_assert(Rev, "the last stage runs over consecutive i");
        pair_fk<O, Part>(f + k1, g + 2 * k1, vf1, vg2);
        pair_gk<O, Part>(g, f + 3 * k1, vg0, vf3);
    }
    // k on the f side (stored upwards), j on the g side (stored downwards).
    template <class O, bool Part, class T, class R>
    static void pair_fk(T *k, T *j, R a, R b) {
        using V = typename O::V;
        const V half = O::bcv(static_cast<T>(0.5));
        const V av = O::narrow(a), bv = O::narrow(b);
        const V jv = (av - bv) * half, kv = (av + bv) * half;
        if (Part) {
            O::strevpartv(j, jv);
            O::stpartv(k, kv);
        } else {
            O::strevv(j, jv);
            O::stv(k, kv);
        }
    }
    // k on the g side (stored downwards), j on the f side (stored upwards).
    template <class O, bool Part, class T, class R>
    static void pair_gk(T *k, T *j, R a, R b) {
        using V = typename O::V;
        const V half = O::bcv(static_cast<T>(0.5));
        const V av = O::narrow(a), bv = O::narrow(b);
        const V jv = (av - bv) * half, kv = (av + bv) * half;
        if (Part) {
            O::stpartv(j, jv);
            O::strevpartv(k, kv);
        } else {
            O::stv(j, jv);
            O::strevv(k, kv);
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
// With Part only lanes 0 .. W-2 are stored (the last lane is a stand-in that reads in bounds).
template <class O, bool Rev, class T, bool Part = false, class Out = PlainOut>
inline void fht_butterfly(T *f, T *g, int32_t k1, typename O::R c1, typename O::R s1,
                          typename O::R c2, typename O::R s2) {
    using R = typename O::R;
    const int32_t k2 = 2 * k1, k3 = 3 * k1;
    auto ldg = [](const T *p) { return Rev ? O::ldrev(p) : O::ld(p); };
    const R xf1 = O::ld(f + k1), xg1 = ldg(g + k1);
    R a = c2 * xf1 + s2 * xg1;
    R b = s2 * xf1 - c2 * xg1;
    const R xf0 = O::ld(f), xg0 = ldg(g);
    const R f1 = xf0 - a, f0 = xf0 + a, g1 = xg0 - b, g0 = xg0 + b;
    const R xf3 = O::ld(f + k3), xg3 = ldg(g + k3);
    a = c2 * xf3 + s2 * xg3;
    b = s2 * xf3 - c2 * xg3;
    const R xf2 = O::ld(f + k2), xg2 = ldg(g + k2);
    const R f3 = xf2 - a, f2 = xf2 + a, g3 = xg2 - b, g2 = xg2 + b;
    a = c1 * f2 + s1 * g3;
    b = s1 * f2 - c1 * g3;
    Out::template put_a<O, Rev, Part>(f, g, k1, f0 + a, f0 - a, g1 + b, g1 - b);
    a = s1 * g2 + c1 * f3;
    b = c1 * g2 - s1 * f3;
    Out::template put_b<O, Rev, Part>(f, g, k1, f1 + b, f1 - b, g0 + a, g0 - a);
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

inline void fht_twiddle_seed(double *Wc, double *Ws, int e) {
    Wc[0] = 0.0;
    Ws[0] = 1.0;
    Wc[1] = 0.7071067811865476;
    Ws[1] = 0.7071067811865476;
    for (int L = 2; L <= e; ++L) {
        Wc[L] = costab[L];
        Ws[L] = sintab[L];
    }
}

constexpr int32_t kTwiddleChunk = 128;  // twiddles computed ahead per pass over the blocks

// Twiddles of the stages inside a region, computed once per call and shared by all regions:
// stage e keeps c1, s1, c2, s2 for i = 1 .. kx-1 from offset 4 * (sum of the earlier kx).
constexpr int32_t kRegionTwiddles = 4 * 360;

inline void fht_region_twiddles(int lb, bool odd, double *tw) {
    double Wc[20], Ws[20];
    for (int e = odd ? 3 : 2; (int32_t{4} << e) <= (int32_t{1} << lb); e += 2) {
        const int32_t kx = int32_t{1} << (e - 1);
        fht_twiddle_seed(Wc, Ws, e);
        fht_twiddles(Wc, Ws, e, 1, kx, tw, tw + kx, tw + 2 * kx, tw + 3 * kx);
        tw += 4 * kx;
    }
}

// First pass and every stage whose blocks fit in n, on a transposed buffer whose lanes are
// independent regions (S = O::W); the twiddles come from fht_region_twiddles and are broadcast.
template <class O, int S, class T>
void fht_small(T *x, int32_t n, bool odd, const double *tw) {
    using R = typename O::R;
    if (odd)
        fht_first_pass8<O, S>(x, n);
    else
        fht_first_pass4<O, S>(x, n);
    for (int e = odd ? 3 : 2; (int32_t{4} << e) <= n; e += 2) {
        const int32_t k1 = int32_t{1} << e, k4 = 4 * k1, kx = k1 / 2;
        fht_trivial<O, S>(x, n, k1);
        const double *C1 = tw, *S1 = tw + kx, *C2 = tw + 2 * kx, *S2 = tw + 3 * kx;
        for (int32_t i = 1; i < kx; ++i) {
            const R c1 = O::bc(C1[i - 1]), s1 = O::bc(S1[i - 1]), c2 = O::bc(C2[i - 1]), s2 = O::bc(S2[i - 1]);
            for (int32_t b = 0; b < n; b += k4)
                fht_butterfly<O, false>(x + S * (b + i), x + S * (b + k1 - i), S * k1, c1, s1, c2, s2);
        }
        tw += 4 * kx;
    }
}

// Largest region (log2) for the transposed pass: same parity as K, at most kMaxRegionLog2[odd],
// and W regions must fit in n. 0 when no region of at least the first-pass size fits.
// The buffer is W << log2 elements; floats, at half the size, take regions twice as long.
constexpr int kMaxRegionLog2[2] = {8, 9};
constexpr int kMaxRegionLog2Float[2] = {10, 11};
constexpr int kMaxRegionLog2Any = 11;

constexpr int32_t region_twiddle_count(int lb, bool odd) {
    int32_t count = 0;
    for (int e = odd ? 3 : 2; e + 2 <= lb; e += 2) count += 4 * (int32_t{1} << (e - 1));
    return count;
}
static_assert(region_twiddle_count(kMaxRegionLog2[0], false) <= kRegionTwiddles &&
                  region_twiddle_count(kMaxRegionLog2[1], true) <= kRegionTwiddles &&
                  region_twiddle_count(kMaxRegionLog2Float[0], false) <= kRegionTwiddles &&
                  region_twiddle_count(kMaxRegionLog2Float[1], true) <= kRegionTwiddles,
              "region twiddle table too small");
static_assert(kMaxRegionLog2[0] <= kMaxRegionLog2Any && kMaxRegionLog2[1] <= kMaxRegionLog2Any &&
                  kMaxRegionLog2Float[0] <= kMaxRegionLog2Any && kMaxRegionLog2Float[1] <= kMaxRegionLog2Any,
              "region buffer too small");

inline int fht_region_log2(int K, int W, bool is_float) {
    if (W == 1) return 0;
    const int w = __builtin_ctz(static_cast<uint32_t>(W));
    int lb = is_float ? kMaxRegionLog2Float[K & 1] : kMaxRegionLog2[K & 1];
    while (lb + w > K) lb -= 2;
    return lb >= 2 + (K & 1) ? lb : 0;
}

// When the W regions are the whole array (n = W*B) the separate bit reversal is skipped: the
// region buffer is gathered straight from x, position q of the permuted array being x[rev q].
// The sources of position p are W neighbours, x[rev(p) + rev_w(l)], so each position is one
// load with its lanes swapped; everything is read before transpose_out writes x back.
template <class O, class T>
inline void fht_gather_reversed_whole(const T *x, int K, int lb, T *buf) {
    constexpr int W = O::W;
    const int32_t B = int32_t{1} << lb;
    // rev(p) = (p with its lb bits reversed) << (K - lb), built from rev(p >> 1) without branches.
    int32_t rev[1 << kMaxRegionLog2Any];
    rev[0] = 0;
    O::ld_revlanes(x, buf);
    for (int32_t p = 1; p < B; ++p) {
        rev[p] = (rev[p >> 1] >> 1) | ((p & 1) << (K - 1));
        O::ld_revlanes(x + rev[p], buf + p * W);
    }
}

// One stage e of the whole array (blocks of k4 = 4*2^e), on NA arrays; the results of its
// general butterflies go through Out. c1 .. s2 are scratch of kTwiddleChunk + 1 entries.
template <class O, int NA, class Out, class T>
void fht_stage(T *const *xs, int32_t n, int e, double *c1, double *s1, double *c2, double *s2) {
    using S1 = ScalarOps<T>;
    constexpr int W = O::W;
    const int32_t k1 = int32_t{1} << e, k4 = 4 * k1, kx = k1 / 2;
    for (int a = 0; a < NA; ++a) fht_trivial<S1, 1>(xs[a], n, k1);
    double Wc[20], Ws[20];
    fht_twiddle_seed(Wc, Ws, e);
    for (int32_t i0 = 1; i0 < kx; i0 += kTwiddleChunk) {
        const int32_t i1 = kx - i0 < kTwiddleChunk ? kx : i0 + kTwiddleChunk;
        fht_twiddles(Wc, Ws, e, i0, i1, c1, s1, c2, s2);
        c1[i1 - i0] = s1[i1 - i0] = c2[i1 - i0] = s2[i1 - i0] = 0.0;
        for (int32_t b = 0; b < n; b += k4) {
            int32_t i = i0;
            for (; i + W <= i1; i += W) {
                const int32_t k = i - i0;
                const typename O::R vc1 = O::ldd(c1 + k), vs1 = O::ldd(s1 + k), vc2 = O::ldd(c2 + k),
                                    vs2 = O::ldd(s2 + k);
                for (int a = 0; a < NA; ++a)
                    fht_butterfly<O, true, T, false, Out>(xs[a] + b + i, xs[a] + b + k1 - i, k1, vc1, vs1, vc2,
                                                          vs2);
            }
            // The W-1 left over (i1 = kx here): lane W-1 stands for i = kx, whose elements
            // b + kx and b + kx + k1.. lie inside the block and are read but not stored.
            if (W > 1 && i1 == kx && i1 - i == W - 1) {
                const int32_t k = i - i0;
                for (int a = 0; a < NA; ++a)
                    fht_butterfly<O, true, T, true, Out>(xs[a] + b + i, xs[a] + b + k1 - i, k1, O::ldd(c1 + k),
                                                         O::ldd(s1 + k), O::ldd(c2 + k), O::ldd(s2 + k));
                i = i1;
            }
            for (; i < i1; ++i) {
                const int32_t k = i - i0;
                for (int a = 0; a < NA; ++a)
                    fht_butterfly<S1, true, T, false, Out>(xs[a] + b + i, xs[a] + b + k1 - i, k1, c1[k], s1[k],
                                                           c2[k], s2[k]);
            }
        }
    }
}

// The transform of NA arrays of the same length at once (the real and imaginary parts of a
// complex transform): they share the twiddles and the loop control, nothing else.
// The results of the last stage go through LastOut; returns false when the transform had no
// such stage (n = 4 or 8, or everything done inside the regions), true otherwise.
template <class O, int NA, class LastOut = PlainOut, class T>
bool fht_run_n(T *const *xs, int32_t n) {
    using S1 = ScalarOps<T>;
    constexpr int W = O::W;

    const int K = __builtin_ctz(static_cast<uint32_t>(n));
    const bool odd = (K & 1) != 0;
    const int lb = W > 1 ? fht_region_log2(K, W, sizeof(T) == sizeof(float)) : 0;
    const bool whole = lb > 0 && n == W * (int32_t{1} << lb);
    if (!whole)
        for (int a = 0; a < NA; ++a) fht_bitreverse<O>(xs[a], n);

    int32_t done = n;  // block size completed so far
    if (lb == 0) {
        for (int a = 0; a < NA; ++a) {
            if (odd)
                fht_first_pass8<S1, 1>(xs[a], n);
            else
                fht_first_pass4<S1, 1>(xs[a], n);
        }
        done = odd ? 8 : 4;
    } else if constexpr (W > 1) {
        // First pass and the stages inside regions of B elements, W regions at a time through
        // a transposed buffer.
        const int32_t B = int32_t{1} << lb;
        alignas(32) T buf[W << (sizeof(T) == sizeof(float) ? kMaxRegionLog2Any : kMaxRegionLog2[1])];
        alignas(32) double tw[kRegionTwiddles];
        fht_region_twiddles(lb, odd, tw);
        for (int a = 0; a < NA; ++a) {
            T *x = xs[a];
            for (int32_t base = 0; base < n; base += W * B) {
                if (whole)
                    fht_gather_reversed_whole<O>(x, K, lb, buf);
                else
                    O::transpose_in(x + base, B, buf);
                fht_small<O, W>(buf, B, odd, tw);
                O::transpose_out(buf, B, x + base);
            }
        }
        done = B;
    }
    if (done >= n) return false;

    // One slot more than a chunk: the stand-in lane of the last, partial vector reads it.
    alignas(32) double c1[kTwiddleChunk + 8], s1[kTwiddleChunk + 8], c2[kTwiddleChunk + 8],
        s2[kTwiddleChunk + 8];
    for (int e = __builtin_ctz(static_cast<uint32_t>(done));; e += 2) {
        const int32_t k1 = int32_t{1} << e;
        if (4 * k1 >= n) {
            fht_stage<O, NA, LastOut>(xs, n, e, c1, s1, c2, s2);
            for (int a = 0; a < NA; ++a) LastOut::finish_last_stage(xs[a], n, k1);
            return true;
        }
        fht_stage<O, NA, PlainOut>(xs, n, e, c1, s1, c2, s2);
    }
}

template <class O, class T>
void fht_run(T *x, int32_t n) {
    fht_run_n<O, 1>(&x, n);
}

// Mixing passes over k = 1 .. n/2-1 and j = n - k, in the element type. A mixing policy M
// supplies V (W elements of type T with + - * lane by lane), ld/st at k and ldrev/strev at j.
template <class T>
struct ScalarMix {
    using V = T;
    static constexpr int W = 1;
    static V bc(T v) { return v; }
    static V ld(const T *p) { return *p; }
    static V ldrev(const T *p) { return *p; }
    static void st(T *p, V v) { *p = v; }
    static void strev(T *p, V v) { *p = v; }
};

template <class M, class T>
inline void mix_fft_step(T *re, T *im, int32_t k, int32_t j) {
    using V = typename M::V;
    const V half = M::bc(static_cast<T>(0.5));
    const V rk = M::ld(re + k), rj = M::ldrev(re + j), ik = M::ld(im + k), ij = M::ldrev(im + j);
    const V q = rk + rj, r = rk - rj, s = ik + ij, t = ik - ij;
    M::st(re + k, (q + t) * half);
    M::strev(re + j, (q - t) * half);
    M::st(im + k, (s - r) * half);
    M::strev(im + j, (s + r) * half);
}

template <class M, class T>
inline void mix_ifft_step(T *re, T *im, int32_t k, int32_t j) {
    using V = typename M::V;
    const V half = M::bc(static_cast<T>(0.5));
    const V rk = M::ld(re + k), rj = M::ldrev(re + j), ik = M::ld(im + k), ij = M::ldrev(im + j);
    const V q = rk + rj, r = rk - rj, s = ik + ij, t = ik - ij;
    M::st(im + k, (r + s) * half);
    M::strev(im + j, (s - r) * half);
    M::st(re + k, (q - t) * half);
    M::strev(re + j, (t + q) * half);
}

template <class M, class T>
inline void mix_realfft_step(T *x, T *, int32_t k, int32_t j) {
    using V = typename M::V;
    const V half = M::bc(static_cast<T>(0.5));
    const V a = M::ld(x + k), b = M::ldrev(x + j);
    M::strev(x + j, (a - b) * half);
    M::st(x + k, (a + b) * half);
}

template <class M, class T>
inline void mix_realifft_step(T *x, T *, int32_t k, int32_t j) {
    using V = typename M::V;
    const V a = M::ld(x + k), b = M::ldrev(x + j);
    M::strev(x + j, a - b);
    M::st(x + k, a + b);
}

// Runs a mixing step over all k, W at a time, the rest one at a time.
template <class M, class T, void (*Vec)(T *, T *, int32_t, int32_t), void (*One)(T *, T *, int32_t, int32_t)>
inline void mix_pass(int32_t n, T *a, T *b) {
    constexpr int W = M::W;
    int32_t k = 1;
    for (; k + W <= n / 2; k += W) Vec(a, b, k, n - k);
    for (; k < n / 2; ++k) One(a, b, k, n - k);
}

template <class O, class M, class T>
void fft_run(int32_t n, T *re, T *im) {
    mix_pass<M, T, mix_fft_step<M, T>, mix_fft_step<ScalarMix<T>, T>>(n, re, im);
    T *const parts[2] = {re, im};
    fht_run_n<O, 2>(parts, n);
}

template <class O, class M, class T>
void ifft_run(int32_t n, T *re, T *im) {
    T *const parts[2] = {re, im};
    fht_run_n<O, 2>(parts, n);
    mix_pass<M, T, mix_ifft_step<M, T>, mix_ifft_step<ScalarMix<T>, T>>(n, re, im);
}

template <class O, class M, class T>
void realfft_run(int32_t n, T *x) {
    if (!fht_run_n<O, 1, RealMixOut>(&x, n))
        mix_pass<M, T, mix_realfft_step<M, T>, mix_realfft_step<ScalarMix<T>, T>>(n, x, nullptr);
}

template <class O, class M, class T>
void realifft_run(int32_t n, T *x) {
    mix_pass<M, T, mix_realifft_step<M, T>, mix_realifft_step<ScalarMix<T>, T>>(n, x, nullptr);
    fht_run<O>(x, n);
}

// The kernel table of one instruction set, from its transform (O) and mixing (M) policies.
template <class OF, class OD, class MF, class MD>
constexpr respscope::fht_detail::Kernels make_kernels(const char *name) {
    return respscope::fht_detail::Kernels{
        name,
        fht_run<OF, float>,
        fht_run<OD, double>,
        fft_run<OF, MF, float>,
        fft_run<OD, MD, double>,
        ifft_run<OF, MF, float>,
        ifft_run<OD, MD, double>,
        realfft_run<OF, MF, float>,
        realfft_run<OD, MD, double>,
        realifft_run<OF, MF, float>,
        realifft_run<OD, MD, double>,
    };
}

}  // namespace
