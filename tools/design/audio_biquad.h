// Audio filters: the equaliser biquads a patch uses (bilinear transform with prewarping, a0
// normalised to 1), the second-order notch and peak, and the comb of order fs/f0.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace respscope::design {

enum class BiquadType {
    lowpass,
    highpass,
    bandpass,      // constant 0 dB peak
    bandpass_peak, // constant skirt gain: the peak gain is Q
    notch,
    allpass,
    peaking,
    lowshelf,
    highshelf,
};

// How the width of a biquad is given: a quality factor, a bandwidth in octaves (the
// band-passes, the notch and the peaking type) or a shelf slope in (0, 1].
enum class BiquadWidth { q, octaves, slope };

struct BiquadSpec {
    BiquadType type = BiquadType::peaking;
    double w0 = 0; // centre or corner frequency, radians per sample in (0, pi)
    BiquadWidth width = BiquadWidth::q;
    double width_value = 0; // Q, octaves or slope, > 0
    double gain_db = 0;     // peaking and shelves only
};

// One section, a0 = 1: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct Section {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// The names the tool reads ("lowpass", ..., "bandpass-peak", ..., "highshelf").
const char *biquad_type_name(BiquadType type);
// Every type, in the order above (the order the tool's messages and the page list them).
std::vector<BiquadType> biquad_types();
bool biquad_type_from_name(const std::string &name, BiquadType *type);
// Whether the type takes a gain (peaking and shelves), a bandwidth in octaves, a slope.
bool biquad_takes_gain(BiquadType type);
bool biquad_takes_octaves(BiquadType type);
bool biquad_takes_slope(BiquadType type);

// The section of spec. The caller has checked the ranges above.
Section audio_biquad(const BiquadSpec &spec);

// The second-order notch or peak whose -3 dB bandwidth is w0 / q (w0 in radians per sample).
Section second_order_notch(double w0, double q);
Section second_order_peak(double w0, double q);

// The comb of n teeth spaced 2 pi / n apart whose -3 dB width per tooth is (2 pi / n) / q:
// b0 + b_n z^-n over 1 + a_n z^-n. peak: peaks at the teeth, else notches; pass_zero: whether
// the response at DC is a peak (peak comb) or passes (notch comb).
struct Comb {
    int n = 0;
    double b0 = 0, bn = 0, an = 0;
};
Comb comb_filter(int n, double q, bool peak, bool pass_zero);
// The order of the comb at f0 for the rate fs (n = fs / f0), or 0 when fs is not a whole
// multiple of f0 within 1e-14 of fs.
int comb_order(double f0, double fs);

// The filter of a cascade in the tool's other forms: coefficients (the sections' product),
// zeros and poles (each section's roots) and gain (the product of the b0).
struct CascadeForms {
    std::vector<double> numerator, denominator;
    double gain = 1;
    std::vector<std::complex<double>> zeros, poles;
};
CascadeForms cascade_forms(const std::vector<Section> &sections);
// The comb's forms: its n zeros and n poles on circles, analytically.
CascadeForms comb_forms(const Comb &comb);

} // namespace respscope::design
