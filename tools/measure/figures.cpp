// The frequency figures (gains, peak, edges, passband delay, mask losses) and the assembly of
// all figures.
#include <algorithm>
#include <cmath>
#include <limits>

#include "grid.h"
#include "measure.h"
#include "respscope/constants.h"
#include "step.h"

namespace respscope::measure {

namespace {

constexpr double kHalfPower = 0.70710678118654752; // the -3 dB level relative to the peak
// Below this fraction of the peak magnitude H(0) counts as zero (no DC delay, no step).
constexpr double kZeroGainRel = 1e-9;
// Zeros this close to the unit circle count as on it for minimum phase.
constexpr double kOnCircle = 1e-9;
// A mask is met within this many dB.
constexpr double kMeetsDb = 1e-6;
// Five-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr double kNodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                              0.9061798459386640};
constexpr double kWeights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};

double db(double magnitude) {
    return 20 * std::log10(magnitude);
}

struct Interval {
    double lo, hi;
};

// The magnitude of the frequency form on the search grid.
struct Searched {
    const Form &form;
    std::vector<double> grid;
    std::vector<double> magnitude;

    double at(double w) const { return std::abs(response_at(form, w)); }
};

// The grid points in [lo, hi] with both ends: the cells a search over the interval visits.
std::vector<double> cells_of(const std::vector<double> &grid, Interval in) {
    std::vector<double> points{in.lo};
    auto it = std::upper_bound(grid.begin(), grid.end(), in.lo);
    for (; it != grid.end() && *it < in.hi; ++it) {
        points.push_back(*it);
    }
    points.push_back(in.hi);
    return points;
}

// f at each of the points, each computed once for the searches that read it.
std::vector<double> values_at(const std::function<double(double)> &f,
                              const std::vector<double> &points) {
    std::vector<double> values(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        values[i] = f(points[i]);
    }
    return values;
}

// The largest sign * f over [lo, hi]: the best of its cells' points (`values` holds f there),
// refined in the two cells beside it.
double extreme(const std::function<double(double)> &f, const std::vector<double> &points,
               const std::vector<double> &values, double sign) {
    size_t best = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if (sign * values[i] > sign * values[best]) {
            best = i;
        }
    }
    const double lo = points[best == 0 ? 0 : best - 1];
    const double hi = points[std::min(best + 1, points.size() - 1)];
    const double w = maximise([&](double x) { return sign * f(x); }, lo, hi);
    return std::max(sign * f(w), sign * values[best]) * sign;
}

double peak_of(const Searched &s, double *frequency) {
    const size_t best = static_cast<size_t>(
        std::max_element(s.magnitude.begin(), s.magnitude.end()) - s.magnitude.begin());
    const double lo = s.grid[best == 0 ? 0 : best - 1];
    const double hi = s.grid[std::min(best + 1, s.grid.size() - 1)];
    double w = maximise([&](double x) { return s.at(x); }, lo, hi);
    if (!(s.at(w) >= s.magnitude[best])) {
        w = s.grid[best];
    }
    *frequency = w;
    return s.at(w);
}

// The -3 dB crossings and the intervals at or above the level between them.
std::vector<Interval> passbands(const Searched &s, double level, std::vector<double> *edges) {
    std::vector<Interval> bands;
    const auto above = [&](size_t i) { return s.magnitude[i] >= level; };
    double start = above(0) ? 0.0 : -1.0;
    for (size_t i = 0; i + 1 < s.grid.size(); ++i) {
        if (above(i) == above(i + 1)) {
            continue;
        }
        const double edge =
            bisect([&](double w) { return s.at(w) - level; }, s.grid[i], s.grid[i + 1]);
        edges->push_back(edge);
        if (above(i)) {
            bands.push_back({start, edge});
        } else {
            start = edge;
        }
    }
    if (above(s.grid.size() - 1)) {
        bands.push_back({start, kPi});
    }
    return bands;
}

