// The AVX2 set of the vector vocabulary (see vocabulary.h): four doubles, eight floats.
// Included only by units compiled with -mavx2 (never FMA), reached after the processor check.
#pragma once
#if !defined(__AVX2__)
#error "avx2.h: only for units compiled with -mavx2"
#endif
#include <immintrin.h>

#include "respscope/simd/vocabulary.h"

namespace respscope {
namespace simd {
namespace avx2 {

// Maps vector operations to AVX2 as static members that hold no state, so that code written
// against the struct's types and lane counts need not name an intrinsic. Values enter through
// loads and broadcasts, are compared, selected, reversed or transposed in registers, and leave
// through stores; doubles narrow to the four-float HalfFloats on the way to float memory.
// Addresses need no alignment. Reversed forms take the address of lane 0 and run downwards from
// it; leading forms write one lane fewer than the register holds.
struct Avx2 {
    static constexpr Isa kIsa = Isa::avx2;
    static constexpr const char *kName = "avx2";
    static constexpr int kLanes = 4;
    static constexpr int kFloatLanes = 8;
    using Doubles = __m256d;
    // Lanes are as wide as a double, so comparison results (-1 for true, 0 for false) line up with
    // Doubles, and the same type can carry a double's raw bits.
    typedef int64_t Mask __attribute__((vector_size(32)));
    using Floats = __m256;
    using HalfFloats = __m128;

    static RESPSCOPE_SIMD_INLINE Doubles reverse(Doubles v) {
        // 0x1B is 00 01 10 11 in binary, read from the low end: lane 0 takes 3, lane 1 takes 2,
        // lane 2 takes 1 and lane 3 takes 0.
        return _mm256_permute4x64_pd(v, 0x1B);
    }
    static RESPSCOPE_SIMD_INLINE __m128 reverse(__m128 v) { return _mm_shuffle_ps(v, v, 0x1B); }
    static RESPSCOPE_SIMD_INLINE Floats reverse(Floats v) {
        // An index vector is needed because elements change 128-bit halves; _mm256_shuffle_ps
        // works within each half and could not exchange lanes 0 and 7.
        return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    }

