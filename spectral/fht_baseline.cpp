// Transform kernels on the x86-64 baseline: butterflies two lanes at a time with SSE2.
#include "fht_kernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

struct Sse2OpsD {
    using R = __m128d;
    static constexpr int W = 2;
    static R ld(const double *p) { return _mm_loadu_pd(p); }
    static R ldrev(const double *p) {
        const R v = _mm_loadu_pd(p - 1);
        return _mm_shuffle_pd(v, v, 1);
    }
    static R ldd(const double *p) { return _mm_loadu_pd(p); }
    static void st(double *p, R v) { _mm_storeu_pd(p, v); }
    static void strev(double *p, R v) { _mm_storeu_pd(p - 1, _mm_shuffle_pd(v, v, 1)); }
};

// Two floats move as one 64-bit load or store; widening and narrowing round as scalar code does.
struct Sse2OpsF {
    using R = __m128d;
    static constexpr int W = 2;
    static R ld(const float *p) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))));
    }
    static R ldrev(const float *p) {
        const R v = ld(p - 1);
        return _mm_shuffle_pd(v, v, 1);
    }
    static R ldd(const double *p) { return _mm_loadu_pd(p); }
    static void st(float *p, R v) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
    }
    static void strev(float *p, R v) { st(p - 1, _mm_shuffle_pd(v, v, 1)); }
};

}  // namespace

const respscope::fht_detail::Kernels respscope::fht_detail::kernels_baseline =
    make_kernels<Sse2OpsF, Sse2OpsD>("sse2");
#else
const respscope::fht_detail::Kernels respscope::fht_detail::kernels_baseline =
    make_kernels<ScalarOps<float>, ScalarOps<double>>("scalar");
#endif
