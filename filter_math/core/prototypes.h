// Normalised analog low-pass prototypes (band edge 1 rad/s); the contracts are those of
// respscope/prototypes.h for an order N >= 0.
#pragma once
#include <stdint.h>

#include "types.h"

namespace respscope::filtermath {

Zpk butterworth_prototype(int32_t N);
Zpk chebyshev1_prototype(int32_t N, double rp);
Zpk chebyshev2_prototype(int32_t N, double rs);

} // namespace respscope::filtermath
