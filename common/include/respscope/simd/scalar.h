// The one-lane set of the vector vocabulary (see vocabulary.h): plain doubles and floats.
// Also the lane set of the leftover elements on every other set.
#pragma once
#include <math.h>

#include "respscope/simd/vocabulary.h"

namespace respscope {
namespace simd {
namespace scalar {

// Maps each vector operation onto one ordinary double or float, so a kernel templated on a lane
// set compiles unchanged for a single element. The struct holds no state; values pass straight
// through its static functions. With one lane, forward and reversed access touch the same element,
// and reordering leaves a value as it is. Comparisons give masks of all ones or all zeros, which
// selection, the bit operators and the test for set lanes then consume.
struct Scalar {
    static constexpr Isa kIsa = Isa::scalar;
    static constexpr const char *kName = "scalar";
    static constexpr int kLanes = 1;
    static constexpr int kFloatLanes = 1;
    using Doubles = double;
    using Mask = uint64_t; // unsigned: the bit operations on it never overflow
    using Floats = float;
    using HalfFloats = float;

    static RESPSCOPE_SIMD_INLINE Doubles broadcast(double v) { return v; }
    static RESPSCOPE_SIMD_INLINE Doubles load(const double *p) { return *p; }
    static RESPSCOPE_SIMD_INLINE Doubles load_reversed(const double *p) { return *p; }
    static RESPSCOPE_SIMD_INLINE void store(double *p, Doubles v) { *p = v; }
    static RESPSCOPE_SIMD_INLINE void store_reversed(double *p, Doubles v) { *p = v; }
    // The leading lanes are 0 to kLanes-2, here 0 to -1, so the range is empty and nothing may be
    // written; p is not touched.
    static RESPSCOPE_SIMD_INLINE void store_leading(double *, Doubles) {}
    static RESPSCOPE_SIMD_INLINE void store_leading_reversed(double *, Doubles) {}

    static RESPSCOPE_SIMD_INLINE Doubles load_widened(const float *p) { return *p; }
    static RESPSCOPE_SIMD_INLINE Doubles load_widened_reversed(const float *p) { return *p; }
    static RESPSCOPE_SIMD_INLINE void store_narrowed(float *p, Doubles v) {
        *p = static_cast<float>(v);
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed_reversed(float *p, Doubles v) {
        *p = static_cast<float>(v);
    }
    static RESPSCOPE_SIMD_INLINE void store_narrowed_leading(float *, Doubles) {}
    static RESPSCOPE_SIMD_INLINE void store_narrowed_leading_reversed(float *, Doubles) {}
    // The sum is rounded to float before it widens to double on return. With 1 and 2^-30 the
    // result is exactly 1, where widening first would have kept the small term.
    static RESPSCOPE_SIMD_INLINE Doubles add_floats(const float *a, const float *b) {
        return *a + *b;
    }
    static RESPSCOPE_SIMD_INLINE Doubles subtract_floats(const float *a, const float *b) {
        return *a - *b;
    }

    static RESPSCOPE_SIMD_INLINE Floats broadcast_floats(float v) { return v; }
    static RESPSCOPE_SIMD_INLINE Floats load_floats(const float *p) { return *p; }
    static RESPSCOPE_SIMD_INLINE Floats load_floats_reversed(const float *p) { return *p; }
    static RESPSCOPE_SIMD_INLINE void store_floats(float *p, Floats v) { *p = v; }
    static RESPSCOPE_SIMD_INLINE void store_floats_reversed(float *p, Floats v) { *p = v; }

    static RESPSCOPE_SIMD_INLINE HalfFloats narrow(Doubles v) { return static_cast<float>(v); }
    static RESPSCOPE_SIMD_INLINE HalfFloats broadcast_half(float v) { return v; }
    static RESPSCOPE_SIMD_INLINE HalfFloats load_half(const float *p) { return *p; }
    static RESPSCOPE_SIMD_INLINE void store_half(float *p, HalfFloats v) { *p = v; }
    static RESPSCOPE_SIMD_INLINE void store_half_reversed(float *p, HalfFloats v) { *p = v; }
    static RESPSCOPE_SIMD_INLINE void store_half_leading(float *, HalfFloats) {}
    static RESPSCOPE_SIMD_INLINE void store_half_leading_reversed(float *, HalfFloats) {}

    // The :: matters: an unqualified sqrt would find this member and recurse.
    static RESPSCOPE_SIMD_INLINE Doubles sqrt(Doubles v) { return ::sqrt(v); }
    static RESPSCOPE_SIMD_INLINE Doubles select(Mask m, Doubles yes, Doubles no) {
        return m ? yes : no;
    }
    // Mask{true} is 1, and negating it in unsigned arithmetic wraps to all 64 ones; false stays 0.
    // The full-width mask is needed because kernels combine masks with & and other bit operators.
    // A not-a-number operand compares false and gives 0.
    static RESPSCOPE_SIMD_INLINE Mask less(Doubles a, Doubles b) { return -Mask{a < b}; }
    static RESPSCOPE_SIMD_INLINE Mask less_equal(Doubles a, Doubles b) { return -Mask{a <= b}; }
    static RESPSCOPE_SIMD_INLINE Mask greater(Doubles a, Doubles b) { return -Mask{a > b}; }
    static RESPSCOPE_SIMD_INLINE Mask greater_equal(Doubles a, Doubles b) { return -Mask{a >= b}; }
    // Copies the representation with memcpy, which is defined behaviour where reading a double
    // through an integer pointer would not be; from_bits is the exact inverse, so sign flips done
    // on the integer survive the round trip.
    static RESPSCOPE_SIMD_INLINE Mask bits(Doubles v) {
        Mask m;
        memcpy(&m, &v, sizeof m);
        return m;
    }
    static RESPSCOPE_SIMD_INLINE Doubles from_bits(Mask m) {
        Doubles v;
        memcpy(&v, &m, sizeof v);
        return v;
    }
    static RESPSCOPE_SIMD_INLINE double lane(Doubles v, int) { return v; }
    static RESPSCOPE_SIMD_INLINE int64_t lane(Mask m, int) { return static_cast<int64_t>(m); }
    static RESPSCOPE_SIMD_INLINE void set_lane(Doubles &v, int, double x) { v = x; }
    // Testing for non-zero is enough because a lane mask is either all ones or all zeros.
    static RESPSCOPE_SIMD_INLINE bool all_set(Mask m) { return m != 0; }

    // A 1 by 1 matrix is its own transpose. HalfFloats is the same type as Floats here, so the
    // float overload serves both.
    static RESPSCOPE_SIMD_INLINE void transpose(Doubles (&)[1]) {}
    static RESPSCOPE_SIMD_INLINE void transpose(Floats (&)[1]) {}
    static RESPSCOPE_SIMD_INLINE Doubles permute_bit_reversed(Doubles v) { return v; }
    static RESPSCOPE_SIMD_INLINE HalfFloats permute_bit_reversed(HalfFloats v) { return v; }
    // A tile side of 2^3 = 8 elements.
    static constexpr int kTileBitsDouble = 3;
    static constexpr int kTileBitsFloat = 3;
};

} // namespace scalar

using scalar::Scalar;

} // namespace simd
} // namespace respscope
