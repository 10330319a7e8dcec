// Frequency transformations and the bilinear transform of a typed state space; the formulas
// and conditions are those of respscope/transforms.h and respscope/bilinear.h.
#pragma once
#include "types.h"

namespace respscope::filtermath {

// s -> s / wo: N states.
void lowpass_to_lowpass(StateSpace &ss, double wo);
// s -> wo / s: N states. False (ss untouched) when the inverse's working memory is refused.
bool lowpass_to_highpass(StateSpace &ss, double wo);
// s -> (s^2 + wo^2) / (bw s): 2N states.
void lowpass_to_bandpass(StateSpace &ss, double wo, double bw);
// s -> bw s / (s^2 + wo^2): 2N states; D = 1.0 for a Chebyshev type II response. False (ss
// untouched) as for lowpass_to_highpass.
bool lowpass_to_bandstop(StateSpace &ss, Response response, double wo, double bw);
// s = 2 fs (z - 1)/(z + 1), no prewarping. False (ss untouched) as above.
bool bilinear(StateSpace &ss, double fs);

} // namespace respscope::filtermath
