// The exchange's grid: scipy's points, the reduced problem on them and the trial starts.
#include "fir_remez_grid.h"

#include <algorithm>
#include <cmath>

#include "respscope/constants.h"

namespace respscope::design::remez {
namespace {

// Where the differentiator's weight turns from W/f to W (scipy's threshold on D).
constexpr double kDifferentiatorWeightFrom = 0.0001;

} // namespace

bool antisymmetric(RemezType type) {
    return type != RemezType::bandpass;
}

// The number L of cosine terms of the reduced problem.
int64_t cosine_terms(int64_t taps, bool negative) {
    int64_t terms = taps / 2;
    if (taps % 2 == 1 && !negative)
        ++terms;
    return terms;
}

// f in cycles per sample, as the grid holds it.
double desired_at(const RemezSpec &spec, size_t band, double f) {
    const double d = spec.desired[band];
    return spec.type == RemezType::differentiator ? d * f : d;
}

double weight_at(const RemezSpec &spec, size_t band, double f) {
    const double w = spec.weight[band];
    if (spec.type == RemezType::differentiator && spec.desired[band] >= kDifferentiatorWeightFrom)
        return w / f;
    return w;
}

Grid make_grid(const RemezSpec &spec, int64_t terms) {
    Grid g;
    const bool negative = antisymmetric(spec.type);
    const bool odd = spec.taps % 2 == 1;
    const size_t bands = spec.desired.size();
    const double delf = 0.5 / static_cast<double>(spec.grid_density * terms);
    double point = 0.5 * spec.bands[0];
    if (negative && point < delf)
        point = delf;
    for (size_t b = 0; b < bands; ++b) {
        const double upper = 0.5 * spec.bands[2 * b + 1];
        if (b > 0)
            point = 0.5 * spec.bands[2 * b];
        do {
            g.f.push_back(point);
            g.band_of.push_back(b);
            point = point + delf;
        } while (point <= upper);
        g.f.back() = upper;
        g.band_end.push_back(g.f.size());
    }
    if (negative == odd && g.f.back() > 0.5 - delf) {
        g.f.pop_back();
        g.band_of.pop_back();
        for (size_t &end : g.band_end)
            end = std::min(end, g.f.size());
    }
    const size_t n = g.f.size();
    g.desired.resize(n);
    g.weight.resize(n);
    g.reduced_desired.resize(n);
    g.reduced_weight.resize(n);
    g.x.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double f = g.f[i];
        g.desired[i] = desired_at(spec, g.band_of[i], f);
        g.weight[i] = weight_at(spec, g.band_of[i], f);
        double change = 1.0;
        if (!negative && !odd)
            change = std::cos(kPi * f);
        else if (negative && !odd)
            change = std::sin(kPi * f);
        else if (negative && odd)
            change = std::sin(kTwoPi * f);
        g.reduced_desired[i] = g.desired[i] / change;
        g.reduced_weight[i] = g.weight[i] * change;
        g.x[i] = std::cos(kTwoPi * f);
    }
    return g;
}

double grid_errors(const Grid &g, const std::vector<double> &values, std::vector<double> *error) {
    double largest = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        (*error)[i] = g.reduced_weight[i] * (g.reduced_desired[i] - values[i]);
        largest = std::max(largest, std::fabs((*error)[i]));
    }
    return largest;
}

// The trial points equally spaced along the grid, the last at its end.
std::vector<size_t> uniform_trial(size_t points, size_t wanted) {
    std::vector<size_t> extremals(wanted);
    const double step = static_cast<double>(points - 1) / static_cast<double>(wanted - 1);
    for (size_t j = 0; j + 1 < wanted; ++j)
        extremals[j] = static_cast<size_t>(static_cast<double>(j) * step);
    extremals[wanted - 1] = points - 1;
    return extremals;
}

// The points of g nearest to the trial points of `coarse`, increasing; empty when two fall on
// one point.
std::vector<size_t> nearest_points(const Grid &g, const Grid &coarse,
                                   const std::vector<size_t> &trial) {
    std::vector<size_t> nearest;
    for (size_t index : trial) {
        const double f = coarse.f[index];
        size_t at = static_cast<size_t>(std::lower_bound(g.f.begin(), g.f.end(), f) - g.f.begin());
        if (at == g.f.size() || (at > 0 && f - g.f[at - 1] < g.f[at] - f))
            at = at == 0 ? 0 : at - 1;
        if (!nearest.empty() && at <= nearest.back())
            return {};
        nearest.push_back(at);
    }
    return nearest;
}

} // namespace respscope::design::remez
