// Roots by companion-matrix eigenvalues (Eigen), per section and per form.
#include "pole_zero.h"

#include <cmath>

#include "respscope/companion_roots.h"
#include "respscope/filter_description.h"

namespace respscope::plot {

using respscope::description::kSectionNumbers;

// Finds the z-plane zeros and poles of a described filter and groups near-equal points for
// drawing. filter_roots picks one form of the filter and passes numerator and denominator pairs to
// rational_roots, which trims them, factors both through polynomial_roots and pads one side with
// roots at the origin. The zeros-poles-gain form needs no factoring and is copied directly.
// rational_roots appends to the caller's lists, so one Roots value collects the roots of several
// sections. coincident stands apart and takes a finished list of points.
bool polynomial_roots(const std::vector<double> &c, std::vector<Complex> *roots) {
    return companion_roots(c, kMaxRootDegree, roots);
}

bool rational_roots(const std::vector<double> &b, const std::vector<double> &a,
                    std::vector<Complex> *zeros, std::vector<Complex> *poles) {
    // b(z^-1) = z^-M (b0 z^M + … + bM): both polynomials in z, times z^(N - M).
    const auto degree = [](const std::vector<double> &c) {
        // Index k multiplies z^-k, so trailing zeros lower the degree: {1, 0.5, 0} gives 1. An
        // empty or all-zero list gives 0.
        size_t end = c.size();
        while (end > 0 && c[end - 1] == 0.0)
            --end;
        return end > 0 ? end - 1 : 0;
    };
    const size_t m = degree(b), n = degree(a);
    // The min matters for an empty list, where m + 1 is 1 but there is no element to copy.
    const std::vector<double> bz(b.begin(),
                                 b.begin() + static_cast<long>(std::min(b.size(), m + 1)));
    const std::vector<double> az(a.begin(),
                                 a.begin() + static_cast<long>(std::min(a.size(), n + 1)));
    // Local lists, so that a failure in either polynomial leaves the caller's lists untouched.
    std::vector<Complex> z, p;
    if (!polynomial_roots(bz, &z) || !polynomial_roots(az, &p))
        return false;
    // Trailing zeros trimmed above are factors z^-k, which the degrees already account for.
    if (n > m)
        z.insert(z.end(), n - m, Complex(0, 0));
    // Example: b = {1, 1}, a = {1} is (z + 1) / z, so the zero at -1 gets a pole at the origin.
    if (m > n)
        p.insert(p.end(), m - n, Complex(0, 0));
    zeros->insert(zeros->end(), z.begin(), z.end());
    poles->insert(poles->end(), p.begin(), p.end());
    return true;
}

Roots filter_roots(const FilterInfo &filter) {
    Roots roots;
    if (filter.has_sections) {
        roots.known = true;
        for (size_t s = 0; s + kSectionNumbers <= filter.sections.size(); s += kSectionNumbers) {
            const std::vector<double> b(filter.sections.begin() + static_cast<long>(s),
                                        filter.sections.begin() + static_cast<long>(s) + 3);
            const std::vector<double> a{1.0, filter.sections[s + 3], filter.sections[s + 4]};
            // After one failed section the && skips factoring the rest; the roots gathered so far
            // are cleared below.
            roots.known = roots.known && rational_roots(b, a, &roots.zeros, &roots.poles);
        }
        roots.source = "second-order sections";
    } else if (filter.has_zpk) {
        // Values are interleaved real and imaginary parts. The pole count also limits the zeros,
        // so extra zeros are ignored.
        const size_t count = filter.poles.size() / 2;
        for (size_t k = 0; k < count; ++k)
            roots.poles.emplace_back(filter.poles[2 * k], filter.poles[2 * k + 1]);
        for (size_t k = 0; k < count && 2 * k + 1 < filter.zeros.size(); ++k)
            roots.zeros.emplace_back(filter.zeros[2 * k], filter.zeros[2 * k + 1]);
        roots.known = true;
        roots.source = "zeros, poles, gain";
        return roots;
    } else if (filter.has_coefficients || filter.from_list) {
        roots.known =
            rational_roots(filter.numerator, filter.denominator, &roots.zeros, &roots.poles);
        roots.source = "coefficients";
    } else {
        // No form given: known stays false and the note empty, so the panel skips the series
        // silently.
        return roots;
    }
    if (!roots.known) {
        roots.zeros.clear();
        roots.poles.clear();
        roots.note = "roots of the " + roots.source + " not computed (non-finite or over " +
                     std::to_string(kMaxRootDegree) + " coefficients)";
    }
    return roots;
}

std::vector<Coincident> coincident(const std::vector<Complex> &points, double tolerance) {
    std::vector<Coincident> groups;
    for (const Complex &p : points) {
        if (!std::isfinite(p.real()) || !std::isfinite(p.imag()))
            continue;
        bool joined = false;
        for (Coincident &g : groups) {
            // Distance is measured to the group's first member, which never moves, so the result
            // depends on input order. With tolerance 1, the points 0, 0.8, 1.6 give two groups:
            // 1.6 is too far from 0.
            if (std::abs(p - g.at) <= tolerance) {
                ++g.multiplicity;
                joined = true;
                break;
            }
        }
        if (!joined)
            groups.push_back(Coincident{p, 1});
    }
    return groups;
}

} // namespace respscope::plot
