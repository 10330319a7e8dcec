// The transform kernels on one lane, without vectors.
#include "respscope/simd/scalar.h"
#include "kernel_table.h"

const respscope::spectral::Kernels respscope::spectral::kernels_scalar =
    respscope::spectral::kernel_table<respscope::spectral::Transforms<respscope::simd::Scalar>>(
        respscope::simd::Scalar::kName);
