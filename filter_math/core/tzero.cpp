// Transmission zeros of a single-input single-output state space: a rank-revealing reduction
// of the compound matrix [B A; D C], one Householder reflection, and an eigenvalue problem.
#include "tzero.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "poly.h"

namespace respscope::filtermath {

namespace {

// Slightly less than ten machine epsilons: the zero tolerance is this times ||A||_F.
constexpr double kToleranceFactor = 2.2204e-15;

// A norm below the tolerance counts as zero; so does an exact zero when the tolerance is 0
// (A = 0), and a NaN norm.
bool negligible(double norm, double eps) {
    return !(norm >= eps) || norm == 0.0;
}

// Euclidean norm, scaled so that it neither overflows nor underflows; one entry gives its
// magnitude exactly, so the first rank test is exactly |D| >= eps.
double scaled_norm(const std::vector<double> &v) {
    double scale = 0.0;
    for (double x : v) {
        scale = std::max(scale, std::fabs(x));
    }
    if (!(scale > 0.0) || !std::isfinite(scale)) {
        return scale == 0.0 ? 0.0 : scale; // 0, inf, or NaN when an entry is NaN
    }
    double sum = 0.0;
    for (double x : v) {
        const double y = x / scale;
        sum += y * y;
    }
    return scale * std::sqrt(sum);
}

// The reflection I - s u u^T that maps v onto image * e_pivot (image = -/+ ||v||).
// Inactive (the identity) for fewer than two entries, a zero or a non-finite vector.
struct Reflector {
    std::vector<double> u;
    double s = 0.0;
    double image = 0.0;
    bool active = false;
};

Reflector make_reflector(const std::vector<double> &v, size_t pivot) {
    Reflector h;
    const double norm = scaled_norm(v);
    if (v.size() < 2 || norm == 0.0 || !std::isfinite(norm)) {
        return h;
    }
    h.u.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        h.u[i] = v[i] / norm;
    }
    // The sign of the pivot is matched so that u_pivot is not formed by cancellation.
    const double g = h.u[pivot] >= 0.0 ? 1.0 : -1.0;
    h.s = 1.0 / (1.0 + std::fabs(h.u[pivot]));
    h.u[pivot] += g;
    h.image = -g * norm;
    h.active = true;
    return h;
}

// Rows r0 .. r0 + len - 1, columns c_begin .. c_end - 1 <- H x (that block).
void reflect_rows(Grid S, const Reflector &h, int32_t r0, int32_t c_begin, int32_t c_end) {
    const int32_t len = static_cast<int32_t>(h.u.size());
    for (int32_t c = c_begin; c < c_end; ++c) {
        double dot = 0.0;
        for (int32_t i = 0; i < len; ++i) {
            dot += h.u[i] * S(r0 + i, c);
        }
        const double f = h.s * dot;
        for (int32_t i = 0; i < len; ++i) {
            S(r0 + i, c) -= f * h.u[i];
        }
    }
}

// Columns c0 .. c0 + len - 1, rows r_begin .. r_end - 1 <- (that block) x H.
void reflect_columns(Grid S, const Reflector &h, int32_t c0, int32_t r_begin, int32_t r_end) {
    const int32_t len = static_cast<int32_t>(h.u.size());
    for (int32_t r = r_begin; r < r_end; ++r) {
        double dot = 0.0;
        for (int32_t i = 0; i < len; ++i) {
            dot += S(r, c0 + i) * h.u[i];
        }
        const double f = h.s * dot;
        for (int32_t i = 0; i < len; ++i) {
            S(r, c0 + i) -= f * h.u[i];
        }
    }
}

// The unused column of the block (rows r0 .. r0 + len - 1, columns c0 .. c0 + used.size() - 1)
// with the largest norm over those rows (the first of equals); -1 when all are used.
int32_t pivot_column(Grid S, int32_t r0, int32_t len, int32_t c0, const std::vector<char> &used,
                     double &best_norm) {
    std::vector<double> v;
    int32_t best = -1;
    for (int32_t c = 0; c < static_cast<int32_t>(used.size()); ++c) {
        if (used[static_cast<size_t>(c)]) {
            continue;
        }
        v.clear();
        for (int32_t r = 0; r < len; ++r) {
            v.push_back(S(r0 + r, c0 + c));
        }
        const double norm = scaled_norm(v);
        if (best < 0 || norm > best_norm) {
            best = c;
            best_norm = norm;
        }
    }
    return best;
}

// Householder QR with column pivoting on the q x w block at (r0, c0), the reflections applied
// to whole rows (columns 0 .. ncols - 1). Afterwards the block's first `rank` rows have full
// row rank and the rest of the block is exactly zero; a column counts as zero when its norm
// over the remaining rows is negligible at eps. Returns the rank.
int32_t compress_rows(Grid S, int32_t r0, int32_t q, int32_t c0, int32_t w, int32_t ncols,
                      double eps) {
    std::vector<char> used(static_cast<size_t>(std::max(w, 0)), 0);
    std::vector<double> v;
    int32_t rank = 0;
    while (rank < q && rank < w) {
        double best_norm = 0.0;
        const int32_t best = pivot_column(S, r0 + rank, q - rank, c0, used, best_norm);
        if (best < 0 || negligible(best_norm, eps)) {
            break;
        }
        used[best] = 1;
        v.clear();
        for (int32_t r = rank; r < q; ++r) {
            v.push_back(S(r0 + r, c0 + best));
        }
        const Reflector h = make_reflector(v, 0);
        if (h.active) {
            reflect_rows(S, h, r0 + rank, 0, ncols);
            S(r0 + rank, c0 + best) = h.image;
            for (int32_t r = rank + 1; r < q; ++r) {
                S(r0 + r, c0 + best) = 0.0;
            }
        }
        ++rank;
    }
    for (int32_t r = rank; r < q; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            S(r0 + r, c0 + c) = 0.0;
        }
    }
    return rank;
}

