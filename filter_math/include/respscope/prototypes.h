// Normalised analog low-pass prototypes (band edge 1 rad/s) as new zeros-poles-gain records.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/zpk.h"
#include "vantro/symbol.h"

// Common contract of the designers below:
//   N       order, 0 or more; a negative N (or a null result) writes nothing and leaves *result
//           as it was.
//   result  receives a new record (from zpk_new, owned by the caller, release with zpk_free);
//           what it held before is neither read nor released.
// Conjugate pairs are exact to the bit and the list order is fixed; the gain is computed from
// the zeros and poles produced. Nothing is validated: odd decibel values give non-finite
// values as computed (rp = 0 makes the type I poles non-finite, rp or rs < 0 gives NaN).

// Bessel entry: does nothing; reads no argument, writes nothing (*result keeps its value).
RESPSCOPE_API void filtermath_besselap(int32_t N, t_zpk **result);
// Butterworth: no zeros; N poles on the unit circle, pairs nearest the imaginary axis first
// (positive imaginary part first), -1 last for odd N; gain = Re prod(-p), about 1.
RESPSCOPE_API void filtermath_buttap(int32_t N, t_zpk **result);
// Chebyshev type I with rp dB passband ripple (rp > 0): no zeros; N poles, entries m and
// N-1-m conjugate, middle one real for odd N; gain = Re prod(-p), / sqrt(1 + eps^2) for even N.
RESPSCOPE_API void filtermath_cheby1ap(int32_t N, double rp, t_zpk **result);
// Chebyshev type II with rs dB stopband attenuation (rs > 0), stopband edge 1 rad/s:
// N zeros for even N, N-1 for odd N, as conjugate pairs by increasing magnitude (positive
// imaginary part first); N poles (inverse of the type I layout); gain = Re(prod(-p) / prod(-z)).
RESPSCOPE_API void filtermath_cheby2ap(int32_t N, double rs, t_zpk **result);
// Bessel (Thomson) with the normalisation named by norm (symbol identity with gensym):
// "phase" (poles of product 1, gain 1: the high-frequency asymptote of the Butterworth of the
// same order, phase near its midpoint -N pi/4 at 1 rad/s), "delay" (unit group delay at DC,
// gain (2N)!/(2^N N!)) or "mag" (-3.0103 dB at 1 rad/s); any other or a null norm writes
// nothing.
// No zeros; N poles as conjugate pairs by descending imaginary part (positive one first), the
// real pole last for odd N; unit gain at DC (the gain is the normalisation's own value, not
// the poles' product). Poles to about 1e-15 relative up to order 34 and to 1e-12 up to order
// 38; higher orders, whose poles cannot be placed to 1e-12, give N NaN poles and a NaN gain.
RESPSCOPE_API void filtermath_besselap_norm(int32_t N, t_symbol *norm, t_zpk **result);
// Elliptic (Cauer) with rp dB passband ripple ending at 1 rad/s and at least rs dB stopband
// attenuation (0 < rp < rs). N = 0: gain 10^(-rp/20), no zeros or poles; N = 1: the pole
// -1/eps, no zeros (eps^2 = 10^(rp/10) - 1). Otherwise N zeros for even N, N - 1 for odd N, on
// the imaginary axis as conjugate pairs by increasing magnitude (positive one first); N poles
// as conjugate pairs from the one nearest the imaginary axis (positive one first), the real
// pole last for odd N; gain = Re(prod(-p) / prod(-z)), / sqrt(1 + eps^2) for even N.
// Orders from 2 with rp, rs outside 0 < rp < rs (or not finite) give NaN values in that shape,
// and so does an rs from about 3082 dB on, whose power ratio 10^(rs/10) is beyond double's range.
RESPSCOPE_API void filtermath_ellipap(int32_t N, double rp, double rs, t_zpk **result);
