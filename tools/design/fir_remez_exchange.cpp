// The exchange: the trial set that follows from the errors, and the iterations on one grid.
#include "fir_remez_exchange.h"

#include <algorithm>
#include <cmath>

#include "fir_remez.h"
#include "respscope/constants.h"

namespace respscope::design::remez {
namespace {

// The cosine series evaluates the error when its rounding stays below this part of the
// deviation.
// The exchange needs the errors only to find their extrema: a part in 10^4 of the deviation
// leaves the extrema where they are but for near-ties, which cost nothing.
constexpr double kSeriesRoundingRel = 1e-4;

struct Peak {
    size_t index;
    double error;
};

// The local extrema of the error that reach the deviation, band by band, a run of one sign
// kept as its largest. The trial points count with the errors they have in exact arithmetic,
// ±δ in turn: with them the candidates alternate at least as often as the trial did, whatever
// the rounding of small errors.
std::vector<Peak> alternating_peaks(const Grid &g, const std::vector<double> &error,
                                    double deviation, const std::vector<size_t> &extremals) {
    std::vector<double> trial_error(error.size(), 0.0);
    std::vector<bool> trial(error.size(), false);
    for (size_t j = 0; j < extremals.size(); ++j) {
        trial[extremals[j]] = true;
        trial_error[extremals[j]] = j % 2 == 0 ? deviation : -deviation;
    }
    std::vector<Peak> peaks;
    const double floor = std::fabs(deviation);
    size_t start = 0;
    for (size_t end : g.band_end) {
        for (size_t i = start; i < end; ++i) {
            const double e = trial[i] ? trial_error[i] : error[i];
            const double s = e >= 0 ? 1.0 : -1.0;
            if (!trial[i]) {
                if (std::fabs(e) < floor)
                    continue;
                if (i > start && s * error[i - 1] > s * e)
                    continue;
                if (i + 1 < end && s * error[i + 1] > s * e)
                    continue;
            }
            if (!peaks.empty() && (peaks.back().error >= 0) == (e >= 0)) {
                if (std::fabs(e) > std::fabs(peaks.back().error))
                    peaks.back() = {i, e};
                continue;
            }
            peaks.push_back({i, e});
        }
        start = end;
    }
    return peaks;
}

// Drops the smallest peaks until `wanted` remain, keeping the alternation.
void cut_to(size_t wanted, std::vector<Peak> *peaks_of_error) {
    std::vector<Peak> &peaks = *peaks_of_error;
    while (peaks.size() > wanted) {
        if (peaks.size() == wanted + 1) {
            // One too many: the smaller end goes, which keeps the alternation.
            if (std::fabs(peaks.front().error) < std::fabs(peaks.back().error))
                peaks.erase(peaks.begin());
            else
                peaks.pop_back();
            continue;
        }
        size_t smallest = 0;
        for (size_t k = 1; k < peaks.size(); ++k)
            if (std::fabs(peaks[k].error) < std::fabs(peaks[smallest].error))
                smallest = k;
        if (smallest == 0 || smallest + 1 == peaks.size()) {
            peaks.erase(peaks.begin() + static_cast<std::ptrdiff_t>(smallest));
            continue;
        }
        // Its two neighbours now meet with one sign: the larger of them stays.
        const size_t left = smallest - 1, right = smallest + 1;
        const size_t drop =
            std::fabs(peaks[left].error) < std::fabs(peaks[right].error) ? left : right;
        peaks.erase(peaks.begin() + static_cast<std::ptrdiff_t>(std::max(drop, smallest)));
        peaks.erase(peaks.begin() + static_cast<std::ptrdiff_t>(std::min(drop, smallest)));
    }
}

// The next trial set: the local extrema of the error that reach the deviation, alternating in
// sign (of a run of one sign the largest), cut to as many as there are now by dropping the
// smallest.
// Empty when there are too few.
std::vector<size_t> exchange(const Grid &g, const std::vector<double> &error, double deviation,
                             const std::vector<size_t> &extremals) {
    const size_t wanted = extremals.size();
    std::vector<Peak> peaks = alternating_peaks(g, error, deviation, extremals);
    cut_to(wanted, &peaks);
    std::vector<size_t> next;
    if (peaks.size() < wanted)
        return next;
    for (const Peak &p : peaks)
        next.push_back(p.index);
    return next;
}

} // namespace

Interpolant run_exchange(const Grid &g, const CosineSeries &series, double exact_fit,
                         double settled, std::vector<size_t> *extremals, int *iterations,
                         bool *finite) {
    const size_t points = g.f.size();
    const double terms = static_cast<double>(extremals->size() - 1);
    std::vector<double> error(points), values;
    Interpolant p(g, *extremals);
    for (int iteration = 1; iteration <= kMaxRemezIterations; ++iteration) {
        ++*iterations;
        // Clenshaw's sums are off by about L·eps·Σ|α|: where that is not small against the
        // deviation (the first trials, far from the optimum), the barycentric form gives the
        // values.
        const std::vector<double> alpha = series.coefficients(p);
        double alpha_sum = 0;
        for (double a : alpha)
            alpha_sum += std::fabs(a);
        const double rounding = terms * kEpsilon * alpha_sum;
        if (rounding < kSeriesRoundingRel * std::fabs(p.deviation()))
            chebyshev_values(alpha, g.x, &values);
        else
            p.evaluate(g.x, &values);
        const double largest = grid_errors(g, values, &error);
        const double deviation = std::fabs(p.deviation());
        if (!std::isfinite(largest) || !std::isfinite(deviation)) {
            *finite = false;
            break;
        }
        if (largest - deviation <= settled * largest || largest <= exact_fit)
            break;
        const std::vector<size_t> next = exchange(g, error, p.deviation(), *extremals);
        if (next.empty() || next == *extremals)
            break;
        *extremals = next;
        p = Interpolant(g, *extremals);
    }
    return p;
}

} // namespace respscope::design::remez
