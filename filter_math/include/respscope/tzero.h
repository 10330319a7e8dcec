// Transmission zeros of a single-input single-output state space.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/matrix64.h"
#include "respscope/statespace.h"
#include "respscope/zpk.h"

RESPSCOPE_API void filtermath_ss_tzero(const _statespace *ss, t_zpk *out, bool polynomial);
RESPSCOPE_API void filtermath_ss_tzreduce(_matrix64 *S, int32_t m, int32_t n, int32_t p, double eps,
                                          int32_t ro, int32_t sigma, int32_t *mu, int32_t *nu);
RESPSCOPE_API void filtermath_ss_housh(complex64_list &u, int32_t j, double tolerance, double *s,
                                       double *zero);
