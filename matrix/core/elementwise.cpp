// Element-wise kernels over contiguous storage: one pass in storage order, so the destination
// may be any of the inputs.
#include "dense.h"

namespace respscope::matrix {

void scale(double *out, const double *in, int64_t count, double factor) {
    for (int64_t k = 0; k < count; ++k)
        out[k] = in[k] * factor;
}

void add(double *out, const double *a, const double *b, int64_t count) {
    for (int64_t k = 0; k < count; ++k)
        out[k] = a[k] + b[k];
}

void subtract(double *out, const double *a, const double *b, int64_t count) {
    for (int64_t k = 0; k < count; ++k)
        out[k] = a[k] - b[k];
}

} // namespace respscope::matrix
