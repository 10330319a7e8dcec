// What respscope-design writes: the filter description as JSON, and the checks of a design
// before it is written (unusable results, an unreliable coefficient form).
#include "design_output.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "families.h"
#include "respscope/companion_roots.h"
#include "respscope/constants.h"
#include "respscope/filter_description.h"
#include "respscope/same_response.h"

namespace respscope::design {
namespace {

// The coefficient form is called unreliable when its magnitude leaves the zeros-poles-gain
// form's response (respscope/same_response.h) on a grid of this many points (0 … π).
constexpr size_t kCoefficientWarnGrid = 4096;

// Σ c_k e^{-jωk}, by Horner's rule in e^{-jω}.
std::complex<double> polynomial_at(const std::vector<double> &c, double w) {
    const std::complex<double> zinv = std::polar(1.0, -w);
    std::complex<double> sum = 0;
    for (size_t k = c.size(); k-- > 0;) {
        sum = sum * zinv + c[k];
    }
    return sum;
}

// The cascade of five-number sections (b0 b1 b2 a1 a2) at ω.
std::complex<double> sections_at(const std::vector<double> &sos, double w) {
    const std::complex<double> zinv = std::polar(1.0, -w);
    std::complex<double> h = 1.0;
    for (size_t s = 0; s + description::kSectionNumbers <= sos.size();
         s += description::kSectionNumbers) {
        h *= (sos[s] + zinv * (sos[s + 1] + zinv * sos[s + 2])) /
             (1.0 + zinv * (sos[s + 3] + zinv * sos[s + 4]));
    }
    return h;
}

// Largest root modulus of the denominator a_0 z^n + … + a_n (companion matrix eigenvalues).
double largest_denominator_root(const std::vector<double> &den) {
    std::vector<std::complex<double>> roots;
    if (den.size() < 2 || den[0] == 0 || !companion_roots(den, den.size(), &roots) ||
        roots.empty()) {
        return 0;
    }
    double largest = std::abs(roots[0]);
    for (const auto &r : roots) {
        largest = std::max(largest, std::abs(r));
    }
    return largest;
}

// The dictionary in the key order the object reads it.
} // namespace

nlohmann::ordered_json interleaved(const std::vector<std::complex<double>> &values) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto &v : values) {
        out.push_back(v.real());
        out.push_back(v.imag());
    }
    return out;
}

// Why the designed filter cannot be written, or empty when it can.
std::string unusable(const Filter &f) {
    const auto finite = [](const std::vector<double> &v) {
        return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
    };
    if (!finite(f.numerator) || !finite(f.denominator) || !finite(f.sos) ||
        !std::isfinite(f.gain)) {
        return "non-finite coefficients or gain";
    }
    for (const auto &p : f.poles) {
        if (!std::isfinite(p.real()) || !std::isfinite(p.imag())) {
            return "non-finite poles";
        }
        if (std::abs(p) >= 1.0) {
            return "a pole on or outside the unit circle";
        }
    }
    for (const auto &z : f.zeros) {
        if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) {
            return "non-finite zeros";
        }
    }
    return "";
}

// The warning for an unreliable coefficient form, or empty.
std::string coefficient_warning(const Filter &f) {
    std::vector<std::string> problems;
    const double radius = largest_denominator_root(f.denominator);
    if (!(radius < 1.0)) {
        std::ostringstream s;
        s << "its denominator has a root of modulus " << radius
          << ", on or outside the unit circle";
        problems.push_back(s.str());
    }
    const auto zpk = [&f](double w) {
        const std::complex<double> e = std::polar(1.0, w);
        std::complex<double> h = f.gain;
        for (const auto &z : f.zeros) {
            h *= e - z;
        }
        for (const auto &p : f.poles) {
            h /= e - p;
        }
        return std::abs(h);
    };
    const auto coefficients = [&f](double w) {
        return std::abs(polynomial_at(f.numerator, w) / polynomial_at(f.denominator, w));
    };
    const ResponseDeparture<double> departure = response_departure<double>(
        kCoefficientWarnGrid,
        [](size_t i) { return kPi * static_cast<double>(i) / kCoefficientWarnGrid; }, zpk,
        coefficients);
    const double worst = departure.worst;
    const size_t worst_at = departure.at;
    if (!same_response(departure)) {
        std::ostringstream s;
        s.precision(2);
        s << "its magnitude departs from the zeros-poles-gain form by " << worst
          << " of the peak (at " << static_cast<double>(worst_at) / kCoefficientWarnGrid
          << " of the Nyquist frequency)";
        problems.push_back(s.str());
    }
    if (problems.empty()) {
        return "";
    }
    std::string line = "warning: the coefficient form is unreliable: ";
    for (size_t i = 0; i < problems.size(); ++i) {
        line += (i > 0 ? "; " : "") + problems[i];
    }
    // The sections are recommended only where they hold to the same bound.
    const ResponseDeparture<double> sections = response_departure<double>(
        kCoefficientWarnGrid,
        [](size_t i) { return kPi * static_cast<double>(i) / kCoefficientWarnGrid; }, zpk,
        [&f](double w) { return std::abs(sections_at(f.sos, w)); });
    const double sections_gap = sections.worst;
    if (same_response(sections)) {
        return line + "; use the second-order sections (\"sos\") instead";
    }
    std::ostringstream s;
    s.precision(2);
    s << "; the second-order sections depart from it too (by " << sections_gap
      << " of the peak): use the zeros-poles-gain form (\"gain\", \"zeroes\", \"poles\") instead";
    return line + s.str();
}

nlohmann::ordered_json to_json(const Request &r, const Forms &forms, const Filter &f) {
    namespace key = description;
    nlohmann::ordered_json doc;
    doc[key::kSchema] = key::kSchemaName;
    doc[key::kResponse] = family_name(r.family);
    doc[key::kTopology] = band_name(r.band);
    // The passband ripple where the family reads one, else its stopband attenuation, else 0.
    const FamilyRecord &family = family_record(r.family);
    doc[key::kRipple] = family.reads("ripple")        ? r.ripple_db
                        : family.reads("attenuation") ? r.attenuation_db
                                                      : 0.0;
    doc[key::kOrder] = r.order;
    if (forms.coefficients) {
        doc[key::kNumerator] = f.numerator;
        doc[key::kDenominator] = f.denominator;
    }
    if (forms.zpk) {
        doc[key::kGain] = f.gain;
        doc[key::kZeros] = interleaved(f.zeros);
        doc[key::kPoles] = interleaved(f.poles);
    }
    if (forms.sos) {
        doc[key::kSections] = f.sos;
    }
    return doc;
}

void add_requirements(nlohmann::ordered_json *doc, const std::vector<double> &pass,
                      const std::vector<double> &stop, std::optional<double> gpass_db,
                      double gstop_db) {
    nlohmann::ordered_json r;
    r["pass"] = pass;
    r["stop"] = stop;
    if (gpass_db)
        r["gpass"] = *gpass_db;
    r["gstop"] = gstop_db;
    (*doc)[respscope::description::kRequirements] = r;
}

} // namespace respscope::design
