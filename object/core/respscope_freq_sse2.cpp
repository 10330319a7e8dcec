// The frequency views' kernels on SSE2 lanes, the x86-64 baseline.
#include "respscope/simd/sse2.h"
#include "respscope_freq_kernels.h"

const respscope_freq_kernels respscope_freq_kernels_sse2 =
    respscope_freq_table<respscope::simd::Sse2>();
