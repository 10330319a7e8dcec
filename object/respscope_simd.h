// Four-lane double vectors and the sine/cosine kernel the frequency views evaluate with
// (internal header). Every operation is an IEEE operation per lane without contraction, so
// a build for SSE2 (two halves) and one for AVX2 give the same bits. Everything here has
// internal linkage: each translation unit that includes it compiles its own copy for its
// own instruction set.
#pragma once
#include <math.h>
#include <stdint.h>
#include <string.h>

// Vectors never cross a function boundary (everything is inlined), so the argument-passing
// ABI the warning is about never applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace respscope_simd {

typedef double v4d __attribute__((vector_size(32)));
typedef int64_t v4l __attribute__((vector_size(32)));
// Two four-lane vectors in lockstep: the compiler emits each operation twice in a row, so
// two independent dependency chains interleave.
typedef double v8d __attribute__((vector_size(64)));
typedef int64_t v8l __attribute__((vector_size(64)));

#define RESPSCOPE_INLINE static inline __attribute__((always_inline))

template <class V> struct lanes_of;
template <> struct lanes_of<v4d> {
    typedef v4l mask;
    static constexpr int count = 4;
};
template <> struct lanes_of<v8d> {
    typedef v8l mask;
    static constexpr int count = 8;
};

template <class V> RESPSCOPE_INLINE V splat(double v)
{
    V r;
    for (int j = 0; j < lanes_of<V>::count; ++j)
        r[j] = v;
    return r;
}
template <class V> RESPSCOPE_INLINE V load(const double *p)
{
    V v;
    memcpy(&v, p, sizeof v);
    return v;
}
template <class V> RESPSCOPE_INLINE void store(double *p, V v) { memcpy(p, &v, sizeof v); }
template <class V, class M> RESPSCOPE_INLINE V select(M mask, V yes, V no)
{
    return reinterpret_cast<V>((reinterpret_cast<M>(yes) & mask) |
                               (reinterpret_cast<M>(no) & ~mask));
}

// Arguments up to this size take the vector path: the quadrant count stays below 2^18, so
// its products with the 33-bit parts of pi/2 below are exact.
constexpr double kSinCosFastLimit = 262144.0;
// Arguments up to this size may take the two-part reduction (quadrant count below 2^7).
constexpr double kSinCosShortLimit = 192.0;

// Reduction x = n pi/2 + (y0 + y1) with pi/2 split into three 33-bit parts and a tail (or,
// for short arguments, two 46-bit parts and a tail), each subtraction's rounding error
// carried along: good to far beyond double precision in each range.
constexpr double kInvPio2 = 6.36619772367581382433e-01;
constexpr double kPio2_1 = 1.57079632673412561417e+00;
constexpr double kPio2_2 = 6.07710050630396597660e-11;
constexpr double kPio2_3 = 2.02226624871116645580e-21;
constexpr double kPio2_3t = 8.47842766036889956997e-32;
constexpr double kPio2_46a = 1.5707963267948912;    // 0x3ff921fb54442d00
constexpr double kPio2_46b = 5.390302858158031e-15;   // 0x3cf8469898cc5100
constexpr double kPio2_46t = 8.843720566135701e-29;   // the rest, rounded
constexpr double kRoundInt = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer

// Minimax polynomials on [-pi/4, pi/4] (relative error below 2^-57 for sine, 2^-59 for
// cosine); with the reduced argument's tail y1 each result is within one ulp.
constexpr double kS1 = -1.66666666666666324348e-01;
constexpr double kS2 = 8.33333333332248946124e-03;
constexpr double kS3 = -1.98412698298579493134e-04;
constexpr double kS4 = 2.75573137070700676789e-06;
constexpr double kS5 = -2.50507602534068634195e-08;
constexpr double kS6 = 1.58969099521155010221e-10;
constexpr double kC1 = 4.16666666666666019037e-02;
constexpr double kC2 = -1.38888888888741095749e-03;
constexpr double kC3 = 2.48015872894767294178e-05;
constexpr double kC4 = -2.75573143513906633035e-07;
constexpr double kC5 = 2.08757232129817482790e-09;
constexpr double kC6 = -1.13596475577881948265e-11;

