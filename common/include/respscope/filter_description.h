// Keys and values of the filter description dictionary that the design object publishes and
// the respscope object reads; one spelling for the object, the design tool and the benchmarks.
#pragma once

namespace respscope::description {

constexpr const char *kSchema = "schema";
constexpr const char *kSchemaName = "tapsmith"; // the only accepted value of kSchema
constexpr const char *kResponse = "response";   // family: "butterworth", "chebyshev-1", ...
constexpr const char *kTopology = "topology";   // band type: "lowpass", "highpass", ...
constexpr const char *kRipple = "ripple";
constexpr const char *kOrder = "order";
// Coefficient form: index k multiplies z^-k.
constexpr const char *kNumerator = "numerator";
constexpr const char *kDenominator = "denominator";
// Zeros-poles-gain form: interleaved (re, im) doubles.
constexpr const char *kGain = "gain";
constexpr const char *kZeros = "zeroes";
constexpr const char *kPoles = "poles";
// FIR designs: the tap count, the window's name and Kaiser's beta (kaiser windows only).
constexpr const char *kTaps = "taps";
constexpr const char *kWindow = "window";
constexpr const char *kBeta = "beta";
// Optimal FIR designs: the method ("remez", "firls", "firwin2"), the largest error of each band
// and, for a design from a requirement, the margins in dB by which it meets the two levels.
constexpr const char *kMethod = "method";
constexpr const char *kDeviations = "deviations";
constexpr const char *kMarginsDb = "margins_db";
// Second-order sections: five numbers per section, b0 b1 b2 a1 a2 (a0 = 1).
constexpr const char *kSections = "sos";
constexpr int kSectionNumbers = 5;
// Written by the design tool, not read by the object: the sampling rate in Hz that the
// frequencies were given at (--fs), and a parametric equaliser's bands as "TYPE:FREQ:Q[:GAIN_DB]"
// strings, so that the description can be edited and designed again.
constexpr const char *kRate = "fs";
constexpr const char *kBands = "bands";
// The requirements a design was made for, as the design tool was given them: a dictionary of
// "pass" and "stop" (one or two edges each, fractions of Nyquist), "gpass" and "gstop" (dB).
// The object does not read it; vantro --measure takes it as the mask.
constexpr const char *kRequirements = "requirements";

} // namespace respscope::description
