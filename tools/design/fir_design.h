// Linear-phase FIR design by the window method (ideal response as a sum of sincs, times a
// symmetric window, scaled to unit gain in the first passband) and Kaiser's order estimate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace respscope::design {

enum class FirWindow { boxcar, triang, hann, hamming, blackman, kaiser };

constexpr int64_t kMinTaps = 1;
constexpr int64_t kMaxTaps = 4095;
constexpr double kMaxBeta = 50.0; // Kaiser's shape parameter, 0 <= beta <= kMaxBeta
// Kaiser's order formula holds from this stopband attenuation (dB) on.
constexpr double kMinKaiserAttenuationDb = 8.0;

// sin(πx)/(πx), 1 at 0.
double sinc(double x);

// "boxcar", "triang", "hann", "hamming", "blackman" or "kaiser".
const char *fir_window_name(FirWindow window);
// Sets *window to the window called name and returns true; false (window untouched) for any
// other name.
bool fir_window_from_name(const std::string &name, FirWindow *window);
// True for the windows that are zero at both ends (hann, blackman): of two points they are
// zero at every tap.
bool fir_window_vanishes_at_ends(FirWindow window);

// The symmetric window of n points (w[i] = w[n-1-i], peak in the middle), as the reference
// designs define it; n = 1 gives {1}, n < 1 an empty vector. beta is read by kaiser only.
std::vector<double> symmetric_window(FirWindow window, int64_t n, double beta);

// A window-method design. cutoffs: one or two increasing edges in (0, 1), fractions of the
// Nyquist frequency; pass_zero: whether the band from 0 to the first edge passes. One edge:
// low-pass (pass_zero) or high-pass; two edges: band-stop (pass_zero) or band-pass.
struct FirParams {
    int64_t taps = 0;
    std::vector<double> cutoffs;
    bool pass_zero = true;
    FirWindow window = FirWindow::hamming;
    double beta = 0; // kaiser only
};

// "lowpass", "highpass", "bandpass" or "bandstop", from the edge count and pass_zero.
const char *fir_band_name(const FirParams &params);
// True when the response passes the Nyquist frequency (high-pass, band-stop): an even tap
// count has a zero there, so such designs need an odd count.
bool fir_passes_nyquist(const FirParams &params);

// The params.taps coefficients (index k multiplies z^-k): the ideal response's sincs centred on
// (taps - 1)/2, times the symmetric window, divided by their gain at 0 (low-pass, band-stop),
// at 1 (high-pass) or at the band's centre (band-pass). Expects checked parameters (taps in
// [kMinTaps, kMaxTaps], edges as above, beta in [0, kMaxBeta], the Nyquist parity kept, no
// window that is zero at every tap); the caller checks that the result is finite.
std::vector<double> fir_window_design(const FirParams &params);

// Kaiser's shape parameter for a stopband attenuation in dB.
double kaiser_beta(double attenuation_db);

// Kaiser's estimate for an attenuation >= kMinKaiserAttenuationDb and a transition width in
// (0, 1] (fraction of the Nyquist frequency): the tap count (a whole number, as a double so
// that a huge estimate stays representable) and beta.
struct KaiserOrder {
    double taps = 0;
    double beta = 0;
};
KaiserOrder kaiser_order(double attenuation_db, double width);

// The requirement form: passband and stopband edges in (0, 1) and the stopband attenuation
// (>= kMinKaiserAttenuationDb). Expects the edges checked: one of each and unequal (low-pass
// when pass < stop, else high-pass), or two increasing ones of each with the stopband around
// the passband (band-pass) or inside it (band-stop).
struct FirRequirement {
    std::vector<double> pass, stop;
    double attenuation_db = 0;
};

// A Kaiser design for a requirement: cutoffs at the middle of each transition band, taps and
// beta from kaiser_order over the narrowest transition, the tap count raised by one when it is
// even and the response passes the Nyquist frequency. An estimate above kMaxTaps leaves
// params.taps at kMaxTaps + 1 (the caller refuses such a design).
struct FirRequirementDesign {
    FirParams params;
    double width = 0;          // the narrowest transition
    double estimated_taps = 0; // kaiser_order's count, before the raise
    bool raised = false;       // one tap added for the Nyquist parity
};
FirRequirementDesign fir_from_requirement(const FirRequirement &requirement);

} // namespace respscope::design
