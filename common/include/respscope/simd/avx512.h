// The AVX-512 set of the vector vocabulary (see vocabulary.h): eight doubles, sixteen floats.
// Included only by units compiled with -mavx512f -mavx512dq -mavx512vl (never FMA), reached
// after the processor check.
#pragma once
#if !defined(__AVX512F__) || !defined(__AVX512DQ__) || !defined(__AVX512VL__)
#error "avx512.h: only for units compiled with -mavx512f -mavx512dq -mavx512vl"
#endif
// GCC 12's AVX-512 intrinsics start some conversions from an undefined register, which its
// flow analysis reports as uninitialised once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "respscope/simd/vocabulary.h"

namespace respscope {
namespace simd {
namespace avx512 {

// Offers the same kinds of operation as the AVX2 set on registers twice as wide, again as static
// members without state, so that code using the struct's types and lane counts can move between
// the sets. Float memory is reached either through Floats, sixteen at a time, or through the
// eight-float HalfFloats that pairs lane for lane with Doubles. Partial stores use AVX-512 write
// masks, while comparisons yield full-width vector masks. Whole-register reversed accesses step
// back by the lane count less one: 7 for Doubles and HalfFloats, 15 for Floats.
struct Avx512 {
    static constexpr Isa kIsa = Isa::avx512;
    static constexpr const char *kName = "avx512";
    static constexpr int kLanes = 8;
    static constexpr int kFloatLanes = 16;
    using Doubles = __m512d;
    // A 512-bit vector rather than an __mmask8, so comparison results and the raw bits of doubles
    // share one type and all_set, select and lane work on it directly.
    typedef int64_t Mask __attribute__((vector_size(64)));
    using Floats = __m512;
    using HalfFloats = __m256;

    static RESPSCOPE_SIMD_INLINE Doubles reverse(Doubles v) {
        // The index vector comes first here and the data second, the opposite of
        // _mm256_permutevar8x32_ps below; swapping them would permute the indices by the data.
        return _mm512_permutexvar_pd(_mm512_setr_epi64(7, 6, 5, 4, 3, 2, 1, 0), v);
    }
    static RESPSCOPE_SIMD_INLINE HalfFloats reverse(HalfFloats v) {
        return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    }
    static RESPSCOPE_SIMD_INLINE Floats reverse(Floats v) {
        return _mm512_permutexvar_ps(
            _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), v);
    }
    // Lanes 0..6, and the same lanes of a reversed vector stored from p - 7.
    static constexpr __mmask8 kLeading = 0x7F;
    // Reversal moves lane 7, the one to leave out, to position 0, which would land at p[-7];
    // clearing bit 0 skips it and the other seven bits write p[-6] to p[0].
    static constexpr __mmask8 kLeadingReversed = 0xFE;

