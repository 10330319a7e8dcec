// Internal to the filter math library: the library's complex ordering in a form that sorts
// may be given, NaN included.
#pragma once
#include <cmath>
#include "respscope/zpk.h"

namespace respscope_detail {

// complex64_cmp, with every value that has a NaN part placed after all others: complex64_cmp
// is not a strict weak ordering once NaN takes part, and a sort given one may run off the list
// it sorts. On NaN-free values the two orderings agree.
inline bool sorts_before(const complex64 &a, const complex64 &b) {
    const bool a_nan = std::isnan(a.real()) || std::isnan(a.imag());
    const bool b_nan = std::isnan(b.real()) || std::isnan(b.imag());
    if (a_nan || b_nan) {
        return !a_nan && b_nan;
    }
    return complex64_cmp(a, b);
}

} // namespace respscope_detail