// The column compression of one pass: the rho full-rank output rows below the tau rows with
// feedthrough (rows nu + tau ..) become [0 R] by an orthogonal change of state onto the last
// rho states, applied to the state columns of A and of every output and to the state rows.
void compress_state_columns(Grid S, int32_t m, int32_t nu, int32_t nout, int32_t tau, int32_t rho) {
    const int32_t ncols = m + nu;
    std::vector<double> v;
    for (int32_t k = rho - 1; k >= 0; --k) {
        const int32_t row = nu + tau + k;
        const int32_t len = nu - rho + k + 1;
        v.assign(&S(row, m), &S(row, m) + len);
        const Reflector h = make_reflector(v, static_cast<size_t>(len - 1));
        if (!h.active) {
            continue;
        }
        reflect_columns(S, h, m, 0, nu + nout); // state columns of A and of every output
        reflect_rows(S, h, 0, 0, ncols);        // state rows [B A]
        for (int32_t c = 0; c + 1 < len; ++c) {
            S(row, m + c) = 0.0;
        }
        S(row, m + len - 1) = h.image;
    }
}

} // namespace

// The reduction (see tzero.h and respscope/tzero.h for the layout).
//
// Each pass row-compresses the feedthrough block of the current outputs. If it has full row
// rank, the system is reduced. Otherwise the outputs without feedthrough, y2 = C2 x, are
// row-compressed (rows that vanish carry no zero information and are dropped), and the
// remaining full-row-rank C2 is column-compressed by an orthogonal change of state onto the
// last rho states x2: C2 V = [0 R], R rho x rho nonsingular. On the zero dynamics y2 = 0
// forces x2 = 0, so the rows of x2' = A21 x1 + A22 x2 + B2 u become outputs [B2 A21] of a
// system of nu - rho states with the same finite zeros (the system pencil changes only by
// unimodular operations and the removal of the constant nonsingular block R). nu falls on
// every pass that does not end the loop, so the loop ends after at most n + 1 passes.
Reduction reduce(Grid S, int32_t m, int32_t n, int32_t p, double eps) {
    Reduction out;
    out.mu = p;
    out.nu = n;
    if (p == 0) {
        return out;
    }
    int32_t nu = n;
    int32_t nout = p; // outputs, in rows nu .. nu + nout - 1
    double factor = 1.0;
    for (;;) {
        const int32_t ncols = m + nu;
        const int32_t tau = compress_rows(S, nu, nout, 0, m, ncols, eps);
        if (tau == nout) {
            out.mu = nout;
            break;
        }
        const int32_t rho = compress_rows(S, nu + tau, nout - tau, m, nu, ncols, eps);
        if (rho == 0) {
            out.mu = tau;
            if (tau == 0) {
                nu = 0; // the outputs vanish: no finite zero to report
                factor = 0.0;
            }
            break;
        }
        compress_state_columns(S, m, nu, nout, tau, rho);
        if (rho == 1 && tau == 0) {
            factor *= S(nu, m + nu - 1);
        }
        // The rows of x2 (nu - rho .. nu - 1) followed by the outputs with feedthrough
        // (nu .. nu + tau - 1) are the outputs of the reduced system.
        nu -= rho;
        nout = tau + rho;
    }
    out.nu = nu;
    out.gain_factor = factor;
    return out;
}

