// Impulse and step responses (outlets 4 and 5): the difference equation run for numpoints
// samples from rest, with a[0] taken as 1. Terms are summed one by one, feed-forward first.
#include <math.h>

#include "respscope.h"

namespace {

// Feed-forward sums of the two inputs, written into y as the feedback's starting values.
// Impulse: the only non-zero input term at n is x[0] b[n], and every other term is
// 0 * b[k] = +-0, which leaves the sum as it is; that holds only for finite b (0 * inf is
// not a number), checked by the caller. The sum starts at +0, so a b[n] of -0 gives +0.
// Returns the first index from which the sum is +0 for good.
int32_t impulse_feedforward(const double *b, int64_t nb, double *y, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        y[i] = i < nb ? 0.0 + b[i] : 0.0;
    return nb < n ? static_cast<int32_t>(nb < 0 ? 0 : nb) : n;
}

// Step: every input is exactly 1, so the sum at n is the running sum b[0] + ... + b[n] in
// the same order, constant once n reaches the numerator's last index. Any b.
int32_t step_feedforward(const double *b, int64_t nb, double *y, int32_t n) {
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

// One response's feedback pass: y holds the feed-forward sums on entry.
struct Chain {
    double *y;
    int32_t zero_from; // the feed-forward sum is +0 from this index on
    bool active;
};

// Once the feed-forward sum stays +0 and the last na - 1 outputs are zero, every later output
// is +0 - (+-0 * a[k]) ... = +0, provided every a[k] is finite: the rest is filled. Checked
// at block ends; outputs computed before the check are the same +0 values.
void settle(Chain &c, int32_t end, int32_t n, int64_t taps) {
    if (!c.active || end < taps || end < c.zero_from)
        return;
    for (int64_t k = 1; k <= taps; ++k)
        if (c.y[end - k] != 0.0)
            return;
    for (int32_t j = end; j < n; ++j)
        c.y[j] = 0.0;
    c.active = false;
}

constexpr int32_t kSettleBlock = 256;

// y[i] -= y[i - k] a[k] for k = 1 ... min(na - 1, i), in order, for i in [begin, end), for
// `count` responses at once (two independent chains of dependent subtractions keep the
// processor busy while each waits for its previous output). The previous output, the term
// every sample waits for, comes from a register rather than from the array just written.
// Taps > 0 is the number of feedback terms fixed at compile time (the inner loop unrolled,
// no loop branch per sample); 0 takes it from `taps`.
template <int Count, int Taps>
void feedback_run(const double *a, int64_t taps_in, double *const *y, int32_t begin, int32_t end) {
    const int64_t taps = Taps > 0 ? Taps : taps_in;
    double prev[Count];
    for (int c = 0; c < Count; ++c)
        prev[c] = begin > 0 ? y[c][begin - 1] : 0.0;
    for (int32_t i = begin; i < end; ++i) {
        double acc[Count];
        for (int c = 0; c < Count; ++c) {
            acc[c] = y[c][i];
            if (i >= 1)
                acc[c] -= prev[c] * a[1];
        }
        if (Taps > 0 && i >= taps) {
#pragma GCC unroll 32
            for (int k = 2; k <= Taps; ++k)
                for (int c = 0; c < Count; ++c)
                    acc[c] -= y[c][i - k] * a[k];
        } else {
            const int64_t last = taps < i ? taps : i;
            for (int64_t k = 2; k <= last; ++k)
                for (int c = 0; c < Count; ++c)
                    acc[c] -= y[c][i - k] * a[k];
        }
        for (int c = 0; c < Count; ++c)
            y[c][i] = prev[c] = acc[c];
    }
}

// Up to this many feedback terms the run is unrolled for its exact count.
constexpr int kUnrolledTaps = 24;

template <int Count, int Taps = 1>
void feedback_dispatch(const double *a, int64_t taps, double *const *y, int32_t begin,
                       int32_t end) {
    if constexpr (Taps > kUnrolledTaps) {
        feedback_run<Count, 0>(a, taps, y, begin, end);
    } else {
        if (taps == Taps)
            feedback_run<Count, Taps>(a, taps, y, begin, end);
        else
            feedback_dispatch<Count, Taps + 1>(a, taps, y, begin, end);
    }
}

void feedback(const double *a, int64_t na, Chain *chains, int count, int32_t n) {
    const int64_t taps = na - 1;
    const bool a_finite = respscope_all_finite(a + 1, taps);
    for (int32_t begin = 0; begin < n; begin += kSettleBlock) {
        const int32_t end = n - begin < kSettleBlock ? n : begin + kSettleBlock;
        double *y[2];
        int active = 0;
        for (int c = 0; c < count; ++c)
            if (chains[c].active)
                y[active++] = chains[c].y;
        if (active == 0)
            return;
        if (active == 2)
            feedback_dispatch<2>(a, taps, y, begin, end);
        else
            feedback_dispatch<1>(a, taps, y, begin, end);
        if (a_finite)
            for (int c = 0; c < count; ++c)
                settle(chains[c], end, n, taps);
    }
}

} // namespace

void respscope_filter(const double *b, int64_t nb, const double *a, int64_t na, const double *x,
                      double *y, int32_t n) {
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
                          double *impulse, double *step) {
    Chain chains[2];
    int count = 0;
    if (step)
        chains[count++] = Chain{step, step_feedforward(b, nb, step, n), true};
    if (impulse) {
        if (respscope_all_finite(b, nb)) {
            chains[count++] = Chain{impulse, impulse_feedforward(b, nb, impulse, n), true};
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
