// The response and the analytic group delay of each form at one frequency.
#include <algorithm>
#include <cmath>
#include <vector>

#include "measure.h"

namespace respscope::measure {

namespace {

// Σ c_k e^{-jwk} and Σ k c_k e^{-jwk}: the polynomial in z^-1 and z times its derivative's
// negative, from which the group delay of a coefficient form follows.
struct Sums {
    Complex value, weighted;
};

// e^{-jwk} for k < count, each as std::polar gives it, into e: computed once for the numerator,
// the denominator and every section at one w.
void exponentials(double w, size_t count, Complex *e) {
    for (size_t k = 0; k < count; ++k) {
        e[k] = std::polar(1.0, -w * static_cast<double>(k));
    }
}

Sums polynomial_sums(const double *c, size_t count, const Complex *e) {
    Sums s;
    for (size_t k = 0; k < count; ++k) {
        s.value += c[k] * e[k];
        s.weighted += static_cast<double>(k) * c[k] * e[k];
    }
    return s;
}

// -dφ/dω of B/A: Re(Σ k b_k e^{-jwk} / B) - Re(Σ k a_k e^{-jwk} / A).
double coefficient_delay(const double *b, size_t nb, const double *a, size_t na, const Complex *e) {
    const Sums num = polynomial_sums(b, nb, e);
    const Sums den = polynomial_sums(a, na, e);
    return (num.weighted / num.value).real() - (den.weighted / den.value).real();
}

Complex coefficient_response(const double *b, size_t nb, const double *a, size_t na,
                             const Complex *e) {
    return polynomial_sums(b, nb, e).value / polynomial_sums(a, na, e).value;
}

constexpr size_t kSection = 5;
constexpr size_t kSectionTerms = 3;

std::vector<Complex> coefficient_exponentials(const Form &form, double w) {
    std::vector<Complex> e(std::max(form.numerator.size(), form.denominator.size()));
    exponentials(w, e.size(), e.data());
    return e;
}

} // namespace

Complex response_at(const Form &form, double w) {
    switch (form.kind) {
    case Form::Kind::coefficients:
        return coefficient_response(form.numerator.data(), form.numerator.size(),
                                    form.denominator.data(), form.denominator.size(),
                                    coefficient_exponentials(form, w).data());
    case Form::Kind::zpk: {
        const Complex z = std::polar(1.0, w);
        Complex h = form.gain;
        for (const Complex &q : form.zeros) {
            h *= z - q;
        }
        for (const Complex &p : form.poles) {
            h /= z - p;
        }
        return h;
    }
    case Form::Kind::sections:
        break;
    }
    Complex e[kSectionTerms];
    exponentials(w, kSectionTerms, e);
    Complex h = 1;
    for (size_t s = 0; s + kSection <= form.sections.size(); s += kSection) {
        const double *c = form.sections.data() + s;
        const double a[3] = {1.0, c[3], c[4]};
        h *= coefficient_response(c, kSectionTerms, a, kSectionTerms, e);
    }
    return h;
}

double group_delay_at(const Form &form, double w) {
    switch (form.kind) {
    case Form::Kind::coefficients:
        return coefficient_delay(form.numerator.data(), form.numerator.size(),
                                 form.denominator.data(), form.denominator.size(),
                                 coefficient_exponentials(form, w).data());
    case Form::Kind::zpk: {
        // d/dω arg(e^{jω} - r) = Re(e^{jω} / (e^{jω} - r)).
        const Complex z = std::polar(1.0, w);
        double delay = 0;
        for (const Complex &p : form.poles) {
            delay += (z / (z - p)).real();
        }
        for (const Complex &q : form.zeros) {
            delay -= (z / (z - q)).real();
        }
        return delay;
    }
    case Form::Kind::sections:
        break;
    }
    Complex e[kSectionTerms];
    exponentials(w, kSectionTerms, e);
    double delay = 0;
    for (size_t s = 0; s + kSection <= form.sections.size(); s += kSection) {
        const double *c = form.sections.data() + s;
        const double a[3] = {1.0, c[3], c[4]};
        delay += coefficient_delay(c, kSectionTerms, a, kSectionTerms, e);
    }
    return delay;
}

} // namespace respscope::measure
