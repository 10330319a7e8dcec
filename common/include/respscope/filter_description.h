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
// Second-order sections: five numbers per section, b0 b1 b2 a1 a2 (a0 = 1).
constexpr const char *kSections = "sos";
constexpr int kSectionNumbers = 5;
// The requirements a design was made for, as the design tool was given them: a dictionary of
// "pass" and "stop" (one or two edges each, fractions of Nyquist), "gpass" and "gstop" (dB).
// The object does not read it; vantro --measure takes it as the mask.
constexpr const char *kRequirements = "requirements";

} // namespace respscope::description
