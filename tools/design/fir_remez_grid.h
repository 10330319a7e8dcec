// The dense frequency grid of the equiripple exchange and what the exchange reads on it: the
// desired gains and weights of the original and the reduced problem, and the trial starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fir_remez.h"

namespace respscope::design::remez {

// Differentiators and Hilbert transformers have antisymmetric taps.
bool antisymmetric(RemezType type);

// The number L of cosine terms of the reduced problem.
int64_t cosine_terms(int64_t taps, bool negative);

// The desired gain and the weight of band b at f in cycles per sample, as the grid holds it.
double desired_at(const RemezSpec &spec, size_t band, double f);
double weight_at(const RemezSpec &spec, size_t band, double f);

struct Grid {
    std::vector<double> f;               // cycles per sample, 0 ... 0.5
    std::vector<size_t> band_of;         // the band of each point
    std::vector<double> desired, weight; // the original problem's
    std::vector<double> reduced_desired; // D/Q
    std::vector<double> reduced_weight;  // W·Q
    std::vector<double> x;               // cos 2πf
    std::vector<size_t> band_end;        // one past each band's last point
};

// scipy's grid: from each band's lower edge in steps of 0.5/(grid_density·terms), the last
// step replaced by the upper edge.
Grid make_grid(const RemezSpec &spec, int64_t terms);

// W·Q·(D/Q - P) at the grid points from P's values there into *error (sized); returns the
// largest magnitude.
double grid_errors(const Grid &g, const std::vector<double> &values, std::vector<double> *error);

// The trial points equally spaced along a grid of `points`, the last at its end.
std::vector<size_t> uniform_trial(size_t points, size_t wanted);

// The points of g nearest to the trial points of `coarse`, increasing; empty when two fall on
// one point.
std::vector<size_t> nearest_points(const Grid &g, const Grid &coarse,
                                   const std::vector<size_t> &trial);

} // namespace respscope::design::remez
