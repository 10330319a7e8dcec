// Realisation of a zeros-poles-gain filter as a series connection of first- and second-order
// state-space sections.
#include "respscope/statespace.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "complex_order.h"
#include "respscope/poly.h"
#include "statespace_internal.h"

namespace {

using respscope_detail::Scratch;

// Largest N whose N x N element count fits the matrix library's 32-bit counts.
constexpr size_t kMaxStates = 46340;

// Real parts of the coefficients [1, c1, c2] of (x - r1)(x - r2).
void quadratic(const complex64 &r1, const complex64 &r2, double &c1, double &c2) {
    const complex64_list roots{r1, r2};
    complex64_list coef;
    filtermath_poly(roots, coef);
    c1 = coef[1].real();
    c2 = coef[2].real();
}

// One second-order section, balanced by T = diag(1, 1/wn) so that both states have a
// comparable scale: sa = T^-1 M T, sb = T^-1 [1; 0], sc = c T, for the companion form M.
struct Section {
    Scratch sa; // 2 x 2
    Scratch sb; // 1 column, 2 rows
    Scratch sc; // 2 columns, 1 row
    double sd = 0.0;
    bool with_zeros = false;

    Section(const complex64 &p1, const complex64 &p2, const complex64 *z1, const complex64 *z2) {
        double den1 = 0.0, den2 = 0.0;
        quadratic(p1, p2, den1, den2);
        const double wn = std::sqrt(std::hypot(p1.real(), p1.imag()) *
                                    std::hypot(p2.real(), p2.imag()));
        Scratch t, t_inv, m, mt, unit, row;
        matrix64_identity(t.m, 2);
        matrix64_set(t.m, 1, 1, wn == 0.0 ? 1.0 : 1.0 / wn);
        matrix64_resize(m.m, 2, 2);
        matrix64_set(m.m, 0, 0, -den1);
        matrix64_set(m.m, 1, 0, -den2);
        matrix64_set(m.m, 0, 1, 1.0);
        matrix64_set(m.m, 1, 1, 0.0);
        // Statuses below are not tested: every shape is fixed at 2 x 2 or a 2-vector, so no
        // product or inverse can meet a mismatch.
        (void)matrix64_inverse(t_inv.m, t.m);
        (void)matrix64_multiply(mt.m, m.m, t.m, false);
        (void)matrix64_multiply(sa.m, t_inv.m, mt.m, false);
        matrix64_resize(unit.m, 1, 2);
        matrix64_set(unit.m, 0, 0, 1.0);
        matrix64_set(unit.m, 0, 1, 0.0);
        (void)matrix64_multiply(sb.m, t_inv.m, unit.m, false);
        matrix64_resize(row.m, 2, 1);
        with_zeros = z1 != nullptr;
        if (with_zeros) {
            double num1 = 0.0, num2 = 0.0;
            quadratic(*z1, *z2, num1, num2);
            matrix64_set(row.m, 0, 0, num1 - den1);
            matrix64_set(row.m, 1, 0, num2 - den2);
            sd = 1.0;
        } else {
            matrix64_set(row.m, 0, 0, 0.0);
            matrix64_set(row.m, 1, 0, 1.0);
            sd = 0.0;
        }
        (void)matrix64_multiply(sc.m, row.m, t.m, false);
    }

