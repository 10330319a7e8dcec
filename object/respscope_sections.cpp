// Second-order sections: the cascade's frequency views from each section's coefficient sums,
// and its time views section after section.
#include <math.h>

#include "respscope.h"
#include "respscope/constants.h"
#include "respscope/filter_description.h"

namespace {

using respscope::kPi; // kTwoPi / 2, exactly
using respscope::kTwoPi;
using respscope::description::kSectionNumbers;

// 2pi in two parts of at most 27 significant bits each (Dekker's split), so that n times
// either is exact for |n| < 2^18.
constexpr double kSplitter = 134217729.0; // 2^27 + 1
constexpr double kTwoPiHi = kSplitter * kTwoPi - (kSplitter * kTwoPi - kTwoPi);
constexpr double kTwoPiLo = kTwoPi - kTwoPiHi;
static_assert(kTwoPiHi + kTwoPiLo == kTwoPi, "the split is exact");
constexpr double kReduceLimit = 1048576.0;       // |p| <= 2^20 keeps |n| below 2^18
constexpr double kRoundInt = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer

// remainder(p, 2pi) for |p| > pi, with its bits: n the nearest integer to p / 2pi and
// r = (p - n hi) - n lo. Whenever |r| < pi, n is the nearest integer to the exact quotient,
// the first subtraction is exact (p and n hi within a factor two), and so r is exactly
// p - n 2pi, the remainder. Ties, zero remainders (signed as p), values out of range and not a
// number go to the C library.
double reduce_phase(double p) {
    if (fabs(p) <= kReduceLimit) {
        const double n = (p / kTwoPi + kRoundInt) - kRoundInt;
        const double r = (p - n * kTwoPiHi) - n * kTwoPiLo;
        if (fabs(r) < kPi && r != 0.0)
            return r;
    }
    return remainder(p, kTwoPi);
}

// The section's denominator as the coefficient form holds it: a0 = 1, a1, a2.
struct Section {
    const double *b;
    double a[3];
};

Section section(const double *sos, int64_t s) {
    const double *v = sos + kSectionNumbers * s;
    return Section{v, {1.0, v[3], v[4]}};
}

// y[i] <- the section's difference equation on the input y[i] (overwritten in place), for one
// or two responses at once: the terms of respscope_filter in its order, x[i - k] b[k] for
// k = 0 ... min(2, i) from +0, then y[i - k] a[k] for k = 1 ... min(2, i). Inputs and outputs
// of the last two samples are carried in registers.
template <int Count>
void section_run(const Section &q, double *const *y, int32_t n) {
    const double b0 = q.b[0], b1 = q.b[1], b2 = q.b[2], a1 = q.a[1], a2 = q.a[2];
    double x1[Count], x2[Count], y1[Count], y2[Count];
    for (int c = 0; c < Count; ++c)
        x1[c] = x2[c] = y1[c] = y2[c] = 0.0;
    const int32_t head = n < 2 ? n : 2;
    for (int32_t i = 0; i < head; ++i)
        for (int c = 0; c < Count; ++c) {
            const double x0 = y[c][i];
            double acc = 0.0;
            acc += x0 * b0;
            if (i == 1) {
                acc += x1[c] * b1;
                acc -= y1[c] * a1;
            }
            x2[c] = x1[c];
            x1[c] = x0;
            y2[c] = y1[c];
            y1[c] = y[c][i] = acc;
        }
    for (int32_t i = head; i < n; ++i)
        for (int c = 0; c < Count; ++c) {
            const double x0 = y[c][i];
            double acc = 0.0;
            acc += x0 * b0;
            acc += x1[c] * b1;
            acc += x2[c] * b2;
            acc -= y1[c] * a1;
            acc -= y2[c] * a2;
            x2[c] = x1[c];
            x1[c] = x0;
            y2[c] = y1[c];
            y1[c] = y[c][i] = acc;
        }
}

// Sections run together as a wavefront: in the step for index i, section g of the group
// computes its sample i - g from section g - 1's sample i - g of the step before, so the G
// sections' recurrences (and the responses') are independent within a step and the processor
// overlaps them instead of waiting on one section's previous output at a time. Each section
// runs its own terms in section_run's order on the same values: the same bits, provided every
// coefficient is finite, for then the terms a section computes before its first sample (zero
// inputs and outputs) are +0 and the terms with zeros it computes near its start add +-0 to a
// sum that is never -0, where the plain equation skips them.
constexpr int kWavefront = 4;

template <int G, int Count>
void wavefront_run(const double *sos, double *const *y, int32_t n) {
    double b0[G], b1[G], b2[G], a1[G], a2[G];
    for (int g = 0; g < G; ++g) {
        const double *v = sos + kSectionNumbers * g;
        b0[g] = v[0];
        b1[g] = v[1];
        b2[g] = v[2];
        a1[g] = v[3];
        a2[g] = v[4];
    }
    double x1[Count][G], x2[Count][G], y1[Count][G], y2[Count][G];
    for (int c = 0; c < Count; ++c)
        for (int g = 0; g < G; ++g)
            x1[c][g] = x2[c][g] = y1[c][g] = y2[c][g] = 0.0;
    const int32_t steps = n > 0 ? n + G - 1 : 0;
    for (int32_t i = 0; i < steps; ++i) {
        for (int c = 0; c < Count; ++c) {
            const double in = i < n ? y[c][i] : 0.0;
            // From the last section back, so that each reads its predecessor's output of the
            // step before.
#pragma GCC unroll 8
            for (int g = G - 1; g >= 0; --g) {
                const double x0 = g == 0 ? in : y1[c][g - 1];
                double acc = 0.0;
                acc += x0 * b0[g];
                acc += x1[c][g] * b1[g];
                acc += x2[c][g] * b2[g];
                acc -= y1[c][g] * a1[g];
                acc -= y2[c][g] * a2[g];
                x2[c][g] = x1[c][g];
                x1[c][g] = x0;
                y2[c][g] = y1[c][g];
                y1[c][g] = acc;
            }
            if (i >= G - 1)
                y[c][i - (G - 1)] = y1[c][G - 1];
        }
    }
}

// Sections [first, first + count) of the cascade, in groups of up to kWavefront.
template <int Count>
void cascade(const double *sos, int64_t first, int64_t count, double *const *y, int32_t n) {
    for (int64_t s = first; s < first + count;) {
        const int64_t left = first + count - s;
        const int group = left < kWavefront ? static_cast<int>(left) : kWavefront;
        const double *v = sos + kSectionNumbers * s;
        if (group == 1 || !respscope_all_finite(v, kSectionNumbers * group)) {
            section_run<Count>(section(sos, s), y, n);
            ++s;
            continue;
        }
        if (group == 4)
            wavefront_run<4, Count>(v, y, n);
        else if (group == 3)
            wavefront_run<3, Count>(v, y, n);
        else
            wavefront_run<2, Count>(v, y, n);
        s += group;
    }
}

} // namespace

