// Axis tick arithmetic: "nice" linear ticks (1, 2 or 5 times a power of ten), decade ticks
// for logarithmic axes, and tick labels with just the decimals the step needs.
#pragma once

#include <string>
#include <vector>

namespace respscope::plot {

// An axis range [lo, hi] in data units with the tick values inside it; on a logarithmic
// axis lo, hi and the ticks are the data values themselves (all > 0).
struct Axis {
    double lo = 0, hi = 1, step = 0.2;
    bool logarithmic = false;
    std::vector<double> ticks;
    // Position of v on the axis as a fraction, 0 at lo and 1 at hi (outside for values outside).
    double fraction(double v) const;
};

// Axis on tick multiples enclosing [lo, hi], or exactly [lo, hi] with the ticks inside when
// tight. A degenerate, reversed or non-finite range is widened or replaced first.
Axis nice_axis(double lo, double hi, bool tight = false);

// Logarithmic axis exactly over [lo, hi] (0 < lo < hi, else as for [1e-3, 1]) with a tick at
// each power of ten inside, or at 1-2-5 multiples when fewer than two decades are covered.
Axis log_axis(double lo, double hi);

// Tick label of value with as many decimals as the step needs; exponent form for extreme
// scales. `largest` is the largest magnitude among the axis's ticks.
std::string tick_label(double value, double step, double largest);

// Labels of all ticks of the axis, distinct and in tick order.
std::vector<std::string> tick_labels(const Axis &axis);

} // namespace respscope::plot
