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

// Why a description has no roots to show: one line, and the console lines the object writes
// when it is sent the description (its refusal line for one it refuses).
struct RootsRefusal {
    std::string line;
    std::vector<std::string> console;
};

// The roots of the filter in `description` (a filter description as JSON text, read into a
// dictionary as /api/run reads its "dicts") from the form the object's frequency views use, as
// the SVG plot finds them: the sections' quadratics, the zeros and poles as given (as many zeros
// as poles count), or the coefficient polynomials. Refused, with the reason, when the text is no
// JSON object a dictionary holds, the object ignores or refuses the description, or the roots
// cannot be computed (non-finite values, polynomials too long). `object_name` prefixes the
// object's console lines, as the host writes them. Makes host calls: run it on the host thread.
bool filter_roots(const std::string &description, const std::string &object_name,
                  FilterRoots *roots, RootsRefusal *refusal);

} // namespace vantro_cli