    static RESPSCOPE_SIMD_INLINE Doubles broadcast(double v) { return _mm512_set1_pd(v); }
    static RESPSCOPE_SIMD_INLINE Doubles load(const double *p) { return _mm512_loadu_pd(p); }
    static RESPSCOPE_SIMD_INLINE Doubles load_reversed(const double *p) {
        // Lane j receives p[-j], so all of p[-7] to p[0] must be readable.
        return reverse(_mm512_loadu_pd(p - 7));
    }
    static RESPSCOPE_SIMD_INLINE void store(double *p, Doubles v) { _mm512_storeu_pd(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_reversed(double *p, Doubles v) {
        _mm512_storeu_pd(p - 7, reverse(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_leading(double *p, Doubles v) {
        // p[7] is neither changed nor touched: a masked-out element raises no fault, so the buffer
        // may end after seven doubles.
        _mm512_mask_storeu_pd(p, kLeading, v);
    }
    static RESPSCOPE_SIMD_INLINE void store_leading_reversed(double *p, Doubles v) {
        // Lane 0 goes to p[0] and lane 6 to p[-6]; p[-7] keeps its value although the store is
        // addressed from there.
        _mm512_mask_storeu_pd(p - 7, kLeadingReversed, reverse(v));
    }

    static RESPSCOPE_SIMD_INLINE Doubles load_widened(const float *p) {
        return _mm512_cvtps_pd(_mm256_loadu_ps(p));
    }
    static RESPSCOPE_SIMD_INLINE Doubles load_widened_reversed(const float *p) {
        return reverse(load_widened(p - 7));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed(float *p, Doubles v) {
        // Each double is rounded to the nearest float in the default rounding mode, and one beyond
        // float's range becomes infinite.
        _mm256_storeu_ps(p, _mm512_cvtpd_ps(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed_reversed(float *p, Doubles v) {
        store_narrowed(p - 7, reverse(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed_leading(float *p, Doubles v) {
        // Narrowing first halves the register, so the eight-bit mask counts floats exactly as it
        // counts doubles.
        store_half_leading(p, narrow(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed_leading_reversed(float *p, Doubles v) {
        store_half_leading_reversed(p, narrow(v));
    }
    // Adds in single precision and widens the rounded result; widening the operands first would
    // keep bits that this drops and so change the results.
    static RESPSCOPE_SIMD_INLINE Doubles add_floats(const float *a, const float *b) {
        return _mm512_cvtps_pd(_mm256_add_ps(_mm256_loadu_ps(a), _mm256_loadu_ps(b)));
    }
    static RESPSCOPE_SIMD_INLINE Doubles subtract_floats(const float *a, const float *b) {
        return _mm512_cvtps_pd(_mm256_sub_ps(_mm256_loadu_ps(a), _mm256_loadu_ps(b)));
    }

    static RESPSCOPE_SIMD_INLINE Floats broadcast_floats(float v) { return _mm512_set1_ps(v); }
    static RESPSCOPE_SIMD_INLINE Floats load_floats(const float *p) { return _mm512_loadu_ps(p); }
    static RESPSCOPE_SIMD_INLINE Floats load_floats_reversed(const float *p) {
        // Sixteen floats, so the lowest address read is p[-15], against p[-7] for the eight-lane
        // forms.
        return reverse(_mm512_loadu_ps(p - 15));
    }
    static RESPSCOPE_SIMD_INLINE void store_floats(float *p, Floats v) { _mm512_storeu_ps(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_floats_reversed(float *p, Floats v) {
        _mm512_storeu_ps(p - 15, reverse(v));
    }

    static RESPSCOPE_SIMD_INLINE HalfFloats narrow(Doubles v) { return _mm512_cvtpd_ps(v); }
    static RESPSCOPE_SIMD_INLINE HalfFloats broadcast_half(float v) { return _mm256_set1_ps(v); }
    static RESPSCOPE_SIMD_INLINE HalfFloats load_half(const float *p) { return _mm256_loadu_ps(p); }
    static RESPSCOPE_SIMD_INLINE void store_half(float *p, HalfFloats v) { _mm256_storeu_ps(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_half_reversed(float *p, HalfFloats v) {
        _mm256_storeu_ps(p - 7, reverse(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_half_leading(float *p, HalfFloats v) {
        _mm256_mask_storeu_ps(p, kLeading, v);
    }
    static RESPSCOPE_SIMD_INLINE void store_half_leading_reversed(float *p, HalfFloats v) {
        _mm256_mask_storeu_ps(p - 7, kLeadingReversed, reverse(v));
    }

    // IEEE square root is correctly rounded, so it gives the same bits at any vector width; an
    // estimate instruction would not.
    static RESPSCOPE_SIMD_INLINE Doubles sqrt(Doubles v) { return _mm512_sqrt_pd(v); }
    static RESPSCOPE_SIMD_INLINE Doubles select(Mask m, Doubles yes, Doubles no) {
        return m ? yes : no;
    }
    // The comparison operators of the vector extension give -1 or 0 per lane; a lane with a NaN
    // operand is 0 in each of the four.
    static RESPSCOPE_SIMD_INLINE Mask less(Doubles a, Doubles b) { return a < b; }
    static RESPSCOPE_SIMD_INLINE Mask less_equal(Doubles a, Doubles b) { return a <= b; }
    static RESPSCOPE_SIMD_INLINE Mask greater(Doubles a, Doubles b) { return a > b; }
    static RESPSCOPE_SIMD_INLINE Mask greater_equal(Doubles a, Doubles b) { return a >= b; }
    static RESPSCOPE_SIMD_INLINE Mask bits(Doubles v) { return reinterpret_cast<Mask>(v); }
    static RESPSCOPE_SIMD_INLINE Doubles from_bits(Mask m) { return reinterpret_cast<Doubles>(m); }
    static RESPSCOPE_SIMD_INLINE double lane(Doubles v, int j) { return v[j]; }
    static RESPSCOPE_SIMD_INLINE int64_t lane(Mask m, int j) { return m[j]; }
    static RESPSCOPE_SIMD_INLINE void set_lane(Doubles &v, int j, double x) { v[j] = x; }
    static RESPSCOPE_SIMD_INLINE bool all_set(Mask m) {
        // Tests each lane against itself, which sets its result bit when the lane is not zero;
        // 0xFF means that all eight are.
        return _mm512_test_epi64_mask(reinterpret_cast<__m512i>(m), reinterpret_cast<__m512i>(m)) ==
               0xFF;
    }

    // 8x8: pairs of rows interleaved, then 128-bit lanes gathered twice.
    static RESPSCOPE_SIMD_INLINE void transpose(Doubles (&r)[8]) {
        // With rows a, b, ...: t[0] = a0 b0 a2 b2 a4 b4 a6 b6 holds the even columns of the first
        // pair of rows and t[1] the odd ones.
        Doubles t[8];
#pragma GCC unroll 16
        for (int i = 0; i < 8; i += 2) {
            t[i] = _mm512_unpacklo_pd(r[i], r[i + 1]);
            t[i + 1] = _mm512_unpackhi_pd(r[i], r[i + 1]);
        }
        // u: rows 0..3 and 4..7 with columns (c, c + 4) of each pair, c = 0, 1, 2, 3.
        const Doubles u0 = _mm512_shuffle_f64x2(t[0], t[2], 0x88);
        // Selector 0x88 takes 128-bit lanes 0 and 2 of each operand and 0xDD takes lanes 1 and 3.
        // So u0 = a0 b0 a4 b4 c0 d0 c4 d4, and u2 holds columns 2 and 6 in the same layout.
        const Doubles u1 = _mm512_shuffle_f64x2(t[1], t[3], 0x88);
        const Doubles u2 = _mm512_shuffle_f64x2(t[0], t[2], 0xDD);
        const Doubles u3 = _mm512_shuffle_f64x2(t[1], t[3], 0xDD);
        const Doubles v0 = _mm512_shuffle_f64x2(t[4], t[6], 0x88);
        const Doubles v1 = _mm512_shuffle_f64x2(t[5], t[7], 0x88);
        const Doubles v2 = _mm512_shuffle_f64x2(t[4], t[6], 0xDD);
        const Doubles v3 = _mm512_shuffle_f64x2(t[5], t[7], 0xDD);
        // The same two selectors now separate the column pairs: from u0 and v0, 0x88 gathers a0 b0
        // c0 d0 e0 f0 g0 h0 and 0xDD gathers column 4. Hence each u, v pair fills rows c and c +
        // 4.
        r[0] = _mm512_shuffle_f64x2(u0, v0, 0x88);
        r[4] = _mm512_shuffle_f64x2(u0, v0, 0xDD);
        r[1] = _mm512_shuffle_f64x2(u1, v1, 0x88);
        r[5] = _mm512_shuffle_f64x2(u1, v1, 0xDD);
        r[2] = _mm512_shuffle_f64x2(u2, v2, 0x88);
        r[6] = _mm512_shuffle_f64x2(u2, v2, 0xDD);
        r[3] = _mm512_shuffle_f64x2(u3, v3, 0x88);
        r[7] = _mm512_shuffle_f64x2(u3, v3, 0xDD);
    }
    static RESPSCOPE_SIMD_INLINE void transpose(HalfFloats (&r)[8]) {
        HalfFloats t[8];
#pragma GCC unroll 16
        for (int i = 0; i < 8; i += 2) {
            t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
            t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
        }
        // The shuffles work within 128-bit halves, so u[i] holds columns i and i + 4 of four rows;
        // the last loop joins matching halves of u[i] and u[i + 4] into complete columns.
        HalfFloats u[8];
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
    // Lanes 0, 4, 2, 6, 1, 5, 3, 7.
    static RESPSCOPE_SIMD_INLINE Doubles permute_bit_reversed(Doubles v) {
        // Each index is its position with the three bits reversed: position 1 (001) takes lane 4
        // (100) and position 3 (011) takes lane 6 (110). The permutation is its own inverse.
        return _mm512_permutexvar_pd(_mm512_setr_epi64(0, 4, 2, 6, 1, 5, 3, 7), v);
    }
    static RESPSCOPE_SIMD_INLINE HalfFloats permute_bit_reversed(HalfFloats v) {
        return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7));
    }
    // 8x8 double tiles fill 16 of the 32 registers; float tiles stay 8x8 (element by element:
    // a 16-float row would need 16x16 tiles).
    static constexpr int kTileBitsDouble = 3;
    // 2^3 = 8 floats per row fill one HalfFloats, which is why the float transpose of this set
    // works on HalfFloats.
    static constexpr int kTileBitsFloat = 3;
};

} // namespace avx512

using avx512::Avx512;

} // namespace simd
} // namespace respscope
