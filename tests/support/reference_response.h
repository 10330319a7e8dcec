// Reference responses of filters, computed here from the definitions and independent of the
// library: H at a point of the z plane (or of the s plane, for analog zeros-poles-gain
// records), H(e^jw) on the unit circle, and the impulse and step responses by the difference
// equation. A filter is given in one of the three description forms (coefficients,
// zeros-poles-gain, second-order sections) and one evaluator serves them all, so a table of
// cases can mix forms. The arithmetic type is a template argument: long double where double
// would not leave the test's tolerance enough room.
#pragma once

#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace respscope::test::reference {

using cplx = std::complex<double>;

enum class Form { coefficients, zpk, sections };
enum class Input { impulse, step };

// A filter description. Coefficient form: b and a in powers of z^-1. Zeros-poles-gain form:
// H(z) = gain * prod(z - zero) / prod(z - pole). Sections form: five numbers per section,
// b0 b1 b2 a1 a2, for (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), in cascade.
struct Filter {
    Form form = Form::coefficients;
    std::vector<double> b, a;
    std::vector<cplx> zeros, poles;
    double gain = 1.0;
    std::vector<double> sections;

    static Filter coefficients(std::vector<double> b, std::vector<double> a) {
        Filter f;
        f.b = std::move(b);
        f.a = std::move(a);
        return f;
    }
    static Filter zpk(std::vector<cplx> zeros, std::vector<cplx> poles, double gain) {
        Filter f;
        f.form = Form::zpk;
        f.zeros = std::move(zeros);
        f.poles = std::move(poles);
        f.gain = gain;
        return f;
    }
    static Filter cascade(std::vector<double> sections) {
        Filter f;
        f.form = Form::sections;
        f.sections = std::move(sections);
        return f;
    }
};

// sum c[k] x^k by Horner's rule.
template <class T = double>
std::complex<T> polynomial_at(const std::vector<double> &c, std::complex<T> x) {
    std::complex<T> sum = T(0);
    for (size_t k = c.size(); k-- > 0;)
        sum = sum * x + T(c[k]);
    return sum;
}

// gain * prod(x - zero) / prod(x - pole), numerator and denominator formed separately.
template <class T = double>
std::complex<T> zpk_at(const std::vector<cplx> &zeros, const std::vector<cplx> &poles, double gain,
                       std::complex<T> x) {
    std::complex<T> num = T(gain), den = T(1);
    for (const cplx &z : zeros)
        num *= x - std::complex<T>(z);
    for (const cplx &p : poles)
        den *= x - std::complex<T>(p);
    return num / den;
}

namespace detail {

// H of f at z, given z and z^-1 (each formed where it is exact enough for the caller).
template <class T>
std::complex<T> evaluate(const Filter &f, std::complex<T> z, std::complex<T> zinv) {
    switch (f.form) {
    case Form::coefficients:
        return polynomial_at(f.b, zinv) / polynomial_at(f.a, zinv);
    case Form::zpk:
        return zpk_at(f.zeros, f.poles, f.gain, z);
    case Form::sections:
        break;
    }
    std::complex<T> h = T(1);
    for (size_t s = 0; s + 4 < f.sections.size(); s += 5) {
        const double *c = f.sections.data() + s;
        h *= (T(c[0]) + zinv * (T(c[1]) + zinv * T(c[2]))) /
             (T(1) + zinv * (T(c[3]) + zinv * T(c[4])));
    }
    return h;
}

} // namespace detail

// H(z) at a point of the plane; for the zeros-poles-gain form also an analog H(s).
template <class T = double>
std::complex<T> response_at(const Filter &f, std::complex<T> z) {
    return detail::evaluate(f, z, T(1) / z);
}

// H(e^jw), z^-1 taken as e^-jw itself rather than as the reciprocal of e^jw.
template <class T = double>
std::complex<T> frequency_response(const Filter &f, T w) {
    return detail::evaluate(f, std::polar(T(1), w), std::polar(T(1), -w));
}

// Real parts of the coefficients of prod (1 - r z^-1) over the roots, in powers of z^-1.
template <class T = double>
std::vector<T> expand(const std::vector<cplx> &roots) {
    std::vector<std::complex<T>> c{T(1)};
    for (const cplx &r : roots) {
        c.push_back(T(0));
        for (size_t k = c.size() - 1; k >= 1; --k)
            c[k] -= std::complex<T>(r) * c[k - 1];
    }
    std::vector<T> out;
    for (const std::complex<T> &v : c)
        out.push_back(v.real());
    return out;
}

// y[n] = (sum b[k] x[n-k] - sum_{k>=1} a[k] y[n-k]) / a[0], from rest, as long as x. An empty
// a is a denominator of 0.
template <class T = double>
std::vector<T> difference_equation(const std::vector<T> &b, const std::vector<T> &a,
                                   const std::vector<T> &x) {
    const T a0 = a.empty() ? T(0) : a[0];
    std::vector<T> y(x.size(), T(0));
    for (size_t i = 0; i < x.size(); ++i) {
        T acc = T(0);
        for (size_t k = 0; k < b.size() && k <= i; ++k)
            acc += x[i - k] * b[k];
        for (size_t k = 1; k < a.size() && k <= i; ++k)
            acc -= y[i - k] * a[k];
        y[i] = acc / a0;
    }
    return y;
}

// The first n samples of the impulse or step response. The zeros-poles-gain form runs the
// difference equation of its expanded polynomials (which is H(z) when there are as many zeros
// as poles), the sections form each section's in turn.
template <class T = double>
std::vector<T> time_response(const Filter &f, Input input, int n) {
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    std::vector<T> x(count, input == Input::step ? T(1) : T(0));
    if (input == Input::impulse && count > 0)
        x[0] = T(1);
    const auto to_t = [](const std::vector<double> &v) {
        return std::vector<T>(v.begin(), v.end());
    };
    switch (f.form) {
    case Form::coefficients:
        return difference_equation(to_t(f.b), to_t(f.a), x);
    case Form::zpk: {
        std::vector<T> b = expand<T>(f.zeros);
        for (T &c : b)
            c *= T(f.gain);
        return difference_equation(b, expand<T>(f.poles), x);
    }
    case Form::sections:
        break;
    }
    for (size_t s = 0; s + 4 < f.sections.size(); s += 5) {
        const double *c = f.sections.data() + s;
        x = difference_equation(std::vector<T>{T(c[0]), T(c[1]), T(c[2])},
                                std::vector<T>{T(1), T(c[3]), T(c[4])}, x);
    }
    return x;
}

} // namespace respscope::test::reference
