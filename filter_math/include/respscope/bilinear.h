// Bilinear transform of a continuous-time state space, in place.
#pragma once
#include "respscope/export.h"
#include "respscope/statespace.h"

// Replaces ss by its image under s = 2 fs (z - 1)/(z + 1), no prewarping; N states stay N.
// With T = 1/fs and M = (I - A T/2)^-1: A = M (I + A T/2), B = (T/sqrt T) M B,
// C = sqrt(T) C M, D = D + C M B T/2. Shapes as filtermath_zpk2ss writes them; any other
// shape, or a null record, leaves ss untouched. An eigenvalue of A at 2 fs gives non-finite
// elements, unreported.
RESPSCOPE_API void filtermath_bilinear(_statespace *ss, double fs);
