// Bessel prototype: roots of the reverse Bessel polynomial theta_N, found all at once by an
// Aberth iteration (long double iterates) and polished by Newton steps, both with polynomial
// values summed in double-double arithmetic: the roots are ill-conditioned (at order 25 an
// error of one unit in the polynomial's value moves a root by about 1e13 units), so long double
// alone leaves them at 1e-7; about 106 bits leave them correctly rounded up to order 30 and
// within 1e-12 up to order 38. Then the normalisation.
#include "bessel.h"
#include "respscope/boost_policy.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include <boost/math/tools/roots.hpp>
#include <boost/math/tools/toms748_solve.hpp>

namespace respscope::filtermath {
namespace {

using wide = long double;
using wide_complex = std::complex<long double>;

constexpr int kMaxAberthIterations = 200;
constexpr int kPolishSteps = 3;
// An Aberth step below this fraction of the root's magnitude has converged: a few units of
// long double rounding, far below the 1e-16 the double result keeps.
constexpr wide kAberthConverged = 1e-17L;
// Where the steps stay above this fraction of a root, its rounding in double-double leaves the
// roots unknown to double precision (from order 39; about 1e-15 up to order 34).
constexpr wide kAberthResolved = 1e-12L;
// The recurrence's terms grow like (2n)!/(2^n n!); beyond this they are rescaled together,
// which leaves the ratio theta/theta' (all that Newton and Aberth steps use) unchanged.
constexpr wide kRescaleAbove = 1e300L;
constexpr int kMaxBracketDoublings = 200;
constexpr int kMaxRootIterations = 200;

// Double-double numbers: hi + lo with |lo| <= ulp(hi) / 2, built from error-free sums and
// Dekker's split products (no fused multiply-add needed).
struct Double2 {
    double hi = 0.0, lo = 0.0;
};

Double2 quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

Double2 two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

Double2 two_product(double a, double b) {
    constexpr double kSplitter = 134217729.0; // 2^27 + 1
    const double p = a * b;
    const double ca = kSplitter * a, cb = kSplitter * b;
    const double ahi = ca - (ca - a), alo = a - ahi;
    const double bhi = cb - (cb - b), blo = b - bhi;
    return {p, ((ahi * bhi - p) + ahi * blo + alo * bhi) + alo * blo};
}

Double2 operator+(Double2 x, Double2 y) {
    Double2 s = two_sum(x.hi, y.hi);
    s.lo += x.lo + y.lo;
    return quick_two_sum(s.hi, s.lo);
}

Double2 operator-(Double2 x) {
    return {-x.hi, -x.lo};
}

Double2 operator*(Double2 x, Double2 y) {
    Double2 p = two_product(x.hi, y.hi);
    p.lo += x.hi * y.lo + x.lo * y.hi;
    return quick_two_sum(p.hi, p.lo);
}

Double2 operator/(Double2 x, double d) {
    const double q1 = x.hi / d;
    const Double2 r = x + (-two_product(q1, d));
    return quick_two_sum(q1, r.hi / d);
}

Double2 to_double2(wide x) {
    const double hi = static_cast<double>(x);
    return {hi, static_cast<double>(x - static_cast<wide>(hi))};
}

wide to_wide(Double2 x) {
    return static_cast<wide>(x.hi) + static_cast<wide>(x.lo);
}

struct Complex2 {
    Double2 re, im;
};

Complex2 operator+(const Complex2 &a, const Complex2 &b) {
    return {a.re + b.re, a.im + b.im};
}

Complex2 operator*(const Complex2 &a, const Complex2 &b) {
    return {a.re * b.re + -(a.im * b.im), a.re * b.im + a.im * b.re};
}

// The coefficients c_k of theta_N(s) = sum c_k s^k, c_k = (2N-k)! / (2^(N-k) k! (N-k)!), from
// c_N = 1 by c_k = c_(k+1) (2N-k)(k+1) / (2(N-k)).
std::vector<Double2> reverse_bessel_coefficients(int32_t n) {
    std::vector<Double2> c(static_cast<size_t>(n) + 1);
    c[static_cast<size_t>(n)] = {1.0, 0.0};
    for (int32_t k = n - 1; k >= 0; --k) {
        const double factor = static_cast<double>(2 * n - k) * static_cast<double>(k + 1);
        c[static_cast<size_t>(k)] =
            (c[static_cast<size_t>(k) + 1] * Double2{factor, 0.0}) / (2.0 * (n - k));
    }
    return c;
}

// theta_N(s) / theta_N'(s), value and slope by Horner's rule in double-double.
wide_complex horner_ratio(const std::vector<Double2> &c, wide_complex s) {
    const Complex2 x{to_double2(s.real()), to_double2(s.imag())};
    Complex2 value{}, slope{};
    for (size_t k = c.size(); k-- > 0;) {
        slope = slope * x + value;
        value = value * x + Complex2{c[k], {}};
    }
    const wide_complex v(to_wide(value.re), to_wide(value.im));
    const wide_complex d(to_wide(slope.re), to_wide(slope.im));
    return v / d;
}

// One Newton step on theta_N in double-double.
wide_complex polished(const std::vector<Double2> &c, wide_complex s) {
    const wide_complex step = horner_ratio(c, s);
    if (!std::isfinite(step.real()) || !std::isfinite(step.imag())) {
        return s; // orders far above 100 overflow the coefficients: keep the Aberth root
    }
    return s - step;
}

// theta_N(s) / theta_N'(s), from theta_n = (2n - 1) theta_{n-1} + s^2 theta_{n-2},
// theta_0 = 1, theta_1 = s + 1, and the recurrence's derivative.
wide_complex newton_step(int32_t n, wide_complex s) {
    wide_complex previous(1.0L, 0.0L), current = s + wide_complex(1.0L, 0.0L);
    wide_complex previous_slope(0.0L, 0.0L), slope(1.0L, 0.0L);
    const wide_complex s2 = s * s;
    for (int32_t k = 2; k <= n; ++k) {
        const wide weight = static_cast<wide>(2 * k - 1);
        const wide_complex next = weight * current + s2 * previous;
        const wide_complex next_slope =
            weight * slope + static_cast<wide>(2.0L) * s * previous + s2 * previous_slope;
        previous = current;
        current = next;
        previous_slope = slope;
        slope = next_slope;
        const wide size = std::max(std::abs(current), std::abs(slope));
        if (size > kRescaleAbove) {
            const wide scale = 1.0L / size;
            previous *= scale;
            current *= scale;
            previous_slope *= scale;
            slope *= scale;
        }
    }
    return current / slope;
}

// Starting points: the fit of Campos and Calderon (2011) to the zeros x_k of the Bessel
// polynomial y_N; the reverse polynomial's roots are their reciprocals.
std::vector<wide_complex> starting_points(int32_t n) {
    const wide v = static_cast<wide>(n);
    const wide s = v * v * (2.0L - 3.0L * v * v + v * v * v);
    const wide b3 = (16.0L - 8.0L * v) / s;
    const wide b2 = (-24.0L - 12.0L * v + 12.0L * v * v) / s;
    const wide b1 = (8.0L + 24.0L * v - 12.0L * v * v - 2.0L * v * v * v) / s;
    const wide b0 = (-6.0L * v + 5.0L * v * v * v - v * v * v * v) / s;
    const wide r = v * v * (2.0L + v);
    const wide a1 = (-6.0L - 6.0L * v) / r;
    const wide a2 = 6.0L / r;
    std::vector<wide_complex> roots(static_cast<size_t>(n));
    for (int32_t k = 1; k <= n; ++k) {
        const wide t = static_cast<wide>(k);
        const wide_complex x(a1 * t + a2 * t * t, b0 + b1 * t + b2 * t * t + b3 * t * t * t);
        roots[static_cast<size_t>(k - 1)] = 1.0L / x;
    }
    return roots;
}

// All N roots at once (Aberth-Ehrlich: Newton steps with a mutual repulsion that keeps the
// iterates apart), then a few plain Newton steps on each. *resolved: whether the last steps
// stayed within kAberthResolved.
std::vector<wide_complex> reverse_bessel_roots(int32_t n, bool *resolved) {
    *resolved = true;
    if (n == 1) {
        return {wide_complex(-1.0L, 0.0L)};
    }
    std::vector<wide_complex> roots = starting_points(n);
    const size_t count = roots.size();
    const std::vector<Double2> coefficients = reverse_bessel_coefficients(n);
    wide largest_step = 0.0L;
    for (int iteration = 0; iteration < kMaxAberthIterations; ++iteration) {
        largest_step = 0.0L;
        for (size_t i = 0; i < count; ++i) {
            // Horner's rule in double-double: the recurrence in long double leaves the
            // iterates wandering by its rounding (1e-7 of a root at order 25, all of it from
            // order 34), so the iteration would not converge and the polish could not mend it.
            wide_complex ratio = horner_ratio(coefficients, roots[i]);
            if (!std::isfinite(ratio.real()) || !std::isfinite(ratio.imag())) {
                ratio = newton_step(n, roots[i]); // coefficients beyond double's range
            }
            wide_complex repulsion(0.0L, 0.0L);
            for (size_t j = 0; j < count; ++j) {
                if (j != i) {
                    repulsion += 1.0L / (roots[i] - roots[j]);
                }
            }
            const wide_complex step = ratio / (1.0L - ratio * repulsion);
            roots[i] -= step;
            largest_step = std::max(largest_step, std::abs(step) / std::abs(roots[i]));
        }
        if (!(largest_step > kAberthConverged)) {
            break;
        }
    }
    *resolved = largest_step <= kAberthResolved;
    for (wide_complex &root : roots) {
        for (int step = 0; step < kPolishSteps; ++step) {
            root = polished(coefficients, root);
        }
    }
    return roots;
}

// (2N)! / (2^N N!), the constant term of theta_N: the product of (N + 1) ... (2N), halved N
// times.
wide constant_term(int32_t n) {
    wide product = 1.0L;
    for (int32_t k = n + 1; k <= 2 * n; ++k) {
        product *= static_cast<wide>(k) * 0.5L;
    }
    return product;
}

// The frequency where k / prod(jw - p) falls to 1/sqrt(2), by a bracketing root finder on
// sum log|jw - p| - log k - log(2)/2, which rises from -log(2)/2 at w = 0 (k = prod|p|). The
// sums are long double, the search double: the result is wanted to double precision, and
// the finder's steps stay sound where long double is carried out as double (under valgrind).
double half_power_frequency(const std::vector<wide_complex> &poles, wide gain) {
    const wide target = std::log(gain) + 0.5L * std::log(2.0L);
    const auto excess = [&](double w) {
        wide sum = 0.0L;
        for (const wide_complex &p : poles) {
            sum += std::log(std::abs(wide_complex(0.0L, w) - p));
        }
        return static_cast<double>(sum - target);
    };
    double low = 0.0, high = 1.0;
    for (int i = 0; i < kMaxBracketDoublings && !(excess(high) > 0.0); ++i) {
        low = high;
        high *= 2.0;
    }
    boost::uintmax_t iterations = kMaxRootIterations;
    const std::pair<double, double> bracket = boost::math::tools::toms748_solve(
        excess, low, high, boost::math::tools::eps_tolerance<double>(), iterations, QuietPolicy());
    return 0.5 * (bracket.first + bracket.second);
}

// The upper half-plane roots of the reverse Bessel polynomial, highest first (each conjugate is
// built by flipping the sign), then for odd N the real part of the root nearest the real axis:
// false when the roots are not all resolved.
bool upper_poles(int32_t N, std::vector<wide_complex> *poles) {
    bool resolved = false;
    std::vector<wide_complex> roots = reverse_bessel_roots(N, &resolved);
    for (const wide_complex &root : roots) {
        resolved = resolved && std::isfinite(root.real()) && std::isfinite(root.imag());
    }
    if (!resolved) {
        return false;
    }
    std::sort(roots.begin(), roots.end(),
              [](const wide_complex &a, const wide_complex &b) { return a.imag() > b.imag(); });
    const size_t pairs = static_cast<size_t>(N / 2);
    // A root found twice (where long double is carried out in double) misses another one: the
    // half-planes then hold unequal numbers of roots.
    if (pairs > 0 &&
        !(roots[pairs - 1].imag() > 0.0L && roots[static_cast<size_t>(N) - pairs].imag() < 0.0L)) {
        return false;
    }
    poles->assign(roots.begin(), roots.begin() + static_cast<long>(pairs));
    if (N % 2 == 1) {
        poles->emplace_back(roots[pairs].real(), 0.0L);
    }
    return true;
}

} // namespace

Zpk bessel_prototype(int32_t N, BesselNorm norm) {
    Zpk result;
    result.gain = 1.0;
    if (N <= 0) {
        return result;
    }
    std::vector<wide_complex> poles;
    if (!upper_poles(N, &poles)) {
        // Roots that are not placed are not to be sorted or scaled: NaN values in the shape.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        result.poles.assign(static_cast<size_t>(N), complex64(nan, nan));
        result.gain = nan;
        return result;
    }
    const size_t pairs = static_cast<size_t>(N / 2);

    const wide constant = constant_term(N);
    wide scale = 1.0L, gain = 1.0L;
    switch (norm) {
    case BesselNorm::delay:
        gain = constant;
        break;
    case BesselNorm::phase:
        scale = std::exp(-std::log(constant) / static_cast<wide>(N));
        break;
    case BesselNorm::magnitude: {
        std::vector<wide_complex> all = poles;
        for (size_t i = 0; i < pairs; ++i) {
            all.push_back(std::conj(poles[i]));
        }
        const wide w = half_power_frequency(all, constant);
        scale = 1.0L / w;
        gain = constant * std::pow(scale, static_cast<wide>(N));
        break;
    }
    }
    for (size_t i = 0; i < poles.size(); ++i) {
        const wide_complex p = poles[i] * scale;
        const complex64 rounded(static_cast<double>(p.real()), static_cast<double>(p.imag()));
        result.poles.push_back(rounded);
        if (i < pairs) {
            result.poles.emplace_back(rounded.real(), -rounded.imag());
        }
    }
    result.gain = static_cast<double>(gain);
    return result;
}

} // namespace respscope::filtermath
