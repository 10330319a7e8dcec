// The one place where the filter math shells turn symbols into the core's enums (compared by
// identity with gensym; null matches none).
#pragma once
#include "bessel.h"
#include "types.h"
#include "vantro/symbol.h"

namespace respscope::filtermath {

// "highpass", "bandpass", "bandstop"; anything else is a low-pass.
Band band_of(t_symbol *topology);
// "butterworth", "chebyshev-1", "chebyshev-2"; anything else is Response::other.
Response response_of(t_symbol *response);
// "phase", "delay", "mag" into *norm (true); anything else, or null, leaves *norm and is false.
bool bessel_norm_of(t_symbol *name, BesselNorm *norm);

} // namespace respscope::filtermath
