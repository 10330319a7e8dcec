// The complex orderings of the filter math library, including forms that sorts may be given
// with NaN taking part.
#pragma once
#include <cmath>

#include "respscope/zpk.h"

namespace respscope::filtermath {

// a sorts before b: ascending real part, then descending imaginary part (complex64_cmp).
inline bool ascending(const complex64 &a, const complex64 &b) {
    return a.real() < b.real() || (a.real() == b.real() && a.imag() > b.imag());
}

// ascending, with every value that has a NaN part placed after all others: ascending is not a
// strict weak ordering once NaN takes part, and a sort given one may run off the list it
// sorts. On NaN-free values the two orderings agree.
inline bool sorts_before(const complex64 &a, const complex64 &b) {
    const bool a_nan = std::isnan(a.real()) || std::isnan(a.imag());
    const bool b_nan = std::isnan(b.real()) || std::isnan(b.imag());
    if (a_nan || b_nan) {
        return !a_nan && b_nan;
    }
    return ascending(a, b);
}

// Pairs by key (complex64pair_cmp), NaN keys after all others, for the reason above.
inline bool pair_before(const t_complex64pair &a, const t_complex64pair &b) {
    const bool na = std::isnan(a.key), nb = std::isnan(b.key);
    if (na || nb)
        return !na && nb;
    return a.key < b.key;
}

// The standard complex product with recovery of infinite results (filtermath_product).
complex64 product(complex64 x, complex64 y);

} // namespace respscope::filtermath