void respscope_sections_freq_views(const double *sos, int64_t sections, const double *omega,
                                   int32_t n, double *scratch, double *magnitude, double *phi,
                                   respscope_isa isa) {
    // Every section's sums take cos and sin of w and 2w: the kernel evaluates them once per
    // point and runs the sections over them (the same terms, so the same bits).
    (void)scratch;
    respscope_sections_views_kernel(sos, sections, omega, n, magnitude, phi, isa);
    // The sum of many angle differences can leave [-2pi, 2pi]; its remainder is exact, and
    // within [-pi, pi] the sum itself.
    if (phi)
        for (int32_t i = 0; i < n; ++i)
            if (!(fabs(phi[i]) <= kPi))
                phi[i] = reduce_phase(phi[i]);
}

void respscope_sections_time_views(const double *sos, int64_t sections, int32_t n, double *impulse,
                                   double *step) {
    double *y[2];
    int count = 0;
    if (step)
        y[count++] = step;
    if (impulse)
        y[count++] = impulse;
    for (int32_t i = 0; i < n; ++i) {
        if (step)
            step[i] = 1.0;
        if (impulse)
            impulse[i] = i == 0 ? 1.0 : 0.0;
    }
    if (count == 2)
        cascade<2>(sos, 0, sections, y, n);
    else if (count == 1)
        cascade<1>(sos, 0, sections, y, n);
}
