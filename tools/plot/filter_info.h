// What a plotted filter is known to be (the forms its description holds), and the title
// made from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace respscope::plot {

// The filter one series shows, as far as it is known. Coefficient arrays multiply z^-k at
// index k; zeros and poles are interleaved (re, im) doubles; sections hold five numbers each,
// b0 b1 b2 a1 a2 with a0 = 1.
struct FilterInfo {
    std::string family;        // as the description spells it: "butterworth", "chebyshev-1", ...
    std::string band;          // "lowpass", "highpass", "bandpass", "bandstop", ...
    std::optional<long> order; // the description's own order entry, when it has one
    bool has_coefficients = false; // both arrays given
    std::vector<double> numerator, denominator;
    bool has_zpk = false; // gain, zeros and poles all given
    double gain = 0;
    std::vector<double> zeros, poles;
    bool has_sections = false;
    std::vector<double> sections;
    bool from_list = false; // a "list b0 b1 b2 a1 a2" message: the coefficients hold it
};

// Number of poles of the filter, in the form the object reads first: the sections when given,
// else the zeros-poles-gain form (one per pole pair of numbers), else the coefficients (the
// degree in z of the rational function, poles at the origin included); -1 when no form is given.
long pole_count(const FilterInfo &filter);

// A title from what the filter says: for a list, "biquad b0 b1 b2 a1 a2 = …" with its five
// numbers; otherwise family, band type, order (the description's design order, else the pole
// count), the poles when they differ from it and the forms the object evaluates as far as they
// are known, e.g. "Chebyshev type I band-pass, order 4 (8 poles; zeros, poles, gain)", its
// first letter capitalised.
// Empty when nothing is known.
std::string describe(const FilterInfo &filter);

} // namespace respscope::plot
