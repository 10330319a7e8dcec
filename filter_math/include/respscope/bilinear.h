// Bilinear transform of a continuous-time state space, in place.
#pragma once
#include "respscope/export.h"
#include "respscope/statespace.h"

RESPSCOPE_API void filtermath_bilinear(_statespace *ss, double fs);
