// The polynomial P of the exchange: its barycentric form through the trial extremals, its
// cosine coefficients from samples, and Clenshaw's sums of a cosine series.
#pragma once

#include <cstddef>
#include <vector>

#include "fir_remez_grid.h"

namespace respscope::design::remez {

// Points evaluated side by side: the compiler's vector type, one IEEE operation per lane.
constexpr size_t kBlock = 8;
typedef double Block __attribute__((vector_size(kBlock * sizeof(double))));
// The recurrences (Clenshaw's, Horner's) chain their steps: more points side by side keep the
// processor's pipelines full.
constexpr size_t kWideBlock = 16;
typedef double WideBlock __attribute__((vector_size(kWideBlock * sizeof(double))));

// The polynomial through the trial extremals, in barycentric form over the first L of the L + 1
// points (the last one is implied by the deviation).
class Interpolant {
public:
    Interpolant(const Grid &g, const std::vector<size_t> &extremals);

    double deviation() const { return deviation_; }

    // P at each of x into values (resized): the sums run over the nodes in one order for every
    // point, a point at a time in the inner loop so that the points are computed side by side.
    void evaluate(const std::vector<double> &x, std::vector<double> *values) const;

private:
    // 1 / Π_{k≠j} 2(x_j - x_k), up to a common factor that cancels: products kept in range
    // by their binary exponents.
    static void barycentric_weights(const std::vector<double> &x, std::vector<double> *weights);

    // x is one of the nodes (or next to one, where the sums overflow).
    double at_node(double x) const;

    double deviation_ = 0;
    std::vector<double> x_, y_, weights_;
    mutable std::vector<double> at_, numerators_, denominators_; // evaluate's points and sums
};

// P's cosine coefficients α (P(cos ω) = Σ α_m cos mω) from its values on L angles 2πk/(2L - 1),
// which fix a cosine polynomial of L terms.
class CosineSeries {
public:
    explicit CosineSeries(size_t terms);

    // α_m = (1 or 2)·(s_0 + Σ_{k≥1} 2 s_k cos(2πkm/P)) / P, the sums in k order either way.
    std::vector<double> coefficients(const Interpolant &p) const;

private:
    size_t terms_, width_;
    std::vector<double> cosines_, nodes_, table_;
    mutable std::vector<double> samples_;
};

// Σ α_m T_m(x) at each x (Clenshaw's recurrence), kWideBlock points side by side.
void chebyshev_values(const std::vector<double> &alpha, const std::vector<double> &x,
                      std::vector<double> *values);

} // namespace respscope::design::remez
