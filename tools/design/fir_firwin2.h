// FIR design by frequency sampling: a piecewise linear gain sampled on a uniform grid,
// transformed to the taps and windowed.
#pragma once

#include <cstdint>
#include <vector>

#include "fir_design.h"

namespace respscope::design {

struct Firwin2Spec {
    int64_t taps = 0;
    std::vector<double> freq;  // fractions of Nyquist, from 0 to 1, nondecreasing, a value at
                               // most twice (a jump), 0 and 1 once
    std::vector<double> gains; // one per frequency
    FirWindow window = FirWindow::hamming;
    double beta = 0; // kaiser only
    bool antisymmetric = false;
};

// The number of grid points from 0 to Nyquist: 1 + 2^ceil(log2(taps)).
int64_t firwin2_grid_points(int64_t taps);

// The taps coefficients: the gains interpolated linearly on the grid (a repeated frequency
// nudged by one epsilon either way), turned by the delay of (taps - 1)/2 samples (and a
// quarter turn for antisymmetric taps), transformed back and windowed; the middle tap of an
// odd antisymmetric design is set to 0. Expects checked values (taps in [1, 4095], the
// frequencies as above, the zero gains the symmetry forces).
std::vector<double> firwin2_design(const Firwin2Spec &spec);

} // namespace respscope::design
