// Transmission zeros of a single-input single-output state space.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/matrix64.h"
#include "respscope/statespace.h"
#include "respscope/zpk.h"

// The finite zeros of H(s) = C (sI - A)^-1 B + D, that is the roots of the numerator
// N(s) = det(sI - A) H(s) (so a pole cancelled by a zero is still reported), and its gain.
//   ss          read only; n = the leading square block of A (0 when A lacks the storage
//               of its shape, or n >= 46340); B, C read as n values and D as one value in
//               storage order, absent values as 0.
//   out         caller's record: its zeros list and gain are written, its poles never.
//   polynomial  false: zeros <- the zeros, in Eigen's order (no sorting). true: zeros <- the
//               monic polynomial of those zeros, highest power first, as (coefficient, 0).
// Zero tolerance eps = 2.2204e-15 ||A||_F. With |D| >= eps (and D != 0): n zeros, gain D.
// With |D| < eps the system is deflated first (filtermath_ss_tzreduce): nu < n zeros (none for
// an all-pole system) and gain = the high-frequency gain, the leading coefficient of N(s),
// so that gain * prod (s - zero) / prod (s - pole) is H(s). A transfer function that vanishes
// within eps (B or C zero with D zero) gives no zeros and gain 0. Order 0 (or a null ss)
// leaves out untouched; a null out is ignored.
RESPSCOPE_API void filtermath_ss_tzero(const _statespace *ss, t_zpk *out, bool polynomial);

// Rank-revealing deflation of the compound matrix S = [B A; D C] of a system with m inputs,
// n states and p outputs: rows 0 .. n-1 hold [B A], rows n .. n+p-1 hold [D C], row stride
// S->columns (at least m + n columns and n + p rows). On return the leading part of S holds,
// in the same layout, a reduced system of *nu states and *mu outputs with the same finite
// zeros whose feedthrough has full row rank *mu (Householder reflections, rank decisions at
// eps: a column or row counts as zero when its norm is below eps or exactly 0). The rest of S
// is scratch. When the feedthrough already has full row rank (one output: |D| >= eps, D != 0),
// S is untouched and *mu = p, *nu = n. *mu = 0 (all outputs vanish) comes with *nu = 0.
// p = 0: *mu = 0, *nu = n, S untouched. Ends after at most n + 1 passes for any input, NaN
// included. ro and sigma (starting rank and column of a partly reduced system) are not
// needed: every pass rank-tests the whole feedthrough block. A null S, negative sizes or too
// small a shape give *mu = *nu = 0 with S untouched; null mu or nu: nothing is done.
RESPSCOPE_API void filtermath_ss_tzreduce(_matrix64 *S, int32_t m, int32_t n, int32_t p, double eps,
                                          int32_t ro, int32_t sigma, int32_t *mu, int32_t *nu);

// The Householder vector that maps u onto a multiple of the j-th unit vector (j 1-based):
// afterwards I - s u u^H is that reflection. With sigma2 = sum u_k conj(u_k) and alpha its
// square root: re(alpha) < tolerance gives *s = re(sigma2) (not its reciprocal), *zero = 1
// and u unchanged; otherwise u_j += sign(re u_j) alpha (+ for 0), *s = 1 / (re(w u_j) +
// re(sigma2)) and *zero is not written. A j outside 1 .. size gives *s = 0 (the identity),
// u unchanged. Null s or zero are not written.
RESPSCOPE_API void filtermath_ss_housh(complex64_list &u, int32_t j, double tolerance, double *s,
                                       double *zero);
