// The transform kernels on SSE2 lanes, the x86-64 baseline.
#include "respscope/simd/sse2.h"
#include "kernel_table.h"

const respscope::spectral::Kernels respscope::spectral::kernels_sse2 =
    respscope::spectral::kernel_table<respscope::spectral::Transforms<respscope::simd::Sse2>>(
        respscope::simd::Sse2::kName);
