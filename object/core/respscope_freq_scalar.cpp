// The frequency views' kernels on one lane, the set of processors without vectors.
#include "respscope/simd/scalar.h"
#include "respscope_freq_kernels.h"

const respscope_freq_kernels respscope_freq_kernels_scalar =
    respscope_freq_table<respscope::simd::Scalar>();
