// Frequency sampling: the interpolated gains G_m on m/(M - 1) of Nyquist, m = 0 ... M - 1, times
// e^{-jπ m (taps - 1)/(2(M - 1))}, are the half spectrum of a real sequence of 2(M - 1) points
// whose first taps values are the filter before the window.
#include "fir_firwin2.h"

#include <cmath>

#include "respscope/constants.h"

namespace respscope::design {
namespace {

// Linear interpolation as the reference does it: the segment [xp_j, xp_j+1) holding x, the
// last point's value at and beyond it, a breakpoint's own value on it.
double interpolate(const std::vector<double> &xp, const std::vector<double> &fp, double x) {
    const size_t n = xp.size();
    if (x >= xp[n - 1])
        return fp[n - 1];
    if (x <= xp[0])
        return fp[0];
    size_t j = 0;
    while (j + 1 < n && xp[j + 1] <= x)
        ++j;
    if (xp[j] == x)
        return fp[j];
    const double slope = (fp[j + 1] - fp[j]) / (xp[j + 1] - xp[j]);
    return slope * (x - xp[j]) + fp[j];
}

} // namespace

int64_t firwin2_grid_points(int64_t taps) {
    const double exponent = std::ceil(std::log(static_cast<double>(taps)) / std::log(2.0));
    return 1 + (int64_t{1} << static_cast<int>(exponent));
}

std::vector<double> firwin2_design(const Firwin2Spec &spec) {
    const int64_t taps = spec.taps;
    if (taps < 1 || spec.freq.size() < 2 || spec.freq.size() != spec.gains.size())
        return {};
    std::vector<double> freq = spec.freq;
    for (size_t k = 0; k + 1 < freq.size(); ++k)
        if (freq[k] == freq[k + 1]) {
            freq[k] = freq[k] - kEpsilon;
            freq[k + 1] = freq[k + 1] + kEpsilon;
        }

    const int64_t points = firwin2_grid_points(taps);
    const double step = 1.0 / static_cast<double>(points - 1);
    const size_t count = static_cast<size_t>(points);
    std::vector<double> real(count), imag(count);
    const double delay = -static_cast<double>(taps - 1) / 2.0;
    for (size_t m = 0; m < count; ++m) {
        const double x = m + 1 == count ? 1.0 : static_cast<double>(m) * step;
        const double gain = interpolate(freq, spec.gains, x);
        const double turn = delay * kPi * x;
        double re = std::cos(turn), im = std::sin(turn);
        if (spec.antisymmetric) {
            const double swap = re;
            re = -im;
            im = swap;
        }
        real[m] = gain * re;
        imag[m] = gain * im;
    }

    // The inverse real transform of 2(M - 1) points: the imaginary parts at 0 and at Nyquist
    // drop out, as a real sequence cannot hold them.
    const size_t length = 2 * (count - 1);
    const std::vector<double> window = symmetric_window(spec.window, taps, spec.beta);
    std::vector<double> h(static_cast<size_t>(taps));
    for (size_t k = 0; k < h.size(); ++k) {
        double sum = real[0];
        sum += (k % 2 == 0 ? 1.0 : -1.0) * real[count - 1];
        for (size_t m = 1; m + 1 < count; ++m) {
            const size_t at = (m * k) % length;
            const double angle = kTwoPi * static_cast<double>(at) / static_cast<double>(length);
            sum += 2.0 * (real[m] * std::cos(angle) - imag[m] * std::sin(angle));
        }
        h[k] = sum / static_cast<double>(length) * window[k];
    }
    if (spec.antisymmetric && taps % 2 == 1)
        h[h.size() / 2] = 0.0;
    return h;
}

} // namespace respscope::design
