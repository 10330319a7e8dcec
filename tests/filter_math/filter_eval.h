// Test helpers shared by the filter math suites: transfer functions evaluated independently of
// the library (zeros-poles-gain products from support/reference_response.h, state space by an
// Eigen linear solve), bitwise comparisons and relative errors.
#pragma once

#include <Eigen/Dense>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#include "respscope/statespace.h"
#include "respscope/zpk.h"
#include "support/bit_compare.h"
#include "support/reference_response.h"

namespace filter_eval {

using cplx = std::complex<double>;

// Owning handles that release records with the library's own release functions.
struct ZpkDeleter {
    void operator()(t_zpk *r) const { zpk_free(r); }
};
using ZpkPtr = std::unique_ptr<t_zpk, ZpkDeleter>;
struct StatespaceDeleter {
    void operator()(_statespace *ss) const { statespace_free(ss); }
};
using StatespacePtr = std::unique_ptr<_statespace, StatespaceDeleter>;

// A record with the given lists and gain.
inline ZpkPtr make_zpk(std::vector<cplx> zeros, std::vector<cplx> poles, double gain) {
    ZpkPtr r(zpk_new());
    r->zeros = std::move(zeros);
    r->poles = std::move(poles);
    r->gain = gain;
    return r;
}

// Points of the s plane at which analog responses are compared: both half planes, the
// imaginary and the real axis, away from the unit-circle poles of the prototypes.
inline const std::vector<cplx> &s_points() {
    static const std::vector<cplx> points = {{0.2, 0.3}, {0.5, 1.7}, {-0.3, 0.4},
                                             {0.0, 3.0}, {1.0, 0.0}, {2.0, -0.6}};
    return points;
}

// The realisation of r in a new state space.
inline StatespacePtr realise(const t_zpk &r) {
    StatespacePtr ss(statespace_new());
    filtermath_zpk2ss(&r, ss.get());
    return ss;
}

// k * prod(s - z) / prod(s - p), numerator and denominator formed separately.
inline cplx zpk_response(const std::vector<cplx> &zeros, const std::vector<cplx> &poles,
                         double gain, cplx s) {
    return respscope::test::reference::zpk_at(zeros, poles, gain, s);
}

inline cplx zpk_response(const t_zpk &r, cplx s) {
    return zpk_response(r.zeros, r.poles, r.gain, s);
}

// The four matrices of a state space as Eigen matrices (row-major storage of the record).
struct Dense {
    Eigen::MatrixXd a, b, c;
    double d = 0.0;
};

inline Eigen::MatrixXd to_eigen(const _matrix64 &m) {
    Eigen::MatrixXd out(m.rows, m.columns);
    for (int32_t i = 0; i < m.rows; ++i) {
        for (int32_t j = 0; j < m.columns; ++j) {
            out(i, j) = m.data[i * m.columns + j];
        }
    }
    return out;
}

inline Dense to_dense(const _statespace &ss) {
    return Dense{to_eigen(*ss.a), to_eigen(*ss.b), to_eigen(*ss.c), ss.d->data[0]};
}

// C (xI - A)^-1 B + D at the complex point x, by an LU solve of (xI - A) y = B. With x = s this
// is the continuous transfer function H(s); with x = z the discrete one H(z).
inline cplx ss_response(const Dense &m, cplx x) {
    const Eigen::Index n = m.a.rows();
    if (n == 0) {
        return cplx(m.d, 0.0);
    }
    const Eigen::MatrixXcd shifted = x * Eigen::MatrixXcd::Identity(n, n) - m.a.cast<cplx>();
    const Eigen::VectorXcd y = shifted.partialPivLu().solve(m.b.cast<cplx>().col(0));
    return (m.c.cast<cplx>().row(0) * y)(0) + m.d;
}

inline cplx ss_response(const _statespace &ss, cplx x) {
    return ss_response(to_dense(ss), x);
}

// |a - b| / |b|, or |a - b| when b is 0.
inline double rel_error(cplx a, cplx b) {
    const double scale = std::abs(b);
    return scale == 0.0 ? std::abs(a - b) : std::abs(a - b) / scale;
}

using respscope::test::bits;

// True when b is the conjugate of a to the bit: same real part, imaginary part sign-flipped.
inline bool exact_conjugates(cplx a, cplx b) {
    return bits(a.real()) == bits(b.real()) && bits(a.imag()) == bits(-b.imag());
}

// True when the two matrices have the same shape and bitwise equal elements.
inline bool same_bits(const _matrix64 &x, const _matrix64 &y) {
    if (x.columns != y.columns || x.rows != y.rows) {
        return false;
    }
    const int64_t elements = int64_t{x.columns} * x.rows;
    const size_t count = elements > 0 ? static_cast<size_t>(elements) : 0;
    return respscope::test::first_bit_difference(x.data, y.data, count) == count;
}

inline bool same_bits(const _statespace &x, const _statespace &y) {
    return same_bits(*x.a, *y.a) && same_bits(*x.b, *y.b) && same_bits(*x.c, *y.c) &&
           same_bits(*x.d, *y.d);
}

} // namespace filter_eval