    // Places the section behind the first s states: the new rows of A take sb * Cprev left of
    // the diagonal block, B takes sb * D, C becomes [sd * Cprev, sc] and D becomes sd * D.
    void connect(_statespace *ss, int32_t s) const {
        Scratch cprev, f;
        matrix64_resize(cprev.m, s, 1);
        for (int32_t j = 0; j < s; ++j) {
            cprev.m->data[j] = ss->c->data[j];
        }
        (void)matrix64_multiply(f.m, sb.m, cprev.m, false); // 2 x 1 times 1 x s: fits
        _matrix64 *a = ss->a;
        for (int32_t r = 0; r < 2; ++r) {
            for (int32_t j = 0; j < s; ++j) {
                matrix64_set(a, j, s + r, matrix64_get(f.m, j, r));
            }
            for (int32_t j = 0; j < 2; ++j) {
                matrix64_set(a, s + j, s + r, matrix64_get(sa.m, j, r));
            }
        }
        const double d = ss->d->data[0];
        double *b = ss->b->data;
        b[s] = s == 0 ? sb.m->data[0] : sb.m->data[0] * d;
        b[s + 1] = s == 0 ? sb.m->data[1] : sb.m->data[1] * d;
        double *c = ss->c->data;
        if (with_zeros) {
            for (int32_t j = 0; j < ss->c->count; ++j) {
                c[j] *= sd;
            }
        } else {
            for (int32_t j = 0; j < s; ++j) {
                c[j] = 0.0;
            }
        }
        c[s] = sc.m->data[0];
        c[s + 1] = sc.m->data[1];
        ss->d->data[0] = with_zeros ? sd * d : 0.0;
    }
};

} // namespace

void filtermath_zpk2ss(const t_zpk *zpk, _statespace *ss) {
    if (zpk == nullptr || ss == nullptr || ss->a == nullptr || ss->b == nullptr ||
        ss->c == nullptr || ss->d == nullptr || zpk->poles.size() > kMaxStates) {
        return;
    }
    const size_t poles = zpk->poles.size();
    // Only the last min(nz, N) zeros are realised: a section needs two poles for every two
    // zeros, and dropping from the front extends the rule that drops the first of an odd count.
    const size_t used_zeros = std::min(zpk->zeros.size(), poles);
    const complex64_list z(zpk->zeros.end() - static_cast<std::ptrdiff_t>(used_zeros),
                           zpk->zeros.end());

    // Sorted poles, complex ones first (so conjugate pairs are neighbours), real ones last.
    complex64_list sorted = zpk->poles;
    std::sort(sorted.begin(), sorted.end(), respscope_detail::sorts_before);
    complex64_list p;
    p.reserve(poles);
    for (const complex64 &v : sorted) {
        if (!(v.imag() == 0.0)) {
            p.push_back(v);
        }
    }
    for (const complex64 &v : sorted) {
        if (v.imag() == 0.0) {
            p.emplace_back(v.real(), 0.0);
        }
    }

    const auto n = static_cast<int32_t>(poles);
    const auto nz = static_cast<int32_t>(used_zeros);
    matrix64_resize(ss->a, n, n);
    matrix64_resize(ss->b, 1, n);
    matrix64_resize(ss->c, n, 1);
    matrix64_resize(ss->d, 1, 1);
    // A malformed matrix, or storage the host refused, keeps its old shape: write nothing then.
    if (respscope_detail::statespace_states(ss) != n) {
        return;
    }
    // A record that already had these shapes keeps its old elements; the sections write only
    // their own blocks and rely on zeros elsewhere.
    matrix64_clear(ss->a);
    matrix64_clear(ss->b);
    matrix64_clear(ss->c);
    ss->d->data[0] = 1.0;

    int32_t s = 0;
    int32_t remaining = n;
    if (n % 2 == 1) {
        ss->a->data[0] = p[static_cast<size_t>(n - 1)].real();
        ss->b->data[0] = 1.0;
        ss->c->data[0] = 1.0;
        ss->d->data[0] = 0.0;
        s = 1;
        remaining = n - 1;
    }
    int32_t i = 1;
    if (nz >= 2) {
        for (; i < nz; i += 2) {
            const Section section(p[i - 1], p[i], &z[nz - 1 - i], &z[nz - i]);
            section.connect(ss, s);
            s += 2;
        }
    }
    for (; i < remaining; i += 2) {
        const Section section(p[i - 1], p[i], nullptr, nullptr);
        section.connect(ss, s);
        s += 2;
    }
    matrix64_scale(ss->c, ss->c, zpk->gain);
    matrix64_scale(ss->d, ss->d, zpk->gain);
}
