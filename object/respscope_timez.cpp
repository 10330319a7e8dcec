// Impulse and step responses (outlets 4 and 5): the difference equation run for numpoints
// samples from rest, with a[0] taken as 1. Terms are summed one by one, feed-forward first.
#include "respscope.h"

namespace {

enum class Input { impulse, step };

void respscope_timez(t_respscope *x, Input input, int outlet)
{
    const int32_t n = respscope_points(x);
    const long bytes = static_cast<long>(n) * sizeof(double);
    double *in = static_cast<double *>(sysmem_newptrclear(bytes));
    double *out = static_cast<double *>(sysmem_newptrclear(bytes));
    if (input == Input::impulse) {
        if (n > 0)
            in[0] = 1.0;
    } else {
        for (int32_t i = 0; i < n; ++i)
            in[i] = 1.0;
    }
    respscope_filter(x->num, x->num_count, x->den, x->den_count, in, out, n);
    respscope_send(x->outlets[outlet], out, n);
    sysmem_freeptr(out);
    sysmem_freeptr(in);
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

void respscope_impz(t_respscope *x) { respscope_timez(x, Input::impulse, RESPSCOPE_OUT_IMPULSE); }

void respscope_stepz(t_respscope *x) { respscope_timez(x, Input::step, RESPSCOPE_OUT_STEP); }
