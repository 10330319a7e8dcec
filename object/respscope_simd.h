// Four-lane double vectors and the sine/cosine kernel the frequency views evaluate with
// (internal header). Every operation is an IEEE operation per lane without contraction, so
// a build for SSE2 (two halves) and one for AVX2 give the same bits. Everything here has
// internal linkage: each translation unit that includes it compiles its own copy for its
// own instruction set.
#pragma once
#include <math.h>
#include <stdint.h>
#include <string.h>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Vectors never cross a function boundary (everything is inlined), so the argument-passing
// ABI the warning is about never applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace respscope_simd {

typedef double v4d __attribute__((vector_size(32)));
typedef int64_t v4l __attribute__((vector_size(32)));

#define RESPSCOPE_INLINE static inline __attribute__((always_inline))

template <class V> struct lanes_of;
template <> struct lanes_of<v4d> {
    typedef v4l mask;
    static constexpr int count = 4;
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
// Lane-wise choice by a mask of all-ones or all-zeros lanes (a blend where the instruction
// set has one, bit operations otherwise: the same bits either way).
template <class V, class M> RESPSCOPE_INLINE V select(M mask, V yes, V no)
{
    return mask ? yes : no;
}

// Square root per lane, correctly rounded on every path.
RESPSCOPE_INLINE v4d sqrt4(v4d v)
{
#if defined(__AVX__)
    return reinterpret_cast<v4d>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(v)));
#elif defined(__SSE2__)
    __m128d lo, hi;
    memcpy(&lo, &v, sizeof lo);
    memcpy(&hi, reinterpret_cast<const char *>(&v) + sizeof lo, sizeof hi);
    lo = _mm_sqrt_pd(lo);
    hi = _mm_sqrt_pd(hi);
    v4d r;
    memcpy(&r, &lo, sizeof lo);
    memcpy(reinterpret_cast<char *>(&r) + sizeof lo, &hi, sizeof hi);
    return r;
#else
    for (int j = 0; j < 4; ++j)
        v[j] = sqrt(v[j]);
    return v;
#endif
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

// The reduction of each lane of x to its quadrant (low bits of `quadrant`) and y0 + y1 in
// [-pi/4, pi/4]. Short: every |x| <= kSinCosShortLimit; otherwise every
// |x| <= kSinCosFastLimit.
template <bool Short, class V, class M> RESPSCOPE_INLINE void reduce(V x, V &y0, V &y1, M &quadrant)
{
    const V t = x * splat<V>(kInvPio2) + splat<V>(kRoundInt);
    quadrant = reinterpret_cast<M>(t);
    const V fn = t - splat<V>(kRoundInt);

    // y0 is taken before the first subtraction's rounding error e2 is known (that error goes
    // into the tail y1 instead), which keeps it early for the polynomials.
    if (Short) {
        // x - n(q1 + q2 + qt) = (r - n qt) + e2, the products n q1, n q2 exact.
        const V r1 = x - fn * splat<V>(kPio2_46a);
        const V w2 = fn * splat<V>(kPio2_46b);
        const V r = r1 - w2;
        const V e2 = (r1 - r) - w2;
        const V wt = fn * splat<V>(kPio2_46t);
        y0 = r - wt;
        y1 = ((r - y0) - wt) + e2;
    } else {
        // x - n(p1 + p2 + p3 + p3t) = (r - n p3t) + e3 + e2, with e2, e3 the rounding errors
        // of the two subtractions (the products n p1, n p2, n p3 are exact).
        const V r1 = x - fn * splat<V>(kPio2_1);
        const V w2 = fn * splat<V>(kPio2_2);
        const V r2 = r1 - w2;
        const V e2 = (r1 - r2) - w2;
        const V w3 = fn * splat<V>(kPio2_3);
        const V r = r2 - w3;
        const V e3 = (r2 - r) - w3;
        const V wt = fn * splat<V>(kPio2_3t);
        y0 = r - wt;
        y1 = ((r - y0) - wt) + (e3 + e2);
    }
}

