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
    bool same_state(const SectionState &other) const {
        return x1 == other.x1 && x2 == other.x2 && y1 == other.y1 && y2 == other.y2;
    }
};

// Sample n of the step through every section in turn.
template <int Start>
double through(std::vector<SectionState> *sections) {
    double v = 1.0;
    for (SectionState &section : *sections) {
        v = section.next<Start>(v);
    }
    return v;
}

// Brent's search for a cycle in the states of a recursion with a constant input: the state
// after each sample is compared with a checkpoint, moved to the current sample whenever the
// samples since it reach a power of two. A state equal to the checkpoint's means that the
// samples since the checkpoint repeat to the end (each later sample computes what the one a
// period before did), so the rest need not be run. The output is compared first, as it is
// the cheaper test.
template <typename State>
class CycleSearch {
public:
    // After sample n of output v in `state`: the period, or 0.
    template <typename Same>
    size_t period(size_t n, double v, const State &state, Same same) {
        if (armed_ && v == output_ && same(state, saved_)) {
            return n - at_;
        }
        if (!armed_ || n - at_ == power_) {
            saved_ = state;
            output_ = v;
            at_ = n;
            power_ = armed_ ? 2 * power_ : 1;
            armed_ = true;
        }
        return 0;
    }

private:
    State saved_{};
    double output_ = 0;
    size_t at_ = 0, power_ = 1;
    bool armed_ = false;
};

// Samples `from` on of a response that repeats with `period`: the samples of one period,
// computed by sample(m), each visited with the last of its repetitions before the end.
template <typename Sample, typename Visit>
void repeat_to_end(size_t from, size_t period, Sample sample, Visit &visit) {
    const size_t samples = static_cast<size_t>(kStepSamples);
    for (size_t m = from; m < from + period && m < samples; ++m) {
        visit(m, m + (samples - 1 - m) / period * period, sample(m));
    }
}

// The step response, handed to visit(first, last, y): sample `first` has the value y, and so
// do `last` and the samples a period apart between them (last == first: one sample). The
// samples are run one at a time until their state repeats (== takes a zero of either sign,
// which changes no figure), then one period stands for the rest. Sections run together, each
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
        visit(0, 0, through<0>(&sections));
        visit(1, 1, through<1>(&sections));
        CycleSearch<std::vector<SectionState>> search;
        const auto same = [](const std::vector<SectionState> &a,
                             const std::vector<SectionState> &b) {
            return std::equal(
                a.begin(), a.end(), b.begin(),
                [](const SectionState &x, const SectionState &y) { return x.same_state(y); });
        };
        for (size_t n = 2; n < samples; ++n) {
            const double v = through<2>(&sections);
            visit(n, n, v);
            if (const size_t period = search.period(n, v, sections, same)) {
                repeat_to_end(
                    n + 1, period, [&](size_t) { return through<2>(&sections); }, visit);
                return;
            }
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
    const auto sample = [&](size_t n) {
        double v = sums.empty() ? 0 : sums[std::min(n, sums.size() - 1)];
        for (size_t k = 1; k < a.size() && k <= n; ++k) {
            v -= a[k] * y[n - k];
        }
        return y[n] = v / a[0];
    };
    // The state after sample n, once the input sum and the number of feedback terms no longer
    // change (n + 1 >= both lengths): the last a.size() - 1 outputs.
    CycleSearch<size_t> search;
    const size_t history = a.empty() ? 0 : a.size() - 1;
    const auto same = [&](size_t n, size_t m) {
        return std::equal(y.begin() + static_cast<long>(n + 1 - history),
                          y.begin() + static_cast<long>(n + 1),
                          y.begin() + static_cast<long>(m + 1 - history));
    };
    for (size_t n = 0; n < samples; ++n) {
        const double v = sample(n);
        visit(n, n, v);
        if (n + 1 < sums.size() || n + 1 < a.size()) {
            continue;
        }
        if (const size_t period = search.period(n, v, n, same)) {
            repeat_to_end(n + 1, period, sample, visit);
            return;
        }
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
    // Visited in order, but for the repetitions after a cycle: hence the least and the most.
    step_response(time, [&](size_t first, size_t last, double value) {
        const double y = value * sign;
        largest = std::max(largest, y);
        if (!(std::fabs(y - target) <= kSettlingBand * target)) {
            last_outside = std::max(last_outside, static_cast<long>(last));
        }
        if (y >= rise_low) {
            at_low = std::min(at_low, static_cast<long>(first));
        }
        if (y >= rise_high) {
            at_high = std::min(at_high, static_cast<long>(first));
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
