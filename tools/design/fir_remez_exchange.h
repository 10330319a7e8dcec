// The Parks–McClellan exchange on one grid: from a trial set, the next ones (the extrema of the
// error) until the deviation settles.
#pragma once

#include <cstddef>
#include <vector>

#include "fir_remez_grid.h"
#include "fir_remez_polynomial.h"

namespace respscope::design::remez {

// The exchange on g from *extremals (left at the last trial) until its largest error is within
// `settled` of the deviation or the trial stays: returns the last interpolant.
// Adds its iterations to *iterations; *finite false when the errors overflowed.
Interpolant run_exchange(const Grid &g, const CosineSeries &series, double exact_fit,
                         double settled, std::vector<size_t> *extremals, int *iterations,
                         bool *finite);

} // namespace respscope::design::remez
