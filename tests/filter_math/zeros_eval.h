// Test helpers for the conversions back from state space: records built from Eigen matrices,
// random and designed systems, the numerator of C (sI - A)^-1 B + D obtained independently of
// the library (determinants of the system matrix on a circle, then an inverse DFT), polynomial
// roots by a companion matrix, and matching of zero sets.
#pragma once

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "filter_eval.h"
#include "respscope/bilinear.h"
#include "respscope/prototypes.h"
#include "respscope/statespace.h"
#include "respscope/transforms.h"
#include "vantro/symbol.h"

namespace zeros_eval {

using filter_eval::cplx;
using filter_eval::StatespacePtr;

// A record with A (n x n), B (a column of n), C (a row of n) and D (1 x 1) from dense values.
inline StatespacePtr make_statespace(const Eigen::MatrixXd &a, const Eigen::VectorXd &b,
                                     const Eigen::VectorXd &c, double d) {
    StatespacePtr ss(statespace_new());
    const int32_t n = static_cast<int32_t>(a.rows());
    matrix64_resize(ss->a, n, n);
    matrix64_resize(ss->b, 1, n);
    matrix64_resize(ss->c, n, 1);
    matrix64_resize(ss->d, 1, 1);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t k = 0; k < n; ++k) {
            ss->a->data[r * n + k] = a(r, k);
        }
        ss->b->data[r] = b(r);
        ss->c->data[r] = c(r);
    }
    ss->d->data[0] = d;
    return ss;
}

// The zero tolerance of the library, 2.2204e-15 ||A||_F.
inline double zero_tolerance(const Eigen::MatrixXd &a) {
    return 2.2204e-15 * a.norm();
}

// Numerator N(s) = det(sI - A) H(s) = det [sI - A, -B; C, D] (Schur complement), which needs
// no solve at a pole. Evaluated at n + 1 points rho e^(i (theta + 2 pi k / (n + 1))) and
// turned into coefficients by an inverse DFT: coef[j] multiplies s^j, n + 1 of them.
inline std::vector<double> numerator_coefficients(const filter_eval::Dense &m, double rho = 1.0) {
    const Eigen::Index n = m.a.rows();
    const Eigen::Index count = n + 1;
    const double theta = 0.3137; // keeps the points off poles and zeros on the axes
    Eigen::MatrixXcd p(count, count);
    std::vector<cplx> values(static_cast<size_t>(count));
    for (Eigen::Index k = 0; k < count; ++k) {
        const cplx s = std::polar(rho, theta + 2.0 * M_PI * double(k) / double(count));
        p.setZero();
        p.topLeftCorner(n, n) = -m.a.cast<cplx>();
        for (Eigen::Index i = 0; i < n; ++i) {
            p(i, i) += s;
            p(i, n) = -m.b(i, 0);
            p(n, i) = m.c(0, i);
        }
        p(n, n) = m.d;
        values[static_cast<size_t>(k)] = p.partialPivLu().determinant();
    }
    std::vector<double> coef(static_cast<size_t>(count));
    for (Eigen::Index j = 0; j < count; ++j) {
        cplx sum(0.0, 0.0);
        for (Eigen::Index k = 0; k < count; ++k) {
            sum += values[static_cast<size_t>(k)] *
                   std::polar(1.0, -double(j) * (theta + 2.0 * M_PI * double(k) / double(count)));
        }
        coef[static_cast<size_t>(j)] = (sum / double(count)).real() / std::pow(rho, double(j));
    }
    return coef;
}

inline double max_abs(const std::vector<double> &v) {
    double m = 0.0;
    for (double x : v) {
        m = std::max(m, std::fabs(x));
    }
    return m;
}

