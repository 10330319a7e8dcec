// Bessel (Thomson) analog low-pass prototype: the roots of the reverse Bessel polynomial,
// scaled to one of three normalisations.
#pragma once
#include <stdint.h>

#include "types.h"

namespace respscope::filtermath {

// phase: poles of product 1 (the Butterworth asymptote; phase near -N pi/4 at 1 rad/s);
// delay: unit group delay at DC; magnitude: -3.0103 dB at 1 rad/s.
enum class BesselNorm { phase, delay, magnitude };

// Order N >= 0: no zeros; N poles as conjugate pairs (positive imaginary part first, pairs by
// descending imaginary part), the real pole last for odd N; unit gain at DC (gain 1 for phase,
// the polynomial's constant term (2N)!/(2^N N!) for delay, its scaled value for magnitude).
// Orders whose poles cannot be placed to 1e-12 relative (from order 39) give N NaN poles and
// a NaN gain.
Zpk bessel_prototype(int32_t N, BesselNorm norm);

} // namespace respscope::filtermath
