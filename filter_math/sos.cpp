// Second-order sections of a digital zeros-poles-gain filter: pairing, ordering, matching.
#include "respscope/sos.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "complex_order.h"
#include "respscope/poly.h"
#include "vantro/memory.h"

namespace {

using pair_list = std::vector<t_complex64pair>;

using respscope_detail::sorts_before;

// complex64pair_cmp with NaN keys placed after all others, for the reason sorts_before gives.
bool pair_before(const t_complex64pair &a, const t_complex64pair &b) {
    const bool na = std::isnan(a.key), nb = std::isnan(b.key);
    if (na || nb)
        return !na && nb;
    return complex64pair_cmp(a, b);
}

// Splits values into non-real ones (imaginary part not 0, NaN included) and real ones, in order.
void split(const complex64_list &values, complex64_list &nonreal, complex64_list &real) {
    for (const complex64 &v : values)
        (v.imag() == 0.0 ? real : nonreal).push_back(v);
}

// Moves the real values in pairs, from the back, onto the end of list; the first real value
// stays behind when their number is odd.
void move_real_pairs(complex64_list &real, complex64_list &list) {
    while (real.size() >= 2) {
        const size_t i = real.size() - 1;
        list.push_back(real[i - 1]);
        list.push_back(real[i]);
        real.resize(i - 1);
    }
}

// The quadratic 1 + c1 z^-1 + c2 z^-2 with roots u and v: real parts of the expansion.
void quadratic(const complex64 &u, const complex64 &v, double *c1, double *c2) {
    complex64_list coef;
    filtermath_poly(complex64_list{u, v}, coef);
    *c1 = coef[1].real();
    *c2 = coef[2].real();
}

// The real part of -u, the linear coefficient of 1 - u z^-1.
double linear(const complex64 &u) {
    complex64_list coef;
    filtermath_poly(complex64_list{u}, coef);
    return coef[1].real();
}

} // namespace

