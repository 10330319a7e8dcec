// The search grid and the searches on it.
#include "grid.h"

#include <algorithm>
#include <cmath>

#include "respscope/constants.h"

namespace respscope::measure {

namespace {

// Uniform intervals over [0, pi]: wide enough for every response without sharp features.
constexpr int kUniformIntervals = 8192;
// Points near a root of radius r at its angle ± d·step, d = |1 - r|: the response varies on
// the scale d there.
constexpr double kRootSteps[] = {0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 32, 64};
// Radii closer to the circle than this are treated as on it (d floored here).
constexpr double kMinRootDistance = 1e-12;
constexpr double kSearchTolerance = 1e-13;
constexpr int kMaxIterations = 200;

} // namespace

std::vector<double> search_grid(const std::vector<Complex> &roots) {
    std::vector<double> grid;
    grid.reserve(kUniformIntervals + 1 + roots.size() * 2 * std::size(kRootSteps));
    for (int i = 0; i <= kUniformIntervals; ++i) {
        grid.push_back(kPi * i / kUniformIntervals);
    }
    const double spacing = kPi / kUniformIntervals;
    for (const Complex &r : roots) {
        const double angle = std::fabs(std::arg(r));
        const double d = std::max(std::fabs(1 - std::abs(r)), kMinRootDistance);
        if (!std::isfinite(angle) || d * 0.125 > spacing) {
            continue; // the uniform grid resolves it
        }
        grid.push_back(angle);
        for (double step : kRootSteps) {
            grid.push_back(angle + d * step);
            grid.push_back(angle - d * step);
        }
    }
    for (double &w : grid) {
        w = std::clamp(w, 0.0, kPi);
    }
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    return grid;
}

double bisect(const std::function<double(double)> &f, double lo, double hi) {
    const bool rising = f(lo) < 0;
    for (int i = 0; i < kMaxIterations && hi - lo > kSearchTolerance; ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((f(mid) < 0) == rising) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

double maximise(const std::function<double(double)> &f, double lo, double hi) {
    const double ratio = 0.5 * (std::sqrt(5.0) - 1);
    double a = lo, b = hi;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < kMaxIterations && b - a > kSearchTolerance; ++i) {
        if (fc > fd) {
            b = d, d = c, fd = fc;
            c = b - ratio * (b - a), fc = f(c);
        } else {
            a = c, c = d, fc = fd;
            d = a + ratio * (b - a), fd = f(d);
        }
    }
    // The ends may beat the interior when f is monotone over [lo, hi].
    double best = 0.5 * (a + b);
    for (double w : {lo, hi}) {
        if (f(w) > f(best)) {
            best = w;
        }
    }
    return best;
}

} // namespace respscope::measure
