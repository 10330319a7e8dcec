// Equiripple linear-phase FIR design: the Parks–McClellan exchange on a dense frequency grid,
// with the four symmetry cases (odd or even taps, symmetric or antisymmetric), and the
// amplitude of a linear-phase filter for checking designs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace respscope::design {

// bandpass: symmetric taps, one constant desired gain per band. differentiator: antisymmetric,
// a desired value D is the gain D·f (f in cycles per sample, so D/2 at the Nyquist frequency),
// weighted by 1/f where D >= 1e-4. hilbert: antisymmetric, constant desired gains.
enum class RemezType { bandpass, differentiator, hilbert };

constexpr int kDefaultGridDensity = 16;
// The exchange gives up after this many iterations (designs that need more are not written).
constexpr int kMaxRemezIterations = 250;
// Converged: the largest weighted error on the design grid equals the final deviation to this
// fraction.
constexpr double kRemezConvergedRel = 1e-6;

struct RemezSpec {
    int64_t taps = 0;
    std::vector<double> bands;   // edges in pairs, fractions of the Nyquist frequency in [0, 1]
    std::vector<double> desired; // one per band
    std::vector<double> weight;  // one per band, > 0
    RemezType type = RemezType::bandpass;
    int grid_density = kDefaultGridDensity;
};

struct RemezResult {
    bool converged = false;
    int iterations = 0;
    double deviation = 0;  // the exchange's final weighted deviation
    double grid_error = 0; // largest weighted error of the coefficients on the design grid
    std::vector<double> coefficients;    // spec.taps of them; empty when the grid is too coarse
    std::vector<double> band_deviations; // per band: largest |desired - amplitude| on its grid
    size_t grid_points = 0;              // of the design grid
    size_t needed_points = 0; // L + 1: fewer grid points leave the exchange nothing to do
};

// The design on scipy's grid: spacing 0.5/(grid_density·L) cycles per sample (L the number of
// cosine terms), each band's edges on it, f = 0 left out of antisymmetric designs and the last
// point left out where the symmetry forces a zero at the Nyquist frequency. Expects checked
// values (taps in [1, 4095], increasing edges, counts matching, positive weights); never throws
// for others, but returns converged = false.
RemezResult remez_design(const RemezSpec &spec);

// The real amplitude A of linear-phase coefficients at each f (fraction of the Nyquist
// frequency): H = e^{-jπf(N-1)/2}·A for symmetric taps, j·e^{-jπf(N-1)/2}·A for antisymmetric
// ones. Reads the first half of the taps and the middle one: the others mirror them exactly.
std::vector<double> linear_phase_amplitudes(const std::vector<double> &coefficients,
                                            bool antisymmetric, const std::vector<double> &f);

// The check grid of a band from f1 to f2 for a filter of `taps` taps: both edges and equal
// steps, four times as fine as the design grid at the default density.
std::vector<double> dense_band_grid(double f1, double f2, int64_t taps);

// Per band of spec: the largest |desired - amplitude| of the coefficients on the dense grid.
std::vector<double> remez_dense_deviations(const RemezSpec &spec,
                                           const std::vector<double> &coefficients);

// The desired gain and the weight of band b at f (fraction of Nyquist), as the design uses them.
double remez_desired(const RemezSpec &spec, size_t band, double f);
double remez_weight(const RemezSpec &spec, size_t band, double f);

} // namespace respscope::design