// sin and cos of y0 + y1 in quadrant `quadrant` (from reduce).
template <class V, class M> RESPSCOPE_INLINE void sincos_reduced(V y0, V y1, M quadrant, V &s, V &c)
{
    const V z = y0 * y0;
    const V zz = z * z;
    const V one = splat<V>(1.0);
    const V half = splat<V>(0.5);

    // Polynomial parts split by powers of z (Estrin), so their dependency chains stay short.
    const V rs = (splat<V>(kS2) + z * splat<V>(kS3) + zz * splat<V>(kS4)) +
                 z * zz * (splat<V>(kS5) + z * splat<V>(kS6));
    const V v = z * y0;
    // y0 + y0^3 (S1 + z rs) + y1 (1 - z/2), the correction terms summed smallest first.
    const V sn = y0 - ((half * z * y1 - (z * v) * rs) - (y1 + v * splat<V>(kS1)));

    // z rc with rc = z (C1 + z C2 + z^2 C3) + z^4 (C4 + z C5 + z^2 C6).
    const V zrc = zz * (splat<V>(kC1) + z * splat<V>(kC2) + zz * splat<V>(kC3)) +
                  (zz * zz) * z * (splat<V>(kC4) + z * splat<V>(kC5) + zz * splat<V>(kC6));
    const V hz = half * z;
    const V hw = one - hz;
    const V cs = hw + (((one - hw) - hz) + (zrc - y0 * y1));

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

// sin and cos of each lane of x; the ranges as for reduce (larger lanes: see sincos_any).
template <bool Short, class V> RESPSCOPE_INLINE void sincos_fast(V x, V &s, V &c)
{
    typedef typename lanes_of<V>::mask M;
    V y0, y1;
    M quadrant;
    reduce<Short>(x, y0, y1, quadrant);
    sincos_reduced(y0, y1, quadrant, s, c);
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

// Arctangent: the argument brought to |u| <= 7/16 around atan(0), atan(1/2), atan(1),
// atan(3/2) or atan(inf) (each as a value and its rounding error), then an odd polynomial
// with relative error below 2^-57.
constexpr double kAtanHi[4] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                               9.82793723247329054082e-01, 1.57079632679489655800e+00};
constexpr double kAtanLo[4] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                               1.39033110312309984516e-17, 6.12323399573676603587e-17};
constexpr double kAT[11] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01,
                            1.42857142725034663711e-01,  -1.11111104054623557880e-01,
                            9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                            6.66107313738753120669e-02,  -5.83357013379057348645e-02,
                            4.97687799461593236017e-02,  -3.65315727442169155270e-02,
                            1.62858201153657823623e-02};
constexpr double kPi = 3.1415926535897931160e+00;
constexpr double kPiLo = 1.2246467991473531772e-16; // pi - kPi

template <class V> RESPSCOPE_INLINE V magnitude_of(V v)
{
    typedef typename lanes_of<V>::mask M;
    return reinterpret_cast<V>(reinterpret_cast<M>(v) & ~reinterpret_cast<M>(splat<V>(-0.0)));
}

// The arctangent's argument step per lane, for t = |y| / |x| finite and normal: u in
// [-7/16, 7/16] and atan(t) = hi + atan(u) (+ lo, the rounding error of hi).
template <class V> RESPSCOPE_INLINE void atan_reduce(V t, V &u, V &hi, V &lo)
{
    typedef typename lanes_of<V>::mask M;
    const V zero = splat<V>(0.0);
    const V one = splat<V>(1.0);
    // Intervals [0, 7/16), [7/16, 11/16), [11/16, 19/16), [19/16, 39/16), [39/16, inf):
    // u = t, (2t - 1)/(2 + t), (t - 1)/(t + 1), (t - 1.5)/(1 + 1.5t), -1/t.
    const M in0 = t >= splat<V>(0.4375);
    const M in1 = t >= splat<V>(0.6875);
    const M in2 = t >= splat<V>(1.1875);
    const M in3 = t >= splat<V>(2.4375);
    V num = t, den = one;
    hi = zero;
    lo = zero;
    num = select(in0, splat<V>(2.0) * t - one, num);
    den = select(in0, splat<V>(2.0) + t, den);
    hi = select(in0, splat<V>(kAtanHi[0]), hi);
    lo = select(in0, splat<V>(kAtanLo[0]), lo);
    num = select(in1, t - one, num);
    den = select(in1, t + one, den);
    hi = select(in1, splat<V>(kAtanHi[1]), hi);
    lo = select(in1, splat<V>(kAtanLo[1]), lo);
    num = select(in2, t - splat<V>(1.5), num);
    den = select(in2, one + splat<V>(1.5) * t, den);
    hi = select(in2, splat<V>(kAtanHi[2]), hi);
    lo = select(in2, splat<V>(kAtanLo[2]), lo);
    num = select(in3, splat<V>(-1.0), num);
    den = select(in3, t, den);
    hi = select(in3, splat<V>(kAtanHi[3]), hi);
    lo = select(in3, splat<V>(kAtanLo[3]), lo);
    u = num / den;
}

