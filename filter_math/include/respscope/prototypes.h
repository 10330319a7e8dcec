// Normalised analog low-pass prototypes (band edge 1 rad/s) as new zeros-poles-gain records.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/zpk.h"

// Does nothing: reads no argument, writes nothing.
RESPSCOPE_API void filtermath_besselap(int32_t N, t_zpk **result);
RESPSCOPE_API void filtermath_buttap(int32_t N, t_zpk **result);
RESPSCOPE_API void filtermath_cheby1ap(int32_t N, double rp, t_zpk **result);
RESPSCOPE_API void filtermath_cheby2ap(int32_t N, double rs, t_zpk **result);
