// The SSE2 set of the vector vocabulary (see vocabulary.h): two doubles, four floats.
// Included only by units compiled for SSE2 (the x86-64 baseline).
#pragma once
#if !defined(__SSE2__)
#error "sse2.h: only for units compiled with -msse2"
#endif
#include <emmintrin.h>

#include "respscope/simd/vocabulary.h"

namespace respscope {
namespace simd {
namespace sse2 {

// Implements the vocabulary on 128-bit registers, mostly through intrinsics, with the compiler's
// vector operators for comparisons, selection and lane access. It is stateless: kernels load into
// registers, compute, and store back through unaligned accesses, so pointers need only their
// element's alignment. Reversed accesses take the address of lane 0, the highest one touched, and
// step down from there. Values of kLanes floats occupy the low half of a register, and the upper
// half carries nothing that a caller may rely on.
struct Sse2 {
    static constexpr Isa kIsa = Isa::sse2;
    static constexpr const char *kName = "sse2";
    static constexpr int kLanes = 2;
    static constexpr int kFloatLanes = 4;
    using Doubles = __m128d;
    // A 16-byte vector of two 64-bit integers, matching the lanes of Doubles one to one, so
    // comparison results and bit patterns share this type and the ordinary operators work lane by
    // lane.
    typedef int64_t Mask __attribute__((vector_size(16)));
    using Floats = __m128;
    using HalfFloats = __m128; // the low two lanes

    // Control 1 picks lane 1 for the low result and lane 0 for the high one.
    static RESPSCOPE_SIMD_INLINE Doubles swap_pair(Doubles v) { return _mm_shuffle_pd(v, v, 1); }
    // Reads exactly 8 bytes and zeroes the upper two lanes. A full four-float load would run past
    // p[1], possibly beyond the end of the array.
    static RESPSCOPE_SIMD_INLINE __m128 load_pair(const float *p) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
    }
    static RESPSCOPE_SIMD_INLINE void store_pair(float *p, __m128 v) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_castps_si128(v));
    }

