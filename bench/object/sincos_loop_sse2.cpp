// The plain sine/cosine loop on the sse2 lanes.
#include "respscope/simd/sse2.h"
#include "sincos_loop.h"

const SincosLoop sincos_loop_sse2 = {plain_sincos_loop<respscope::simd::Sse2>};
