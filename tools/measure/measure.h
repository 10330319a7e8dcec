// The figures a designer reads off a filter: gains at DC and Nyquist, the peak, the -3 dB
// edges, pole radius, stability, minimum and linear phase, group delay, step figures and a
// requirement mask's losses. Computed from the filter itself on a grid refined where it matters
// (near the angles of poles and zeros, at extremes, at crossings), not from a view's points.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace respscope::measure {

using Complex = std::complex<double>;

// One form of a filter, as the object reads it.
struct Form {
    enum class Kind { coefficients, zpk, sections };
    Kind kind = Kind::coefficients;
    std::vector<double> numerator, denominator; // coefficients: index k multiplies z^-k
    double gain = 1;                            // zpk: H(z) = gain Π(z - q) / Π(z - p)
    std::vector<Complex> zeros, poles;
    std::vector<double> sections; // five per section: b0 b1 b2 a1 a2
};

// The response of a form at w (radians per sample) and its analytic group delay -dφ/dω.
Complex response_at(const Form &form, double w);
double group_delay_at(const Form &form, double w);

// A requirement mask: pass and stop edges (one or two each, fractions of Nyquist in (0, 1)),
// the passband loss allowed and the stopband attenuation asked, in dB.
struct Mask {
    std::vector<double> pass, stop;
    double gpass_db = 0, gstop_db = 0;
};
// Why the mask is not well formed (edges outside (0, 1), not increasing, not a band layout,
// gstop not above gpass, ...), or empty.
std::string mask_problem(const Mask &mask);

// The bands of a well-formed mask in fractions of Nyquist, in increasing order: where the
// magnitude must stay above -gpass dB and where below -gstop dB (a low-pass layout, say, has
// the passband [0, pass] and the stopband [stop, 1]).
struct Band {
    double low = 0, high = 1;
};
struct MaskBands {
    std::vector<Band> pass, stop;
};
MaskBands mask_bands(const Mask &mask);

struct Range {
    double min = 0, max = 0, mean = 0;
};

struct StepFigures {
    double final_value = 0;
    double overshoot_percent = 0;
    long rise_time = 0;     // samples
    long settling_time = 0; // samples
};

struct Figures {
    double dc_gain_db = 0, nyquist_gain_db = 0, peak_gain_db = 0;
    double peak_frequency = 0;     // fraction of Nyquist
    std::vector<double> edges_3db; // fractions of Nyquist
    double max_pole_radius = 0;
    bool stable = true, minimum_phase = true, linear_phase = false;
    std::optional<double> group_delay_dc;         // samples; none where H(0) = 0
    std::optional<Range> group_delay_passband;    // samples
    std::optional<StepFigures> step;              // none: unstable, H(0) ~ 0, or not settled
    std::optional<double> worst_passband_loss_db; // with a mask
    std::optional<double> min_stopband_attenuation_db;
    std::optional<bool> meets;
};

// The steps the step figures run at the most, and how long the 2 % band must hold at the end
// for the response to count as settled.
constexpr long kStepSamples = 1L << 20;
constexpr long kSettledTail = 1L << 17;

// The figures: the frequency ones from `frequency`, the poles, zeros and step from `time` (the
// forms the object's frequency and time views use). `time` is a coefficient or sections form.
Figures measure(const Form &frequency, const Form &time, const std::vector<Complex> &time_zeros,
                const std::vector<Complex> &time_poles, const std::optional<Mask> &mask);

} // namespace respscope::measure

namespace respscope::measure {

// One figure as text: the name, value and unit as a name,value,unit table prints them, and the
// value as a JSON line prints it (vantro's writers make these from report.h's rows; the plot
// shows them without reading JSON).
struct TextRow {
    std::string name, value, unit, json;
};

// Reads "pass=WP[,WP2]:stop=WS[,WS2]:gpass=DB:gstop=DB" (fields in any order, each once);
// with fs > 0 the edges are in Hz and are turned into fractions of Nyquist. Sets *problem to
// one line and returns nothing when the text or the mask is not well formed.
std::optional<Mask> parse_mask(const std::string &text, double fs, std::string *problem);

} // namespace respscope::measure
