// The plain sine/cosine loop on the scalar lanes.
#include "respscope/simd/scalar.h"
#include "sincos_loop.h"

const SincosLoop sincos_loop_scalar = {plain_sincos_loop<respscope::simd::Scalar>};