// Roots of sum coef[j] s^j over j <= degree, as eigenvalues of the companion matrix.
inline std::vector<cplx> polynomial_roots(const std::vector<double> &coef, int degree) {
    std::vector<cplx> roots;
    if (degree <= 0) {
        return roots;
    }
    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(degree, degree);
    for (int j = 0; j < degree; ++j) {
        companion(0, j) =
            -coef[static_cast<size_t>(degree - 1 - j)] / coef[static_cast<size_t>(degree)];
        if (j + 1 < degree) {
            companion(j + 1, j) = 1.0;
        }
    }
    const Eigen::VectorXcd v = Eigen::EigenSolver<Eigen::MatrixXd>(companion, false).eigenvalues();
    roots.assign(v.data(), v.data() + v.size());
    return roots;
}

// gain * prod(s - z), coef[j] multiplying s^j (the layout of numerator_coefficients).
inline std::vector<double> expand(const std::vector<cplx> &zeros, double gain) {
    std::vector<cplx> c(1, cplx(1.0, 0.0)); // ascending powers
    for (const cplx &z : zeros) {
        std::vector<cplx> next(c.size() + 1, cplx(0.0, 0.0));
        for (size_t j = 0; j < c.size(); ++j) {
            next[j + 1] += c[j];
            next[j] -= z * c[j];
        }
        c.swap(next);
    }
    std::vector<double> out;
    for (const cplx &x : c) {
        out.push_back(gain * x.real());
    }
    return out;
}

// Largest distance between matched members when every expected value is paired with the
// nearest still unpaired member of `got`, divided by max(|expected|, scale). Infinite when the
// sizes differ.
inline double multiset_error(const std::vector<cplx> &got, const std::vector<cplx> &expected,
                             double scale) {
    if (got.size() != expected.size()) {
        return INFINITY;
    }
    std::vector<char> used(got.size(), 0);
    double worst = 0.0;
    for (const cplx &e : expected) {
        size_t best = got.size();
        for (size_t i = 0; i < got.size(); ++i) {
            if (!used[i] &&
                (best == got.size() || std::abs(got[i] - e) < std::abs(got[best] - e))) {
                best = i;
            }
        }
        used[best] = 1;
        worst = std::max(worst, std::abs(got[best] - e) / std::max(std::abs(e), scale));
    }
    return worst;
}

// For multiple values: each member of `got` is given to the nearest distinct value of
// `expected`; the counts must equal the multiplicities (else infinity), and the result is the
// largest distance of a group's mean from its value, over max(|value|, scale). The mean of an
// eigenvalue cluster is well conditioned where its members are not.
inline double cluster_error(const std::vector<cplx> &got, const std::vector<cplx> &expected,
                            double scale) {
    // Expected values this close (relative to max(|value|, scale)) are one multiple value.
    constexpr double kSameValueRelTol = 1e-9;
    std::vector<cplx> values;
    std::vector<int> multiplicity;
    for (const cplx &e : expected) {
        size_t k = 0;
        while (k < values.size() &&
               std::abs(values[k] - e) > kSameValueRelTol * std::max(std::abs(e), scale)) {
            ++k;
        }
        if (k == values.size()) {
            values.push_back(e);
            multiplicity.push_back(0);
        }
        ++multiplicity[k];
    }
    std::vector<cplx> sum(values.size(), cplx(0.0, 0.0));
    std::vector<int> count(values.size(), 0);
    for (const cplx &g : got) {
        size_t best = 0;
        for (size_t k = 1; k < values.size(); ++k) {
            if (std::abs(g - values[k]) < std::abs(g - values[best])) {
                best = k;
            }
        }
        if (values.empty()) {
            return INFINITY;
        }
        sum[best] += g;
        ++count[best];
    }
    double worst = 0.0;
    for (size_t k = 0; k < values.size(); ++k) {
        if (count[k] != multiplicity[k]) {
            return INFINITY;
        }
        worst = std::max(worst, std::abs(sum[k] / double(count[k]) - values[k]) /
                                    std::max(std::abs(values[k]), scale));
    }
    return worst;
}

