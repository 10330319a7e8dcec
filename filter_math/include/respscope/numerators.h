// Digital numerators of Butterworth and Chebyshev designs.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/statespace.h"
#include "vantro/symbol.h"

// Common contract: num <- a new host block (sysmem_newptr) of M doubles owned by the caller
// (release with sysmem_freeptr), *count <- M; index k multiplies z^-k. Places are written
// without being read; a failed allocation gives a null block and count 0.

// Numerator with the zeros the band type fixes (symbol identity; null or any other symbol is
// low-pass): low-pass N at z = -1; high-pass N at +1; band-pass N at +1 and N at -1;
// band-stop N pairs e^(+-iw), w = 2 atan2(Wn, 4) (Wn pre-warped for a bilinear transform at
// sample rate 2). Scaled so that its real part at the reference angle (0; pi for high-pass;
// w for band-pass) equals that of den. M = N + 1, or 2N + 1 for band-pass and band-stop;
// exactly M values of den are read (a null den reads as 0). A negative N counts as 0; an N
// above 1023 gives a null block and count 0 (from N = 1024 the low-pass coefficients sum to
// 2^N, beyond the double range, so no such numerator is finite). The scale divides without a
// guard (band-stop with w = 0: non-finite). It is ill-conditioned where den is tiny at the
// reference angle (narrow, high-order band designs). `unused` is not read.
RESPSCOPE_API void filtermath_buttnum(t_symbol *type, int32_t N, const double *den, int32_t unused,
                                      double **num, int64_t *count, double Wn);
// As filtermath_buttnum, times 10^(rp / -20) for even N (0 included): an even-order type I
// passband starts at the bottom of its ripple band. Odd N gives the Butterworth numerator.
RESPSCOPE_API void filtermath_cheby1num(t_symbol *type, int32_t N, const double *den,
                                        int32_t unused, double **num, int64_t *count, double Wn,
                                        double rp);
// The numerator of the system from its transmission zeros: gain times the monic zero
// polynomial of filtermath_ss_tzero, highest power first. M = n + 1 for order n >= 1; a
// strictly proper system (fewer zeros) gets leading zeros so that num lines up with the
// n + 1 coefficients of filtermath_ss2coefs (as powers of s or of z^-1). Order 0: M = 0 and a
// block of 0 bytes.
RESPSCOPE_API void filtermath_cheby2num(const _statespace *ss, double **num, int64_t *count);
