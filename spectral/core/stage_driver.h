// The stage driver of the Hartley transform: the early stages inside regions of the array
// (through the transposed buffer, several regions per vector), then the late stages over the
// whole array with the twiddles computed once per stage and applied to every block.
#pragma once
#include <stdint.h>

#include "bit_reversal.h"
#include "butterflies.h"
#include "transposition.h"
#include "twiddles.h"

namespace respscope {
namespace spectral {
namespace {

// First pass and every stage whose blocks fit in n, on a transposed buffer whose lanes are
// independent regions (S = kLanes); the twiddles come from kRegionTwiddleTables, broadcast.
template <class E, int S, class T>
void region_stages(T *x, int32_t n, bool odd, const double *tw) {
    using V = typename E::Vector;
    if (odd)
        first_pass8<E, S>(x, n);
    else
        first_pass4<E, S>(x, n);
    for (int e = odd ? 3 : 2; (int32_t{4} << e) <= n; e += 2) {
        const int32_t k1 = int32_t{1} << e, k4 = 4 * k1, kx = k1 / 2;
        trivial_butterflies<E, S>(x, n, k1);
        const double *C1 = tw, *S1 = tw + kx, *C2 = tw + 2 * kx, *S2 = tw + 3 * kx;
        for (int32_t i = 1; i < kx; ++i) {
            const V c1 = E::broadcast(C1[i - 1]), s1 = E::broadcast(S1[i - 1]);
            const V c2 = E::broadcast(C2[i - 1]), s2 = E::broadcast(S2[i - 1]);
            for (int32_t b = 0; b < n; b += k4)
                butterfly<E, false>(x + S * (b + i), x + S * (b + k1 - i), S * k1, c1, s1, c2, s2);
        }
        tw += 4 * kx;
    }
}

// Largest region (log2) for the transposed pass: same parity as K, at most kMaxRegionLog2[odd],
// at least kLanes elements, and kLanes regions must fit in n. 0 when no region of at least
// the first-pass size fits. The buffer is kLanes << log2 elements; floats, at half the size,
// take regions twice as long.
constexpr int kMaxRegionLog2[2] = {8, 9};
constexpr int kMaxRegionLog2Float[2] = {10, 11};
constexpr int kMaxRegionLog2Any = 11;

static_assert(kMaxRegionLog2Any <= kRegionTwiddlesLog2, "region twiddle table too small");
static_assert(kMaxRegionLog2[0] <= kMaxRegionLog2Any && kMaxRegionLog2[1] <= kMaxRegionLog2Any &&
                  kMaxRegionLog2Float[0] <= kMaxRegionLog2Any &&
                  kMaxRegionLog2Float[1] <= kMaxRegionLog2Any,
              "region buffer too small");

inline int region_log2(int K, int W, bool is_float) {
    if (W == 1)
        return 0;
    const int w = __builtin_ctz(static_cast<uint32_t>(W));
    int lb = is_float ? kMaxRegionLog2Float[K & 1] : kMaxRegionLog2[K & 1];
    while (lb + w > K)
        lb -= 2;
    return lb >= 2 + (K & 1) && lb >= w ? lb : 0;
}

// One stage e of the whole array (blocks of k4 = 4*2^e), on NA arrays; the results of its
// general butterflies go through Out. c1 .. s2 are scratch of kTwiddleChunk + 1 entries.
template <class E, int NA, class Out, class T>
void whole_stage(T *const *xs, int32_t n, int e, double *c1, double *s1, double *c2, double *s2) {
    using One = OneElement<T>;
    using L = typename E::Lanes;
    using V = typename E::Vector;
    constexpr int W = E::kLanes;
    const int32_t k1 = int32_t{1} << e, k4 = 4 * k1, kx = k1 / 2;
    for (int a = 0; a < NA; ++a)
        trivial_butterflies<One, 1>(xs[a], n, k1);
    double Wc[20], Ws[20];
    seed_twiddles(Wc, Ws, e);
    for (int32_t i0 = 1; i0 < kx; i0 += kTwiddleChunk) {
        const int32_t i1 = kx - i0 < kTwiddleChunk ? kx : i0 + kTwiddleChunk;
        stage_twiddles(Wc, Ws, e, i0, i1, c1, s1, c2, s2);
        c1[i1 - i0] = s1[i1 - i0] = c2[i1 - i0] = s2[i1 - i0] = 0.0;
        for (int32_t b = 0; b < n; b += k4) {
            int32_t i = i0;
            for (; i + W <= i1; i += W) {
                const int32_t k = i - i0;
                const V vc1 = L::load(c1 + k), vs1 = L::load(s1 + k);
                const V vc2 = L::load(c2 + k), vs2 = L::load(s2 + k);
                for (int a = 0; a < NA; ++a)
                    butterfly<E, true, T, false, Out>(xs[a] + b + i, xs[a] + b + k1 - i, k1, vc1,
                                                      vs1, vc2, vs2);
            }
            // The W-1 left over (i1 = kx here): lane W-1 stands for i = kx, whose elements
            // b + kx and b + kx + k1.. lie inside the block and are read but not stored.
            if (W > 1 && i1 == kx && i1 - i == W - 1) {
                const int32_t k = i - i0;
                for (int a = 0; a < NA; ++a)
                    butterfly<E, true, T, true, Out>(xs[a] + b + i, xs[a] + b + k1 - i, k1,
                                                     L::load(c1 + k), L::load(s1 + k),
                                                     L::load(c2 + k), L::load(s2 + k));
                i = i1;
            }
            for (; i < i1; ++i) {
                const int32_t k = i - i0;
                for (int a = 0; a < NA; ++a)
                    butterfly<One, true, T, false, Out>(xs[a] + b + i, xs[a] + b + k1 - i, k1,
                                                        c1[k], s1[k], c2[k], s2[k]);
            }
        }
    }
}

// The transform of NA arrays of the same length at once (the real and imaginary parts of a
// complex transform): they share the twiddles and the loop control, nothing else.
// The results of the last stage go through LastOut; returns false when the transform had no
// such stage (n = 4 or 8, or everything done inside the regions), true otherwise.
template <class E, int NA, class LastOut = PlainOut, class T>
bool hartley_arrays(T *const *xs, int32_t n) {
    using One = OneElement<T>;
    constexpr int W = E::kLanes;
    constexpr bool kFloat = sizeof(T) == sizeof(float);

    const int K = __builtin_ctz(static_cast<uint32_t>(n));
    const bool odd = (K & 1) != 0;
    const int lb = W > 1 ? region_log2(K, W, kFloat) : 0;
    const bool whole = lb > 0 && n == W * (int32_t{1} << lb);
    if (!whole)
        for (int a = 0; a < NA; ++a)
            bit_reverse<E>(xs[a], n);

    int32_t done = n; // block size completed so far
    if (lb == 0) {
        for (int a = 0; a < NA; ++a) {
            if (odd)
                first_pass8<One, 1>(xs[a], n);
            else
                first_pass4<One, 1>(xs[a], n);
        }
        done = odd ? 8 : 4;
    } else if constexpr (W > 1) {
        // First pass and the stages inside regions of B elements, W regions at a time through
        // a transposed buffer.
        const int32_t B = int32_t{1} << lb;
        alignas(64) T buf[W << (kFloat ? kMaxRegionLog2Any : kMaxRegionLog2[1])];
        const double *tw = kRegionTwiddleTables[odd].values;
        for (int a = 0; a < NA; ++a) {
            T *x = xs[a];
            for (int32_t base = 0; base < n; base += W * B) {
                if (whole)
                    gather_bit_reversed<E, kMaxRegionLog2Any>(x, K, lb, buf);
                else
                    transpose_in<E>(x + base, B, buf);
                region_stages<E, W>(buf, B, odd, tw);
                transpose_out<E>(buf, B, x + base);
            }
        }
        done = B;
    }
    if (done >= n)
        return false;

    // One slot more than a chunk: the stand-in lane of the last, partial vector reads it.
    alignas(64) double c1[kTwiddleChunk + 8], s1[kTwiddleChunk + 8], c2[kTwiddleChunk + 8],
        s2[kTwiddleChunk + 8];
    for (int e = __builtin_ctz(static_cast<uint32_t>(done));; e += 2) {
        const int32_t k1 = int32_t{1} << e;
        if (4 * k1 >= n) {
            whole_stage<E, NA, LastOut>(xs, n, e, c1, s1, c2, s2);
            for (int a = 0; a < NA; ++a)
                LastOut::finish_last_stage(xs[a], n, k1);
            return true;
        }
        whole_stage<E, NA, PlainOut>(xs, n, e, c1, s1, c2, s2);
    }
}

} // namespace
} // namespace spectral
} // namespace respscope
