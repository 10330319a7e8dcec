// Elliptic (Cauer) analog low-pass prototype: equiripple passband ending at 1 rad/s and
// equiripple stopband, built with Boost.Math's elliptic integrals and Jacobi functions.
#pragma once
#include <stdint.h>

#include "types.h"

namespace respscope::filtermath {

// Order N >= 0, passband ripple rp dB (> 0) ending at 1 rad/s, stopband attenuation at least
// rs dB (rs > rp). N = 0: no zeros or poles, gain 10^(-rp/20). N = 1: the pole -1/eps, no
// zeros. Otherwise N zeros for even N, N - 1 for odd N, on the imaginary axis as conjugate
// pairs by increasing magnitude (positive imaginary part first); N poles as conjugate pairs
// (positive imaginary part first, the pair nearest the imaginary axis first), the real pole
// last for odd N; gain Re(prod(-p) / prod(-z)), divided by sqrt(1 + eps^2) for even N
// (eps^2 = 10^(rp/10) - 1). Values outside those ranges give non-finite results, not errors;
// so does an rs from about 3082 dB on (10^(rs/10) overflows).
Zpk elliptic_prototype(int32_t N, double rp, double rs);

} // namespace respscope::filtermath
