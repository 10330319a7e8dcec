// The coefficient sums of the frequency views and their angles, vectorised across frequency
// points. Included by one translation unit per instruction set; RESPSCOPE_EVAL_FN,
// RESPSCOPE_ANGLES_FN and RESPSCOPE_MAGNITUDE_FN name that unit's entries.
#include "respscope_kernels.h"
#include "respscope_simd.h"

// The including unit is this file's code alone; the ABI note (see respscope_simd.h) stays off
// to its end, where the compiler reports it.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using namespace respscope_simd;

constexpr double kGridBound = 3.1415926535897932; // every grid angle is below pi
// Up to these term indices k * omega stays in the vector path's ranges.
constexpr int64_t kFastTerms = static_cast<int64_t>(kSinCosFastLimit / kGridBound);
constexpr int64_t kShortTerms = static_cast<int64_t>(kSinCosShortLimit / kGridBound);

struct Sums {
    v4d b_re, b_sn, a_re, a_sn;
};

// Term k at the four angles of the block: re += c[k] cos, sn += c[k] sin for the numerator
// (k < nb) and the denominator (k < na).
RESPSCOPE_INLINE void add_term(const double *b, int64_t nb, const double *a, int64_t na,
                               int64_t k, v4d s, v4d c, Sums &acc)
{
    if (k < nb) {
        const v4d bk = splat<v4d>(b[k]);
        acc.b_re += bk * c;
        acc.b_sn += bk * s;
    }
    if (k < na) {
        const v4d ak = splat<v4d>(a[k]);
        acc.a_re += ak * c;
        acc.a_sn += ak * s;
    }
}

// Terms per stage: the reductions of this many terms run first, then their polynomials and
// sums. Two short loops of independent work keep far fewer operations waiting on long
// dependency chains than one loop of whole evaluations (same operations, same bits).
constexpr int64_t kStageTerms = 32;
// Filters of up to half this many terms stage the terms of several blocks together.
constexpr int64_t kGroupTerms = 48;

// The terms k = 1 ... kend - 1 in order of k. Short: every k * omega within the two-part
// reduction's range.
template <bool Short>
RESPSCOPE_INLINE void add_terms(const double *b, int64_t nb, const double *a, int64_t na,
                                int64_t kend, v4d w, Sums &acc)
{
    for (int64_t k0 = 1; k0 < kend; k0 += kStageTerms) {
        const int64_t k1 = kend - k0 < kStageTerms ? kend : k0 + kStageTerms;
        if (!Short && k1 - 1 > kFastTerms) {
            // Beyond the vector range some lanes go to the C library, one term at a time.
            for (int64_t k = k0; k < k1; ++k) {
                v4d s, c;
                sincos_any(splat<v4d>(static_cast<double>(k)) * w, s, c);
                add_term(b, nb, a, na, k, s, c, acc);
            }
            continue;
        }
        v4d y0[kStageTerms], y1[kStageTerms];
        v4l quadrant[kStageTerms];
        for (int64_t k = k0; k < k1; ++k)
            reduce<Short>(splat<v4d>(static_cast<double>(k)) * w, y0[k - k0], y1[k - k0],
                          quadrant[k - k0]);
        for (int64_t k = k0; k < k1; ++k) {
            v4d s, c;
            sincos_reduced(y0[k - k0], y1[k - k0], quadrant[k - k0], s, c);
            add_term(b, nb, a, na, k, s, c, acc);
        }
    }
}

// The sums of one block of four points into out[re or sin of b, re or sin of a][lane].
RESPSCOPE_INLINE void sums_block(const double *b, int64_t nb, const double *a, int64_t na,
                                 v4d w, double b0, double a0, double out[4][4])
{
    const int64_t kend = nb > na ? nb : na;
    Sums acc = {splat<v4d>(b0), splat<v4d>(0.0), splat<v4d>(a0), splat<v4d>(0.0)};
    if (kend - 1 <= kShortTerms)
        add_terms<true>(b, nb, a, na, kend, w, acc);
    else
        add_terms<false>(b, nb, a, na, kend, w, acc);
    store(out[0], acc.b_re);
    store(out[1], acc.b_sn);
    store(out[2], acc.a_re);
    store(out[3], acc.a_sn);
}

} // namespace

