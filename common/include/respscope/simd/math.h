// Sine, cosine and arctangent written once over the vector vocabulary (see vocabulary.h), for
// every lane set L. Each result is within one ulp (sine, cosine) or two ulps (atan2) and the
// same bits on every set: every step is an IEEE operation per lane, without contraction.
#pragma once
#include <math.h>

#include "respscope/constants.h"
#include "respscope/simd/vocabulary.h"

namespace respscope {
namespace simd {
namespace {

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
constexpr double kPio2_46b = 5.390302858158031e-15; // 0x3cf8469898cc5100
constexpr double kPio2_46t = 8.843720566135701e-29; // the rest, rounded
constexpr double kRoundInt = 6755399441055744.0;    // 1.5 * 2^52: adding it rounds to an integer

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
template <bool Short, class L>
RESPSCOPE_SIMD_INLINE void reduce_quadrant(typename L::Doubles x, typename L::Doubles &y0,
                                           typename L::Doubles &y1, typename L::Mask &quadrant) {
    using D = typename L::Doubles;
    const D t = x * L::broadcast(kInvPio2) + L::broadcast(kRoundInt);
    quadrant = L::bits(t);
    const D fn = t - L::broadcast(kRoundInt);

    // y0 is taken before the first subtraction's rounding error e2 is known (that error goes
    // into the tail y1 instead), which keeps it early for the polynomials.
    if (Short) {
        // x - n(q1 + q2 + qt) = (r - n qt) + e2, the products n q1, n q2 exact.
        const D r1 = x - fn * L::broadcast(kPio2_46a);
        const D w2 = fn * L::broadcast(kPio2_46b);
        const D r = r1 - w2;
        const D e2 = (r1 - r) - w2;
        const D wt = fn * L::broadcast(kPio2_46t);
        y0 = r - wt;
        y1 = ((r - y0) - wt) + e2;
    } else {
        // x - n(p1 + p2 + p3 + p3t) = (r - n p3t) + e3 + e2, with e2, e3 the rounding errors
        // of the two subtractions (the products n p1, n p2, n p3 are exact).
        const D r1 = x - fn * L::broadcast(kPio2_1);
        const D w2 = fn * L::broadcast(kPio2_2);
        const D r2 = r1 - w2;
        const D e2 = (r1 - r2) - w2;
        const D w3 = fn * L::broadcast(kPio2_3);
        const D r = r2 - w3;
        const D e3 = (r2 - r) - w3;
        const D wt = fn * L::broadcast(kPio2_3t);
        y0 = r - wt;
        y1 = ((r - y0) - wt) + (e3 + e2);
    }
}

// sin and cos of y0 + y1 in quadrant `quadrant` (from reduce_quadrant).
template <class L>
RESPSCOPE_SIMD_INLINE void sincos_reduced(typename L::Doubles y0, typename L::Doubles y1,
                                          typename L::Mask quadrant, typename L::Doubles &s,
                                          typename L::Doubles &c) {
    using D = typename L::Doubles;
    using M = typename L::Mask;
    const D z = y0 * y0;
    const D zz = z * z;
    const D one = L::broadcast(1.0);
    const D half = L::broadcast(0.5);

    // Polynomial parts split by powers of z (Estrin), so their dependency chains stay short.
    const D rs = (L::broadcast(kS2) + z * L::broadcast(kS3) + zz * L::broadcast(kS4)) +
                 z * zz * (L::broadcast(kS5) + z * L::broadcast(kS6));
    const D v = z * y0;
    // y0 + y0^3 (S1 + z rs) + y1 (1 - z/2), the correction terms summed smallest first.
    const D sn = y0 - ((half * z * y1 - (z * v) * rs) - (y1 + v * L::broadcast(kS1)));

    // z rc with rc = z (C1 + z C2 + z^2 C3) + z^4 (C4 + z C5 + z^2 C6).
    const D zrc =
        zz * (L::broadcast(kC1) + z * L::broadcast(kC2) + zz * L::broadcast(kC3)) +
        (zz * zz) * z * (L::broadcast(kC4) + z * L::broadcast(kC5) + zz * L::broadcast(kC6));
    const D hz = half * z;
    const D hw = one - hz;
    const D cs = hw + (((one - hw) - hz) + (zrc - y0 * y1));

    // Quadrant n: sin is (s, c, -s, -c)[n mod 4], cos is (c, -s, -c, s)[n mod 4]; the sign
    // flips are the quadrant's bit 1 (of n and of n + 1) moved to the sign bit.
    const M swap = -(quadrant & 1);
    const M sin_neg = (quadrant & 2) << 62;
    const M cos_neg = ((quadrant + 1) & 2) << 62;
    s = L::from_bits(L::bits(L::select(swap, cs, sn)) ^ sin_neg);
    c = L::from_bits(L::bits(L::select(swap, sn, cs)) ^ cos_neg);
}

// sin and cos of each lane of x; the ranges as for reduce_quadrant (any lanes: sincos_any).
template <bool Short, class L>
RESPSCOPE_SIMD_INLINE void sincos_in_range(typename L::Doubles x, typename L::Doubles &s,
                                           typename L::Doubles &c) {
    typename L::Doubles y0, y1;
    typename L::Mask quadrant;
    reduce_quadrant<Short, L>(x, y0, y1, quadrant);
    sincos_reduced<L>(y0, y1, quadrant, s, c);
}

// Any argument: lanes beyond the vector path's range (or not finite) go to the C library.
template <class L>
RESPSCOPE_SIMD_INLINE void sincos_any(typename L::Doubles x, typename L::Doubles &s,
                                      typename L::Doubles &c) {
    sincos_in_range<false, L>(x, s, c);
    for (int j = 0; j < L::kLanes; ++j) {
        const double xj = L::lane(x, j);
        if (!(fabs(xj) <= kSinCosFastLimit)) {
            L::set_lane(s, j, ::sin(xj));
            L::set_lane(c, j, ::cos(xj));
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
constexpr double kAtanCoefficients[11] = {
    3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
    -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
    6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
    -3.65315727442169155270e-02, 1.62858201153657823623e-02};
constexpr double kPiLo = 1.2246467991473531772e-16; // pi - kPi

template <class L>
RESPSCOPE_SIMD_INLINE typename L::Doubles magnitude_of(typename L::Doubles v) {
    return L::from_bits(L::bits(v) & ~L::bits(L::broadcast(-0.0)));
}

// The arctangent's argument step per lane, for t = |y| / |x| finite and normal: u in
// [-7/16, 7/16] and atan(t) = hi + atan(u) (+ lo, the rounding error of hi).
template <class L>
RESPSCOPE_SIMD_INLINE void atan_reduce(typename L::Doubles t, typename L::Doubles &u,
                                       typename L::Doubles &hi, typename L::Doubles &lo) {
    using D = typename L::Doubles;
    using M = typename L::Mask;
    const D zero = L::broadcast(0.0);
    const D one = L::broadcast(1.0);
    // Intervals [0, 7/16), [7/16, 11/16), [11/16, 19/16), [19/16, 39/16), [39/16, inf):
    // u = t, (2t - 1)/(2 + t), (t - 1)/(t + 1), (t - 1.5)/(1 + 1.5t), -1/t.
    const M in0 = L::greater_equal(t, L::broadcast(0.4375));
    const M in1 = L::greater_equal(t, L::broadcast(0.6875));
    const M in2 = L::greater_equal(t, L::broadcast(1.1875));
    const M in3 = L::greater_equal(t, L::broadcast(2.4375));
    D num = t, den = one;
    hi = zero;
    lo = zero;
    num = L::select(in0, L::broadcast(2.0) * t - one, num);
    den = L::select(in0, L::broadcast(2.0) + t, den);
    hi = L::select(in0, L::broadcast(kAtanHi[0]), hi);
    lo = L::select(in0, L::broadcast(kAtanLo[0]), lo);
    num = L::select(in1, t - one, num);
    den = L::select(in1, t + one, den);
    hi = L::select(in1, L::broadcast(kAtanHi[1]), hi);
    lo = L::select(in1, L::broadcast(kAtanLo[1]), lo);
    num = L::select(in2, t - L::broadcast(1.5), num);
    den = L::select(in2, one + L::broadcast(1.5) * t, den);
    hi = L::select(in2, L::broadcast(kAtanHi[2]), hi);
    lo = L::select(in2, L::broadcast(kAtanLo[2]), lo);
    num = L::select(in3, L::broadcast(-1.0), num);
    den = L::select(in3, t, den);
    hi = L::select(in3, L::broadcast(kAtanHi[3]), hi);
    lo = L::select(in3, L::broadcast(kAtanLo[3]), lo);
    u = num / den;
}

// atan2(y, x) per lane from the argument step of t = |y| / |x| (see atan_reduce).
template <class L>
RESPSCOPE_SIMD_INLINE typename L::Doubles
atan2_reduced(typename L::Doubles y, typename L::Doubles x, typename L::Doubles u,
              typename L::Doubles hi, typename L::Doubles lo) {
    using D = typename L::Doubles;
    const double *at = kAtanCoefficients;
    const D z = u * u;
    const D w = z * z;
    const D s1 = z * (L::broadcast(at[0]) +
                      w * (L::broadcast(at[2]) +
                           w * (L::broadcast(at[4]) +
                                w * (L::broadcast(at[6]) +
                                     w * (L::broadcast(at[8]) + w * L::broadcast(at[10]))))));
    const D s2 =
        w * (L::broadcast(at[1]) +
             w * (L::broadcast(at[3]) +
                  w * (L::broadcast(at[5]) + w * (L::broadcast(at[7]) + w * L::broadcast(at[9])))));
    // In the first interval hi = lo = 0 and this is u - u (s1 + s2).
    const D a = hi - ((u * (s1 + s2) - lo) - u);

    // Quadrants: x > 0 gives +-a, x < 0 gives +-(pi - a), pi carried with its rounding error.
    const D left = L::broadcast(kPi) - (a - L::broadcast(kPiLo));
    const D r = L::select(L::less(x, L::broadcast(0.0)), left, a);
    return L::from_bits(L::bits(r) | (L::bits(y) & L::bits(L::broadcast(-0.0))));
}

// |y| / |x| per lane, and whether the lane takes the vector path: finite non-zero x and y
// with a finite, normal ratio. Not a number compares false everywhere, so it lands among
// the exceptions too.
template <class L>
RESPSCOPE_SIMD_INLINE typename L::Doubles atan2_ratio(typename L::Doubles y, typename L::Doubles x,
                                                      typename L::Mask &ok) {
    using D = typename L::Doubles;
    const D ay = magnitude_of<L>(y);
    const D ax = magnitude_of<L>(x);
    const D t = ay / ax;
    const D big = L::broadcast(1.7976931348623157e308);
    ok = L::less_equal(ay, big) & L::less_equal(ax, big) & L::greater(ay, L::broadcast(0.0)) &
         L::greater_equal(t, L::broadcast(2.2250738585072014e-308)) & L::less_equal(t, big);
    return t;
}

// The exception lanes go to the C library, which defines the signed cases.
template <class L>
RESPSCOPE_SIMD_INLINE typename L::Doubles atan2_fix(typename L::Doubles r, typename L::Doubles y,
                                                    typename L::Doubles x, typename L::Mask ok) {
    if (!L::all_set(ok)) {
        for (int j = 0; j < L::kLanes; ++j)
            if (!L::lane(ok, j))
                L::set_lane(r, j, ::atan2(L::lane(y, j), L::lane(x, j)));
    }
    return r;
}

// atan2 of any lanes in one go.
template <class L>
RESPSCOPE_SIMD_INLINE typename L::Doubles atan2_any(typename L::Doubles y, typename L::Doubles x) {
    typename L::Mask ok;
    typename L::Doubles u, hi, lo;
    atan_reduce<L>(atan2_ratio<L>(y, x, ok), u, hi, lo);
    return atan2_fix<L>(atan2_reduced<L>(y, x, u, hi, lo), y, x, ok);
}

} // namespace
} // namespace simd
} // namespace respscope
