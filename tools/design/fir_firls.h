// Least-squares linear-phase FIR design: the odd-length symmetric filter whose weighted
// squared error against a piecewise linear desired response is least.
#pragma once

#include <cstdint>
#include <vector>

namespace respscope::design {

struct FirlsSpec {
    int64_t taps = 0;            // odd
    std::vector<double> bands;   // edges in pairs, fractions of the Nyquist frequency in [0, 1]
    std::vector<double> desired; // one per edge: the response runs linearly between a band's two
    std::vector<double> weight;  // one per band, > 0
};

// The taps coefficients (index k multiplies z^-k), solved from the normal equations as a
// symmetric positive definite system (Cholesky), by a rank-revealing least-squares solve
// when that system is too ill-conditioned. Expects checked values (odd taps in [1, 4095],
// edges in pairs with each band of positive width, counts matching, positive weights).
std::vector<double> firls_design(const FirlsSpec &spec);

} // namespace respscope::design