// min and max of the delay over the bands, and its mean: its integral (the phase drop) over
// the bands' width.
Range delay_over(const Searched &s, const std::vector<Interval> &bands) {
    const auto delay = [&](double w) { return group_delay_at(s.form, w); };
    Range r{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 0};
    double integral = 0, width = 0;
    for (const Interval &band : bands) {
        const std::vector<double> points = cells_of(s.grid, band);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const double half = 0.5 * (points[i + 1] - points[i]);
            const double mid = 0.5 * (points[i + 1] + points[i]);
            for (int k = 0; k < 5; ++k) {
                integral += kWeights[k] * half * delay(mid + half * kNodes[k]);
            }
        }
        const std::vector<double> values = values_at(delay, points);
        r.min = std::min(r.min, extreme(delay, points, values, -1));
        r.max = std::max(r.max, extreme(delay, points, values, 1));
        width += band.hi - band.lo;
    }
    r.mean = width > 0 ? integral / width : r.min;
    return r;
}

// The mask's bands in radians.
std::vector<Interval> in_radians(const std::vector<Band> &bands) {
    std::vector<Interval> out;
    for (const Band &b : bands) {
        out.push_back({b.low * kPi, b.high * kPi});
    }
    return out;
}

void mask_figures(const Searched &s, const Mask &m, Figures *f) {
    const MaskBands bands = mask_bands(m);
    const std::vector<Interval> pass = in_radians(bands.pass), stop = in_radians(bands.stop);
    const auto magnitude = [&](double w) { return s.at(w); };
    double least = std::numeric_limits<double>::infinity(), most = 0;
    for (const Interval &band : pass) {
        const std::vector<double> points = cells_of(s.grid, band);
        least = std::min(least, extreme(magnitude, points, values_at(magnitude, points), -1));
    }
    for (const Interval &band : stop) {
        const std::vector<double> points = cells_of(s.grid, band);
        most = std::max(most, extreme(magnitude, points, values_at(magnitude, points), 1));
    }
    f->worst_passband_loss_db = -db(least);
    f->min_stopband_attenuation_db = -db(most);
    f->meets = *f->worst_passband_loss_db <= m.gpass_db + kMeetsDb &&
               *f->min_stopband_attenuation_db >= m.gstop_db - kMeetsDb;
}

void root_figures(const std::vector<Complex> &zeros, const std::vector<Complex> &poles,
                  Figures *f) {
    for (const Complex &p : poles) {
        f->max_pole_radius = std::max(f->max_pole_radius, std::abs(p));
    }
    f->stable = f->max_pole_radius < 1;
    f->minimum_phase = std::all_of(zeros.begin(), zeros.end(),
                                   [](const Complex &q) { return std::abs(q) <= 1 + kOnCircle; });
}

} // namespace

Figures measure(const Form &frequency, const Form &time, const std::vector<Complex> &time_zeros,
                const std::vector<Complex> &time_poles, const std::optional<Mask> &mask) {
    std::vector<Complex> roots = time_zeros;
    roots.insert(roots.end(), time_poles.begin(), time_poles.end());
    roots.insert(roots.end(), frequency.zeros.begin(), frequency.zeros.end());
    roots.insert(roots.end(), frequency.poles.begin(), frequency.poles.end());
    Searched s{frequency, search_grid(roots), {}};
    for (double w : s.grid) {
        s.magnitude.push_back(s.at(w));
    }
    Figures f;
    double peak_w = 0;
    const double peak = peak_of(s, &peak_w);
    f.peak_gain_db = db(peak);
    f.peak_frequency = peak_w / kPi;
    f.dc_gain_db = db(s.at(0));
    f.nyquist_gain_db = db(s.at(kPi));
    const std::vector<Interval> bands = passbands(s, kHalfPower * peak, &f.edges_3db);
    for (double &edge : f.edges_3db) {
        edge /= kPi;
    }
    if (s.at(0) >= kZeroGainRel * peak) {
        f.group_delay_dc = group_delay_at(frequency, 0);
    }
    if (!bands.empty()) {
        f.group_delay_passband = delay_over(s, bands);
    }
    root_figures(time_zeros, time_poles, &f);
    f.linear_phase = is_linear_phase_fir(time);
    const double final_value = response_at(time, 0).real();
    if (f.stable && std::fabs(final_value) >= kZeroGainRel * peak) {
        f.step = step_figures(time, final_value);
    }
    if (mask) {
        mask_figures(s, *mask, &f);
    }
    return f;
}

} // namespace respscope::measure
