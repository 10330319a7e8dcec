// The benchmark's limit for the coefficient sums: a plain loop of the vector sine/cosine
// (three-part reduction, as the sums of long filters use it) over an array of angles, written
// once over the vector vocabulary and instantiated per instruction set (sincos_loop_<set>.cpp).
#pragma once
#include <stdint.h>

#include "respscope/simd/isa.h"
#include "respscope/simd/math.h"

// One instruction set's loop: the sum of sin + cos over x[0 .. n-1] (n a multiple of 8).
struct SincosLoop {
    double (*run)(const double *x, int32_t n);
};

// sincos_loop_<set>, defined by sincos_loop_<set>.cpp for the sets the build compiles.
RESPSCOPE_SIMD_DECLARE_TABLES(SincosLoop, sincos_loop_)

namespace {

template <class L>
double plain_sincos_loop(const double *x, int32_t n) {
    using D = typename L::Doubles;
    D sum = L::broadcast(0.0);
    for (int32_t i = 0; i < n; i += L::kLanes) {
        D s, c;
        respscope::simd::sincos_in_range<false, L>(L::load(x + i), s, c);
        sum += s + c;
    }
    double total = 0.0;
    for (int j = 0; j < L::kLanes; ++j)
        total += L::lane(sum, j);
    return total;
}

} // namespace
