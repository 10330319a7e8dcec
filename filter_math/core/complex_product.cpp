// The library's complex product, written out so that infinite results are recovered.
#include <cmath>

#include "complex_order.h"

// The recovery of infinite products below depends on NaN and infinity tests that a finite-math
// build would fold away.
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "filter math needs IEEE semantics for NaN and infinity: do not build with -ffinite-math-only"
#endif

namespace respscope::filtermath {

namespace {
// 1 or 0 with the sign of x, for an infinite or finite x.
double unit_or_zero(double x) {
    return std::copysign(std::isinf(x) ? 1.0 : 0.0, x);
}
// 0 with the sign of x when x is NaN, else x.
double nan_to_zero(double x) {
    return std::isnan(x) ? std::copysign(0.0, x) : x;
}
// When x has an infinite part: x's parts become ±1 or ±0 and y's NaN parts ±0. True if applied.
bool reduce_infinite(double &xr, double &xi, double &yr, double &yi) {
    if (!std::isinf(xr) && !std::isinf(xi))
        return false;
    xr = unit_or_zero(xr);
    xi = unit_or_zero(xi);
    yr = nan_to_zero(yr);
    yi = nan_to_zero(yi);
    return true;
}
} // namespace

// Written out rather than left to std::complex so that no build setting (limited-range complex
// arithmetic) can reduce it to the plain formula: when both parts of the plain result are NaN
// but an operand or a partial product is infinite, the true product is infinite, and a
// recomputation on the operands with infinities reduced to ±1 and NaNs to ±0 gives its direction.
complex64 product(complex64 x, complex64 y) {
    double a = x.real(), b = x.imag(), c = y.real(), d = y.imag();
    const double ac = a * c, bd = b * d, ad = a * d, bc = b * c;
    double re = ac - bd;
    double im = ad + bc;
    if (std::isnan(re) && std::isnan(im)) {
        // Both steps run: the second sees the first one's replacements.
        bool recalc = reduce_infinite(a, b, c, d);
        recalc = reduce_infinite(c, d, a, b) || recalc;
        if (!recalc && (std::isinf(ac) || std::isinf(bd) || std::isinf(ad) || std::isinf(bc))) {
            a = nan_to_zero(a);
            b = nan_to_zero(b);
            c = nan_to_zero(c);
            d = nan_to_zero(d);
            recalc = true;
        }
        if (recalc) {
            re = HUGE_VAL * (a * c - b * d);
            im = HUGE_VAL * (a * d + b * c);
        }
    }
    return complex64(re, im);
}

} // namespace respscope::filtermath
