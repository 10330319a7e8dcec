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

// A section's difference equation, a sample at a time: the input terms b0, b1, b2, then the
// feedback a1, a2 (a0 = 1). Sample n takes the terms whose samples exist (k <= n): `Start` is
// n for the first two samples, 2 from then on.
struct SectionState {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    explicit SectionState(const double *c) : b0(c[0]), b1(c[1]), b2(c[2]), a1(c[3]), a2(c[4]) {}

    template <int Start>
    double next(double x) {
        double acc = 0;
        acc += b0 * x;
        if constexpr (Start >= 1) {
            acc += b1 * x1;
        }
        if constexpr (Start >= 2) {
            acc += b2 * x2;
        }
        if constexpr (Start >= 1) {
            acc -= a1 * y1;
        }
        if constexpr (Start >= 2) {
            acc -= a2 * y2;
        }
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = acc;
        return acc;
    }
};

// Sample n of the step through every section in turn.
template <int Start, typename Visit>
void through(std::vector<SectionState> *sections, size_t n, Visit &visit) {
    double v = 1.0;
    for (SectionState &section : *sections) {
        v = section.next<Start>(v);
    }
    visit(n, v);
}

// The step response, handed to visit(n, y[n]) sample by sample. Sections run together, each
// sample through every section in turn, so that their recursions overlap and no signal of the
// whole length is stored; a coefficient form's feedback reads back its own output.
template <typename Visit>
void step_response(const Form &time, Visit visit) {
    const size_t samples = static_cast<size_t>(kStepSamples);
    if (time.kind == Form::Kind::sections) {
        std::vector<SectionState> sections;
        for (size_t s = 0; s + kSection <= time.sections.size(); s += kSection) {
            sections.emplace_back(time.sections.data() + s);
        }
        through<0>(&sections, 0, visit);
        through<1>(&sections, 1, visit);
        for (size_t n = 2; n < samples; ++n) {
            through<2>(&sections, n, visit);
        }
        return;
    }
    // A step's input sums are the numerator's running sums: only the feedback runs per sample.
    std::vector<double> sums(time.numerator.size());
    double acc = 0;
    for (size_t k = 0; k < sums.size(); ++k) {
        sums[k] = acc += time.numerator[k];
    }
    const std::vector<double> &a = time.denominator;
    std::vector<double> y(samples);
    for (size_t n = 0; n < samples; ++n) {
        double v = sums.empty() ? 0 : sums[std::min(n, sums.size() - 1)];
        for (size_t k = 1; k < a.size() && k <= n; ++k) {
            v -= a[k] * y[n - k];
        }
        y[n] = v / a[0];
        visit(n, y[n]);
    }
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
    const double sign = final_value < 0 ? -1 : 1;
    const double target = sign * final_value;
    const double rise_low = kRiseLow * target, rise_high = kRiseHigh * target;
    double largest = -INFINITY;
    long last_outside = -1;
    // The first samples at or above the rise time's levels (kStepSamples: none).
    long at_low = kStepSamples, at_high = kStepSamples;
    step_response(time, [&](size_t index, double value) {
        const long n = static_cast<long>(index);
        const double y = value * sign;
        largest = std::max(largest, y);
        if (!(std::fabs(y - target) <= kSettlingBand * target)) {
            last_outside = n;
        }
        if (at_low == kStepSamples && y >= rise_low) {
            at_low = n;
        }
        if (at_high == kStepSamples && y >= rise_high) {
            at_high = n;
        }
    });
    StepFigures f;
    f.settling_time = last_outside + 1;
    if (f.settling_time > kStepSamples - kSettledTail) {
        return std::nullopt;
    }
    f.final_value = final_value;
    f.overshoot_percent = std::max(0.0, (largest - target) / target * 100);
    f.rise_time = at_high - at_low;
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
