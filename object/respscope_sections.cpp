// Second-order sections: the cascade's frequency views from each section's coefficient sums,
// and its time views section after section.
#include <math.h>

#include "respscope.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int64_t kSectionValues = 5;

// The section's denominator as the coefficient form holds it: a0 = 1, a1, a2.
struct Section {
    const double *b;
    double a[3];
};

Section section(const double *sos, int64_t s) {
    const double *v = sos + kSectionValues * s;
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

} // namespace

void respscope_sections_freq_views(const double *sos, int64_t sections, const double *omega,
                                   int32_t n, double *scratch, double *magnitude, double *phi,
                                   respscope_isa isa) {
    respscope_sums sums = {scratch, scratch + n, scratch + 2 * n, scratch + 3 * n};
    double *ratio = scratch + 4 * n;
    for (int64_t s = 0; s < sections; ++s) {
        const Section q = section(sos, s);
        respscope_coef_sums(q.b, 3, q.a, 3, omega, n, &sums, isa);
        if (magnitude) {
            // As the coefficient form: the numerator's k = 0 term b0 e^0 has the imaginary
            // part b0 * sin 0.
            respscope_magnitude_from_sums(&sums, 0.0 - q.b[0] * 0.0, n, s == 0 ? magnitude : ratio,
                                          isa);
            if (s > 0)
                for (int32_t i = 0; i < n; ++i)
                    magnitude[i] *= ratio[i];
        }
        if (phi) {
            // The angles over the sums' real parts, which are no longer needed.
            respscope_angles(sums.b_sin, sums.b_re, n, sums.b_re, isa);
            respscope_angles(sums.a_sin, sums.a_re, n, sums.a_re, isa);
            for (int32_t i = 0; i < n; ++i) {
                const double d = sums.b_re[i] - sums.a_re[i];
                phi[i] = s == 0 ? d : phi[i] + d;
            }
        }
    }
    // The sum of many angle differences can leave [-2pi, 2pi]; its remainder is exact.
    if (phi)
        for (int32_t i = 0; i < n; ++i)
            phi[i] = remainder(phi[i], kTwoPi);
}

void respscope_sections_time_views(const double *sos, int64_t sections, int32_t n, double *impulse,
                                   double *step) {
    const Section first = section(sos, 0);
    respscope_time_views(first.b, 3, first.a, 3, n, impulse, step);
    double *y[2];
    int count = 0;
    if (step)
        y[count++] = step;
    if (impulse)
        y[count++] = impulse;
    for (int64_t s = 1; s < sections; ++s) {
        const Section q = section(sos, s);
        if (count == 2)
            section_run<2>(q, y, n);
        else if (count == 1)
            section_run<1>(q, y, n);
    }
}
