// Second-order sections of a digital zeros-poles-gain filter.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/zpk.h"
#include "vantro/symbol.h"

// *sos <- 5 doubles per section (b0 b1 b2 a1 a2), host allocator, owned by the caller.
RESPSCOPE_API void filtermath_zpk2sos(const t_zpk *zpk, t_symbol *response, t_symbol *topology,
                                      double **sos, int64_t *count);
