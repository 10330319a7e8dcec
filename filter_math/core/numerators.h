// Digital numerators: from the zeros a band type fixes (Butterworth, Chebyshev type I), and
// from the transmission zeros (Chebyshev type II); contracts as in respscope/numerators.h.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <vector>

#include "types.h"

namespace respscope::filtermath {

// The low-pass coefficients sum to 2^N, which is not a finite double from N = 1024 on, so no
// higher order has a finite numerator; the limit also keeps 2N + 1 within 32 bits and the
// quadratic-time expansion short.
constexpr int32_t kMaxFixedZeroOrder = 1023;

// M, the numerator length for order N (a negative N counts as 0): N + 1, or 2N + 1 for
// band-pass and band-stop.
size_t fixed_zero_length(Band band, int32_t N);
// The M coefficients with the fixed zeros of the band type, their real part at the reference
// angle matched to that of den (M values), times scale. N <= kMaxFixedZeroOrder.
std::vector<double> fixed_zero_numerator(Band band, int32_t N, const std::vector<double> &den,
                                         double w0, double scale);
// 10^(rp / -20) for an even order (a negative order counts as 0, which is even), else 1.
double chebyshev1_scale(int32_t N, double rp);
// gain times the monic zero polynomial, padded in front to n + 1 values; none when the
// polynomial is empty.
std::vector<double> transmission_zero_numerator(const StateSpace &system);

} // namespace respscope::filtermath
