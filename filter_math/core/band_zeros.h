// The band-zero rule: the zeros a band type fixes in a digital Butterworth or Chebyshev type I
// design, used by the numerators, the fixed-zero ss2zpk and the second-order sections.
#pragma once
#include <stddef.h>

#include "types.h"

namespace respscope::filtermath {

// The digital angle of the pre-warped edge w0 (bilinear transform at sample rate 2):
// 2 atan2(w0, 4).
double band_angle(double w0);

// The zeros of each second-order factor of the band type: low-pass (-1, -1), high-pass
// (+1, +1), band-pass (+1, -1), band-stop (e^(+iw), e^(-iw)) with w = band_angle(w0).
struct ZeroPair {
    complex64 first;
    complex64 second;
};
ZeroPair band_zero_pair(Band band, double w0);

// Which member of a band-stop pair comes first in a list.
enum class PairOrder { upper_first, lower_first };

// `count` zeros of the band type laid out as lists give them: band-pass the first members in
// the first floor(count/2) places and the second members after them, band-stop the members
// alternating (order says which comes first), low-pass and high-pass all alike.
complex64_list band_zeros(Band band, size_t count, double w0, PairOrder order);

} // namespace respscope::filtermath
