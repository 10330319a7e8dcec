// The coefficient sums of the frequency views, vectorised across frequency points. Included
// by one translation unit per instruction set; RESPSCOPE_EVAL_FN names that unit's entry.
#include "respscope.h"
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

RESPSCOPE_INLINE v8d join(v4d lo, v4d hi)
{
    v8d r;
    memcpy(&r, &lo, sizeof lo);
    memcpy(reinterpret_cast<char *>(&r) + sizeof lo, &hi, sizeof hi);
    return r;
}
RESPSCOPE_INLINE void split(v8d v, v4d &lo, v4d &hi)
{
    memcpy(&lo, &v, sizeof lo);
    memcpy(&hi, reinterpret_cast<const char *>(&v) + sizeof lo, sizeof hi);
}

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

// The terms k = 1 ... kend - 1 in order of k, two at a time (one eight-lane evaluation).
// Short: every k * omega within the two-part reduction's range.
template <bool Short>
RESPSCOPE_INLINE void add_terms(const double *b, int64_t nb, const double *a, int64_t na,
                                int64_t kend, v4d w, Sums &acc)
{
    int64_t k = 1;
    for (; k + 1 < kend; k += 2) {
        const v8d kw = join(splat<v4d>(static_cast<double>(k)) * w,
                            splat<v4d>(static_cast<double>(k + 1)) * w);
        v8d s, c;
        if (Short || k + 1 <= kFastTerms)
            sincos_fast<Short>(kw, s, c);
        else
            sincos_any(kw, s, c);
        v4d s0, s1, c0, c1;
        split(s, s0, s1);
        split(c, c0, c1);
        add_term(b, nb, a, na, k, s0, c0, acc);
        add_term(b, nb, a, na, k + 1, s1, c1, acc);
    }
    if (k < kend) {
        const v4d kw = splat<v4d>(static_cast<double>(k)) * w;
        v4d s, c;
        if (Short || k <= kFastTerms)
            sincos_fast<Short>(kw, s, c);
        else
            sincos_any(kw, s, c);
        add_term(b, nb, a, na, k, s, c, acc);
    }
}

} // namespace

void RESPSCOPE_EVAL_FN(const double *b, int64_t nb, const double *a, int64_t na,
                       const double *omega, int32_t n, respscope_sums *out)
{
    const int64_t kend = nb > na ? nb : na;
    const double b0 = nb > 0 ? b[0] : 0.0;
    const double a0 = na > 0 ? a[0] : 0.0;
    for (int32_t i = 0; i < n; i += 4) {
        const int32_t lanes = n - i < 4 ? n - i : 4;
        double w_in[4] = {0.0, 0.0, 0.0, 0.0};
        memcpy(w_in, omega + i, static_cast<size_t>(lanes) * sizeof(double));
        Sums acc = {splat<v4d>(b0), splat<v4d>(0.0), splat<v4d>(a0), splat<v4d>(0.0)};
        if (kend - 1 <= kShortTerms)
            add_terms<true>(b, nb, a, na, kend, load<v4d>(w_in), acc);
        else
            add_terms<false>(b, nb, a, na, kend, load<v4d>(w_in), acc);
        double lanes_out[4][4];
        store(lanes_out[0], acc.b_re);
        store(lanes_out[1], acc.b_sn);
        store(lanes_out[2], acc.a_re);
        store(lanes_out[3], acc.a_sn);
        double *dst[4] = {out->b_re, out->b_sin, out->a_re, out->a_sin};
        for (int q = 0; q < 4; ++q)
            memcpy(dst[q] + i, lanes_out[q], static_cast<size_t>(lanes) * sizeof(double));
    }
}
