// Digital IIR design on the filter math library: analog prototype, state space, band
// transformation, bilinear transform, then zeros-poles-gain, coefficients and sections.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace design {

enum class Family { butterworth, chebyshev1, chebyshev2 };
enum class Band { lowpass, highpass, bandpass, bandstop };

// A checked request (see main.cpp for the checks): order 1..20, edges in (0, 1) as fractions
// of the Nyquist frequency (one for low/high-pass, two increasing ones for band-pass/stop),
// ripple_db > 0 for Chebyshev type I, attenuation_db > 0 for type II.
struct Request {
    Family family = Family::butterworth;
    Band band = Band::lowpass;
    int order = 0;
    double edge1 = 0, edge2 = 0;
    double ripple_db = 0;
    double attenuation_db = 0;
};

// The designed filter in every form the tool writes.
struct Filter {
    std::vector<double> numerator, denominator;  // index k multiplies z^-k
    double gain = 0;
    std::vector<std::complex<double>> zeros, poles;
    std::vector<double> sos;  // 5 per section: b0 b1 b2 a1 a2 (a0 = 1)
};

// The names the libraries compare ("butterworth", "chebyshev-1", "chebyshev-2";
// "lowpass", "highpass", "bandpass", "bandstop").
const char *family_name(Family family);
const char *band_name(Band band);

// Runs the chain. Sections are computed only when with_sos is set. Never fails as such:
// the caller checks the result (finite values, poles inside the unit circle).
Filter design_filter(const Request &request, bool with_sos);

}  // namespace design