void filtermath_zpk2sos(const t_zpk *zpk, t_symbol *response, t_symbol *topology, double **sos,
                        int64_t *count) {
    if (zpk == nullptr || sos == nullptr || count == nullptr)
        return;
    const size_t P = zpk->poles.size();
    const size_t quads = P / 2;
    const bool odd = (P % 2) != 0;
    const size_t sections = quads + (odd ? 1 : 0);
    double *out = static_cast<double *>(sysmem_newptr(static_cast<long>(sections * 5 * sizeof(double))));
    *sos = out;
    *count = static_cast<int64_t>(sections * 5);
    if (P == 0)
        return;

    const bool butterworth = response == gensym("butterworth");
    const bool cheby1 = response == gensym("chebyshev-1");
    const bool cheby2 = response == gensym("chebyshev-2");
    const bool highpass = topology == gensym("highpass");
    const bool bandpass = topology == gensym("bandpass");
    const bool bandstop = topology == gensym("bandstop");
    const bool fixed_numerator = (butterworth || cheby1) && !bandstop;

    // Zeros: real ones move in pairs before the sort, so they sort in among the complex ones.
    complex64_list Z, real_zeros;
    split(zpk->zeros, Z, real_zeros);
    move_real_pairs(real_zeros, Z);
    std::sort(Z.begin(), Z.end(), sorts_before);

    // Poles: sorted before the real ones move, so the moved real poles stay unsorted at the end.
    complex64_list poles, real_poles;
    split(zpk->poles, poles, real_poles);
    std::sort(poles.begin(), poles.end(), sorts_before);
    move_real_pairs(real_poles, poles);
    // The leftover real pole closes the list, which then holds all P poles: pairs are taken from
    // the front and, for odd P, the last entry is the first-order pole. For conjugate-symmetric
    // poles this is the usual split; with an odd number of complex poles it still uses every pole
    // once and reads nothing beyond the list.
    poles.insert(poles.end(), real_poles.begin(), real_poles.end());

    // A type II band-pass with an odd number of quadratic sections has its real zeros at both
    // ends of the sorted list; moving the first (at -1) to the end keeps conjugates adjacent.
    if (cheby2 && bandpass && quads % 2 == 1 && !Z.empty())
        std::rotate(Z.begin(), Z.begin() + 1, Z.end());

    // Zero pairs: neighbours for type II, else Z[i] with Z[i + h], which pairs the upper and
    // lower halves when all zeros share one real part (band-stop).
    pair_list zero_pairs;
    const size_t h = Z.size() / 2;
    for (size_t i = 0; i < h; ++i) {
        if (cheby2)
            zero_pairs.push_back({Z[2 * i], Z[2 * i + 1], 0.0});
        else
            zero_pairs.push_back({Z[i], Z[i + h], 0.0});
    }
    // Leftovers: an unpaired entry of Z (only for zeros that are not conjugate-symmetric) joins
    // the leftover real zero, and a lone value pairs with a zero at the origin.
    complex64_list rest;
    if (Z.size() % 2 == 1)
        rest.push_back(Z.back());
    rest.insert(rest.end(), real_zeros.begin(), real_zeros.end());
    if (!rest.empty())
        zero_pairs.push_back({rest[0], rest.size() > 1 ? rest[1] : complex64(0.0, 0.0), 0.0});

    pair_list pole_pairs;
    for (size_t i = 0; i < quads; ++i) {
        const complex64 &p = poles[2 * i];
        const double r = std::sqrt(p.real() * p.real() + p.imag() * p.imag());
        pole_pairs.push_back({p, poles[2 * i + 1], std::fabs(1.0 - r)});
    }
    std::sort(pole_pairs.begin(), pole_pairs.end(), pair_before);

    // Each pole pair, nearest the unit circle first, takes the remaining zero pair whose first
    // value is nearest its own first value. When none remains, its zeros are at the origin:
    // the numerator 1, as in the z^-1 coefficient convention of fewer zeros than poles.
    pair_list matched;
    if (!fixed_numerator) {
        for (const t_complex64pair &pp : pole_pairs) {
            if (zero_pairs.empty()) {
                matched.push_back({complex64(0.0, 0.0), complex64(0.0, 0.0), 0.0});
                continue;
            }
            for (t_complex64pair &zp : zero_pairs) {
                const double di = pp.first.imag() - zp.first.imag();
                const double dr = pp.first.real() - zp.first.real();
                zp.key = std::sqrt(di * di + dr * dr);
            }
            std::sort(zero_pairs.begin(), zero_pairs.end(), pair_before);
            matched.push_back(zero_pairs.front());
            zero_pairs.erase(zero_pairs.begin());
        }
    }

    for (size_t k = 0; k < quads; ++k) {
        double *s = out + 5 * k;
        s[0] = 1.0;
        if (fixed_numerator) {
            s[1] = highpass ? -2.0 : bandpass ? 0.0 : 2.0;
            s[2] = highpass ? 1.0 : bandpass ? -1.0 : 1.0;
        } else {
            quadratic(matched[k].first, matched[k].second, &s[1], &s[2]);
        }
        if (k == 0) {
            s[0] *= zpk->gain;
            s[1] *= zpk->gain;
            s[2] *= zpk->gain;
        }
        quadratic(pole_pairs[k].first, pole_pairs[k].second, &s[3], &s[4]);
    }

    if (odd) {
        double *s = out + 5 * quads;
        s[0] = 1.0;
        if (butterworth || cheby1)
            s[1] = highpass ? -1.0 : 1.0;
        else
            s[1] = linear(zero_pairs.empty() ? complex64(0.0, 0.0) : zero_pairs.front().first);
        s[2] = 0.0;
        s[3] = linear(poles[P - 1]);
        s[4] = 0.0;
        if (P == 1) {
            s[0] *= zpk->gain;
            s[1] *= zpk->gain;
        }
    }
}