// Smallest distance between two members (infinite for fewer than two).
inline double min_separation(const std::vector<cplx> &v) {
    double d = INFINITY;
    for (size_t i = 0; i < v.size(); ++i) {
        for (size_t j = i + 1; j < v.size(); ++j) {
            d = std::min(d, std::abs(v[i] - v[j]));
        }
    }
    return d;
}

// ---- Designs of the library's chain: prototype, realisation, band, optional bilinear. ----

enum class Family { butterworth, cheby1, cheby2 };
enum class Band { lowpass, highpass, bandpass, bandstop };

constexpr double kRippleDb = 1.0;  // type I passband ripple
constexpr double kStopDb = 40.0;   // type II stopband attenuation
constexpr double kCentre = 1.0;    // wo, rad/s (analog) before the bilinear transform
constexpr double kBandwidth = 0.5; // bw of the band transforms
constexpr double kRate = 2.0;      // bilinear sample rate: Wn = 4 tan(w / 2) pre-warps

inline const char *family_name(Family f) {
    return f == Family::butterworth ? "butterworth"
           : f == Family::cheby1    ? "chebyshev-1"
                                    : "chebyshev-2";
}
inline const char *band_name(Band b) {
    switch (b) {
    case Band::lowpass:
        return "lowpass";
    case Band::highpass:
        return "highpass";
    case Band::bandpass:
        return "bandpass";
    default:
        return "bandstop";
    }
}

inline StatespacePtr design(Family f, Band band, int order, bool digital) {
    t_zpk *proto = nullptr;
    if (f == Family::butterworth) {
        filtermath_buttap(order, &proto);
    } else if (f == Family::cheby1) {
        filtermath_cheby1ap(order, kRippleDb, &proto);
    } else {
        filtermath_cheby2ap(order, kStopDb, &proto);
    }
    StatespacePtr ss = filter_eval::realise(*proto);
    zpk_free(proto);
    switch (band) {
    case Band::lowpass:
        filtermath_lp2lp(ss.get(), kCentre);
        break;
    case Band::highpass:
        filtermath_lp2hp(ss.get(), kCentre);
        break;
    case Band::bandpass:
        filtermath_lp2bp(ss.get(), kCentre, kBandwidth);
        break;
    case Band::bandstop:
        filtermath_lp2bs(ss.get(), gensym(family_name(f)), kCentre, kBandwidth);
        break;
    }
    if (digital) {
        filtermath_bilinear(ss.get(), kRate);
    }
    return ss;
}

// Finite zeros of the design: the prototype's zeros (none, or N or N - 1 for type II), each
// doubled by the band transforms, plus the images of the zeros at infinity (at 0 for the
// high-pass and band-pass, at +-i wo for the band-stop, at -1 after the bilinear transform).
inline int expected_zero_count(Family f, Band band, int order, bool digital) {
    const int states = (band == Band::bandpass || band == Band::bandstop) ? 2 * order : order;
    if (digital) {
        return states;
    }
    const int finite = f == Family::cheby2 ? order - order % 2 : 0;
    switch (band) {
    case Band::lowpass:
        return finite;
    case Band::highpass:
        return order;
    case Band::bandpass:
        return order + finite;
    default:
        return 2 * order;
    }
}

