// Transform kernels on AVX2, four lanes at a time; built with -mavx2 (never with FMA) and only
// reached after the processor check in fht.cpp.
#include "fht_kernel.h"

#if defined(RESPSCOPE_HAVE_AVX2_KERNELS)
#include <immintrin.h>

namespace {

inline __m256d reverse4(__m256d v) { return _mm256_permute4x64_pd(v, 0x1B); }

struct Avx2OpsD {
    using R = __m256d;
    static constexpr int W = 4;
    static R ld(const double *p) { return _mm256_loadu_pd(p); }
    static R ldrev(const double *p) { return reverse4(_mm256_loadu_pd(p - 3)); }
    static R ldd(const double *p) { return _mm256_loadu_pd(p); }
    static void st(double *p, R v) { _mm256_storeu_pd(p, v); }
    static void strev(double *p, R v) { _mm256_storeu_pd(p - 3, reverse4(v)); }
};

struct Avx2OpsF {
    using R = __m256d;
    static constexpr int W = 4;
    static R ld(const float *p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static R ldrev(const float *p) { return reverse4(ld(p - 3)); }
    static R ldd(const double *p) { return _mm256_loadu_pd(p); }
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
