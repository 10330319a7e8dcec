// Nice linear ticks, decade ticks and their labels.
#include "ticks.h"

#include <algorithm>
#include <cmath>

#include "svg_text.h"

namespace respscope::plot {
namespace {

constexpr int kTargetTicks = 6;
constexpr double kTickSnap = 1e-3; // fraction of a tick step

// "Nice" numbers for axis ticks: 1, 2 or 5 times a power of ten.
double nice_number(double x, bool round) {
    // Needs x > 0. The fraction below then lies between 1 and 10, apart from rounding.
    const double exponent = std::floor(std::log10(x));
    const double power = std::pow(10.0, exponent);
    const double fraction = x / power;
    double nice;
    // Rounding picks a nearby nice value, while the other mode never goes below x: 2.4 becomes 2
    // with round and 5 without.
    if (round)
        nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
    else
        nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}

} // namespace

// Needs hi different from lo, and on a logarithmic axis a positive v; nice_axis and log_axis both
// return lo < hi.
double Axis::fraction(double v) const {
    if (logarithmic)
        return (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
    return (v - lo) / (hi - lo);
}

Axis nice_axis(double lo, double hi, bool tight) {
    Axis axis;
    // Written as a negation so that NaN, for which every comparison is false, lands here too.
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) {
        lo = -1;
        hi = 1;
    }
    const double magnitude = std::max(std::fabs(lo), std::fabs(hi));
    // Without this, equal ends would give a zero range and no usable step. A constant 5 becomes
    // 4.5 to 5.5, and a constant 0 becomes -1 to 1.
    if (hi - lo <= magnitude * 1e-12 || hi - lo < 1e-300) {
        const double widen = magnitude > 1e-300 ? magnitude * 0.1 : 1.0;
        lo -= widen;
        hi += widen;
    }
    const double range = nice_number(hi - lo, false);
    // For data from 0 to 7.3 the range rounds up to 10, a fifth of it is 2, and the axis runs from
    // 0 to 8 in steps of 2.
    axis.step = nice_number(range / (kTargetTicks - 1), true);
    // Data within a thousandth of a step beyond a tick does not open a whole extra step
    // (a 0.0003 dB passband peak above 0 dB, say); it stays inside to a fraction of a pixel.
    const double first = std::floor(lo / axis.step + kTickSnap) * axis.step;
    const double last = std::ceil(hi / axis.step - kTickSnap) * axis.step;
    axis.lo = tight ? lo : first;
    axis.hi = tight ? hi : last;
    const long count = std::lround((last - first) / axis.step);
    const double slack = axis.step * 1e-9;
    // Each tick is computed from its index, so rounding errors don't add up; the cap bounds the
    // loop whatever the count says.
    for (long k = 0; k <= count && k <= 4 * kTargetTicks; ++k) {
        double t = first + static_cast<double>(k) * axis.step;
        // Turns a rounding residue near zero into a true zero, which matters for the label.
        if (std::fabs(t) < slack)
            t = 0.0;
        if (t < axis.lo - slack || t > axis.hi + slack)
            continue;
        axis.ticks.push_back(t);
    }
    return axis;
}

Axis log_axis(double lo, double hi) {
    if (!(lo > 0) || !(hi > lo) || !std::isfinite(hi)) {
        lo = 1e-3;
        hi = 1;
    }
    Axis axis;
    axis.logarithmic = true;
    axis.lo = lo;
    axis.hi = hi;
    const int first = static_cast<int>(std::floor(std::log10(lo)));
    const int last = static_cast<int>(std::ceil(std::log10(hi)));
    // From 20 to 300 is about 1.2 decades, so the ticks are 20, 50, 100 and 200; decades alone
    // would leave just 100.
    const bool few_decades = std::log10(hi / lo) < 2;
    for (int e = first; e <= last; ++e) {
        const double power = std::pow(10.0, e);
        for (double m : {1.0, 2.0, 5.0}) {
            if (m != 1.0 && !few_decades)
                continue;
            const double t = m * power;
            // The tolerance keeps a tick that lies on an end when pow or the product is off in the
            // last bits.
            if (t >= lo * (1 - 1e-12) && t <= hi * (1 + 1e-12))
                axis.ticks.push_back(t);
        }
    }
    axis.step = 0; // labels in shortest form
    return axis;
}

std::string tick_label(double value, double step, double largest) {
    std::string text;
    if (step <= 0) {
        text = fmt("%g", value);
    } else if (largest >= 1e6 || step < 1e-4) {
        // Enough significant digits to tell neighbouring ticks apart.
        const double digits = largest > 0 ? std::ceil(std::log10(largest / step)) + 1 : 1;
        // With largest 2e6 and step 5e5 the ratio 4 gives two digits, so 1500000 is printed as
        // 1.5e+06.
        text = fmt("%.*g", static_cast<int>(std::clamp(digits, 1.0, 17.0)), value);
    } else {
        // A step of 0.05 has a logarithm near -1.3, whose floor gives two decimals. The 1e-9 keeps
        // steps such as 0.1 from slipping to one decimal too many; steps of 1 and more clamp to
        // none.
        const int decimals =
            std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 6);
        text = fmt("%.*f", decimals, value);
    }
    // Catches texts made only of zeros, such as "0.00" or "-0.0".
    if (text.find_first_not_of("-0.") == std::string::npos)
        text = "0";
    return text;
}

// All labels share one largest value, so they are printed with the same precision.
std::vector<std::string> tick_labels(const Axis &axis) {
    double largest = 0;
    for (double t : axis.ticks)
        largest = std::max(largest, std::fabs(t));
    std::vector<std::string> labels;
    for (double t : axis.ticks)
        labels.push_back(tick_label(t, axis.step, largest));
    return labels;
}

} // namespace respscope::plot
