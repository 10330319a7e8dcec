// The host's reading of a message and the numbers of a filter's form, for the notes.
#include "notes_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "respscope/companion_roots.h"
#include "respscope/filter_description.h"
#include "respscope/same_response.h"
#include "vantro/host.h"

namespace vantro_cli::notes_support {

namespace key = respscope::description;
using respscope::object::DescriptionEntries;
using respscope::object::DescriptionEntry;
using respscope::object::entry_numbers;
using Kind = DescriptionEntry::Kind;

// The atoms of a text as the host parses it; empty when it does not parse.
std::vector<t_atom> atoms_of(const std::string &text) {
    long argc = 0;
    t_atom *argv = nullptr;
    std::vector<t_atom> atoms;
    if (atoms_from_text(text.c_str(), &argc, &argv) == 0 && argv)
        atoms.assign(argv, argv + argc);
    std::free(argv);
    return atoms;
}

bool is_number(const t_atom &a) {
    return a.type == VT_LONG || a.type == VT_FLOAT;
}

bool is_symbol(const t_atom &a, const char *name) {
    return a.type == VT_SYM && a.value.s == gensym(name);
}

std::string quoted(const std::string &s) {
    return "'" + s + "'";
}

long double ld(double v) {
    return static_cast<long double>(v);
}

FormNumbers form_numbers(const DescriptionEntries &e, respscope::object::Form form, bool time,
                         int64_t zpk_count) {
    using respscope::object::Form;
    FormNumbers f;
    f.form = form;
    if (form == Form::sections) {
        f.sos = entry_numbers(e.sections);
    } else if (form == Form::coefficients) {
        f.b = entry_numbers(e.numerator);
        f.a = entry_numbers(e.denominator);
        if (time && !f.a.empty())
            f.a[0] = 1.0;
    } else if (form == Form::zpk || form == Form::zpk_sections) {
        const size_t used = static_cast<size_t>(2 * (zpk_count - 1));
        f.z = entry_numbers(e.zeros);
        f.p = entry_numbers(e.poles);
        f.z.resize(used, 0.0); // missing zeros at the origin, the rest ignored
        f.p.resize(used);
        f.k = entry_numbers(e.gain)[0];
    }
    return f;
}

cplx response_at(const FormNumbers &f, long double w) {
    const cplx z1 = std::polar(1.0L, -w);
    cplx h = 1.0L;
    for (size_t s = 0; s + key::kSectionNumbers <= f.sos.size(); s += key::kSectionNumbers)
        h *= (ld(f.sos[s]) + ld(f.sos[s + 1]) * z1 + ld(f.sos[s + 2]) * z1 * z1) /
             (1.0L + ld(f.sos[s + 3]) * z1 + ld(f.sos[s + 4]) * z1 * z1);
    if (!f.a.empty() || !f.b.empty()) {
        cplx num = 0.0L, den = 0.0L, power = 1.0L;
        for (size_t k = 0; k < std::max(f.a.size(), f.b.size()); ++k, power *= z1) {
            if (k < f.b.size())
                num += ld(f.b[k]) * power;
            if (k < f.a.size())
                den += ld(f.a[k]) * power;
        }
        h *= num / den;
    }
    if (f.form == respscope::object::Form::zpk || f.form == respscope::object::Form::zpk_sections) {
        const cplx e = std::polar(1.0L, w);
        h *= ld(f.k);
        for (size_t k = 0; k + 1 < f.p.size(); k += 2)
            h *= (e - cplx(f.z[k], f.z[k + 1])) / (e - cplx(f.p[k], f.p[k + 1]));
    }
    return h;
}

// The larger pole modulus of 1 + a1 z^-1 + a2 z^-2, in closed form (a pole at 1 stays at 1).
double section_pole_modulus(double a1, double a2) {
    const double discriminant = a1 * a1 - 4.0 * a2;
    if (discriminant < 0.0)
        return std::sqrt(a2); // a conjugate pair: |p|^2 = a2
    // The larger root without cancellation; the other is a2 over it.
    const double larger = -0.5 * (a1 + std::copysign(std::sqrt(discriminant), a1));
    return larger == 0.0 ? 0.0 : std::max(std::abs(larger), std::abs(a2 / larger));
}

// The largest pole modulus of the filter the time views run on; NaN when it cannot be found.
// Zeros and poles reach the time views as real coefficients: the real part of their product.
double largest_pole_modulus(const FormNumbers &f) {
    // Beyond this the eigenvalue solve would hold up the run: no note then.
    constexpr size_t kMaxDegree = 512;
    double largest = 0.0;
    for (size_t s = 0; s + key::kSectionNumbers <= f.sos.size(); s += key::kSectionNumbers)
        largest = std::max(largest, section_pole_modulus(f.sos[s + 3], f.sos[s + 4]));
    std::vector<std::vector<double>> polynomials;
    if (!f.a.empty())
        polynomials.push_back(f.a);
    if (!f.p.empty()) {
        std::vector<cplx> c{1.0L};
        for (size_t k = 0; k + 1 < f.p.size(); k += 2) {
            c.push_back(0.0L);
            for (size_t j = c.size() - 1; j > 0; --j)
                c[j] -= cplx(f.p[k], f.p[k + 1]) * c[j - 1];
        }
        std::vector<double> real(c.size());
        for (size_t j = 0; j < c.size(); ++j)
            real[j] = static_cast<double>(c[j].real());
        polynomials.push_back(real);
    }
    std::vector<std::complex<double>> roots;
    for (const std::vector<double> &poly : polynomials) {
        if (!respscope::companion_roots(poly, kMaxDegree, &roots))
            return NAN;
        for (const std::complex<double> &r : roots)
            largest = std::max(largest, std::abs(r));
    }
    return largest;
}

// |H| on the unit circle at angle w for each form; absent forms give NaN.
long double sections_magnitude(const std::vector<double> &sos, long double w) {
    const cplx z1 = std::polar(1.0L, -w), z2 = z1 * z1;
    long double m = 1.0L;
    for (size_t s = 0; s + key::kSectionNumbers <= sos.size(); s += key::kSectionNumbers)
        m *= std::abs(ld(sos[s]) + ld(sos[s + 1]) * z1 + ld(sos[s + 2]) * z2) /
             std::abs(1.0L + ld(sos[s + 3]) * z1 + ld(sos[s + 4]) * z2);
    return m;
}

// e^{-jwk} for k < n, for the numerator and the denominator at one w alike.
std::vector<cplx> unit_powers(long double w, size_t n) {
    std::vector<cplx> e(n);
    for (size_t k = 0; k < n; ++k)
        e[k] = std::polar(1.0L, -w * static_cast<long double>(k));
    return e;
}

long double polynomial_magnitude(const std::vector<double> &c, const std::vector<cplx> &e) {
    cplx sum = 0.0L;
    for (size_t k = 0; k < c.size(); ++k)
        sum += static_cast<long double>(c[k]) * e[k];
    return std::abs(sum);
}

long double roots_magnitude(const std::vector<double> &roots, long double w) {
    const cplx e = std::polar(1.0L, w);
    long double m = 1.0L;
    for (size_t k = 0; k + 1 < roots.size(); k += 2)
        m *= std::abs(e - cplx(roots[k], roots[k + 1]));
    return m;
}

// The other complete forms beside the sections, as the object would read them without "sos".
respscope::object::DescriptionReading without_sections(DescriptionEntries e) {
    e.sections = DescriptionEntry{};
    return respscope::object::read_description(e);
}

// The largest difference between the sections' magnitude and the other complete forms' on a
// grid of the band, relative to the sections' peak; 0 when there is no other complete form.
long double other_forms_departure(const DescriptionEntries &e) {
    constexpr size_t kGrid = 256;
    const std::vector<double> s = entry_numbers(e.sections);
    const respscope::object::DescriptionReading others = without_sections(e);
    const bool coefficients = others.has_coefficients;
    // Non-numbers among the zeros and poles make another response than the sections'.
    const bool zpk = others.has_zpk && e.zeros.kind == Kind::array && e.poles.kind == Kind::array &&
                     std::all_of(e.zeros.atoms, e.zeros.atoms + e.zeros.count, is_number) &&
                     std::all_of(e.poles.atoms, e.poles.atoms + e.poles.count, is_number);
    const std::vector<double> b = entry_numbers(e.numerator), a = entry_numbers(e.denominator),
                              z = entry_numbers(e.zeros), p = entry_numbers(e.poles);
    const long double k = zpk ? static_cast<long double>(entry_numbers(e.gain)[0]) : 0.0L;
    const auto angle = [](size_t i) { return 3.141592653589793238L * i / kGrid; };
    const auto sections = [&s](long double w) { return sections_magnitude(s, w); };
    long double worst = 0.0L;
    if (coefficients)
        worst =
            respscope::response_departure<long double>(kGrid, angle, sections, [&](long double w) {
                const std::vector<cplx> e = unit_powers(w, std::max(b.size(), a.size()));
                return polynomial_magnitude(b, e) / polynomial_magnitude(a, e);
            }).worst;
    if (zpk)
        worst = std::max(
            worst,
            respscope::response_departure<long double>(kGrid, angle, sections, [&](long double w) {
                return std::abs(k) * roots_magnitude(z, w) / roots_magnitude(p, w);
            }).worst);
    return worst;
}

} // namespace vantro_cli::notes_support
