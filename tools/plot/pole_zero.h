// Zeros and poles of a described filter in the z-plane: from the zeros-poles-gain form, from
// the roots of each second-order section, or from the roots of the coefficient polynomials.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "filter_info.h"

namespace respscope::plot {

using Complex = std::complex<double>;

struct Roots {
    bool known = false;
    std::vector<Complex> zeros, poles;
    std::string source; // "zeros, poles, gain", "second-order sections" or "coefficients"
    std::string note;   // why they are not known, when a form was given but could not be used
};

// Polynomials of degree above this are not factored (the eigenvalue problem grows as n³).
constexpr size_t kMaxRootDegree = 1000;

// Roots of c[0] z^n + c[1] z^(n-1) + … + c[n] (leading zero coefficients dropped), as the
// eigenvalues of its companion matrix. Empty for a constant; false when a coefficient is not
// finite, the degree exceeds kMaxRootDegree or the eigenvalue solver fails.
bool polynomial_roots(const std::vector<double> &c, std::vector<Complex> *roots);

// Zeros and poles in the z-plane of b(z^-1) / a(z^-1), index k multiplying z^-k: the roots
// of each polynomial in z, plus zeros or poles at the origin for the difference of degrees.
bool rational_roots(const std::vector<double> &b, const std::vector<double> &a,
                    std::vector<Complex> *zeros, std::vector<Complex> *poles);

// The filter's zeros and poles, from the first form it gives in the order the object reads
// them: sections, zeros-poles-gain (as many zeros as poles count), coefficients.
Roots filter_roots(const FilterInfo &filter);

// Points drawn as one marker: members within `tolerance` of the first member's position.
struct Coincident {
    Complex at;
    int multiplicity = 1;
};
std::vector<Coincident> coincident(const std::vector<Complex> &points, double tolerance);

} // namespace respscope::plot
