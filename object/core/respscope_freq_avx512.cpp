// The frequency views' kernels on AVX-512 lanes (F, DQ, VL; without FMA), chosen at run time when the processor has them.
#include "respscope/simd/avx512.h"
#include "respscope_freq_kernels.h"

const respscope_freq_kernels respscope_freq_kernels_avx512 =
    respscope_freq_table<respscope::simd::Avx512>();
