// Automatic value ranges of the panels: the decibel floor, the passband, the settled time
// span and the robust delay range. Each takes the lists of every series of one panel.
#pragma once

#include <cstddef>
#include <vector>

namespace respscope::plot {

using Lists = std::vector<const std::vector<double> *>;

// Decibel axis: from the largest finite value down to the 1st percentile of the finite values
// less kDecibelMargin, but at most kDecibelMaxSpan below the top. With no finite value,
// found is false.
constexpr double kDecibelMargin = 10.0;
constexpr double kDecibelMaxSpan = 200.0;
struct DecibelRange {
    bool found = false;
    double lo = 0, hi = 0;
    bool capped = false; // the floor was cut at kDecibelMaxSpan below the top
};
DecibelRange decibel_range(const Lists &decibels);

// Passband: the grid points within kPassbandDepth dB of each list's own peak. A response has
// one when these make at least kPassbandShare of its points (and at least three); a narrow
// resonance does not. first/last: the outermost such indices over all lists; peak_lo and
// peak_hi: the lowest and highest of the lists' peaks.
constexpr double kPassbandDepth = 3.0;
constexpr double kPassbandShare = 0.02;
struct Passband {
    bool found = false;
    size_t first = 0, last = 0;
    double peak_lo = 0, peak_hi = 0;
};
Passband find_passband(const Lists &decibels);

// Samples to show of time responses: one past the last sample farther than kSettledFraction
// of the list's peak magnitude from its final value, plus kSpanMargin of that (at least
// kSpanMinimum samples, at most the longest list). A list whose final value is not finite
// has not settled: its whole length counts.
constexpr double kSettledFraction = 1e-4;
constexpr double kSpanMargin = 0.15;
constexpr size_t kSpanMinimum = 32;
size_t settled_span(const Lists &responses);
// The same span, and whether every response settled before the last sample: false when the
// unsettled part with its margin reaches beyond the longest list (or a final value is not
// finite), so that the span is the whole length without showing the response at rest.
struct Settling {
    size_t span = 0;
    bool settled = true;
};
Settling settling(const Lists &responses);

// Robust range of delays: the extent of the values inside Tukey's far fences (quartiles ±
// kFenceWidth interquartile ranges), so that isolated spikes fall outside, widened to at
// least kMinimumDelaySpan around its middle so that a flat delay is drawn flat. Where
// magnitudes[k] is given (and as long as delays[k]), points whose magnitude lies within
// kNoiseFloorMargin dB of that list's smallest one do not count, unless they are within
// kTrustedDepth dB of its peak: at the floor of rounding noise the phase is noise too, and
// so are the delays taken from it (the test filter's group delay swings by hundreds there).
constexpr double kFenceWidth = 3.0;
constexpr double kMinimumDelaySpan = 2.0;
constexpr double kNoiseFloorMargin = 60.0;
constexpr double kTrustedDepth = 120.0;
struct RobustRange {
    bool found = false;
    double lo = 0, hi = 0;
    bool clips = false; // some finite values lie outside
};
RobustRange robust_range(const Lists &delays, const Lists &magnitudes = {});

// Delay axis: every finite delay at a frequency where that list's magnitude (linear, as long
// as the delays) lies within kDelayBandDepth dB of its peak, so that no passband is clipped;
// widened to at least kMinimumDelaySpan around its middle. Lists without a magnitude count by
// their robust range. clips: some finite delays lie outside.
constexpr double kDelayBandDepth = 20.0;
RobustRange delay_range(const Lists &delays, const Lists &magnitudes);

// The p-quantile (0 ≤ p ≤ 1) of sorted finite values by linear interpolation; 0 when empty.
double quantile(const std::vector<double> &sorted, double p);

} // namespace respscope::plot
