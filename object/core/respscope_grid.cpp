// The frequency grid every frequency view samples: n points from 0 up to just below pi.
#include "respscope_views.h"
#include "respscope/constants.h"

void respscope_grid(int32_t n, double *omega) {
    const double step = 1.0 / n;
    for (int32_t i = 0; i < n; ++i)
        omega[i] = static_cast<double>(i) * 0.5 * step * respscope::kTwoPi;
}
