// Transform kernels on the x86-64 baseline (butterflies two lanes at a time with SSE2), and the
// plain scalar set that other processors run.
#include "fht_kernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// Supplies the instruction-set policies that the templates of fht_kernel.h are built from, and
// instantiates two kernel tables with them. The Ops policies drive the butterflies and hold two
// double lanes for either element type, so float data is widened on load and rounded on store. The
// Mix policies drive the separate mixing passes, which stay in the element type. Where SSE2 is not
// available, both tables come from the scalar policies.
struct Sse2OpsD {
    using R = __m128d;
    static constexpr int W = 2;
    static R ld(const double *p) { return _mm_loadu_pd(p); }
    // Lane 0 is p[0] and lane 1 is p[-1], so the load starts one element below p and the lanes are
    // swapped.
    static R ldrev(const double *p) {
        const R v = _mm_loadu_pd(p - 1);
        return _mm_shuffle_pd(v, v, 1);
    }
    static R ldd(const double *p) { return _mm_loadu_pd(p); }
    static R bc(double v) { return _mm_set1_pd(v); }
    static R addx(const double *a, const double *b) { return ld(a) + ld(b); }
    static R subx(const double *a, const double *b) { return ld(a) - ld(b); }
    static void transpose_in(const double *x, int32_t B, double *buf) { transpose_in_generic<W>(x, B, buf); }
    static void swap_tiles(double *const *p, double *const *q) { swap_tiles_generic<kTileBits>(p, q); }
    // Tiles are 8 by 8; kRevTile has no row beyond 3 bits.
    static constexpr int kTileBits = 3;
    static void transpose_out(const double *buf, int32_t B, double *x) { transpose_out_generic<W>(buf, B, x); }
    static void st(double *p, R v) { _mm_storeu_pd(p, v); }
    static void strev(double *p, R v) { _mm_storeu_pd(p - 1, _mm_shuffle_pd(v, v, 1)); }
    // Lane 1 stands for i = kx, which fht_trivial has already finished; storing it would overwrite
    // that result.
    static void stpart(double *p, R v) { _mm_storel_pd(p, v); }
    // Reversing a one-bit lane number changes nothing, so the two neighbours keep their order.
    static void ld_revlanes(const double *src, double *dst) { _mm_storeu_pd(dst, _mm_loadu_pd(src)); }
    // Here p addresses lane 0, so unlike strev this needs no swap and leaves p[-1] alone.
    static void strevpart(double *p, R v) { _mm_storel_pd(p, v); }
    using V = R;
    static V narrow(R v) { return v; }
    static V bcv(double v) { return bc(v); }
    static void stv(double *p, V v) { st(p, v); }
    static void strevv(double *p, V v) { strev(p, v); }
    static void stpartv(double *p, V v) { stpart(p, v); }
    static void strevpartv(double *p, V v) { strevpart(p, v); }
};

// Two floats move as one 64-bit load or store; widening and narrowing round as scalar code does.
struct Sse2OpsF {
    using R = __m128d;
    static constexpr int W = 2;
    static R ld(const float *p) { return _mm_cvtps_pd(ld2(p)); }
    static R ldrev(const float *p) {
        const R v = ld(p - 1);
        return _mm_shuffle_pd(v, v, 1);
    }
    static R ldd(const double *p) { return _mm_loadu_pd(p); }
    static R bc(double v) { return _mm_set1_pd(v); }
    // Two floats added as floats, then widened.
    static R addx(const float *a, const float *b) { return _mm_cvtps_pd(_mm_add_ps(ld2(a), ld2(b))); }
    // The difference is rounded to float before widening, as in ScalarOps; subtracting widened
    // values could give other bits.
    static R subx(const float *a, const float *b) { return _mm_cvtps_pd(_mm_sub_ps(ld2(a), ld2(b))); }
    static void transpose_in(const float *x, int32_t B, float *buf) { transpose_in_generic<W>(x, B, buf); }
    static void swap_tiles(float *const *p, float *const *q) { swap_tiles_generic<kTileBits>(p, q); }
    static constexpr int kTileBits = 3;
    static void transpose_out(const float *buf, int32_t B, float *x) { transpose_out_generic<W>(buf, B, x); }
    // Reads exactly eight bytes, so a pair at the end of an array is not overrun.
    static __m128 ld2(const float *p) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
    }
    static void st(float *p, R v) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
    }
    static void strev(float *p, R v) { st(p - 1, _mm_shuffle_pd(v, v, 1)); }
    static void stpart(float *p, R v) { _mm_store_ss(p, _mm_cvtpd_ps(v)); }
    static void ld_revlanes(const float *src, float *dst) {
        dst[0] = src[0];
        dst[1] = src[1];
    }
    static void strevpart(float *p, R v) { _mm_store_ss(p, _mm_cvtpd_ps(v)); }
    // Two floats in the low half, for the mixing folded into the last stage.
    using V = __m128;
    // Rounds to float before RealMixOut mixes, which keeps the bits equal to those of the separate
    // mixing pass.
    static V narrow(R v) { return _mm_cvtpd_ps(v); }
    static V bcv(float v) { return _mm_set1_ps(v); }
    static void stv(float *p, V v) { _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_castps_si128(v)); }
    // Swaps the two low lanes, so lane 0 lands at p[0] and lane 1 at p[-1].
    static void strevv(float *p, V v) { stv(p - 1, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 2, 0, 1))); }
    static void stpartv(float *p, V v) { _mm_store_ss(p, v); }
    static void strevpartv(float *p, V v) { _mm_store_ss(p, v); }
};

struct Sse2MixD {
    using V = __m128d;
    static constexpr int W = 2;
    static V bc(double v) { return _mm_set1_pd(v); }
    static V ld(const double *p) { return _mm_loadu_pd(p); }
    static V ldrev(const double *p) { return Sse2OpsD::ldrev(p); }
    static void st(double *p, V v) { _mm_storeu_pd(p, v); }
    static void strev(double *p, V v) { Sse2OpsD::strev(p, v); }
};

struct Sse2MixF {
    using V = __m128;
    // With n = 16, mix_pass takes k = 1..4 against j = 15..12 as one vector, then k = 5, 6, 7
    // singly because 5 + 4 exceeds 8.
    static constexpr int W = 4;
    static V bc(float v) { return _mm_set1_ps(v); }
    static V ld(const float *p) { return _mm_loadu_ps(p); }
    static V ldrev(const float *p) {
        const V v = _mm_loadu_ps(p - 3);
        // 0x1B reverses all four lanes: for p = x + 15 the result is x[15], x[14], x[13], x[12].
        return _mm_shuffle_ps(v, v, 0x1B);
    }
    static void st(float *p, V v) { _mm_storeu_ps(p, v); }
    static void strev(float *p, V v) { _mm_storeu_ps(p - 3, _mm_shuffle_ps(v, v, 0x1B)); }
};

}  // namespace

const respscope::fht_detail::Kernels respscope::fht_detail::kernels_baseline =
    make_kernels<Sse2OpsF, Sse2OpsD, Sse2MixF, Sse2MixD>("sse2");
#else
const respscope::fht_detail::Kernels respscope::fht_detail::kernels_baseline =
    make_kernels<ScalarOps<float>, ScalarOps<double>, ScalarMix<float>, ScalarMix<double>>("scalar");
#endif

// With W = 1 fht_region_log2 returns 0, so these kernels use no region buffer and run every stage
// in place.
const respscope::fht_detail::Kernels respscope::fht_detail::kernels_scalar =
    make_kernels<ScalarOps<float>, ScalarOps<double>, ScalarMix<float>, ScalarMix<double>>("scalar");
