// The Parks–McClellan design: a coarse run to place the trial, the exchange on the design grid,
// the taps from the cosine coefficients and their check on the grid; the linear-phase amplitude
// and the dense check grid the designs are judged on.
#include "fir_remez.h"

#include <algorithm>
#include <cmath>

#include "fir_remez_exchange.h"
#include "fir_remez_grid.h"
#include "fir_remez_polynomial.h"
#include "respscope/constants.h"

namespace respscope::design {
namespace {

using remez::antisymmetric;
using remez::CosineSeries;
using remez::Grid;
using remez::Interpolant;
using remez::kWideBlock;
using remez::WideBlock;

// The exchange stops early once its largest error is within this fraction of the deviation.
constexpr double kExchangeSettledRel = 1e-12;
// Check grid points per tap and unit of frequency (1 = Nyquist): the design grid has about 8.
constexpr double kDenseStepsPerTap = 32;
// The first run's grid is this many times coarser, if its density stays at least
// kCoarsestDensity.
constexpr int kCoarsening = 2;
constexpr int kCoarsestDensity = 4;
// The coarse run stops once its largest error is within this fraction of its deviation: the
// design grid's optimum lies about that far away anyway.
constexpr double kCoarseSettledRel = 1e-2;
// Errors below this (times the largest desired gain) count as an exact fit.
constexpr double kExactFitAbs = 1e-13;

// The taps from P's cosine coefficients α (P(cos ω) = Σ α_m cos mω).
std::vector<double> taps_from_cosines(const std::vector<double> &alpha, int64_t taps,
                                      bool negative) {
    const size_t n = alpha.size();
    const auto a = [&](size_t m) { return m < n ? alpha[m] : 0.0; };
    std::vector<double> h(static_cast<size_t>(taps), 0.0);
    const bool odd = taps % 2 == 1;
    if (!negative && odd) {
        const size_t c = n - 1;
        h[c] = a(0);
        for (size_t m = 1; m < n; ++m)
            h[c - m] = h[c + m] = 0.5 * a(m);
        return h;
    }
    // A = Σ_{k=1..n} b_k cos((k - ½)ω), sin(kω) or sin((k - ½)ω): the products of Q with the
    // cosines, regrouped.
    std::vector<double> b(n + 1, 0.0);
    for (size_t k = 1; k <= n; ++k) {
        if (!negative)
            b[k] = 0.5 * (a(k - 1) + a(k));
        else if (odd)
            b[k] = 0.5 * (a(k - 1) - a(k + 1));
        else
            b[k] = 0.5 * (a(k - 1) - a(k));
    }
    b[1] += 0.5 * a(0);
    if (odd) {
        const size_t c = n; // antisymmetric, odd: zero in the middle
        for (size_t k = 1; k <= n; ++k) {
            h[c - k] = 0.5 * b[k];
            h[c + k] = -h[c - k];
        }
        return h;
    }
    for (size_t k = 1; k <= n; ++k) {
        h[n - k] = 0.5 * b[k];
        h[n - 1 + k] = negative ? -h[n - k] : h[n - k];
    }
    return h;
}

// A at each ω of w (radians per sample) from the first half of the taps and the middle one:
// S = Σ_{i < N/2} h_i e^{-jωi} by Horner's rule, turned by e^{jωc} (c the centre), gives
// A = 2 Re(S e^{jωc}) + h_c for symmetric taps and 2 Im(S e^{jωc}) for antisymmetric ones. The
// points run side by side in the inner loop; the complex products are written out.
std::vector<double> amplitudes(const std::vector<double> &h, bool negative,
                               const std::vector<double> &w) {
    const size_t points = w.size(), half = h.size() / 2;
    const double middle = h.size() % 2 == 1 && !negative ? h[half] : 0.0;
    const double centre = 0.5 * static_cast<double>(h.size() > 0 ? h.size() - 1 : 0);
    std::vector<double> a(points);
    for (size_t block = 0; block < points; block += kWideBlock) {
        const size_t count = std::min(kWideBlock, points - block);
        WideBlock zr = {}, zi = {}, real = {}, imag = {};
        for (size_t i = 0; i < count; ++i) {
            zr[i] = std::cos(w[block + i]);
            zi[i] = -std::sin(w[block + i]);
        }
        for (size_t k = half; k-- > 0;) {
            const WideBlock r = (real * zr + h[k]) - imag * zi;
            imag = real * zi + imag * zr;
            real = r;
        }
        for (size_t i = 0; i < count; ++i) {
            const double turn = w[block + i] * centre;
            const double cr = std::cos(turn), ci = std::sin(turn);
            a[block + i] = negative ? 2.0 * (real[i] * ci + imag[i] * cr)
                                    : 2.0 * (real[i] * cr - imag[i] * ci) + middle;
        }
    }
    return a;
}

// The trial to start the design grid's exchange from: the last trial of a first run on a
// coarser grid, which puts it near the optimum so that few iterations remain on the design
// grid (the optimum is the design grid's whatever the start); the uniform one where the coarse
// grid is too coarse or its run overflows. Adds the coarse run's iterations to *iterations.
std::vector<size_t> starting_trial(const RemezSpec &spec, const Grid &g, int64_t terms,
                                   const CosineSeries &series, double exact_fit, int *iterations) {
    const size_t wanted = static_cast<size_t>(terms) + 1;
    std::vector<size_t> extremals;
    RemezSpec coarse_spec = spec;
    coarse_spec.grid_density = spec.grid_density / kCoarsening;
    if (coarse_spec.grid_density >= kCoarsestDensity) {
        const Grid coarse = remez::make_grid(coarse_spec, terms);
        if (coarse.f.size() >= wanted) {
            std::vector<size_t> trial = remez::uniform_trial(coarse.f.size(), wanted);
            bool finite = true;
            remez::run_exchange(coarse, series, exact_fit, kCoarseSettledRel, &trial, iterations,
                                &finite);
            if (finite)
                extremals = remez::nearest_points(g, coarse, trial);
        }
    }
    if (extremals.empty())
        extremals = remez::uniform_trial(g.f.size(), wanted);
    return extremals;
}

// The coefficients' own weighted error on the grid, and the deviation per band, decide
// convergence.
void check_on_grid(const Grid &g, bool negative, double exact_fit, RemezResult *result) {
    const size_t points = g.f.size();
    std::vector<double> w(points);
    for (size_t i = 0; i < points; ++i)
        w[i] = kTwoPi * g.f[i];
    const std::vector<double> a = amplitudes(result->coefficients, negative, w);
    for (size_t i = 0; i < points; ++i) {
        const double miss = std::fabs(g.desired[i] - a[i]);
        result->grid_error = std::max(result->grid_error, g.weight[i] * miss);
        double &band = result->band_deviations[g.band_of[i]];
        band = std::max(band, miss);
    }
    const bool finite = std::isfinite(result->grid_error) &&
                        std::all_of(result->coefficients.begin(), result->coefficients.end(),
                                    [](double v) { return std::isfinite(v); });
    result->converged = finite && (std::fabs(result->grid_error - result->deviation) <=
                                       kRemezConvergedRel * result->deviation ||
                                   result->grid_error <= exact_fit);
}

} // namespace

std::vector<double> linear_phase_amplitudes(const std::vector<double> &coefficients, bool negative,
                                            const std::vector<double> &f) {
    std::vector<double> w(f.size());
    for (size_t i = 0; i < f.size(); ++i)
        w[i] = kPi * f[i];
    return amplitudes(coefficients, negative, w);
}

std::vector<double> dense_band_grid(double f1, double f2, int64_t taps) {
    const double steps = std::ceil(kDenseStepsPerTap * static_cast<double>(taps) * (f2 - f1));
    const size_t count = static_cast<size_t>(std::max(1.0, steps)) + 1;
    std::vector<double> f(count);
    for (size_t i = 0; i < count; ++i)
        f[i] = f1 + (f2 - f1) * static_cast<double>(i) / static_cast<double>(count - 1);
    f.back() = f2;
    return f;
}

std::vector<double> remez_dense_deviations(const RemezSpec &spec,
                                           const std::vector<double> &coefficients) {
    const size_t bands = spec.desired.size();
    std::vector<double> deviations(bands, 0.0);
    for (size_t b = 0; b < bands && 2 * b + 1 < spec.bands.size(); ++b) {
        const std::vector<double> f =
            dense_band_grid(spec.bands[2 * b], spec.bands[2 * b + 1], spec.taps);
        const std::vector<double> a =
            linear_phase_amplitudes(coefficients, antisymmetric(spec.type), f);
        for (size_t i = 0; i < f.size(); ++i)
            deviations[b] = std::max(deviations[b], std::fabs(remez_desired(spec, b, f[i]) - a[i]));
    }
    return deviations;
}

double remez_desired(const RemezSpec &spec, size_t band, double f) {
    return remez::desired_at(spec, band, 0.5 * f);
}

double remez_weight(const RemezSpec &spec, size_t band, double f) {
    return remez::weight_at(spec, band, 0.5 * f);
}

RemezResult remez_design(const RemezSpec &spec) {
    RemezResult result;
    const bool negative = antisymmetric(spec.type);
    const size_t bands = spec.desired.size();
    if (spec.taps < 1 || spec.grid_density < 1 || bands == 0 || spec.bands.size() != 2 * bands ||
        spec.weight.size() != bands)
        return result;
    const int64_t terms = remez::cosine_terms(spec.taps, negative);
    if (terms < 1)
        return result;
    const Grid g = remez::make_grid(spec, terms);
    const size_t points = g.f.size();
    const size_t wanted = static_cast<size_t>(terms) + 1;
    result.grid_points = points;
    result.needed_points = wanted;
    if (points < wanted)
        return result;

    double largest_desired = 0;
    for (double d : g.desired)
        largest_desired = std::max(largest_desired, std::fabs(d));
    const double exact_fit = kExactFitAbs * std::max(1.0, largest_desired);
    const CosineSeries series(static_cast<size_t>(terms));

    std::vector<size_t> extremals =
        starting_trial(spec, g, terms, series, exact_fit, &result.iterations);
    bool overflow_free = true;
    const Interpolant p = remez::run_exchange(g, series, exact_fit, kExchangeSettledRel, &extremals,
                                              &result.iterations, &overflow_free);
    if (!overflow_free)
        return result;
    result.deviation = std::fabs(p.deviation());

    const std::vector<double> alpha = series.coefficients(p);
    result.coefficients = taps_from_cosines(alpha, spec.taps, negative);
    result.band_deviations.assign(bands, 0.0);
    check_on_grid(g, negative, exact_fit, &result);
    return result;
}

} // namespace respscope::design
