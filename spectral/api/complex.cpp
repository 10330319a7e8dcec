// Exported complex scalar helpers: plain formulas on two-double records, as the views use them.
#include "respscope/complex.h"

t_complex realToComplex(double re, double im) {
    return t_complex{re, im};
}

void complexToReal(t_complex c, double *re, double *im) {
    *re = c.re;
    *im = c.im;
}

t_complex complexAdd(t_complex a, t_complex b) {
    return t_complex{a.re + b.re, a.im + b.im};
}

t_complex complexMultiply(t_complex a, t_complex b) {
    return t_complex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// No scaling and no test for a zero divisor: a zero b gives the IEEE quotients by zero.
t_complex complexDivide(t_complex a, t_complex b) {
    const double d = b.re * b.re + b.im * b.im;
    return t_complex{(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