void RESPSCOPE_EVAL_FN(const double *b, int64_t nb, const double *a, int64_t na,
                       const double *omega, int32_t n, respscope_sums *out)
{
    const double b0 = nb > 0 ? b[0] : 0.0;
    const double a0 = na > 0 ? a[0] : 0.0;
    double *dst[4] = {out->b_re, out->b_sin, out->a_re, out->a_sin};
    const int64_t kend = nb > na ? nb : na;
    const int64_t terms = kend - 1;
    int32_t i = 0;
    if (terms >= 1 && terms <= kGroupTerms / 2) {
        // Few terms: the stages run over the terms of several blocks of points at once.
        const int32_t group = static_cast<int32_t>(kGroupTerms / terms);
        for (; i + 4 * group <= n; i += 4 * group) {
            v4d y0[kGroupTerms], y1[kGroupTerms];
            v4l quadrant[kGroupTerms];
            for (int32_t j = 0; j < group; ++j) {
                const v4d w = load<v4d>(omega + i + 4 * j);
                for (int64_t k = 1; k < kend; ++k) {
                    const int64_t at = j * terms + k - 1;
                    reduce<true>(splat<v4d>(static_cast<double>(k)) * w, y0[at], y1[at],
                                 quadrant[at]);
                }
            }
            for (int32_t j = 0; j < group; ++j) {
                Sums acc = {splat<v4d>(b0), splat<v4d>(0.0), splat<v4d>(a0), splat<v4d>(0.0)};
                for (int64_t k = 1; k < kend; ++k) {
                    const int64_t at = j * terms + k - 1;
                    v4d s, c;
                    sincos_reduced(y0[at], y1[at], quadrant[at], s, c);
                    add_term(b, nb, a, na, k, s, c, acc);
                }
                store(dst[0] + i + 4 * j, acc.b_re);
                store(dst[1] + i + 4 * j, acc.b_sn);
                store(dst[2] + i + 4 * j, acc.a_re);
                store(dst[3] + i + 4 * j, acc.a_sn);
            }
        }
    }
    for (; i + 4 <= n; i += 4) {
        double block[4][4];
        sums_block(b, nb, a, na, load<v4d>(omega + i), b0, a0, block);
        for (int q = 0; q < 4; ++q)
            memcpy(dst[q] + i, block[q], sizeof block[q]);
    }
    if (i < n) {
        double w_in[4] = {0.0, 0.0, 0.0, 0.0};
        for (int32_t j = 0; i + j < n; ++j)
            w_in[j] = omega[i + j];
        double block[4][4];
        sums_block(b, nb, a, na, load<v4d>(w_in), b0, a0, block);
        for (int q = 0; q < 4; ++q)
            for (int32_t j = 0; i + j < n; ++j)
                dst[q][i + j] = block[q][j];
    }
}

void RESPSCOPE_ANGLES_FN(const double *im_sum, const double *re, int32_t n, double *angle)
{
    // In stages over up to kStageTerms vectors, as the sums: ratios, argument steps, results.
    int32_t i = 0;
    while (i + 4 <= n) {
        const int32_t count = (n - i) / 4 < kStageTerms ? (n - i) / 4 : int32_t{kStageTerms};
        v4d t[kStageTerms], u[kStageTerms], hi[kStageTerms], lo[kStageTerms];
        v4l ok[kStageTerms];
        for (int32_t j = 0; j < count; ++j)
            t[j] = atan2_ratio(-load<v4d>(im_sum + i + 4 * j), load<v4d>(re + i + 4 * j), ok[j]);
        for (int32_t j = 0; j < count; ++j)
            atan_reduce(t[j], u[j], hi[j], lo[j]);
        for (int32_t j = 0; j < count; ++j) {
            const v4d y = -load<v4d>(im_sum + i + 4 * j);
            const v4d x = load<v4d>(re + i + 4 * j);
            store(angle + i + 4 * j, atan2_fix(atan2_reduced(y, x, u[j], hi[j], lo[j]), y, x, ok[j]));
        }
        i += 4 * count;
    }
    if (i < n) {
        // Padding lanes are atan2(1, 1): a ratio that needs no exception lane.
        double y_in[4] = {-1.0, -1.0, -1.0, -1.0}, x_in[4] = {1.0, 1.0, 1.0, 1.0};
        for (int32_t j = 0; i + j < n; ++j) {
            y_in[j] = im_sum[i + j];
            x_in[j] = re[i + j];
        }
        double out[4];
        store(out, atan2_any(-load<v4d>(y_in), load<v4d>(x_in)));
        for (int32_t j = 0; i + j < n; ++j)
            angle[i + j] = out[j];
    }
}

void RESPSCOPE_MAGNITUDE_FN(const respscope_sums *s, double b_im0, int32_t n, double *magnitude)
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const v4d b_re = load<v4d>(s->b_re + i);
        const v4d b_im = splat<v4d>(b_im0) - load<v4d>(s->b_sin + i);
        const v4d a_re = load<v4d>(s->a_re + i);
        const v4d a_sn = load<v4d>(s->a_sin + i);
        store(magnitude + i,
              sqrt4(b_re * b_re + b_im * b_im) / sqrt4(a_re * a_re + a_sn * a_sn));
    }
    for (; i < n; ++i) {
        const double b_im = b_im0 - s->b_sin[i];
        magnitude[i] = sqrt(s->b_re[i] * s->b_re[i] + b_im * b_im) /
                       sqrt(s->a_re[i] * s->a_re[i] + s->a_sin[i] * s->a_sin[i]);
    }
}
