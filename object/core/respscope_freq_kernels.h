// The coefficient sums of the frequency views, their angles and the magnitude, vectorised
// across frequency points, written once over the vector vocabulary: each instruction set's
// unit (respscope_freq_<set>.cpp) instantiates respscope_freq_table for its lane set.
#pragma once
#include <float.h>
#include <math.h>
#include <string.h>

#include "respscope/constants.h"
#include "respscope/simd/math.h"
#include "respscope_kernels.h"

namespace {

using namespace respscope::simd;

// Every grid angle is below pi: up to these term indices k * omega stays in the vector
// path's ranges.
constexpr int64_t kFastTerms = static_cast<int64_t>(kSinCosFastLimit / respscope::kPi);
constexpr int64_t kShortTerms = static_cast<int64_t>(kSinCosShortLimit / respscope::kPi);

// Terms per stage: the reductions of this many terms run first, then their polynomials and
// sums. Two short loops of independent work keep far fewer operations waiting on long
// dependency chains than one loop of whole evaluations (same operations, same bits).
constexpr int64_t kStageTerms = 32;
// Filters of up to half this many terms stage the terms of several blocks together.
constexpr int64_t kGroupTerms = 48;

template <class L>
struct Sums {
    typename L::Doubles b_re, b_sn, a_re, a_sn;
};

template <class L>
RESPSCOPE_SIMD_INLINE Sums<L> start_sums(double b0, double a0) {
    return {L::broadcast(b0), L::broadcast(0.0), L::broadcast(a0), L::broadcast(0.0)};
}

// The output arrays, copied out of the record so that the vector stores (which may alias
// anything) do not make the compiler read them again.
struct Outputs {
    double *b_re, *b_sin, *a_re, *a_sin;
};

template <class L>
RESPSCOPE_SIMD_INLINE void store_sums(const Sums<L> &acc, const Outputs &out, int32_t i) {
    L::store(out.b_re + i, acc.b_re);
    L::store(out.b_sin + i, acc.b_sn);
    L::store(out.a_re + i, acc.a_re);
    L::store(out.a_sin + i, acc.a_sn);
}

// Term k at the block's angles: re += c[k] cos, sn += c[k] sin for the numerator (k < nb)
// and the denominator (k < na).
template <class L>
RESPSCOPE_SIMD_INLINE void add_term(const double *b, int64_t nb, const double *a, int64_t na,
                                    int64_t k, typename L::Doubles s, typename L::Doubles c,
                                    Sums<L> &acc) {
    if (k < nb) {
        const typename L::Doubles bk = L::broadcast(b[k]);
        acc.b_re += bk * c;
        acc.b_sn += bk * s;
    }
    if (k < na) {
        const typename L::Doubles ak = L::broadcast(a[k]);
        acc.a_re += ak * c;
        acc.a_sn += ak * s;
    }
}

template <class L>
RESPSCOPE_SIMD_INLINE typename L::Doubles term_angle(int64_t k, typename L::Doubles w) {
    return L::broadcast(static_cast<double>(k)) * w;
}

// The terms k = 1 ... kend - 1 in order of k. Short: every k * omega within the two-part
// reduction's range.
template <class L, bool Short>
RESPSCOPE_SIMD_INLINE void add_terms(const double *b, int64_t nb, const double *a, int64_t na,
                                     int64_t kend, typename L::Doubles w, Sums<L> &acc) {
    using D = typename L::Doubles;
    for (int64_t k0 = 1; k0 < kend; k0 += kStageTerms) {
        const int64_t k1 = kend - k0 < kStageTerms ? kend : k0 + kStageTerms;
        if (!Short && k1 - 1 > kFastTerms) {
            // Beyond the vector range some lanes go to the C library, one term at a time.
            for (int64_t k = k0; k < k1; ++k) {
                D s, c;
                sincos_any<L>(term_angle<L>(k, w), s, c);
                add_term<L>(b, nb, a, na, k, s, c, acc);
            }
            continue;
        }
        D y0[kStageTerms], y1[kStageTerms];
        typename L::Mask quadrant[kStageTerms];
        for (int64_t k = k0; k < k1; ++k)
            reduce_quadrant<Short, L>(term_angle<L>(k, w), y0[k - k0], y1[k - k0],
                                      quadrant[k - k0]);
        for (int64_t k = k0; k < k1; ++k) {
            D s, c;
            sincos_reduced<L>(y0[k - k0], y1[k - k0], quadrant[k - k0], s, c);
            add_term<L>(b, nb, a, na, k, s, c, acc);
        }
    }
}

// The sums of one block of kLanes points.
template <class L>
RESPSCOPE_SIMD_INLINE Sums<L> sums_block(const double *b, int64_t nb, const double *a, int64_t na,
                                         typename L::Doubles w, double b0, double a0) {
    const int64_t kend = nb > na ? nb : na;
    Sums<L> acc = start_sums<L>(b0, a0);
    if (kend - 1 <= kShortTerms)
        add_terms<L, true>(b, nb, a, na, kend, w, acc);
    else
        add_terms<L, false>(b, nb, a, na, kend, w, acc);
    return acc;
}

// Few terms: the stages run over the terms of several blocks of points at once. Returns the
// number of points done.
template <class L>
int32_t coef_sums_grouped(const double *b, int64_t nb, const double *a, int64_t na,
                          const double *omega, int32_t n, Outputs out) {
    using D = typename L::Doubles;
    constexpr int W = L::kLanes;
    const double b0 = nb > 0 ? b[0] : 0.0;
    const double a0 = na > 0 ? a[0] : 0.0;
    const int64_t kend = nb > na ? nb : na;
    const int64_t terms = kend - 1;
    const int32_t group = static_cast<int32_t>(kGroupTerms / terms);
    int32_t i = 0;
    for (; i + W * group <= n; i += W * group) {
        D y0[kGroupTerms], y1[kGroupTerms];
        typename L::Mask quadrant[kGroupTerms];
        for (int32_t j = 0; j < group; ++j) {
            const D w = L::load(omega + i + W * j);
            for (int64_t k = 1; k < kend; ++k) {
                const int64_t at = j * terms + k - 1;
                reduce_quadrant<true, L>(term_angle<L>(k, w), y0[at], y1[at], quadrant[at]);
            }
        }
        for (int32_t j = 0; j < group; ++j) {
            Sums<L> acc = start_sums<L>(b0, a0);
            for (int64_t k = 1; k < kend; ++k) {
                const int64_t at = j * terms + k - 1;
                D s, c;
                sincos_reduced<L>(y0[at], y1[at], quadrant[at], s, c);
                add_term<L>(b, nb, a, na, k, s, c, acc);
            }
            store_sums<L>(acc, out, i + W * j);
        }
    }
    return i;
}

template <class L>
void coef_sums(const double *b, int64_t nb, const double *a, int64_t na, const double *omega,
               int32_t n, respscope_sums *sums) {
    constexpr int W = L::kLanes;
    const Outputs out = {sums->b_re, sums->b_sin, sums->a_re, sums->a_sin};
    const double b0 = nb > 0 ? b[0] : 0.0;
    const double a0 = na > 0 ? a[0] : 0.0;
    const int64_t terms = (nb > na ? nb : na) - 1;
    int32_t i = 0;
    if (terms >= 1 && terms <= kGroupTerms / 2)
        i = coef_sums_grouped<L>(b, nb, a, na, omega, n, out);
    for (; i + W <= n; i += W)
        store_sums<L>(sums_block<L>(b, nb, a, na, L::load(omega + i), b0, a0), out, i);
    if (i < n) {
        // The last points through a padded block.
        double w_in[W] = {}, block[4][W];
        for (int32_t j = 0; i + j < n; ++j)
            w_in[j] = omega[i + j];
        const Outputs padded = {block[0], block[1], block[2], block[3]};
        store_sums<L>(sums_block<L>(b, nb, a, na, L::load(w_in), b0, a0), padded, 0);
        double *dst[4] = {out.b_re, out.b_sin, out.a_re, out.a_sin};
        for (int q = 0; q < 4; ++q)
            memcpy(dst[q] + i, block[q], static_cast<size_t>(n - i) * sizeof(double));
    }
}

template <class L>
void angles(const double *im_sum, const double *re, int32_t n, double *angle) {
    using D = typename L::Doubles;
    constexpr int W = L::kLanes;
    // In stages over up to kStageTerms vectors, as the sums: ratios, argument steps, results.
    int32_t i = 0;
    while (i + W <= n) {
        const int32_t count = (n - i) / W < kStageTerms ? (n - i) / W : int32_t{kStageTerms};
        D t[kStageTerms], u[kStageTerms], hi[kStageTerms], lo[kStageTerms];
        typename L::Mask ok[kStageTerms];
        for (int32_t j = 0; j < count; ++j)
            t[j] = atan2_ratio<L>(-L::load(im_sum + i + W * j), L::load(re + i + W * j), ok[j]);
        for (int32_t j = 0; j < count; ++j)
            atan_reduce<L>(t[j], u[j], hi[j], lo[j]);
        for (int32_t j = 0; j < count; ++j) {
            const D y = -L::load(im_sum + i + W * j);
            const D x = L::load(re + i + W * j);
            L::store(angle + i + W * j,
                     atan2_fix<L>(atan2_reduced<L>(y, x, u[j], hi[j], lo[j]), y, x, ok[j]));
        }
        i += W * count;
    }
    if (i < n) {
        // Padding lanes are atan2(1, 1): a ratio that needs no exception lane.
        double y_in[W], x_in[W], out[W];
        for (int j = 0; j < W; ++j) {
            y_in[j] = i + j < n ? im_sum[i + j] : -1.0;
            x_in[j] = i + j < n ? re[i + j] : 1.0;
        }
        L::store(out, atan2_any<L>(-L::load(y_in), L::load(x_in)));
        memcpy(angle + i, out, static_cast<size_t>(n - i) * sizeof(double));
    }
}

// |re + i im| where re^2 + im^2 overflows or underflows (or is zero or not a number): the
// parts scaled by a power of two that brings the larger to [0.5, 1), so the squares neither
// overflow nor lose digits, and the root scaled back. Zero, infinite and NaN parts give what
// the plain formula gives.
inline double scaled_norm(double re, double im) {
    const double m = fmax(fabs(re), fabs(im));
    if (!(m > 0.0) || !(m <= DBL_MAX))
        return ::sqrt(re * re + im * im);
    int e = 0;
    frexp(m, &e);
    const double x = ldexp(re, -e), y = ldexp(im, -e);
    return ldexp(::sqrt(x * x + y * y), e);
}

// |re + i im| of one point, as norm below computes it in each lane.
inline double norm1(double re, double im) {
    const double sum = re * re + im * im;
    return sum >= DBL_MIN && sum <= DBL_MAX ? ::sqrt(sum) : scaled_norm(re, im);
}

// |re + i im| per lane: sqrt(re^2 + im^2) as written wherever the sum of squares is a normal
// number, scaled_norm in the lanes where it is not (the same bits in every lane set).
template <class L>
RESPSCOPE_SIMD_INLINE typename L::Doubles norm(typename L::Doubles re, typename L::Doubles im) {
    using D = typename L::Doubles;
    constexpr int W = L::kLanes;
    const D sum = re * re + im * im;
    const typename L::Mask normal =
        L::greater_equal(sum, L::broadcast(DBL_MIN)) & L::less_equal(sum, L::broadcast(DBL_MAX));
    if (L::all_set(normal))
        return L::sqrt(sum);
    double r[W], i[W], out[W];
    L::store(r, re);
    L::store(i, im);
    L::store(out, L::sqrt(sum));
    for (int j = 0; j < W; ++j)
        if (!L::lane(normal, j))
            out[j] = scaled_norm(r[j], i[j]);
    return L::load(out);
}

template <class L>
void magnitude(const respscope_sums *s, double b_im0, int32_t n, double *magnitude) {
    using D = typename L::Doubles;
    constexpr int W = L::kLanes;
    int32_t i = 0;
    for (; i + W <= n; i += W) {
        const D b_re = L::load(s->b_re + i);
        const D b_im = L::broadcast(b_im0) - L::load(s->b_sin + i);
        const D a_re = L::load(s->a_re + i);
        const D a_sn = L::load(s->a_sin + i);
        L::store(magnitude + i, norm<L>(b_re, b_im) / norm<L>(a_re, a_sn));
    }
    for (; i < n; ++i) {
        const double b_im = b_im0 - s->b_sin[i];
        magnitude[i] = norm1(s->b_re[i], b_im) / norm1(s->a_re[i], s->a_sin[i]);
    }
}

// Vectors of points per chunk of the sections' views: each section's work runs over the
// chunk's vectors in stages, as the angles do, so that independent work overlaps.
constexpr int32_t kSectionVectors = 8;

// The sections' views at count <= kSectionVectors vectors of points: cos and sin of w and 2w
// once, then per section its sums, magnitude ratio and angle difference, each with the very
// operations of coef_sums, magnitude and angles (so the same bits), the ratios multiplied and
// the differences added in order of section. Phase: the raw sum, not yet reduced.
template <class L, bool Mag, bool Phase>
RESPSCOPE_SIMD_INLINE void sections_chunk(const double *sos, int64_t sections, const double *omega,
                                          int32_t count, double *mag, double *phi) {
    using D = typename L::Doubles;
    constexpr int W = L::kLanes;
    constexpr int32_t V = kSectionVectors;
    D c1[V], s1[V], c2[V], s2[V], m[V], p[V];
    for (int32_t j = 0; j < count; ++j) {
        // Set by the first section (the sections are never none).
        m[j] = p[j] = L::broadcast(0.0);
        const D w = L::load(omega + W * j);
        D y0[2], y1[2];
        typename L::Mask quadrant[2];
        reduce_quadrant<true, L>(term_angle<L>(1, w), y0[0], y1[0], quadrant[0]);
        reduce_quadrant<true, L>(term_angle<L>(2, w), y0[1], y1[1], quadrant[1]);
        sincos_reduced<L>(y0[0], y1[0], quadrant[0], s1[j], c1[j]);
        sincos_reduced<L>(y0[1], y1[1], quadrant[1], s2[j], c2[j]);
    }
    for (int64_t q = 0; q < sections; ++q) {
        const double *v = sos + 5 * q;
        const D b0 = L::broadcast(v[0]), b1 = L::broadcast(v[1]), b2 = L::broadcast(v[2]);
        const D a1 = L::broadcast(v[3]), a2 = L::broadcast(v[4]);
        const D b_im0 = L::broadcast(0.0 - v[0] * 0.0);
        D b_re[V], b_sn[V], a_re[V], a_sn[V];
        for (int32_t j = 0; j < count; ++j) {
            b_re[j] = b0;
            b_re[j] += b1 * c1[j];
            b_re[j] += b2 * c2[j];
            b_sn[j] = L::broadcast(0.0);
            b_sn[j] += b1 * s1[j];
            b_sn[j] += b2 * s2[j];
            a_re[j] = L::broadcast(1.0);
            a_re[j] += a1 * c1[j];
            a_re[j] += a2 * c2[j];
            a_sn[j] = L::broadcast(0.0);
            a_sn[j] += a1 * s1[j];
            a_sn[j] += a2 * s2[j];
        }
        if (Mag)
            for (int32_t j = 0; j < count; ++j) {
                const D b_im = b_im0 - b_sn[j];
                const D r = norm<L>(b_re[j], b_im) / norm<L>(a_re[j], a_sn[j]);
                m[j] = q == 0 ? r : m[j] * r;
            }
        if (Phase) {
            D t[2 * V], u[2 * V], hi[2 * V], lo[2 * V];
            typename L::Mask ok[2 * V];
            for (int32_t j = 0; j < count; ++j) {
                t[2 * j] = atan2_ratio<L>(-b_sn[j], b_re[j], ok[2 * j]);
                t[2 * j + 1] = atan2_ratio<L>(-a_sn[j], a_re[j], ok[2 * j + 1]);
            }
            for (int32_t j = 0; j < 2 * count; ++j)
                atan_reduce<L>(t[j], u[j], hi[j], lo[j]);
            for (int32_t j = 0; j < count; ++j) {
                const D yb = -b_sn[j], ya = -a_sn[j];
                const D ab =
                    atan2_fix<L>(atan2_reduced<L>(yb, b_re[j], u[2 * j], hi[2 * j], lo[2 * j]), yb,
                                 b_re[j], ok[2 * j]);
                const D aa = atan2_fix<L>(
                    atan2_reduced<L>(ya, a_re[j], u[2 * j + 1], hi[2 * j + 1], lo[2 * j + 1]), ya,
                    a_re[j], ok[2 * j + 1]);
                const D d = ab - aa;
                p[j] = q == 0 ? d : p[j] + d;
            }
        }
    }
    for (int32_t j = 0; j < count; ++j) {
        if (Mag)
            L::store(mag + W * j, m[j]);
        if (Phase)
            L::store(phi + W * j, p[j]);
    }
}

template <class L, bool Mag, bool Phase>
void sections_views_for(const double *sos, int64_t sections, const double *omega, int32_t n,
                        double *mag, double *phi) {
    constexpr int W = L::kLanes;
    int32_t i = 0;
    while (i + W <= n) {
        const int32_t left = (n - i) / W;
        const int32_t count = left < kSectionVectors ? left : kSectionVectors;
        // (A missing output stays null: no offset from it.)
        sections_chunk<L, Mag, Phase>(sos, sections, omega + i, count, Mag ? mag + i : nullptr,
                                      Phase ? phi + i : nullptr);
        i += W * count;
    }
    if (i < n) {
        // The last points through a padded vector (repeating the last point).
        double w_in[W], m_out[W], p_out[W];
        for (int j = 0; j < W; ++j)
            w_in[j] = omega[i + j < n ? i + j : n - 1];
        sections_chunk<L, Mag, Phase>(sos, sections, w_in, 1, m_out, p_out);
        if (Mag)
            memcpy(mag + i, m_out, static_cast<size_t>(n - i) * sizeof(double));
        if (Phase)
            memcpy(phi + i, p_out, static_cast<size_t>(n - i) * sizeof(double));
    }
}

// Sections (b0 b1 b2 a1 a2 each, a0 = 1): the product of the magnitude ratios and the raw sum
// of the angle differences; either output may be null.
template <class L>
void sections_views(const double *sos, int64_t sections, const double *omega, int32_t n,
                    double *mag, double *phi) {
    if (mag && phi)
        sections_views_for<L, true, true>(sos, sections, omega, n, mag, phi);
    else if (mag)
        sections_views_for<L, true, false>(sos, sections, omega, n, mag, phi);
    else if (phi)
        sections_views_for<L, false, true>(sos, sections, omega, n, mag, phi);
}

// The kernel table of lane set L.
template <class L>
constexpr respscope_freq_kernels respscope_freq_table() {
    return {coef_sums<L>, angles<L>, magnitude<L>, sections_views<L>};
}

} // namespace