    static RESPSCOPE_SIMD_INLINE Doubles broadcast(double v) { return _mm_set1_pd(v); }
    static RESPSCOPE_SIMD_INLINE Doubles load(const double *p) { return _mm_loadu_pd(p); }
    // Loads p[-1] and p[0], then swaps them so that lane 0 holds p[0]; p-1 must therefore be
    // readable.
    static RESPSCOPE_SIMD_INLINE Doubles load_reversed(const double *p) {
        return swap_pair(_mm_loadu_pd(p - 1));
    }
    static RESPSCOPE_SIMD_INLINE void store(double *p, Doubles v) { _mm_storeu_pd(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_reversed(double *p, Doubles v) {
        _mm_storeu_pd(p - 1, swap_pair(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_leading(double *p, Doubles v) { _mm_storel_pd(p, v); }
    // Of two lanes only lane 0 is leading, and it belongs at p[0] in either direction, so this
    // matches store_leading.
    static RESPSCOPE_SIMD_INLINE void store_leading_reversed(double *p, Doubles v) {
        _mm_storel_pd(p, v);
    }

    static RESPSCOPE_SIMD_INLINE Doubles load_widened(const float *p) {
        return _mm_cvtps_pd(load_pair(p));
    }
    static RESPSCOPE_SIMD_INLINE Doubles load_widened_reversed(const float *p) {
        return swap_pair(load_widened(p - 1));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed(float *p, Doubles v) {
        store_pair(p, _mm_cvtpd_ps(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed_reversed(float *p, Doubles v) {
        store_narrowed(p - 1, swap_pair(v));
    }
    // Both lanes are converted but only the lowest float is written, leaving p[1] untouched.
    static RESPSCOPE_SIMD_INLINE void store_narrowed_leading(float *p, Doubles v) {
        _mm_store_ss(p, _mm_cvtpd_ps(v));
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed_leading_reversed(float *p, Doubles v) {
        _mm_store_ss(p, _mm_cvtpd_ps(v));
    }
    // Adds in float and then widens, so rounding happens at float precision as in the one-lane
    // set. The zeroed upper lanes are added too, then dropped by the conversion.
    static RESPSCOPE_SIMD_INLINE Doubles add_floats(const float *a, const float *b) {
        return _mm_cvtps_pd(_mm_add_ps(load_pair(a), load_pair(b)));
    }
    static RESPSCOPE_SIMD_INLINE Doubles subtract_floats(const float *a, const float *b) {
        return _mm_cvtps_pd(_mm_sub_ps(load_pair(a), load_pair(b)));
    }

    static RESPSCOPE_SIMD_INLINE Floats broadcast_floats(float v) { return _mm_set1_ps(v); }
    static RESPSCOPE_SIMD_INLINE Floats load_floats(const float *p) { return _mm_loadu_ps(p); }
    // Reads p[-3] to p[0]. Control 0x1B is 00 01 10 11 in binary; its lowest pair, 3, sends the
    // last loaded float, p[0], to lane 0, and the others follow in descending order.
    static RESPSCOPE_SIMD_INLINE Floats load_floats_reversed(const float *p) {
        const Floats v = _mm_loadu_ps(p - 3);
        return _mm_shuffle_ps(v, v, 0x1B);
    }
    static RESPSCOPE_SIMD_INLINE void store_floats(float *p, Floats v) { _mm_storeu_ps(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_floats_reversed(float *p, Floats v) {
        _mm_storeu_ps(p - 3, _mm_shuffle_ps(v, v, 0x1B));
    }

    static RESPSCOPE_SIMD_INLINE HalfFloats narrow(Doubles v) { return _mm_cvtpd_ps(v); }
    static RESPSCOPE_SIMD_INLINE HalfFloats broadcast_half(float v) { return _mm_set1_ps(v); }
    static RESPSCOPE_SIMD_INLINE HalfFloats load_half(const float *p) { return load_pair(p); }
    static RESPSCOPE_SIMD_INLINE void store_half(float *p, HalfFloats v) { store_pair(p, v); }
    // Exchanges only lanes 0 and 1, the two that store_pair writes: v[1] goes to p[-1] and v[0] to
    // p[0].
    static RESPSCOPE_SIMD_INLINE void store_half_reversed(float *p, HalfFloats v) {
        store_pair(p - 1, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 2, 0, 1)));
    }
    static RESPSCOPE_SIMD_INLINE void store_half_leading(float *p, HalfFloats v) {
        _mm_store_ss(p, v);
    }
    static RESPSCOPE_SIMD_INLINE void store_half_leading_reversed(float *p, HalfFloats v) {
        _mm_store_ss(p, v);
    }

    static RESPSCOPE_SIMD_INLINE Doubles sqrt(Doubles v) { return _mm_sqrt_pd(v); }
    // On vector operands the conditional operator chooses lane by lane, and both inputs are
    // already computed. A division by zero in the unchosen input therefore does no harm to the
    // result.
    static RESPSCOPE_SIMD_INLINE Doubles select(Mask m, Doubles yes, Doubles no) {
        return m ? yes : no;
    }
    // Vector comparison yields -1 in each true lane and 0 in each false one, which is the all-ones
    // or all-zeros mask form directly.
    static RESPSCOPE_SIMD_INLINE Mask less(Doubles a, Doubles b) { return a < b; }
    static RESPSCOPE_SIMD_INLINE Mask less_equal(Doubles a, Doubles b) { return a <= b; }
    static RESPSCOPE_SIMD_INLINE Mask greater(Doubles a, Doubles b) { return a > b; }
    static RESPSCOPE_SIMD_INLINE Mask greater_equal(Doubles a, Doubles b) { return a >= b; }
    // Between vectors of equal size this cast keeps the bits and converts no values.
    static RESPSCOPE_SIMD_INLINE Mask bits(Doubles v) { return reinterpret_cast<Mask>(v); }
    static RESPSCOPE_SIMD_INLINE Doubles from_bits(Mask m) { return reinterpret_cast<Doubles>(m); }
    static RESPSCOPE_SIMD_INLINE double lane(Doubles v, int j) { return v[j]; }
    static RESPSCOPE_SIMD_INLINE int64_t lane(Mask m, int j) { return m[j]; }
    static RESPSCOPE_SIMD_INLINE void set_lane(Doubles &v, int j, double x) { v[j] = x; }
    // Valid for comparison masks only: -1 & -1 is non-zero and -1 & 0 is zero, but arbitrary lanes
    // such as 1 and 2 would also give zero.
    static RESPSCOPE_SIMD_INLINE bool all_set(Mask m) { return (m[0] & m[1]) != 0; }

    // Both results are formed before either row is overwritten, since each needs both original
    // rows.
    static RESPSCOPE_SIMD_INLINE void transpose(Doubles (&r)[2]) {
        const Doubles t0 = _mm_unpacklo_pd(r[0], r[1]), t1 = _mm_unpackhi_pd(r[0], r[1]);
        r[0] = t0;
        r[1] = t1;
    }
    // Shares its element type with the four-row overload below; the array length alone selects
    // between them. Only the low two lanes of each row are meaningful afterwards: a0 b0 in the
    // first, a1 b1 in the second.
    static RESPSCOPE_SIMD_INLINE void transpose(HalfFloats (&r)[2]) {
        const __m128 t = _mm_unpacklo_ps(r[0], r[1]); // a0 b0 a1 b1
        r[0] = t;
        r[1] = _mm_movehl_ps(t, t);
    }
    static RESPSCOPE_SIMD_INLINE void transpose(Floats (&r)[4]) {
        _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
    }
    // With two lanes an index is a single bit, and reversing one bit changes nothing: 0 stays 0
    // and 1 stays 1.
    static RESPSCOPE_SIMD_INLINE Doubles permute_bit_reversed(Doubles v) { return v; }
    static RESPSCOPE_SIMD_INLINE HalfFloats permute_bit_reversed(HalfFloats v) { return v; }
    // Tiles are 2^3 = 8 elements on a side, so a tile row spans four Doubles registers or two
    // Floats registers.
    static constexpr int kTileBitsDouble = 3;
    static constexpr int kTileBitsFloat = 3;
};

} // namespace sse2

using sse2::Sse2;

} // namespace simd
} // namespace respscope
