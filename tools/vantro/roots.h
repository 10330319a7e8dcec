// Zeros and poles of a filter description, for the page's poles-and-zeros panel.
#pragma once
#include <complex>
#include <string>
#include <vector>

namespace vantro_cli {

struct FilterRoots {
    std::string form; // "sos", "zpk" or "coefficients": where the roots came from
    std::vector<std::complex<double>> zeros, poles;
};

// The roots of the filter in `description` (a filter description as JSON text), from the first
// form it gives in the order the object reads them, as the SVG plot finds them: the sections'
// quadratics, the zeros and poles as given (as many zeros as poles count), or the coefficient
// polynomials. False with a one-line reason when the text is no JSON object, holds no form, or
// the roots cannot be computed (non-finite values, polynomials too long).
bool filter_roots(const std::string &description, FilterRoots *roots, std::string *error);

} // namespace vantro_cli
