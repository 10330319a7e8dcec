// Elliptic prototype after Orfanidis, "Lecture Notes on Elliptic Filter Design": the degree
// equation solved through nomes, zeros and poles from Jacobi elliptic functions. The special
// functions are Boost.Math's: complete integrals as Carlson's R_F, which takes the parameter
// and its complement separately (K(m) = R_F(0, 1 - m, 1), K'(m) = R_F(0, m, 1)), so that
// neither loses digits when m is near 0 or 1.
#include "elliptic.h"
#include "respscope/boost_policy.h"

#include <cmath>
#include <limits>

#include <boost/math/special_functions/ellint_rf.hpp>
#include <boost/math/special_functions/jacobi_elliptic.hpp>

#include "respscope/constants.h"

namespace respscope::filtermath {
namespace {

constexpr double kLn10 = 2.302585092994046;
constexpr double kDecibelFactor = 0.1; // 10^(0.1 r) turns r dB into a power ratio
// sn values below this are the zero of an odd order's middle entry, which has no zero.
constexpr double kZeroSn = 2e-16;
// Terms of the nome series (q^(i(i+1)) and q^(i^2)); the smaller of a nome and its complement
// is at most e^-pi, so the first omitted term is below 1e-90.
constexpr int kNomeTerms = 7;

// Complete elliptic integral of the first kind of parameter m, and of its complement 1 - m.
double complete(double m) {
    return boost::math::ellint_rf(0.0, 1.0 - m, 1.0, QuietPolicy());
}
double complete_complement(double m) {
    return boost::math::ellint_rf(0.0, m, 1.0, QuietPolicy());
}

struct Parameter {
    double m, complement; // m and 1 - m, each to full relative precision
};

struct Jacobi {
    double sn, cn, dn;
};

// sn, cn, dn by the arithmetic-geometric mean started from the complementary modulus, as
// Boost's jacobi_elliptic computes them (A&S 16.4), with two differences that Boost's
// interface does not allow: the complement k' enters as given instead of being formed again
// as 1 - k^2 (which at m within 1e-8 of 1 would cost 1e-8 relative in double), and the
// recursion is bounded (Boost's ends when the mean's difference drops below its epsilon).
Jacobi jacobi_from_complement(double u, double k, double k_complement) {
    constexpr int kMaxSteps = 32; // quadratic convergence: 6 steps suffice for k' >= 1e-300
    double a[kMaxSteps + 1], c[kMaxSteps + 1];
    a[0] = 1.0;
    c[0] = k;
    double b = k_complement;
    int n = 0;
    while (n < kMaxSteps && c[n] > kEpsilon * a[n]) {
        a[n + 1] = 0.5 * (a[n] + b);
        c[n + 1] = 0.25 * c[n] * c[n] / a[n + 1]; // (a - b) / 2 without the cancellation
        b = std::sqrt(a[n] * b);
        ++n;
    }
    double phi = std::ldexp(a[n] * u, n);
    double previous = phi;
    for (int i = n; i > 0; --i) {
        previous = phi;
        phi = 0.5 * (phi + std::asin(c[i] * std::sin(phi) / a[i]));
    }
    const double cn = std::cos(phi);
    return {std::sin(phi), cn, n > 0 ? cn / std::cos(previous - phi) : 1.0};
}

// sn, cn, dn of u for parameter p: Boost's for m <= 1/2, where forming the complement from
// the modulus loses nothing; from the complement otherwise.
Jacobi jacobi(double u, Parameter p) {
    if (p.m <= 0.5) {
        Jacobi j{};
        j.sn = boost::math::jacobi_elliptic(std::sqrt(p.m), u, &j.cn, &j.dn, QuietPolicy());
        return j;
    }
    return jacobi_from_complement(u, std::sqrt(p.m), std::sqrt(p.complement));
}

// 10^(x/10) - 1 without cancellation for small x.
double power_ratio_minus_one(double decibels) {
    return std::expm1(kLn10 * kDecibelFactor * decibels);
}

// The parameter of nome q, m = 16 q (sum q^(i(i+1)) / (1 + 2 sum q^(i^2)))^4.
double parameter_of_nome(double q) {
    double numerator = 0.0, denominator = 0.0;
    for (int i = 0; i <= kNomeTerms; ++i) {
        numerator += std::pow(q, static_cast<double>(i * (i + 1)));
        denominator += std::pow(q, static_cast<double>((i + 1) * (i + 1)));
    }
    const double ratio = numerator / (1.0 + 2.0 * denominator);
    return 16.0 * q * (ratio * ratio) * (ratio * ratio);
}

// The solution m of the degree equation K'(m)/K(m) = K'(m1)/(N K(m1)), with its complement: the nome q = exp(-pi K'/K) gives m, the complementary nome
// exp(-pi K/K') gives 1 - m; the smaller of the two is taken from its series, the other as
// 1 minus it.
Parameter degree_parameter(int32_t n, double k1, double k1_complement) {
    const double ratio = k1_complement / (static_cast<double>(n) * k1); // K'(m) / K(m)
    const double q = std::exp(-kPi * ratio);
    const double q_complement = std::exp(-kPi / ratio);
    if (q <= q_complement) {
        const double m = parameter_of_nome(q);
        return {m, 1.0 - m};
    }
    const double complement = parameter_of_nome(q_complement);
    return {1.0 - complement, complement};
}

// z with sc(z | 1 - m1) = w: z = F(atan w | 1 - m1) = sin(phi) R_F(cos^2, cos^2 + m1 sin^2, 1),
// written with the complement m1 so that nothing cancels.
double inverse_sc_complement(double w, double m1) {
    const double sin2 = w * w / (1.0 + w * w);
    const double cos2 = 1.0 / (1.0 + w * w);
    return std::sqrt(sin2) * boost::math::ellint_rf(cos2, cos2 + m1 * sin2, 1.0, QuietPolicy());
}

complex64 product_of_negated(const complex64_list &values) {
    complex64 product(1.0, 0.0);
    for (const complex64 &v : values) {
        product *= -v;
    }
    return product;
}

// The shape of an order-N result with every value NaN.
Zpk not_a_number(int32_t n) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Zpk result;
    result.zeros.assign(static_cast<size_t>(n - n % 2), complex64(nan, nan));
    result.poles.assign(static_cast<size_t>(n), complex64(nan, nan));
    result.gain = nan;
    return result;
}

} // namespace

