// Impulse and step responses (outlets 4 and 5): the difference equation run for numpoints
// samples from rest, with a[0] taken as 1. Terms are summed one by one, feed-forward first.
#include <math.h>

#include "respscope.h"

namespace {

bool all_finite(const double *c, int64_t count)
{
    for (int64_t k = 0; k < count; ++k)
        if (!isfinite(c[k]))
            return false;
    return true;
}

// Feed-forward sums of the two inputs, written into y as the feedback's starting values.
// Impulse: the only non-zero input term at n is x[0] b[n], and every other term is
// 0 * b[k] = +-0, which leaves the sum as it is; that holds only for finite b (0 * inf is
// not a number), checked by the caller. The sum starts at +0, so a b[n] of -0 gives +0.
// Returns the first index from which the sum is +0 for good.
int32_t impulse_feedforward(const double *b, int64_t nb, double *y, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        y[i] = i < nb ? 0.0 + b[i] : 0.0;
    return nb < n ? static_cast<int32_t>(nb < 0 ? 0 : nb) : n;
}

// Step: every input is exactly 1, so the sum at n is the running sum b[0] + ... + b[n] in
// the same order, constant once n reaches the numerator's last index. Any b.
int32_t step_feedforward(const double *b, int64_t nb, double *y, int32_t n)
{
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        if (i < nb)
            sum += 1.0 * b[i];
        y[i] = sum;
    }
    // A running sum that starts at +0 is never -0: once it is zero at the end, it is +0.
    if (sum == 0.0)
        return nb < n ? static_cast<int32_t>(nb <= 0 ? 0 : nb - 1) : n;
    return n;
}

// One response's feedback pass state: y holds the feed-forward sums on entry.
struct Chain {
    double *y;
    int32_t zero_from; // the feed-forward sum is +0 from this index on
    int32_t zero_run;  // outputs equal to zero ending at the current index
    bool active;
};

// Once the feed-forward sum stays +0 and the last na - 1 outputs are zero, every later output
// is +0 - (+-0 * a[k]) ... = +0, provided every a[k] is finite. Then the rest is filled.
inline bool settle(Chain &c, int32_t i, int32_t n, int64_t taps, bool a_finite)
{
    c.zero_run = c.y[i] == 0.0 ? c.zero_run + 1 : 0;
    if (!a_finite || c.zero_run < taps || i + 1 < c.zero_from)
        return false;
    for (int32_t j = i + 1; j < n; ++j)
        c.y[j] = 0.0;
    c.active = false;
    return true;
}

// y[i] -= y[i - k] a[k] for k = 1 ... min(na - 1, i), in order, for one or two responses at
// once: two independent chains of dependent subtractions keep the processor busy while
// each waits for its previous output. The previous output, the term every sample waits
// for, is taken from a register rather than reloaded from the array just written.
void feedback(const double *a, int64_t na, Chain *chains, int count, int32_t n)
{
    const int64_t taps = na - 1;
    const bool a_finite = all_finite(a + 1, taps);
    const double a1 = a[1];
    double prev[2] = {0.0, 0.0};
    for (int32_t i = 0; i < n; ++i) {
        const int64_t last = taps < i ? taps : i;
        if (count == 2 && chains[0].active && chains[1].active) {
            double *y0 = chains[0].y;
            double *y1 = chains[1].y;
            double acc0 = y0[i];
            double acc1 = y1[i];
            if (last >= 1) {
                acc0 -= prev[0] * a1;
                acc1 -= prev[1] * a1;
            }
            for (int64_t k = 2; k <= last; ++k) {
                acc0 -= y0[i - k] * a[k];
                acc1 -= y1[i - k] * a[k];
            }
            y0[i] = prev[0] = acc0;
            y1[i] = prev[1] = acc1;
            settle(chains[0], i, n, taps, a_finite);
            settle(chains[1], i, n, taps, a_finite);
            continue;
        }
        bool any = false;
        for (int c = 0; c < count; ++c) {
            if (!chains[c].active)
                continue;
            any = true;
            double *y = chains[c].y;
            double acc = y[i];
            if (last >= 1)
                acc -= prev[c] * a1;
            for (int64_t k = 2; k <= last; ++k)
                acc -= y[i - k] * a[k];
            y[i] = prev[c] = acc;
            settle(chains[c], i, n, taps, a_finite);
        }
        if (!any)
            return;
    }
}

} // namespace

void respscope_filter(const double *b, int64_t nb, const double *a, int64_t na, const double *x,
                      double *y, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        double acc = 0.0;
        const int64_t ff_last = nb - 1 < i ? nb - 1 : i;
        for (int64_t k = 0; k <= ff_last; ++k)
            acc += x[i - k] * b[k];
        if (na >= 2) {
            const int64_t fb_last = na - 1 < i ? na - 1 : i;
            for (int64_t k = 1; k <= fb_last; ++k)
                acc -= y[i - k] * a[k];
        }
        y[i] = acc;
    }
}

void respscope_time_views(const double *b, int64_t nb, const double *a, int64_t na, int32_t n,
                          double *impulse, double *step)
{
    Chain chains[2];
    int count = 0;
    if (step)
        chains[count++] = Chain{step, step_feedforward(b, nb, step, n), 0, true};
    if (impulse) {
        if (all_finite(b, nb)) {
            chains[count++] = Chain{impulse, impulse_feedforward(b, nb, impulse, n), 0, true};
        } else {
            // Non-finite numerator values make the zero input terms count: the plain sums.
            double *x = static_cast<double *>(
                sysmem_newptrclear(static_cast<long>(n) * static_cast<long>(sizeof(double))));
            if (n > 0)
                x[0] = 1.0;
            respscope_filter(b, nb, a, na, x, impulse, n);
            sysmem_freeptr(x);
        }
    }
    if (na >= 2 && count > 0)
        feedback(a, na, chains, count, n);
}