Householder householder_vector(complex64_list &u, int32_t j, double tolerance) {
    complex64 sigma2(0.0, 0.0);
    for (const complex64 &x : u) {
        sigma2 += x * std::conj(x);
    }
    const complex64 alpha = std::sqrt(sigma2);
    if (alpha.real() < tolerance) {
        return Householder{sigma2.real(), true};
    }
    if (j < 1 || static_cast<size_t>(j) > u.size()) {
        return Householder{0.0, false}; // no pivot: the identity
    }
    complex64 &pivot = u[static_cast<size_t>(j) - 1];
    const complex64 w = (pivot.real() >= 0.0 ? 1.0 : -1.0) * alpha;
    const double s = 1.0 / ((w * pivot).real() + sigma2.real());
    pivot += w;
    return Householder{s, false};
}

namespace {

// 2.2204e-15 * ||A||_F, with ||A||_F^2 the trace of A^T A: each diagonal element sums its
// squares in increasing k from 0.0 (the matrix library's product order), then the trace in
// increasing i.
double zero_tolerance(const Dense &a) {
    const int64_t n = a.rows;
    double trace = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        double diagonal = 0.0;
        for (int64_t k = 0; k < n; ++k) {
            diagonal += a(i, k) * a(i, k);
        }
        trace += diagonal;
    }
    return std::sqrt(trace) * kToleranceFactor;
}

// The compound matrix [B A; D C] of n + 1 rows and columns.
Dense compound_matrix(const StateSpace &system) {
    const int32_t n = system.states();
    Dense S(n + 1, n + 1);
    for (int32_t r = 0; r < n; ++r) {
        S(r, 0) = system.b(r, 0);
        for (int32_t c = 0; c < n; ++c) {
            S(r, c + 1) = system.a(r, c);
        }
    }
    S(n, 0) = system.d;
    for (int32_t c = 0; c < n; ++c) {
        S(n, c + 1) = system.c(0, c);
    }
    return S;
}

// The pencil F - z E of the reduced system in the leading (nu + 1) x (nu + 1) part of S: F is
// that part turned (transposed across the anti-diagonal), E = [0 I; 0 0] written over the
// first nu rows of S.
Dense turned_pencil(Grid S, int32_t nu) {
    const int32_t Nr = nu + 1;
    Dense F(Nr, Nr);
    for (int32_t r = 0; r < Nr; ++r) {
        for (int32_t c = 0; c < Nr; ++c) {
            F(r, c) = S(Nr - 1 - c, Nr - 1 - r);
        }
    }
    for (int32_t r = 0; r < nu; ++r) {
        for (int32_t c = 0; c < Nr; ++c) {
            S(r, c) = c == r + 1 ? 1.0 : 0.0;
        }
    }
    return F;
}

