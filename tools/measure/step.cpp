// The step response run for kStepSamples, the figures read off it, and the FIR symmetry test.
#include "step.h"

#include <algorithm>
#include <cmath>

namespace respscope::measure {

namespace {

// The settling band, and the rise time's levels, as fractions of the final value.
constexpr double kSettlingBand = 0.02;
constexpr double kRiseLow = 0.1, kRiseHigh = 0.9;
// An FIR counts as symmetric when its mirrored taps agree to this fraction of the largest.
constexpr double kSymmetryRel = 1e-12;
constexpr size_t kSection = 5;

// The response of b/a to x, in place: the difference equation with a0 dividing.
void filter(const std::vector<double> &b, const std::vector<double> &a, std::vector<double> *x) {
    std::vector<double> in = *x;
    std::vector<double> &y = *x;
    for (size_t n = 0; n < y.size(); ++n) {
        double acc = 0;
        for (size_t k = 0; k < b.size() && k <= n; ++k) {
            acc += b[k] * in[n - k];
        }
        for (size_t k = 1; k < a.size() && k <= n; ++k) {
            acc -= a[k] * y[n - k];
        }
        y[n] = acc / a[0];
    }
}

std::vector<double> step_response(const Form &time) {
    std::vector<double> y(kStepSamples, 1.0);
    if (time.kind == Form::Kind::sections) {
        for (size_t s = 0; s + kSection <= time.sections.size(); s += kSection) {
            const double *c = time.sections.data() + s;
            filter({c[0], c[1], c[2]}, {1.0, c[3], c[4]}, &y);
        }
        return y;
    }
    // A step's input sums are the numerator's running sums: only the feedback runs per sample.
    std::vector<double> sums(time.numerator.size());
    double acc = 0;
    for (size_t k = 0; k < sums.size(); ++k) {
        sums[k] = acc += time.numerator[k];
    }
    const std::vector<double> &a = time.denominator;
    for (size_t n = 0; n < y.size(); ++n) {
        double v = sums.empty() ? 0 : sums[std::min(n, sums.size() - 1)];
        for (size_t k = 1; k < a.size() && k <= n; ++k) {
            v -= a[k] * y[n - k];
        }
        y[n] = v / a[0];
    }
    return y;
}

long first_at_or_above(const std::vector<double> &y, double level) {
    const auto it = std::find_if(y.begin(), y.end(), [&](double v) { return v >= level; });
    return static_cast<long>(it - y.begin());
}

std::vector<double> fir_taps(const Form &time) {
    if (time.kind == Form::Kind::coefficients) {
        const bool feedback =
            std::any_of(time.denominator.begin() + std::min<size_t>(1, time.denominator.size()),
                        time.denominator.end(), [](double v) { return v != 0; });
        return feedback || time.denominator.empty() ? std::vector<double>{} : time.numerator;
    }
    std::vector<double> taps{1.0};
    for (size_t s = 0; s + kSection <= time.sections.size(); s += kSection) {
        const double *c = time.sections.data() + s;
        if (c[3] != 0 || c[4] != 0) {
            return {};
        }
        std::vector<double> next(taps.size() + 2, 0.0);
        for (size_t i = 0; i < taps.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                next[i + k] += taps[i] * c[k];
            }
        }
        taps = next;
    }
    return taps;
}

} // namespace

std::optional<StepFigures> step_figures(const Form &time, double final_value) {
    std::vector<double> y = step_response(time);
    const double sign = final_value < 0 ? -1 : 1;
    const double target = sign * final_value;
    double largest = -INFINITY;
    long last_outside = -1;
    for (size_t n = 0; n < y.size(); ++n) {
        y[n] *= sign;
        largest = std::max(largest, y[n]);
        if (!(std::fabs(y[n] - target) <= kSettlingBand * target)) {
            last_outside = static_cast<long>(n);
        }
    }
    StepFigures f;
    f.settling_time = last_outside + 1;
    if (f.settling_time > kStepSamples - kSettledTail) {
        return std::nullopt;
    }
    f.final_value = final_value;
    f.overshoot_percent = std::max(0.0, (largest - target) / target * 100);
    f.rise_time =
        first_at_or_above(y, kRiseHigh * target) - first_at_or_above(y, kRiseLow * target);
    return f;
}

bool is_linear_phase_fir(const Form &time) {
    if (time.kind == Form::Kind::zpk) {
        return false;
    }
    const std::vector<double> taps = fir_taps(time);
    if (taps.empty()) {
        return false;
    }
    double largest = 0;
    for (double v : taps) {
        largest = std::max(largest, std::fabs(v));
    }
    const double tolerance = kSymmetryRel * largest;
    bool symmetric = true, antisymmetric = true;
    for (size_t k = 0; k < taps.size(); ++k) {
        const double mirror = taps[taps.size() - 1 - k];
        symmetric = symmetric && std::fabs(taps[k] - mirror) <= tolerance;
        antisymmetric = antisymmetric && std::fabs(taps[k] + mirror) <= tolerance;
    }
    return symmetric || antisymmetric;
}

} // namespace respscope::measure
