// Digital numerators (numerators.h).
#include "numerators.h"

#include <cmath>

#include "band_zeros.h"
#include "poly.h"
#include "respscope/constants.h"
#include "tzero.h"

namespace respscope::filtermath {

namespace {

// sum_k a_k b_k in increasing k from 0.0.
double dot(const std::vector<double> &a, const std::vector<double> &b) {
    double sum = 0.0;
    for (size_t k = 0; k < a.size(); ++k) {
        sum += a[k] * b[k];
    }
    return sum;
}

// The angle at which the numerator's real part is matched: 0 (z = 1), pi for high-pass, the
// band angle for band-pass.
double reference_angle(Band band, double w0) {
    switch (band) {
    case Band::highpass:
        return kPi;
    case Band::bandpass:
        return band_angle(w0);
    case Band::lowpass:
    case Band::bandstop:
        break;
    }
    return 0.0;
}

} // namespace

size_t fixed_zero_length(Band band, int32_t N) {
    const size_t order = N > 0 ? static_cast<size_t>(N) : 0;
    const bool doubled = band == Band::bandpass || band == Band::bandstop;
    return (doubled ? 2 * order : order) + 1;
}

std::vector<double> fixed_zero_numerator(Band band, int32_t N, const std::vector<double> &den,
                                         double w0, double scale) {
    const size_t M = fixed_zero_length(band, N);
    const complex64_list b = expand_roots(band_zeros(band, M - 1, w0, PairOrder::lower_first));
    const double w = reference_angle(band, w0);
    std::vector<double> kernel(M); // Re e^(-i w k): real parts at z = e^(i w)
    std::vector<double> raw(M);
    for (size_t k = 0; k < M; ++k) {
        kernel[k] = std::cos(w * static_cast<double>(static_cast<int32_t>(k)));
        raw[k] = b[k].real();
    }
    const double g = dot(kernel, den) / dot(kernel, raw);
    std::vector<double> out(M);
    for (size_t k = 0; k < M; ++k) {
        out[k] = (raw[k] * scale) * g;
    }
    return out;
}

double chebyshev1_scale(int32_t N, double rp) {
    return N <= 0 || N % 2 == 0 ? std::pow(10.0, rp / -20.0) : 1.0;
}

std::vector<double> transmission_zero_numerator(const StateSpace &system) {
    const int32_t n = system.states();
    if (n == 0) {
        return {};
    }
    const TransmissionZeros zeros = transmission_zeros(system, true);
    // A strictly proper system has fewer than n finite zeros: its monic zero polynomial is
    // shorter, and the leading zeros keep numerator and denominator aligned (index k with
    // z^-k, or with s^(n-k)).
    const int64_t M = zeros.zeros.empty() ? 0 : int64_t{n} + 1;
    const int64_t pad = M - static_cast<int64_t>(zeros.zeros.size());
    std::vector<double> out(static_cast<size_t>(M));
    for (int64_t j = 0; j < M; ++j) {
        out[static_cast<size_t>(j)] =
            j < pad ? 0.0 : zeros.zeros[static_cast<size_t>(j - pad)].real() * zeros.gain;
    }
    return out;
}

} // namespace respscope::filtermath
