// The transform kernels on AVX2 lanes (without FMA), reached only after the processor check.
#include "respscope/simd/avx2.h"
#include "kernel_table.h"

const respscope::spectral::Kernels respscope::spectral::kernels_avx2 =
    respscope::spectral::kernel_table<respscope::spectral::Transforms<respscope::simd::Avx2>>(
        respscope::simd::Avx2::kName);
