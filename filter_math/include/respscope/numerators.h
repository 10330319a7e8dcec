// Digital numerators of Butterworth and Chebyshev designs.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/statespace.h"
#include "vantro/symbol.h"

// `unused` is not read.
RESPSCOPE_API void filtermath_buttnum(t_symbol *type, int32_t N, const double *den, int32_t unused,
                                      double **num, int64_t *count, double Wn);
RESPSCOPE_API void filtermath_cheby1num(t_symbol *type, int32_t N, const double *den,
                                        int32_t unused, double **num, int64_t *count, double Wn,
                                        double rp);
RESPSCOPE_API void filtermath_cheby2num(const _statespace *ss, double **num, int64_t *count);
