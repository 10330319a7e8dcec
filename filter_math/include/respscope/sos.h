// Second-order sections of a digital zeros-poles-gain filter.
#pragma once
#include <stdint.h>
#include "respscope/export.h"
#include "respscope/zpk.h"
#include "vantro/symbol.h"

// *sos <- 5 doubles per section (b0 b1 b2 a1 a2, a0 = 1), ceil(P/2) sections for P poles, from
// the host allocator and owned by the caller; *count <- 5 * ceil(P/2). Neither place is read;
// a null zpk, sos or count does nothing.
// Pole pairs are ordered nearest the unit circle first; the gain scales the first section.
// Butterworth and Chebyshev type I designs other than band-stop get the numerators their
// topology implies; other designs match each pole pair with the nearest zero pair.
// Inputs that are not conjugate-symmetric never make it read past a list:
// - missing zeros (fewer zeros than the sections use) are zeros at the origin, numerator 1;
// - poles pair in order from the sorted complex ones followed by the real ones, and for odd P
//   the last of them is the first-order pole (real part only): with an odd number of complex
//   poles every pole is still used once;
// - an unpaired complex zero pairs with the leftover real zero, or with the origin;
// - values with a NaN part sort after all others.
RESPSCOPE_API void filtermath_zpk2sos(const t_zpk *zpk, t_symbol *response, t_symbol *topology,
                                      double **sos, int64_t *count);
