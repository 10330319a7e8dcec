// The band-zero rule (band_zeros.h).
#include "band_zeros.h"

#include <cmath>

namespace respscope::filtermath {

// The angle on the unit circle that s = 2 fs (z - 1)/(z + 1) assigns to the analog frequency w0
// when fs is 2; w0 = 4 gives pi/2.
double band_angle(double w0) {
    return 2.0 * std::atan2(w0, 4.0);
}

ZeroPair band_zero_pair(Band band, double w0) {
    const complex64 plus_one(1.0, 0.0);
    const complex64 minus_one(-1.0, 0.0);
    switch (band) {
    case Band::highpass:
        return {plus_one, plus_one};
    case Band::bandpass:
        return {plus_one, minus_one};
    case Band::bandstop: {
        const double w = band_angle(w0);
        const double c = std::cos(w);
        const double s = std::sin(w);
        return {complex64(c, s), complex64(c, -s)};
    }
    case Band::lowpass:
        break;
    }
    return {minus_one, minus_one};
}

complex64_list band_zeros(Band band, size_t count, double w0, PairOrder order) {
    const ZeroPair pair = band_zero_pair(band, w0);
    // Low-pass and high-pass pairs hold the same zero twice, so this fill already completes them.
    complex64_list zeros(count, pair.first);
    if (band == Band::bandpass) {
        // An odd count gives the extra zero to the second half: count 5 yields two at +1 and three
        // at -1.
        for (size_t k = count / 2; k < count; ++k)
            zeros[k] = pair.second;
    } else if (band == Band::bandstop) {
        const complex64 even = order == PairOrder::upper_first ? pair.first : pair.second;
        const complex64 odd = order == PairOrder::upper_first ? pair.second : pair.first;
        // Neighbours are conjugates; an odd count leaves the last zero without its partner.
        for (size_t k = 0; k < count; ++k)
            zeros[k] = k % 2 == 0 ? even : odd;
    }
    return zeros;
}

} // namespace respscope::filtermath
