// Designs from requirements: the band type the edges imply, the minimum order of a family that
// keeps gpass dB at the passband edges and gstop dB at the stopband edges, and the edges of a
// design of a given order that meets them (the classic order formulas on prewarped edges).
#pragma once

#include <string>
#include <vector>

#include "design_chain.h"

namespace respscope::design {

// Edges as fractions of the Nyquist frequency: one each for low-pass (pass < stop) and
// high-pass (pass > stop), two each for band-pass (stop1 < pass1 < pass2 < stop2) and
// band-stop (pass1 < stop1 < stop2 < pass2); 0 < gpass_db < gstop_db.
struct Requirements {
    std::vector<double> pass, stop;
    double gpass_db = 0, gstop_db = 0;
};

// Why the requirements cannot be met by any family, or empty when they are well formed (edges
// in (0, 1), as many pass as stop edges, increasing pairs, a stopband outside the passband,
// gpass < gstop).
std::string requirements_problem(const Requirements &requirements);

// The band type of well-formed requirements.
Band band_of(const Requirements &requirements);

// Whether the family has an order formula (its record's order_formula; Bessel has none).
bool has_order_formula(Family family);

// The families' order formulas (OrderFormula in families.h): the real-valued order at which
// the loss is 10^(gpass/10) - 1 = pass and the attenuation 10^(gstop/10) - 1 = stop at the
// prototype's selectivity ratio. Chebyshev types I and II share theirs.
double butterworth_order(double ratio, double pass, double stop);
double chebyshev_order(double ratio, double pass, double stop);
double elliptic_order(double ratio, double pass, double stop);

// The edge scales (EdgeScale in families.h) of the families whose edges are no passband
// edges: the half-power frequency of Butterworth, the stopband edge of type II, for order n,
// against the passband edge.
double butterworth_edge_scale(double pass, double stop, double n);
double chebyshev2_edge_scale(double pass, double stop, double n);

// The least order of the family that meets well-formed requirements (may exceed the tool's
// limit); for band-stop designs after the passband edges are moved to balance the two
// transition bands. std::numeric_limits<int>::max() when the order is beyond an int or cannot
// be computed in double.
int minimum_order(Family family, const Requirements &requirements);

// The design of that order whose band edges meet the requirements: the passband level is
// kept exactly at the (moved) passband edges (Butterworth, Chebyshev type I, elliptic) or at
// the given ones (type II, whose edges are stopband edges); ripple_db = gpass and
// attenuation_db = gstop where the family reads them.
Request request_for(Family family, const Requirements &requirements, int order);

} // namespace respscope::design