// The finite zeros of the design from the type II zeros i / cos((2k - 1) pi / 2N) and the
// substitutions of the band transforms and the bilinear transform, in closed form. Infinity is
// carried as an infinite value until a map makes it finite.
inline std::vector<cplx> analytic_zeros(Family f, Band band, int order, bool digital) {
    const double inf = INFINITY;
    // The middle cosine of an odd order is 0 up to rounding: that zero is at infinity.
    constexpr double kVanishingCosine = 1e-12;
    std::vector<cplx> proto;
    for (int k = 1; k <= order; ++k) {
        const double c = std::cos((2.0 * k - 1.0) * M_PI / (2.0 * order));
        if (f == Family::cheby2 && std::fabs(c) > kVanishingCosine) {
            proto.push_back(cplx(0.0, 1.0 / c));
        } else {
            proto.push_back(cplx(inf, 0.0));
        }
    }
    const double wo = kCentre, bw = kBandwidth;
    std::vector<cplx> analog;
    for (const cplx &z : proto) {
        const bool at_inf = std::isinf(z.real());
        switch (band) {
        case Band::lowpass:
            analog.push_back(at_inf ? z : wo * z);
            break;
        case Band::highpass:
            analog.push_back(at_inf ? cplx(0.0, 0.0) : wo / z);
            break;
        case Band::bandpass:
            if (at_inf) {
                analog.push_back(0.0);
                analog.push_back(z);
            } else {
                const cplx root = std::sqrt(z * z * bw * bw - 4.0 * wo * wo);
                analog.push_back((z * bw + root) / 2.0);
                analog.push_back((z * bw - root) / 2.0);
            }
            break;
        case Band::bandstop:
            if (at_inf) {
                analog.push_back(cplx(0.0, wo));
                analog.push_back(cplx(0.0, -wo));
            } else {
                const cplx root = std::sqrt(bw * bw - 4.0 * z * z * wo * wo);
                analog.push_back((bw + root) / (2.0 * z));
                analog.push_back((bw - root) / (2.0 * z));
            }
            break;
        }
    }
    std::vector<cplx> out;
    for (const cplx &s : analog) {
        const bool at_inf = std::isinf(s.real());
        if (digital) {
            const double two_fs = 2.0 * kRate;
            out.push_back(at_inf ? cplx(-1.0, 0.0) : (two_fs + s) / (two_fs - s));
        } else if (!at_inf) {
            out.push_back(s);
        }
    }
    return out;
}

inline std::string design_name(Family f, Band band, int order, bool digital) {
    std::string name = f == Family::butterworth ? "butter"
                       : f == Family::cheby1    ? "cheby1"
                                                : "cheby2";
    return name + "_" + band_name(band) + std::to_string(order) +
           (digital ? "_digital" : "_analog");
}

// ---- Random systems ----

inline Eigen::MatrixXd random_matrix(std::mt19937_64 &rng, int rows, int cols, double scale = 1.0) {
    std::normal_distribution<double> g(0.0, scale);
    Eigen::MatrixXd m(rows, cols);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            m(i, j) = g(rng);
        }
    }
    return m;
}

// A random system of relative degree `lag` >= 1 with D = 0, exactly: A upper Hessenberg,
// B = e_0, C with its first lag - 1 entries 0 (so C A^j B = 0 for j < lag - 1 without
// rounding), then the states permuted, which is exact as well.
inline filter_eval::Dense random_lagged(std::mt19937_64 &rng, int n, int lag) {
    filter_eval::Dense m;
    m.a = random_matrix(rng, n, n, 1.0 / std::sqrt(double(n)));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j + 1 < i; ++j) {
            m.a(i, j) = 0.0;
        }
    }
    m.b = Eigen::MatrixXd::Zero(n, 1);
    m.b(0, 0) = 1.0;
    m.c = random_matrix(rng, 1, n);
    for (int j = 0; j + 1 < lag; ++j) {
        m.c(0, j) = 0.0;
    }
    std::vector<int> perm(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        perm[static_cast<size_t>(i)] = i;
    }
    std::shuffle(perm.begin(), perm.end(), rng);
    Eigen::PermutationMatrix<Eigen::Dynamic> p(n);
    for (int i = 0; i < n; ++i) {
        p.indices()(i) = perm[static_cast<size_t>(i)];
    }
    m.a = p * m.a * p.transpose();
    m.b = p * m.b;
    m.c = m.c * p.transpose();
    m.d = 0.0;
    return m;
}

inline StatespacePtr make_statespace(const filter_eval::Dense &m) {
    return make_statespace(m.a, m.b.col(0), m.c.row(0).transpose(), m.d);
}

} // namespace zeros_eval