// sin and cos of each lane of x. Short: every |x| <= kSinCosShortLimit; otherwise every
// |x| <= kSinCosFastLimit (larger lanes: see sincos_any).
template <bool Short, class V> RESPSCOPE_INLINE void sincos_fast(V x, V &s, V &c)
{
    typedef typename lanes_of<V>::mask M;
    const V t = x * splat<V>(kInvPio2) + splat<V>(kRoundInt);
    const M quadrant = reinterpret_cast<M>(t);
    const V fn = t - splat<V>(kRoundInt);

    V r, w;
    if (Short) {
        // x - n(q1 + q2 + qt) = r - (n qt - e2), the products n q1, n q2 exact.
        const V r1 = x - fn * splat<V>(kPio2_46a);
        const V w2 = fn * splat<V>(kPio2_46b);
        r = r1 - w2;
        w = fn * splat<V>(kPio2_46t) - ((r1 - r) - w2);
    } else {
        // x - n(p1 + p2 + p3 + p3t) = r - (n p3t - e3 - e2), with e2, e3 the rounding errors
        // of the two subtractions (the products n p1, n p2, n p3 are exact).
        const V r1 = x - fn * splat<V>(kPio2_1);
        const V w2 = fn * splat<V>(kPio2_2);
        const V r2 = r1 - w2;
        const V e2 = (r1 - r2) - w2;
        const V w3 = fn * splat<V>(kPio2_3);
        r = r2 - w3;
        const V e3 = (r2 - r) - w3;
        w = (fn * splat<V>(kPio2_3t) - e3) - e2;
    }
    const V y0 = r - w;
    const V y1 = (r - y0) - w;

    const V z = y0 * y0;
    const V zz = z * z;
    const V one = splat<V>(1.0);
    const V half = splat<V>(0.5);

    const V rs = splat<V>(kS2) + z * (splat<V>(kS3) + z * splat<V>(kS4)) +
                 z * zz * (splat<V>(kS5) + z * splat<V>(kS6));
    const V v = z * y0;
    const V sn = y0 - ((z * (half * y1 - v * rs) - y1) - v * splat<V>(kS1));

    const V rc = z * (splat<V>(kC1) + z * (splat<V>(kC2) + z * splat<V>(kC3))) +
                 zz * zz * (splat<V>(kC4) + z * (splat<V>(kC5) + z * splat<V>(kC6)));
    const V hz = half * z;
    const V hw = one - hz;
    const V cs = hw + (((one - hw) - hz) + (z * rc - y0 * y1));

    // Quadrant n: sin is (s, c, -s, -c)[n mod 4], cos is (c, -s, -c, s)[n mod 4]; the sign
    // flips are the quadrant's bit 1 (of n and of n + 1) moved to the sign bit.
    const M swap = -(quadrant & 1);
    const M sin_neg = (quadrant & 2) << 62;
    const M cos_neg = ((quadrant + 1) & 2) << 62;
    const V s0 = select(swap, cs, sn);
    const V c0 = select(swap, sn, cs);
    s = reinterpret_cast<V>(reinterpret_cast<M>(s0) ^ sin_neg);
    c = reinterpret_cast<V>(reinterpret_cast<M>(c0) ^ cos_neg);
}

// Any argument: lanes beyond the vector path's range (or not finite) go to the C library.
template <class V> RESPSCOPE_INLINE void sincos_any(V x, V &s, V &c)
{
    sincos_fast<false>(x, s, c);
    for (int j = 0; j < lanes_of<V>::count; ++j) {
        if (!(fabs(x[j]) <= kSinCosFastLimit)) {
            s[j] = sin(x[j]);
            c[j] = cos(x[j]);
        }
    }
}

} // namespace respscope_simd

#pragma GCC diagnostic pop