// One reflection H clears the last row of F but its last entry; with E = [0 I; 0 0] the
// pencil (F - z E) H is then block upper triangular: F <- F H, E <- E H (in S's first nu rows).
void triangularise_pencil(Dense &F, Grid S, int32_t nu, double eps) {
    const int32_t Nr = nu + 1;
    complex64_list t(static_cast<size_t>(Nr));
    for (int32_t c = 0; c < Nr; ++c) {
        t[static_cast<size_t>(c)] = complex64(F(Nr - 1, c), 0.0);
    }
    const double s = householder_vector(t, Nr, eps).s;
    std::vector<double> h(static_cast<size_t>(Nr));
    for (int32_t c = 0; c < Nr; ++c) {
        h[static_cast<size_t>(c)] = t[static_cast<size_t>(c)].real();
    }
    for (int32_t r = 0; r < Nr; ++r) {
        double fh = 0.0;
        for (int32_t c = 0; c < Nr; ++c) {
            fh += F(r, c) * h[static_cast<size_t>(c)];
        }
        for (int32_t c = 0; c < Nr; ++c) {
            F(r, c) -= s * fh * h[static_cast<size_t>(c)];
        }
    }
    for (int32_t r = 0; r < nu; ++r) {
        const double f = s * h[static_cast<size_t>(r) + 1];
        for (int32_t c = 0; c < Nr; ++c) {
            S(r, c) -= f * h[static_cast<size_t>(c)];
        }
    }
}

// (E H)11^-1 (F H)11, the nu x nu matrix whose eigenvalues are the zeros; computed once, by
// the matrix core's inverse and product. False when the inverse's working memory is refused.
bool zero_matrix(const Dense &F, Grid S, int32_t nu, Dense &product) {
    Dense fb(nu, nu);
    Dense sb(nu, nu);
    for (int32_t r = 0; r < nu; ++r) {
        for (int32_t c = 0; c < nu; ++c) {
            fb(r, c) = F(r, c);
            sb(r, c) = S(r, c);
        }
    }
    Dense inverse;
    if (!matrix::invert(sb.view(), inverse)) {
        return false;
    }
    product = matrix::multiply(inverse.view(), fb.view());
    return true;
}

// The zeros as a list, or as their monic polynomial (coefficient, 0), highest power first.
complex64_list zeros_of(const Dense &product, bool polynomial) {
    if (!polynomial) {
        return eigenvalues(product.view());
    }
    const std::vector<double> coefficients = characteristic_polynomial(product.view());
    complex64_list out(coefficients.size());
    for (size_t k = 0; k < coefficients.size(); ++k) {
        out[k] = complex64(coefficients[k], 0.0);
    }
    return out;
}

} // namespace

TransmissionZeros transmission_zeros(const StateSpace &system, bool polynomial) {
    const int32_t n = system.states();
    const double eps = zero_tolerance(system.a);
    Dense compound = compound_matrix(system);
    const Grid S{compound.data.data(), n + 1};
    const Reduction red = reduce(S, 1, n, 1, eps);
    const int32_t nu = red.nu;
    TransmissionZeros out;
    if (red.mu == 0 || nu == 0) {
        // No finite zero: the monic polynomial without roots, or an empty list.
        out.zeros = polynomial ? complex64_list(1, complex64(1.0, 0.0)) : complex64_list();
        out.gain = red.mu == 0 ? 0.0 : red.gain_factor * S(0, 0);
        return out;
    }
    Dense F = turned_pencil(S, nu);
    triangularise_pencil(F, S, nu, eps);
    out.gain = red.gain_factor * S(nu, 0);
    Dense product;
    out.zeros_written = zero_matrix(F, S, nu, product);
    if (out.zeros_written) {
        out.zeros = zeros_of(product, polynomial);
    }
    return out;
}

} // namespace respscope::filtermath
