// Zeros and poles of a filter description, for the page's poles-and-zeros panel.
#pragma once
#include <complex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantro_cli {

struct FilterRoots {
    std::string form; // "zpk", "sos" or "coefficients": where the roots came from
    std::vector<std::complex<double>> zeros, poles;
};

// The roots of the filter in `description` (a filter description as JSON), taken in the order
// the object prefers its forms: "zeroes"/"poles" as given (interleaved re, im; an odd last number
// ignored); else the roots of each section's two quadratics in "sos" (b0 b1 b2, 1 a1 a2); else
// the roots of "numerator" and "denominator" as polynomials in z (both padded to one length, so
// a shorter side gains roots at 0; leading zero coefficients drop roots at infinity), found as
// eigenvalues of the companion matrix. False with a one-line reason when no form is there or
// its values are not numbers.
bool filter_roots(const nlohmann::json &description, FilterRoots *roots, std::string *error);

// The roots of c[0] z^n + c[1] z^(n-1) + ... + c[n] (leading zeros skipped; none for a constant
// or all-zero polynomial, a non-finite coefficient or a degree the plotter does not factor).
std::vector<std::complex<double>> polynomial_roots(const std::vector<double> &c);

} // namespace vantro_cli