    static RESPSCOPE_SIMD_INLINE Doubles broadcast(double v) { return _mm256_set1_pd(v); }
    static RESPSCOPE_SIMD_INLINE Doubles load(const double *p) { return _mm256_loadu_pd(p); }
    static RESPSCOPE_SIMD_INLINE Doubles load_reversed(const double *p) {
        // Lane j receives p[-j], so p[-3] to p[0] must be readable.
        return reverse(_mm256_loadu_pd(p - 3));
    }
    static RESPSCOPE_SIMD_INLINE void store(double *p, Doubles v) { _mm256_storeu_pd(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_reversed(double *p, Doubles v) {
        _mm256_storeu_pd(p - 3, reverse(v));
    }
    // Lanes 0..2 as a pair and a single (masked stores are slow on some processors).
    static RESPSCOPE_SIMD_INLINE void store_leading(double *p, Doubles v) {
        _mm_storeu_pd(p, _mm256_castpd256_pd128(v));
        _mm_store_sd(p + 2, _mm256_extractf128_pd(v, 1));
    }
    static RESPSCOPE_SIMD_INLINE void store_leading_reversed(double *p, Doubles v) {
        // r holds v3 v2 v1 v0: its upper half puts v1 in p[-1] and v0 in p[0], and the high number
        // of its lower half puts v2 in p[-2]. p[-3] is left untouched.
        const Doubles r = reverse(v);
        _mm_storeu_pd(p - 1, _mm256_extractf128_pd(r, 1));
        _mm_storeh_pd(p - 2, _mm256_castpd256_pd128(r));
    }

    static RESPSCOPE_SIMD_INLINE Doubles load_widened(const float *p) {
        return _mm256_cvtps_pd(_mm_loadu_ps(p));
    }
    static RESPSCOPE_SIMD_INLINE Doubles load_widened_reversed(const float *p) {
        return reverse(load_widened(p - 3));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed(float *p, Doubles v) {
        _mm_storeu_ps(p, _mm256_cvtpd_ps(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed_reversed(float *p, Doubles v) {
        store_narrowed(p - 3, reverse(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed_leading(float *p, Doubles v) {
        store_half_leading(p, narrow(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed_leading_reversed(float *p, Doubles v) {
        store_half_leading_reversed(p, narrow(v));
    }
    // The sum is rounded to single precision before it is widened, so 16777216 + 1 gives 16777216
    // here, where adding widened values would give 16777217.
    static RESPSCOPE_SIMD_INLINE Doubles add_floats(const float *a, const float *b) {
        return _mm256_cvtps_pd(_mm_add_ps(_mm_loadu_ps(a), _mm_loadu_ps(b)));
    }
    static RESPSCOPE_SIMD_INLINE Doubles subtract_floats(const float *a, const float *b) {
        return _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(a), _mm_loadu_ps(b)));
    }

    static RESPSCOPE_SIMD_INLINE Floats broadcast_floats(float v) { return _mm256_set1_ps(v); }
    static RESPSCOPE_SIMD_INLINE Floats load_floats(const float *p) { return _mm256_loadu_ps(p); }
    static RESPSCOPE_SIMD_INLINE Floats load_floats_reversed(const float *p) {
        return reverse(_mm256_loadu_ps(p - 7));
    }
    static RESPSCOPE_SIMD_INLINE void store_floats(float *p, Floats v) { _mm256_storeu_ps(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_floats_reversed(float *p, Floats v) {
        _mm256_storeu_ps(p - 7, reverse(v));
    }

    static RESPSCOPE_SIMD_INLINE HalfFloats narrow(Doubles v) { return _mm256_cvtpd_ps(v); }
    static RESPSCOPE_SIMD_INLINE HalfFloats broadcast_half(float v) { return _mm_set1_ps(v); }
    static RESPSCOPE_SIMD_INLINE HalfFloats load_half(const float *p) { return _mm_loadu_ps(p); }
    static RESPSCOPE_SIMD_INLINE void store_half(float *p, HalfFloats v) { _mm_storeu_ps(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_half_reversed(float *p, HalfFloats v) {
        _mm_storeu_ps(p - 3, reverse(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_half_leading(float *p, HalfFloats v) {
        // The low 64 bits are lanes 0 and 1; movehl then brings lane 2 to the bottom for the
        // single store. p[3] is not written.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_castps_si128(v));
        _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
    }
    static RESPSCOPE_SIMD_INLINE void store_half_leading_reversed(float *p, HalfFloats v) {
        // The shuffle swaps lanes 0 and 1, so p[-1] gets lane 1 and p[0] gets lane 0; lane 2
        // follows in p[-2], and p[-3] is not written.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p - 1),
                         _mm_castps_si128(_mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 1))));
        _mm_store_ss(p - 2, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
    }

    static RESPSCOPE_SIMD_INLINE Doubles sqrt(Doubles v) { return _mm256_sqrt_pd(v); }
    static RESPSCOPE_SIMD_INLINE Doubles select(Mask m, Doubles yes, Doubles no) {
        // Chosen lane by lane with both operands already computed, so an unchosen lane may hold a
        // NaN or infinity without affecting the result.
        return m ? yes : no;
    }
    // A NaN in either operand makes the lane false in all four comparisons, so the negation of
    // less is not greater_equal.
    static RESPSCOPE_SIMD_INLINE Mask less(Doubles a, Doubles b) { return a < b; }
    static RESPSCOPE_SIMD_INLINE Mask less_equal(Doubles a, Doubles b) { return a <= b; }
    static RESPSCOPE_SIMD_INLINE Mask greater(Doubles a, Doubles b) { return a > b; }
    static RESPSCOPE_SIMD_INLINE Mask greater_equal(Doubles a, Doubles b) { return a >= b; }
    // Reinterprets the bits without converting the value: 1.0 becomes 0x3FF0000000000000, not 1.
    // from_bits is the inverse.
    static RESPSCOPE_SIMD_INLINE Mask bits(Doubles v) { return reinterpret_cast<Mask>(v); }
    static RESPSCOPE_SIMD_INLINE Doubles from_bits(Mask m) { return reinterpret_cast<Doubles>(m); }
    static RESPSCOPE_SIMD_INLINE double lane(Doubles v, int j) { return v[j]; }
    static RESPSCOPE_SIMD_INLINE int64_t lane(Mask m, int j) { return m[j]; }
    static RESPSCOPE_SIMD_INLINE void set_lane(Doubles &v, int j, double x) { v[j] = x; }
    // Expects lanes of 0 or -1, as the comparisons give; other nonzero lanes, such as 1 and 2,
    // would AND to 0.
    static RESPSCOPE_SIMD_INLINE bool all_set(Mask m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }

    static RESPSCOPE_SIMD_INLINE void transpose(Doubles (&r)[4]) {
        // With rows a, b, c, d: t0 = a0 b0 a2 b2 and t2 = c0 d0 c2 d2. Selector 0x20 joins their
        // low halves into a0 b0 c0 d0, and 0x31 joins the high halves into column 2. The
        // temporaries let r be overwritten in place.
        const Doubles t0 = _mm256_unpacklo_pd(r[0], r[1]), t1 = _mm256_unpackhi_pd(r[0], r[1]);
        const Doubles t2 = _mm256_unpacklo_pd(r[2], r[3]), t3 = _mm256_unpackhi_pd(r[2], r[3]);
        r[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
        r[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
        r[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
        r[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
    }
    static RESPSCOPE_SIMD_INLINE void transpose(HalfFloats (&r)[4]) {
        _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
    }
    static RESPSCOPE_SIMD_INLINE void transpose(Floats (&r)[8]) {
        Floats t[8];
#pragma GCC unroll 16
        for (int i = 0; i < 8; i += 2) {
            t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
            t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
        }
        // u[i] holds column i of four rows in its low half and column i + 4 in its high half, for
        // example u[0] = a0 b0 c0 d0 | a4 b4 c4 d4; u[i + 4] holds the same for the other four
        // rows.
        Floats u[8];
#pragma GCC unroll 16
        for (int i = 0; i < 8; i += 4) {
            u[i] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(1, 0, 1, 0));
            u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(3, 2, 3, 2));
            u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(1, 0, 1, 0));
            u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(3, 2, 3, 2));
        }
#pragma GCC unroll 16
        for (int i = 0; i < 4; ++i) {
            r[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
            r[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
        }
    }
    // Lanes 0, 2, 1, 3.
    static RESPSCOPE_SIMD_INLINE Doubles permute_bit_reversed(Doubles v) {
        // 0xD8 exchanges lanes 1 and 2 (binary 01 and 10) and keeps 0 and 3, so applying it twice
        // restores the order.
        return _mm256_permute4x64_pd(v, 0xD8);
    }
    static RESPSCOPE_SIMD_INLINE HalfFloats permute_bit_reversed(HalfFloats v) {
        return _mm_shuffle_ps(v, v, 0xD8);
    }
    // 4x4 double tiles: with 8x8 ones the registers spill and the run is about twice as slow.
    static constexpr int kTileBitsDouble = 2;
    // Base-2 logarithm of the tile side: 8x8 floats, one Floats register per row.
    static constexpr int kTileBitsFloat = 3;
};

} // namespace avx2

using avx2::Avx2;

} // namespace simd
} // namespace respscope
