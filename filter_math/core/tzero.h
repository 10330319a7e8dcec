// Transmission zeros of a single-input single-output state space, the rank-revealing
// reduction behind them and the Householder vector; contracts as in respscope/tzero.h.
#pragma once
#include <stdint.h>

#include "types.h"

namespace respscope::filtermath {

// Element access to a row-major block with row stride ld.
struct Grid {
    double *data;
    int32_t ld;
    double &operator()(int32_t r, int32_t c) const { return data[int64_t{r} * ld + c]; }
};

struct Reduction {
    int32_t mu = 0;
    int32_t nu = 0;
    // One input, one output: the numerator of the system is gain_factor times that of the
    // reduced one (the product of the output entries deflated away); 0 when mu = 0.
    double gain_factor = 1.0;
};

// Deflates the compound matrix S = [B A; D C] (m inputs, n states, p outputs) in place, as
// filtermath_ss_tzreduce documents; the caller has checked the sizes against S.
Reduction reduce(Grid S, int32_t m, int32_t n, int32_t p, double eps);

// The Householder vector of filtermath_ss_housh: `negligible` when re(alpha) < tolerance
// (then s = re(sigma2) and u is unchanged), else s as documented (0 for a j outside u).
struct Householder {
    double s;
    bool negligible;
};
Householder householder_vector(complex64_list &u, int32_t j, double tolerance);

struct TransmissionZeros {
    complex64_list zeros; // the zeros, or their monic polynomial as (coefficient, 0)
    double gain = 0.0;
    bool zeros_written = true; // false only when the inverse's working memory was refused
};
// The finite zeros and the gain of a system of N >= 1 states.
TransmissionZeros transmission_zeros(const StateSpace &system, bool polynomial);

} // namespace respscope::filtermath
