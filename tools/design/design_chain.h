// Digital IIR design on the filter math library: analog prototype, state space, band
// transformation, bilinear transform, then zeros-poles-gain, coefficients and sections.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace respscope::design {

// The families' ids; what each one is and reads: its record in families.h.
// The audio families (biquad and after) are single sections or combs from formulas, not the
// IIR chain: audio_cli.h.
enum class Family {
    butterworth,
    chebyshev1,
    chebyshev2,
    bessel,
    elliptic,
    fir,
    biquad,
    notch,
    peak,
    comb,
    eq
};
enum class Band { lowpass, highpass, bandpass, bandstop };
// Bessel normalisations: phase midpoint, unit group delay at DC, or -3 dB at the edge.
enum class BesselNorm { phase, delay, magnitude };

// A checked request (see design_cli.cpp for the checks): order 1..20, edges in (0, 1) as
// fractions of the Nyquist frequency (one for low/high-pass, two increasing ones for
// band-pass/stop), ripple_db > 0 for Chebyshev type I and elliptic, attenuation_db > 0 for
// type II and elliptic (above ripple_db for elliptic).
struct Request {
    Family family = Family::butterworth;
    Band band = Band::lowpass;
    int order = 0;
    double edge1 = 0, edge2 = 0;
    double ripple_db = 0;
    double attenuation_db = 0;
    BesselNorm norm = BesselNorm::phase;
};

// The designed filter in every form the tool writes.
struct Filter {
    std::vector<double> numerator, denominator; // index k multiplies z^-k
    double gain = 0;
    std::vector<std::complex<double>> zeros, poles;
    std::vector<double> sos; // 5 per section: b0 b1 b2 a1 a2 (a0 = 1)
};

// The names the tool reads and writes (the records' names in families.h; "phase", "delay",
// "mag").
const char *family_name(Family family);
const char *band_name(Band band);
const char *norm_name(BesselNorm norm);
bool two_edges(Band band);

// Edge F (fraction of Nyquist) prewarped for the bilinear transform at fs = 2: 4 tan(pi F / 2).
double prewarp(double edge);

// Runs the chain of an IIR family, every form included. Never fails as such: the caller checks
// the result (finite values, poles inside the unit circle).
Filter design_filter(const Request &request);

} // namespace respscope::design
