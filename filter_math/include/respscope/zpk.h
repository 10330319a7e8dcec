// Zeros-poles-gain record and the complex orderings of the filter math library.
#pragma once
#include <complex>
#include <stdint.h>
#include <vector>
#include "respscope/export.h"

using complex64 = std::complex<double>;
using complex64_list = std::vector<complex64>;

// Zeros, poles and gain; the record and its lists come from the standard allocator.
struct RESPSCOPE_API t_zpk {
    complex64_list zeros;
    complex64_list poles;
    double gain = 0.0;
    ~t_zpk(); // releases the two lists (poles first), not the record
};

// A new record: empty lists, gain 0. Release with zpk_free.
RESPSCOPE_API t_zpk *zpk_new();
// A new record from interleaved (re, im) doubles, values in their given order; nz, np count
// doubles (0 or less, or a null array: no values), and only complete pairs are read. z and p
// are only read. The caller owns the record (zpk_free).
RESPSCOPE_API t_zpk *zpk_new_init(const double *z, int64_t nz, const double *p, int64_t np,
                                  double k);
// Releases the record and its lists; null is ignored.
RESPSCOPE_API void zpk_free(t_zpk *r);
// a sorts before b: ascending real part, then descending imaginary part. False when Re is NaN.
RESPSCOPE_API bool complex64_cmp(const complex64 &a, const complex64 &b);
// complex64_cmp(b, a).
RESPSCOPE_API bool complex64_cmp_reverse(const complex64 &a, const complex64 &b);
// The standard complex product with recovery of infinite results.
RESPSCOPE_API complex64 filtermath_product(complex64 a, complex64 b);

// A pole or zero pair with a sort key (second-order sections).
struct t_complex64pair {
    complex64 first;
    complex64 second;
    double key;
};
// a.key < b.key.
RESPSCOPE_API bool complex64pair_cmp(const t_complex64pair &a, const t_complex64pair &b);
