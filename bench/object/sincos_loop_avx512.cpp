// The plain sine/cosine loop on the avx512 lanes.
#include "respscope/simd/avx512.h"
#include "sincos_loop.h"

const SincosLoop sincos_loop_avx512 = {plain_sincos_loop<respscope::simd::Avx512>};
