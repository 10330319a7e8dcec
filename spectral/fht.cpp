// Exported Hartley and Fourier transforms: each runs the fastest kernel set of this processor.
#include "respscope/fht.h"
#include "fht_internal.h"

// Forwards each exported transform through a table of function pointers, so the same build runs
// with or without AVX2. The first call picks the table: AVX2 when it is compiled in and the
// processor reports it, else the baseline. Later calls reuse that choice.
char fht_version[21] = "respscope fht r4 1.0";

namespace respscope {
namespace fht_detail {

namespace {
bool cpu_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    // Fills the processor data that __builtin_cpu_supports reads; needed if this runs before
    // static constructors, and harmless to repeat.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}
}  // namespace

const Kernels *kernels_avx2() {
#if defined(RESPSCOPE_HAVE_AVX2_KERNELS)
    static const bool available = cpu_has_avx2();
    return available ? kernels_avx2_table() : nullptr;
#else
    return nullptr;
#endif
}

const Kernels &kernels() {
    // A function-local static is initialized once, even when several threads make the first call
    // together.
    static const Kernels *const chosen = kernels_avx2() ? kernels_avx2() : &kernels_baseline;
    return *chosen;
}

}  // namespace fht_detail
}  // namespace respscope

using respscope::fht_detail::kernels;

void fht(float *x, int32_t n) { kernels().fht32(x, n); }
void fht64(double *x, int32_t n) { kernels().fht64(x, n); }
void fft(int32_t n, float *re, float *im) { kernels().fft32(n, re, im); }
void fft64(int32_t n, double *re, double *im) { kernels().fft64(n, re, im); }
void ifft(int32_t n, float *re, float *im) { kernels().ifft32(n, re, im); }
void ifft64(int32_t n, double *re, double *im) { kernels().ifft64(n, re, im); }
void realfft(int32_t n, float *x) { kernels().realfft32(n, x); }
void realfft64(int32_t n, double *x) { kernels().realfft64(n, x); }
void realifft(int32_t n, float *x) { kernels().realifft32(n, x); }
void realifft64(int32_t n, double *x) { kernels().realifft64(n, x); }
