// Pole counts and titles of described filters.
#include "filter_info.h"

#include <cmath>

#include "families.h"
#include "respscope/filter_description.h"
#include "svg_text.h"

namespace respscope::plot {
namespace {

// The family's or band's title for a name the design tool writes, or the name itself.
std::string family_title(const std::string &spelled) {
    const design::FamilyRecord *family = design::find_family(spelled);
    return family ? family->title : spelled;
}

std::string band_title(const std::string &spelled) {
    const design::BandRecord *band = design::find_band(spelled);
    return band ? band->title : spelled;
}

// Index of the last non-zero coefficient plus one, and of the first non-zero one.
size_t trimmed_end(const std::vector<double> &c) {
    size_t end = c.size();
    while (end > 0 && c[end - 1] == 0.0)
        --end;
    return end;
}
size_t leading_zeros(const std::vector<double> &c) {
    size_t k = 0;
    while (k < c.size() && c[k] == 0.0)
        ++k;
    return k;
}

// Poles of b(z^-1) / a(z^-1) in the z-plane: the roots of a's polynomial in z and, when b
// reaches further than a, as many at the origin.
long rational_poles(const std::vector<double> &b, const std::vector<double> &a) {
    const size_t b_end = trimmed_end(b), a_end = trimmed_end(a);
    const long b_degree = b_end > 0 ? static_cast<long>(b_end) - 1 : 0;
    const long a_degree = a_end > 0 ? static_cast<long>(a_end) - 1 : 0;
    const long a_lead = static_cast<long>(std::min(leading_zeros(a), a_end));
    return std::max(a_degree - a_lead, 0L) + std::max(b_degree - a_degree, 0L);
}

} // namespace

long pole_count(const FilterInfo &filter) {
    if (filter.has_sections) {
        long count = 0;
        for (size_t s = 0; s + description::kSectionNumbers <= filter.sections.size();
             s += description::kSectionNumbers) {
            const std::vector<double> b(filter.sections.begin() + s,
                                        filter.sections.begin() + s + 3);
            const std::vector<double> a{1.0, filter.sections[s + 3], filter.sections[s + 4]};
            count += rational_poles(b, a);
        }
        return count;
    }
    if (filter.has_zpk)
        return static_cast<long>(filter.poles.size() / 2);
    if (filter.has_coefficients)
        return rational_poles(filter.numerator, filter.denominator);
    return -1;
}

std::string describe(const FilterInfo &filter) {
    if (filter.from_list) {
        std::string text = "biquad b0 b1 b2 a1 a2 =";
        const std::vector<double> &b = filter.numerator, &a = filter.denominator;
        for (size_t k = 0; k < 3 && k < b.size(); ++k)
            text += fmt(" %.10g", b[k]);
        for (size_t k = 1; k < 3 && k < a.size(); ++k)
            text += fmt(" %.10g", a[k]);
        return text;
    }
    std::string text = family_title(filter.family);
    const std::string band = band_title(filter.band);
    if (!band.empty())
        text += (text.empty() ? "" : " ") + band;
    // The design order when the description gives one, the poles beside it when they differ
    // (a band-pass or band-stop of order N has 2N).
    const long poles = pole_count(filter);
    const long order = filter.order.value_or(poles);
    if (order >= 0)
        text += (text.empty() ? "order " : ", order ") + std::to_string(order);
    std::string forms;
    const auto add = [&forms](const std::string &form) {
        forms += (forms.empty() ? "" : "; ") + form;
    };
    if (poles >= 0 && poles != order)
        add(std::to_string(poles) + (poles == 1 ? " pole" : " poles"));
    // The forms the object evaluates: sections alone when given, else zeros, poles and gain
    // (the frequency views) and coefficients (the time views, when given).
    if (filter.has_sections) {
        add("second-order sections");
    } else {
        if (filter.has_zpk)
            add("zeros, poles, gain");
        if (filter.has_coefficients)
            add("coefficients");
    }
    if (!forms.empty())
        text += (text.empty() ? "(" : " (") + forms + ")";
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

} // namespace respscope::plot
