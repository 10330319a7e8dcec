// Symbols to the core's enums (symbols.h).
#include "symbols.h"

namespace respscope::filtermath {

// "lowpass" has no test of its own; it reaches the last return together with the unknown names.
Band band_of(t_symbol *topology) {
    if (topology == nullptr) {
        return Band::lowpass;
    }
    if (topology == gensym("highpass")) {
        return Band::highpass;
    }
    if (topology == gensym("bandpass")) {
        return Band::bandpass;
    }
    if (topology == gensym("bandstop")) {
        return Band::bandstop;
    }
    return Band::lowpass;
}

// An unknown name still yields a value, so filtermath_lp2bs and filtermath_zpk2sos carry on with
// Response::other.
Response response_of(t_symbol *response) {
    if (response == nullptr) {
        return Response::other;
    }
    if (response == gensym("butterworth")) {
        return Response::butterworth;
    }
    if (response == gensym("chebyshev-1")) {
        return Response::chebyshev1;
    }
    if (response == gensym("chebyshev-2")) {
        return Response::chebyshev2;
    }
    return Response::other;
}

// norm is written without a null check, so it must point to a BesselNorm. Test the result before
// using *norm: filtermath_besselap_norm starts from phase, which a rejected name leaves in place,
// and delivers no record on false.
bool bessel_norm_of(t_symbol *name, BesselNorm *norm) {
    if (name == nullptr) {
        return false;
    }
    if (name == gensym("phase")) {
        *norm = BesselNorm::phase;
    } else if (name == gensym("delay")) {
        *norm = BesselNorm::delay;
    } else if (name == gensym("mag")) {
        *norm = BesselNorm::magnitude;
    } else {
        return false;
    }
    return true;
}

} // namespace respscope::filtermath
