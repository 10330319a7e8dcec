// Frequency transformations of a low-pass state space, in place.
#pragma once
#include "respscope/export.h"
#include "respscope/statespace.h"
#include "vantro/symbol.h"

RESPSCOPE_API void filtermath_lp2lp(_statespace *ss, double wo);
RESPSCOPE_API void filtermath_lp2hp(_statespace *ss, double wo);
RESPSCOPE_API void filtermath_lp2bp(_statespace *ss, double wo, double bw);
RESPSCOPE_API void filtermath_lp2bs(_statespace *ss, t_symbol *response, double wo, double bw);
