// Transform kernels on AVX2, four lanes at a time; built with -mavx2 (never with FMA) and only
// reached after the processor check in fht.cpp.
#include "fht_kernel.h"

#if defined(RESPSCOPE_HAVE_AVX2_KERNELS)
#include <immintrin.h>

namespace {

inline __m256d reverse4(__m256d v) { return _mm256_permute4x64_pd(v, 0x1B); }

// 4x4 transposes between four rows at stride `from` and four rows at stride `to`; the same
// shuffle serves both directions of the region buffer.
inline void transpose4(const double *src, int32_t from, double *dst, int32_t to) {
    const __m256d r0 = _mm256_loadu_pd(src), r1 = _mm256_loadu_pd(src + from);
    const __m256d r2 = _mm256_loadu_pd(src + 2 * from), r3 = _mm256_loadu_pd(src + 3 * from);
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
    _mm256_storeu_pd(dst, _mm256_permute2f128_pd(t0, t2, 0x20));
    _mm256_storeu_pd(dst + to, _mm256_permute2f128_pd(t1, t3, 0x20));
    _mm256_storeu_pd(dst + 2 * to, _mm256_permute2f128_pd(t0, t2, 0x31));
    _mm256_storeu_pd(dst + 3 * to, _mm256_permute2f128_pd(t1, t3, 0x31));
}

inline void transpose4(const float *src, int32_t from, float *dst, int32_t to) {
    __m128 r0 = _mm_loadu_ps(src), r1 = _mm_loadu_ps(src + from);
    __m128 r2 = _mm_loadu_ps(src + 2 * from), r3 = _mm_loadu_ps(src + 3 * from);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(dst, r0);
    _mm_storeu_ps(dst + to, r1);
    _mm_storeu_ps(dst + 2 * to, r2);
    _mm_storeu_ps(dst + 3 * to, r3);
}

// buf[p*4 + l] = x[l*B + p], four positions at a time, and back.
template <class T>
inline void transpose_in4(const T *x, int32_t B, T *buf) {
    for (int32_t p = 0; p < B; p += 4) transpose4(x + p, B, buf + 4 * p, 4);
}

template <class T>
inline void transpose_out4(const T *buf, int32_t B, T *x) {
    for (int32_t p = 0; p < B; p += 4) transpose4(buf + 4 * p, 4, x + p, B);
}

struct Avx2OpsD {
    using R = __m256d;
    static constexpr int W = 4;
    static R ld(const double *p) { return _mm256_loadu_pd(p); }
    static R ldrev(const double *p) { return reverse4(_mm256_loadu_pd(p - 3)); }
    static R ldd(const double *p) { return _mm256_loadu_pd(p); }
    static R bc(double v) { return _mm256_set1_pd(v); }
    static R addx(const double *a, const double *b) { return ld(a) + ld(b); }
    static R subx(const double *a, const double *b) { return ld(a) - ld(b); }
    static void transpose_in(const double *x, int32_t B, double *buf) { transpose_in4(x, B, buf); }
    static void transpose_out(const double *buf, int32_t B, double *x) { transpose_out4(buf, B, x); }
    static void st(double *p, R v) { _mm256_storeu_pd(p, v); }
    static void strev(double *p, R v) { _mm256_storeu_pd(p - 3, reverse4(v)); }
};

struct Avx2OpsF {
    using R = __m256d;
    static constexpr int W = 4;
    static R ld(const float *p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static R ldrev(const float *p) { return reverse4(ld(p - 3)); }
    static R ldd(const double *p) { return _mm256_loadu_pd(p); }
    static R bc(double v) { return _mm256_set1_pd(v); }
    // Four floats added as floats, then widened.
    static R addx(const float *a, const float *b) { return _mm256_cvtps_pd(_mm_add_ps(_mm_loadu_ps(a), _mm_loadu_ps(b))); }
    static R subx(const float *a, const float *b) { return _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(a), _mm_loadu_ps(b))); }
    static void transpose_in(const float *x, int32_t B, float *buf) { transpose_in4(x, B, buf); }
    static void transpose_out(const float *buf, int32_t B, float *x) { transpose_out4(buf, B, x); }
    static void st(float *p, R v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    static void strev(float *p, R v) { st(p - 3, reverse4(v)); }
};

const respscope::fht_detail::Kernels kAvx2 = make_kernels<Avx2OpsF, Avx2OpsD>("avx2");

}  // namespace

namespace respscope {
namespace fht_detail {
const Kernels *kernels_avx2_table() { return &kAvx2; }
}  // namespace fht_detail
}  // namespace respscope
#endif
