// State space back to denominator coefficients, or to zeros, poles and gain.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/statespace.h"
#include "vantro/symbol.h"

// Common contract: ss is read only; n = the leading square block of A (0 for a null ss, an
// A without the storage of its shape, or n >= 46340); D is D's first value (0 when absent). Poles are the eigenvalues of A in
// Eigen's order. Arrays are new host blocks (sysmem_newptr) owned by the caller, released
// with sysmem_freeptr; complex arrays are interleaved (re, im) and their counts count doubles.
// Places are written without being read; a null place is skipped (no block is made for it).
// A failed allocation hands out a null block with count 0.

// coefs <- the n + 1 coefficients of det(sI - A), highest power first (coefs[0] = 1),
// *count = n + 1. unused_array and unused_count are neither read nor written (may be null).
RESPSCOPE_API void filtermath_ss2coefs(const _statespace *ss, double **unused_array,
                                       int64_t *unused_count, double **coefs, int64_t *count);
// zeros, gain <- filtermath_ss_tzero (zeros in its order; gain D when |D| >= its tolerance,
// else the high-frequency gain, so that the three reproduce H(s)); poles <- 2n doubles.
// Order 0: no zeros, no poles (blocks of 0 bytes), gain D.
RESPSCOPE_API void filtermath_ss2zpk(const _statespace *ss, double **zeros, int64_t *zeros_count,
                                     double **poles, int64_t *poles_count, double *gain);
// Poles as above and K = n zeros fixed by the band type (symbol identity, null matches none):
// gensym("highpass"): all +1; "bandpass": floor(K/2) at +1, then -1; "bandstop": with
// w = 2 atan2(w0, 4), e^(+iw) at even and e^(-iw) at odd positions; anything else: all -1.
// *zeros_count = *poles_count = 2K; gain <- D.
RESPSCOPE_API void filtermath_ss2zpk_butterworth(const _statespace *ss, t_symbol *type,
                                                 double **zeros, int64_t *zeros_count,
                                                 double **poles, int64_t *poles_count, double *gain,
                                                 double w0);
