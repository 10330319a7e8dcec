// Transmission zeros of a single-input single-output state space: a rank-revealing reduction
// of the compound matrix [B A; D C], one Householder reflection, and an eigenvalue problem.
#include "respscope/tzero.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <vector>

#include "respscope/poly.h"
#include "ss_access.h"
#include "statespace_internal.h"

using respscope_detail::Scratch;

namespace {

// Slightly less than ten machine epsilons: the zero tolerance is this times ||A||_F.
constexpr double kToleranceFactor = 2.2204e-15;

// Element access to a row-major block with row stride ld.
struct Grid {
    double *data;
    int32_t ld;
    double &operator()(int32_t r, int32_t c) const { return data[int64_t{r} * ld + c]; }
};

// A norm below the tolerance counts as zero; so does an exact zero when the tolerance is 0
// (A = 0), and a NaN norm.
bool negligible(double norm, double eps) { return !(norm >= eps) || norm == 0.0; }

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
        int32_t best = -1;
        double best_norm = 0.0;
        for (int32_t c = 0; c < w; ++c) {
            if (used[c]) {
                continue;
            }
            v.clear();
            for (int32_t r = rank; r < q; ++r) {
                v.push_back(S(r0 + r, c0 + c));
            }
            const double norm = scaled_norm(v);
            if (best < 0 || norm > best_norm) {
                best = c;
                best_norm = norm;
            }
        }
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

struct Reduction {
    int32_t mu = 0;
    int32_t nu = 0;
    // One input, one output: the numerator of the system is gain_factor times that of the
    // reduced one (the product of the output entries deflated away); 0 when mu = 0.
    double gain_factor = 1.0;
};

// The reduction behind filtermath_ss_tzreduce (see the header for the layout).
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
    std::vector<double> v;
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

bool valid_compound(const _matrix64 *S, int32_t m, int32_t n, int32_t p) {
    if (S == nullptr || S->data == nullptr || m < 0 || n < 0 || p < 0) {
        return false;
    }
    const int64_t rows = int64_t{n} + p;
    const int64_t columns = int64_t{m} + n;
    return S->columns >= columns && S->rows >= rows &&
           int64_t{S->count} >= int64_t{S->columns} * S->rows;
}

// 2.2204e-15 * ||A||_F, with ||A||_F^2 the trace of A A^T formed by the matrix library.
double zero_tolerance(const _matrix64 *a, int32_t n) {
    Scratch at;
    Scratch product;
    matrix64_transpose(a, at.m);
    if (matrix64_multiply_correctly(product.m, at.m, a) != 0) {
        return 0.0;
    }
    double trace = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        trace += product.m->data[int64_t{i} * n + i];
    }
    return std::sqrt(trace) * kToleranceFactor;
}

void write_empty(t_zpk *out, bool polynomial) {
    if (polynomial) {
        out->zeros.assign(1, complex64(1.0, 0.0)); // the monic polynomial without roots
    } else {
        out->zeros.clear();
    }
}

} // namespace

void filtermath_ss_housh(complex64_list &u, int32_t j, double tolerance, double *s, double *zero) {
    complex64 sigma2(0.0, 0.0);
    for (const complex64 &x : u) {
        sigma2 += x * std::conj(x);
    }
    const complex64 alpha = std::sqrt(sigma2);
    if (alpha.real() < tolerance) {
        if (s != nullptr) {
            *s = sigma2.real();
        }
        if (zero != nullptr) {
            *zero = 1.0;
        }
        return;
    }
    if (j < 1 || static_cast<size_t>(j) > u.size()) {
        if (s != nullptr) {
            *s = 0.0; // no pivot: the identity
        }
        return;
    }
    complex64 &pivot = u[static_cast<size_t>(j) - 1];
    const complex64 w = (pivot.real() >= 0.0 ? 1.0 : -1.0) * alpha;
    if (s != nullptr) {
        *s = 1.0 / ((w * pivot).real() + sigma2.real());
    }
    pivot += w;
}

