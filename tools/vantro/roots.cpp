// Zeros and poles of a filter description: as given, per section, or from the polynomials by
// the plotter's companion-matrix eigenvalues.
#include "roots.h"

#include "pole_zero.h"
#include "respscope/filter_description.h"

namespace vantro_cli {

namespace {

namespace key = respscope::description;
using json = nlohmann::json;

// Companion matrices grow as n^2 and the solver as n^3: longer polynomials are refused.
constexpr size_t kMaxDegree = 512;
constexpr size_t kSectionSize = 5;

bool numbers(const json &description, const char *name, std::vector<double> *out,
             std::string *error) {
    const json &v = description.at(name);
    if (!v.is_array()) {
        *error = std::string("\"") + name + "\" is not an array of numbers";
        return false;
    }
    out->clear();
    for (const json &x : v) {
        if (!x.is_number()) {
            *error = std::string("\"") + name + "\" holds something that is not a number";
            return false;
        }
        out->push_back(x.get<double>());
    }
    return true;
}

std::vector<std::complex<double>> pairs(const std::vector<double> &interleaved) {
    std::vector<std::complex<double>> v;
    for (size_t k = 0; k + 1 < interleaved.size(); k += 2)
        v.emplace_back(interleaved[k], interleaved[k + 1]);
    return v;
}

void append(std::vector<std::complex<double>> *to, const std::vector<std::complex<double>> &v) {
    to->insert(to->end(), v.begin(), v.end());
}

} // namespace

std::vector<std::complex<double>> polynomial_roots(const std::vector<double> &c) {
    std::vector<std::complex<double>> roots;
    if (!respscope::plot::polynomial_roots(c, &roots))
        roots.clear();
    return roots;
}

bool filter_roots(const json &description, FilterRoots *roots, std::string *error) {
    if (!description.is_object()) {
        *error = "the filter description is not an object";
        return false;
    }
    *roots = FilterRoots{};
    std::vector<double> a, b;
    if (description.contains(key::kZeros) && description.contains(key::kPoles)) {
        if (!numbers(description, key::kZeros, &b, error) ||
            !numbers(description, key::kPoles, &a, error))
            return false;
        roots->form = "zpk";
        roots->zeros = pairs(b);
        roots->poles = pairs(a);
        return true;
    }
    if (description.contains(key::kSections)) {
        std::vector<double> sos;
        if (!numbers(description, key::kSections, &sos, error))
            return false;
        roots->form = "sos";
        for (size_t k = 0; k + kSectionSize <= sos.size(); k += kSectionSize) {
            append(&roots->zeros, polynomial_roots({sos[k], sos[k + 1], sos[k + 2]}));
            append(&roots->poles, polynomial_roots({1.0, sos[k + 3], sos[k + 4]}));
        }
        return true;
    }
    if (description.contains(key::kNumerator) && description.contains(key::kDenominator)) {
        if (!numbers(description, key::kNumerator, &b, error) ||
            !numbers(description, key::kDenominator, &a, error))
            return false;
        if (a.size() > kMaxDegree || b.size() > kMaxDegree) {
            *error = "polynomials longer than " + std::to_string(kMaxDegree) + " coefficients";
            return false;
        }
        const size_t n = std::max(a.size(), b.size());
        a.resize(n, 0.0);
        b.resize(n, 0.0);
        roots->form = "coefficients";
        roots->zeros = polynomial_roots(b);
        roots->poles = polynomial_roots(a);
        return true;
    }
    *error = "no zeros and poles, sections or coefficients in the filter description";
    return false;
}

} // namespace vantro_cli
