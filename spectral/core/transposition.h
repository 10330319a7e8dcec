// Moving data between the array and the transposed region buffer of the early stages (lane l
// of position p holds element p of region l), and the tile swaps of the bit reversal.
#pragma once
#include <stdint.h>

#include "elements.h"

namespace respscope {
namespace spectral {
namespace {

// Bit reversal of the numbers below 2^b, b <= 3.
constexpr int32_t kRevTile[4][8] = {{0}, {0, 1}, {0, 2, 1, 3}, {0, 4, 2, 6, 1, 5, 3, 7}};

// P[ah][cl] <-> Q[rev cl][rev ah] for two 2^b x 2^b tiles given by their row pointers (P may be
// Q): all elements are read before any is written.
template <int b, class T>
inline void swap_tiles_by_element(T *const *p, T *const *q) {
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

// The same swap with tile rows as registers where a tile row fills one: rows taken in
// bit-reversed order and transposed give the partner's rows in bit-reversed order.
template <class E, class T>
inline void swap_tiles(T *const *p, T *const *q) {
    if constexpr (E::kTilesInRegisters) {
        constexpr int N = 1 << E::kTileBits;
        const int32_t *rev = kRevTile[E::kTileBits];
        typename E::TileRow tp[N], tq[N];
#pragma GCC unroll 16
        for (int i = 0; i < N; ++i) {
            tp[i] = E::load_tile_row(p[rev[i]]);
            tq[i] = E::load_tile_row(q[rev[i]]);
        }
        E::Lanes::transpose(tp);
        E::Lanes::transpose(tq);
#pragma GCC unroll 16
        for (int u = 0; u < N; ++u) {
            E::store_tile_row(q[rev[u]], tp[u]);
            E::store_tile_row(p[rev[u]], tq[u]);
        }
    } else {
        swap_tiles_by_element<E::kTileBits>(p, q);
    }
}

// buf[p*W + l] = x[l*B + p] for the W = kLanes regions of B elements (B a multiple of W),
// W positions at a time.
template <class E, class T>
inline void transpose_in(const T *x, int32_t B, T *buf) {
    constexpr int W = E::kLanes;
    for (int32_t p = 0; p < B; p += W) {
        typename E::Row r[W];
#pragma GCC unroll 16
        for (int l = 0; l < W; ++l)
            r[l] = E::load_row(x + l * B + p);
        E::Lanes::transpose(r);
#pragma GCC unroll 16
        for (int q = 0; q < W; ++q)
            E::store_row(buf + W * (p + q), r[q]);
    }
}

// x[l*B + p] = buf[p*W + l], the way back.
template <class E, class T>
inline void transpose_out(const T *buf, int32_t B, T *x) {
    constexpr int W = E::kLanes;
    for (int32_t p = 0; p < B; p += W) {
        typename E::Row r[W];
#pragma GCC unroll 16
        for (int q = 0; q < W; ++q)
            r[q] = E::load_row(buf + W * (p + q));
        E::Lanes::transpose(r);
#pragma GCC unroll 16
        for (int l = 0; l < W; ++l)
            E::store_row(x + l * B + p, r[l]);
    }
}

// When the W regions are the whole array (n = W*B) the separate bit reversal is skipped: the
// region buffer is gathered straight from x, position q of the permuted array being x[rev q].
// The sources of position p are W neighbours, x[rev(p) + rev_w(l)], so each position is one
// load with its lanes permuted; everything is read before transpose_out writes x back.
template <class E, int MaxLog2, class T>
inline void gather_bit_reversed(const T *x, int K, int lb, T *buf) {
    constexpr int W = E::kLanes;
    const int32_t B = int32_t{1} << lb;
    // rev(p) = (p with its lb bits reversed) << (K - lb), built from rev(p >> 1) without
    // branches.
    int32_t rev[1 << MaxLog2];
    rev[0] = 0;
    E::store_row(buf, E::Lanes::permute_bit_reversed(E::load_row(x)));
    for (int32_t p = 1; p < B; ++p) {
        rev[p] = (rev[p >> 1] >> 1) | ((p & 1) << (K - 1));
        E::store_row(buf + p * W, E::Lanes::permute_bit_reversed(E::load_row(x + rev[p])));
    }
}

} // namespace
} // namespace spectral
} // namespace respscope