void filtermath_ss_tzreduce(_matrix64 *S, int32_t m, int32_t n, int32_t p, double eps,
                            int32_t ro, int32_t sigma, int32_t *mu, int32_t *nu) {
    (void)ro; // the whole feedthrough block is rank-tested on every pass, so the starting
    (void)sigma; // rank and column of a partly reduced system are not needed
    if (mu == nullptr || nu == nullptr) {
        return;
    }
    if (!valid_compound(S, m, n, p)) {
        *mu = 0;
        *nu = 0;
        return;
    }
    const Reduction r = reduce(Grid{S->data, S->columns}, m, n, p, eps);
    *mu = r.mu;
    *nu = r.nu;
}

void filtermath_ss_tzero(const _statespace *ss, t_zpk *out, bool polynomial) {
    using respscope_detail::ss_a;
    using respscope_detail::stored_value;
    const int32_t n = respscope_detail::ss_order(ss);
    if (out == nullptr || n == 0) {
        return;
    }
    const int32_t N = n + 1;

    Scratch a;
    matrix64_resize(a.m, n, n);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) {
            a.m->data[int64_t{r} * n + c] = ss_a(ss, r, c);
        }
    }
    const double eps = zero_tolerance(a.m, n);

    Scratch compound;
    matrix64_resize(compound.m, N, N);
    const Grid S{compound.m->data, N};
    for (int32_t r = 0; r < n; ++r) {
        S(r, 0) = stored_value(ss->b, r);
        for (int32_t c = 0; c < n; ++c) {
            S(r, c + 1) = a.m->data[int64_t{r} * n + c];
        }
    }
    S(n, 0) = stored_value(ss->d, 0);
    for (int32_t c = 0; c < n; ++c) {
        S(n, c + 1) = stored_value(ss->c, c);
    }

    const Reduction red = reduce(S, 1, n, 1, eps);
    const int32_t nu = red.nu;
    if (red.mu == 0 || nu == 0) {
        write_empty(out, polynomial);
        out->gain = red.mu == 0 ? 0.0 : red.gain_factor * S(0, 0);
        return;
    }

    // The reduced system occupies the leading (nu + 1) x (nu + 1) part of S.
    const int32_t Nr = nu + 1;
    Scratch turned;
    matrix64_resize(turned.m, Nr, Nr);
    const Grid F{turned.m->data, Nr};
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

    // One reflection H clears the last row of F but its last entry; with E = [0 I; 0 0] the
    // pencil (F - z E) H is then block upper triangular, and the zeros are the eigenvalues of
    // the leading blocks, (E H)11^-1 (F H)11.
    complex64_list t(static_cast<size_t>(Nr));
    for (int32_t c = 0; c < Nr; ++c) {
        t[static_cast<size_t>(c)] = complex64(F(Nr - 1, c), 0.0);
    }
    double s = 0.0;
    double zero = 0.0;
    filtermath_ss_housh(t, Nr, eps, &s, &zero);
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

    out->gain = red.gain_factor * S(nu, 0);

    if (!polynomial) {
        Eigen::MatrixXd fb(nu, nu);
        Eigen::MatrixXd sb(nu, nu);
        for (int32_t r = 0; r < nu; ++r) {
            for (int32_t c = 0; c < nu; ++c) {
                fb(r, c) = F(r, c);
                sb(r, c) = S(r, c);
            }
        }
        const Eigen::MatrixXd product = sb.inverse() * fb;
        out->zeros = respscope_detail::eigenvalues_of(product);
        return;
    }
    Scratch fb;
    Scratch sb;
    Scratch inverse;
    Scratch product;
    Scratch coefficients;
    matrix64_resize(fb.m, nu, nu);
    matrix64_resize(sb.m, nu, nu);
    for (int32_t r = 0; r < nu; ++r) {
        for (int32_t c = 0; c < nu; ++c) {
            fb.m->data[int64_t{r} * nu + c] = F(r, c);
            sb.m->data[int64_t{r} * nu + c] = S(r, c);
        }
    }
    if (matrix64_inverse(inverse.m, sb.m) != 0 ||
        matrix64_multiply(product.m, inverse.m, fb.m, true) != 0 ||
        filtermath_poly(product.m, coefficients.m) != 0) {
        return; // not reached: every shape here is square and matching
    }
    out->zeros.resize(static_cast<size_t>(Nr));
    for (int32_t k = 0; k < Nr; ++k) {
        out->zeros[static_cast<size_t>(k)] = complex64(coefficients.m->data[k], 0.0);
    }
}
