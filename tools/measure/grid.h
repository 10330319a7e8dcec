// The frequency grid the figures search: uniform over [0, pi], refined near the angles of
// poles and zeros, and the one-dimensional searches that locate crossings and extremes on it.
#pragma once

#include <functional>
#include <vector>

#include "measure.h"

namespace respscope::measure {

// Sorted, distinct frequencies in [0, pi], 0 and pi included.
std::vector<double> search_grid(const std::vector<Complex> &roots);

// The w in [lo, hi] where f crosses zero, f(lo) and f(hi) of opposite signs, to 1e-13.
double bisect(const std::function<double(double)> &f, double lo, double hi);

// The w in [lo, hi] that maximises f, a unimodal f there (golden section).
double maximise(const std::function<double(double)> &f, double lo, double hi);

} // namespace respscope::measure