Zpk elliptic_prototype(int32_t N, double rp, double rs) {
    Zpk result;
    if (N <= 0) {
        result.gain = std::pow(10.0, -rp / 20.0);
        return result;
    }
    const double eps_sq = power_ratio_minus_one(rp);
    if (N == 1) {
        const double pole = -std::sqrt(1.0 / eps_sq);
        result.poles.emplace_back(pole, 0.0);
        result.gain = -pole;
        return result;
    }
    const double eps = std::sqrt(eps_sq);
    const double m1 = eps_sq / power_ratio_minus_one(rs);
    const double k1 = complete(m1);
    const Parameter parameter = degree_parameter(N, k1, complete_complement(m1));
    const double m = parameter.m;
    if (!(m1 > 0.0 && m1 < 1.0 && m > 0.0 && parameter.complement > 0.0)) {
        // rp or rs not positive, rs not above rp, or not finite: the values as computed are
        // NaN; the special functions are not called outside their domains.
        return not_a_number(N);
    }
    const double capk = complete_complement(parameter.complement);

    const double v0 = capk * inverse_sc_complement(1.0 / eps, m1) / (static_cast<double>(N) * k1);
    const Jacobi v = jacobi(v0, {parameter.complement, m});

    // Entries j = N-1, N-3, ... down to 0 or 1: zeros by increasing magnitude, pole pairs from
    // the one nearest the imaginary axis; j = 0 (odd N) is the real pole and has no zero.
    for (int32_t j = N - 1; j >= 0; j -= 2) {
        const Jacobi u = jacobi(static_cast<double>(j) * capk / static_cast<double>(N), parameter);
        if (std::fabs(u.sn) > kZeroSn) {
            const double zero = 1.0 / (std::sqrt(m) * u.sn);
            result.zeros.emplace_back(0.0, zero);
            result.zeros.emplace_back(0.0, -zero);
        }
        const double dsv = u.dn * v.sn;
        const double denominator = 1.0 - dsv * dsv;
        const double re = -(u.cn * u.dn * v.sn * v.cn) / denominator;
        const double im = (u.sn * v.dn) / denominator;
        if (j == 0) {
            result.poles.emplace_back(re, 0.0);
        } else {
            result.poles.emplace_back(re, im);
            result.poles.emplace_back(re, -im);
        }
    }
    result.gain = (product_of_negated(result.poles) / product_of_negated(result.zeros)).real();
    if (N % 2 == 0) {
        result.gain /= std::sqrt(1.0 + eps_sq);
    }
    return result;
}

} // namespace respscope::filtermath
