// Realisation of a zeros-poles-gain filter as a series connection of first- and second-order
// state-space sections (zpk2ss.h).
#include "zpk2ss.h"

#include <algorithm>
#include <cmath>

#include "complex_order.h"
#include "poly.h"

namespace respscope::filtermath {

namespace {

using matrix::multiply;

// Real parts of the coefficients [1, c1, c2] of (x - r1)(x - r2).
void quadratic(const complex64 &r1, const complex64 &r2, double &c1, double &c2) {
    const complex64_list coef = expand_roots(complex64_list{r1, r2});
    c1 = coef[1].real();
    c2 = coef[2].real();
}

// One second-order section, balanced by T = diag(1, 1/wn) so that both states have a
// comparable scale: sa = T^-1 M T, sb = T^-1 [1; 0], sc = c T, for the companion form M.
struct Section {
    Dense sa; // 2 x 2
    Dense sb; // 2 x 1
    Dense sc; // 1 x 2
    double sd = 0.0;
    bool with_zeros = false;

    Section(const complex64 &p1, const complex64 &p2, const complex64 *z1, const complex64 *z2) {
        double den1 = 0.0, den2 = 0.0;
        quadratic(p1, p2, den1, den2);
        const double wn =
            std::sqrt(std::hypot(p1.real(), p1.imag()) * std::hypot(p2.real(), p2.imag()));
        Dense t(2, 2);
        t(0, 0) = 1.0;
        t(1, 1) = wn == 0.0 ? 1.0 : 1.0 / wn;
        Dense m(2, 2);
        m(0, 0) = -den1;
        m(0, 1) = -den2;
        m(1, 0) = 1.0;
        Dense t_inv;
        matrix::invert(t.view(), t_inv); // 2 x 2: its working memory is never refused
        sa = multiply(t_inv.view(), multiply(m.view(), t.view()).view());
        Dense unit(2, 1);
        unit(0, 0) = 1.0;
        sb = multiply(t_inv.view(), unit.view());
        Dense row(1, 2);
        with_zeros = z1 != nullptr;
        if (with_zeros) {
            double num1 = 0.0, num2 = 0.0;
            quadratic(*z1, *z2, num1, num2);
            row(0, 0) = num1 - den1;
            row(0, 1) = num2 - den2;
            sd = 1.0;
        } else {
            row(0, 1) = 1.0;
        }
        sc = multiply(row.view(), t.view());
    }

    // Places the section behind the first s states: the new rows of A take sb * Cprev left of
    // the diagonal block, B takes sb * D, C becomes [sd * Cprev, sc] and D becomes sd * D.
    void connect(StateSpace &ss, int32_t s) const {
        const Dense f = multiply(sb.view(), matrix::row_major(ss.c.data.data(), 1, s));
        for (int32_t r = 0; r < 2; ++r) {
            for (int32_t j = 0; j < s; ++j) {
                ss.a(s + r, j) = f(r, j);
            }
            for (int32_t j = 0; j < 2; ++j) {
                ss.a(s + r, s + j) = sa(r, j);
            }
        }
        const double d = ss.d;
        ss.b(s, 0) = s == 0 ? sb(0, 0) : sb(0, 0) * d;
        ss.b(s + 1, 0) = s == 0 ? sb(1, 0) : sb(1, 0) * d;
        std::vector<double> &c = ss.c.data;
        if (with_zeros) {
            for (double &x : c) {
                x *= sd;
            }
        } else {
            std::fill(c.begin(), c.begin() + s, 0.0);
        }
        c[static_cast<size_t>(s)] = sc(0, 0);
        c[static_cast<size_t>(s) + 1] = sc(0, 1);
        ss.d = with_zeros ? sd * d : 0.0;
    }
};

// Sorted poles, complex ones first (so conjugate pairs are neighbours), real ones last.
complex64_list section_order(const complex64_list &poles) {
    complex64_list sorted = poles;
    std::sort(sorted.begin(), sorted.end(), sorts_before);
    complex64_list p;
    p.reserve(poles.size());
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
    return p;
}

} // namespace

StateSpace realise(const complex64_list &zeros, const complex64_list &poles, double gain) {
    // Only the last min(nz, N) zeros are realised: a section needs two poles for every two
    // zeros, and dropping from the front extends the rule that drops the first of an odd count.
    const size_t used_zeros = std::min(zeros.size(), poles.size());
    const complex64_list z(zeros.end() - static_cast<std::ptrdiff_t>(used_zeros), zeros.end());
    const complex64_list p = section_order(poles);

    const auto n = static_cast<int32_t>(poles.size());
    const auto nz = static_cast<int32_t>(used_zeros);
    StateSpace ss{Dense(n, n), Dense(n, 1), Dense(1, n), 1.0};
    int32_t s = 0;
    int32_t remaining = n;
    if (n % 2 == 1) {
        ss.a(0, 0) = p[static_cast<size_t>(n - 1)].real();
        ss.b(0, 0) = 1.0;
        ss.c(0, 0) = 1.0;
        ss.d = 0.0;
        s = 1;
        remaining = n - 1;
    }
    int32_t i = 1;
    if (nz >= 2) {
        for (; i < nz; i += 2) {
            Section(p[i - 1], p[i], &z[nz - 1 - i], &z[nz - i]).connect(ss, s);
            s += 2;
        }
    }
    for (; i < remaining; i += 2) {
        Section(p[i - 1], p[i], nullptr, nullptr).connect(ss, s);
        s += 2;
    }
    for (double &x : ss.c.data) {
        x *= gain;
    }
    ss.d = ss.d * gain;
    return ss;
}

} // namespace respscope::filtermath
