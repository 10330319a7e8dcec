// Whether two forms of a filter describe the same response: the object's check of the sections
// it pairs from zeros and poles, vantro's note on sections beside other forms, and the design
// tool's warning on an unreliable coefficient form.
#pragma once
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace respscope {

// Two forms describe the same response when neither departs from the other by more than this,
// relative to the reference's peak: forms of one design agree to a few hundred roundings,
// while a coefficient form whose expansion has lost the response, or sections from wrongly
// paired roots, miss by far more.
constexpr double kSameResponseRel = 1e-6;

template <class Real>
struct ResponseDeparture {
    Real worst = 0; // the largest departure relative to the peak (infinite where a value is not)
    size_t at = 0;  // the first point where it is reached
};

// The departure of `other` from `reference` at the angles angle(0) ... angle(n - 1): at each
// point |other(w) - reference(w)| (of complex responses, or of magnitudes) divided by the
// largest finite |reference(w)| (by 1 when that is 0); infinite where either is not finite.
template <class Real, class Angle, class Reference, class Other>
ResponseDeparture<Real> response_departure(size_t n, Angle angle, Reference reference,
                                           Other other) {
    using Value = decltype(reference(angle(0)));
    std::vector<Value> want(n), got(n);
    Real peak = 0;
    for (size_t i = 0; i < n; ++i) {
        const Real w = angle(i);
        want[i] = reference(w);
        got[i] = other(w);
        if (std::isfinite(std::abs(want[i])) && std::abs(want[i]) > peak)
            peak = std::abs(want[i]);
    }
    const Real scale = peak > 0 ? peak : Real(1);
    ResponseDeparture<Real> d;
    for (size_t i = 0; i < n; ++i) {
        const bool finite = std::isfinite(std::abs(want[i])) && std::isfinite(std::abs(got[i]));
        const Real gap = finite ? std::abs(got[i] - want[i]) / scale : Real(INFINITY);
        if (gap > d.worst) {
            d.worst = gap;
            d.at = i;
        }
    }
    return d;
}

template <class Real>
bool same_response(const ResponseDeparture<Real> &d) {
    return d.worst <= static_cast<Real>(kSameResponseRel);
}

} // namespace respscope
