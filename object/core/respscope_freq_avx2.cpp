// The frequency views' kernels on AVX2 lanes (without FMA), chosen at run time when the processor has AVX2.
#include "respscope/simd/avx2.h"
#include "respscope_freq_kernels.h"

const respscope_freq_kernels respscope_freq_kernels_avx2 =
    respscope_freq_table<respscope::simd::Avx2>();
