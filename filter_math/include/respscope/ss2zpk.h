// State space back to denominator coefficients, or to zeros, poles and gain.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/statespace.h"
#include "vantro/symbol.h"

// Arguments 2 and 3 are neither read nor written.
RESPSCOPE_API void filtermath_ss2coefs(const _statespace *ss, double **unused_array,
                                       int64_t *unused_count, double **coefs, int64_t *count);
RESPSCOPE_API void filtermath_ss2zpk(const _statespace *ss, double **zeros, int64_t *zeros_count,
                                     double **poles, int64_t *poles_count, double *gain);
RESPSCOPE_API void filtermath_ss2zpk_butterworth(const _statespace *ss, t_symbol *type,
                                                 double **zeros, int64_t *zeros_count,
                                                 double **poles, int64_t *poles_count,
                                                 double *gain, double w0);
