// The vocabulary of the filter math core: the band and response kinds the shells read from
// symbols, and the typed state space the transformations work on.
#pragma once
#include <stdint.h>

#include "dense.h"
#include "respscope/zpk.h"

namespace respscope::filtermath {

// What a topology symbol names; anything unknown (or null) is a low-pass.
enum class Band { lowpass, highpass, bandpass, bandstop };
// What a response symbol names; anything unknown (or null) is `other`.
enum class Response { other, butterworth, chebyshev1, chebyshev2 };

using matrix::ConstView;
using matrix::Dense;

// x' = Ax + Bu, y = Cx + Du with N states: a N x N, b N x 1, c 1 x N (row-major).
struct StateSpace {
    Dense a;
    Dense b;
    Dense c;
    double d = 0.0;
    int32_t states() const { return static_cast<int32_t>(a.rows); }
};

// Zeros, poles and gain as the core computes them (the shells hand them out as t_zpk).
struct Zpk {
    complex64_list zeros;
    complex64_list poles;
    double gain = 0.0;
};

} // namespace respscope::filtermath
