// The plain sine/cosine loop on the avx2 lanes.
#include "respscope/simd/avx2.h"
#include "sincos_loop.h"

const SincosLoop sincos_loop_avx2 = {plain_sincos_loop<respscope::simd::Avx2>};
