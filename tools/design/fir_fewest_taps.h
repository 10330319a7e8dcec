// The fewest taps of an equiripple design that meets a passband ripple and a stopband level,
// checked on a dense grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fir_remez.h"

namespace respscope::design {

// Passband and stopband edges as for the Kaiser requirement (FirRequirement: one of each for
// low-pass and high-pass, two of each for band-pass and band-stop, checked), the peak-to-peak
// passband ripple gpass = 20·log10((1 + δp)/(1 - δp)) and the stopband level gstop =
// -20·log10(δs), both in dB and > 0.
struct EquirippleRequirement {
    std::vector<double> pass, stop;
    double gpass_db = 0, gstop_db = 0;
    int grid_density = kDefaultGridDensity;
};

struct EquirippleRequirementDesign {
    enum class Status { designed, too_many_taps };
    Status status = Status::too_many_taps;
    std::string band;               // "lowpass", "highpass", "bandpass" or "bandstop"
    double estimated_taps = 0;      // the formula's count (what a refusal for too many quotes)
    int designs = 0;                // equiripple designs the search made
    RemezSpec spec;                 // the bands, desired gains (1 pass, 0 stop) and weights
    RemezResult result;             // the design of the fewest taps
    std::vector<double> deviations; // per band of spec, on the dense grid
    double pass_margin_db = 0;      // gpass less the ripple of the passband deviation
    double stop_margin_db = 0;      // the stopband's level below 0 dB less gstop
};

// δp and δs of the two levels.
double passband_deviation(double gpass_db);
double stopband_deviation(double gstop_db);

// Searches from the estimate: the least count (odd only where the passband reaches Nyquist)
// whose converged equiripple design, weighted 1 in the passbands and δp/δs in the stopbands,
// has |A - 1| <= δp in every passband and |A| <= δs in every stopband on the dense grid; the two
// counts below it (one of each parity where both are allowed) fail. Estimates or counts beyond
// kMaxTaps give too_many_taps.
EquirippleRequirementDesign fewest_taps(const EquirippleRequirement &requirement);

} // namespace respscope::design
