// Complex scalar helpers on plain two-double records.
#pragma once
#include "respscope/export.h"

struct t_complex {
    double re;
    double im;
};

// (re, im).
RESPSCOPE_API t_complex realToComplex(double re, double im);
// Stores the two parts of c in *re and *im.
RESPSCOPE_API void complexToReal(t_complex c, double *re, double *im);
// (a.re + b.re, a.im + b.im).
RESPSCOPE_API t_complex complexAdd(t_complex a, t_complex b);
// The plain product (a.re*b.re - a.im*b.im, a.re*b.im + a.im*b.re), no recovery of infinities.
RESPSCOPE_API t_complex complexMultiply(t_complex a, t_complex b);
// The plain quotient with d = |b|^2: no scaling, no test for d = 0.
RESPSCOPE_API t_complex complexDivide(t_complex a, t_complex b);
