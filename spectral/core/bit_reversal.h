// The bit-reversal permutation of the Hartley transform's first step, small arrays pair by
// pair and large ones tile by tile.
#pragma once
#include <stdint.h>

#include "transposition.h"

namespace respscope {
namespace spectral {
namespace {

// The bit-reversal permutation (the same permutation as stepping a reversed counter), with
// j split as (a, m, c): a and c of L bits, m of K - 2L bits; its partner is (rev c, m, rev a).
// E (Elements of one lane set) says how tiles are swapped.
template <class E, class T>
inline void bit_reverse(T *x, int32_t n) {
    const int K = __builtin_ctz(static_cast<uint32_t>(n));
    const int L = K / 2, M = K - 2 * L;
    const int32_t side = int32_t{1} << L;
    int32_t rev[1 << 8];
    rev[0] = 0;
    for (int32_t c = 1; c < side; ++c)
        rev[c] = (rev[c >> 1] >> 1) | ((c & 1) << (L - 1));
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
    constexpr int b = E::kTileBits;
    const int Lm = L - b;
    const int32_t mids = int32_t{1} << Lm;
    int32_t revm[1 << 6];
    revm[0] = 0;
    for (int32_t c = 1; c < mids; ++c)
        revm[c] = (revm[c >> 1] >> 1) | ((c & 1) << (Lm - 1));
    for (int32_t am = 0; am < mids; ++am) {
        for (int32_t cm = 0; cm < mids; ++cm) {
            const int32_t pam = revm[cm], pcm = revm[am];
            if (am > pam || (am == pam && cm > pcm))
                continue; // the partner tile did it
            for (int32_t m = 0; m < (int32_t{1} << M); ++m) {
                T *prow[1 << b], *qrow[1 << b];
                for (int32_t t = 0; t < (1 << b); ++t) {
                    prow[t] = x + (((((t << Lm) | am) << (L + M)) | (m << L) | (cm << b)));
                    qrow[t] = x + (((((t << Lm) | pam) << (L + M)) | (m << L) | (pcm << b)));
                }
                swap_tiles<E>(prow, qrow);
            }
        }
    }
}

} // namespace
} // namespace spectral
} // namespace respscope