// atan2(y, x) per lane from the argument step of t = |y| / |x| (see atan_reduce).
template <class V> RESPSCOPE_INLINE V atan2_reduced(V y, V x, V u, V hi, V lo)
{
    typedef typename lanes_of<V>::mask M;
    const M sign = reinterpret_cast<M>(splat<V>(-0.0));
    const V z = u * u;
    const V w = z * z;
    const V s1 = z * (splat<V>(kAT[0]) +
                      w * (splat<V>(kAT[2]) +
                           w * (splat<V>(kAT[4]) +
                                w * (splat<V>(kAT[6]) +
                                     w * (splat<V>(kAT[8]) + w * splat<V>(kAT[10]))))));
    const V s2 = w * (splat<V>(kAT[1]) +
                      w * (splat<V>(kAT[3]) +
                           w * (splat<V>(kAT[5]) + w * (splat<V>(kAT[7]) + w * splat<V>(kAT[9])))));
    // In the first interval hi = lo = 0 and this is u - u (s1 + s2).
    const V a = hi - ((u * (s1 + s2) - lo) - u);

    // Quadrants: x > 0 gives +-a, x < 0 gives +-(pi - a), pi carried with its rounding error.
    const V left = splat<V>(kPi) - (a - splat<V>(kPiLo));
    const V r = select(reinterpret_cast<M>(x < splat<V>(0.0)), left, a);
    return reinterpret_cast<V>(reinterpret_cast<M>(r) | (reinterpret_cast<M>(y) & sign));
}

// |y| / |x| per lane, and whether the lane takes the vector path: finite non-zero x and y
// with a finite, normal ratio. Not a number compares false everywhere, so it lands among
// the exceptions too.
template <class V> RESPSCOPE_INLINE V atan2_ratio(V y, V x, typename lanes_of<V>::mask &ok)
{
    const V ay = magnitude_of(y);
    const V ax = magnitude_of(x);
    const V t = ay / ax;
    const V big = splat<V>(1.7976931348623157e308);
    ok = (ay <= big) & (ax <= big) & (ay > splat<V>(0.0)) &
         (t >= splat<V>(2.2250738585072014e-308)) & (t <= big);
    return t;
}

// The exception lanes go to the C library, which defines the signed cases.
template <class V>
RESPSCOPE_INLINE V atan2_fix(V r, V y, V x, typename lanes_of<V>::mask ok)
{
    int64_t all_ok = -1;
    for (int j = 0; j < lanes_of<V>::count; ++j)
        all_ok &= ok[j];
    if (!all_ok) {
        for (int j = 0; j < lanes_of<V>::count; ++j)
            if (!ok[j])
                r[j] = atan2(y[j], x[j]);
    }
    return r;
}

// atan2 of any lanes in one go.
template <class V> RESPSCOPE_INLINE V atan2_any(V y, V x)
{
    typename lanes_of<V>::mask ok;
    V u, hi, lo;
    atan_reduce(atan2_ratio(y, x, ok), u, hi, lo);
    return atan2_fix(atan2_reduced(y, x, u, hi, lo), y, x, ok);
}

} // namespace respscope_simd

#pragma GCC diagnostic pop
