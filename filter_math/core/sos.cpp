// Second-order sections of a digital zeros-poles-gain filter: pairing, ordering, matching
// (sos.h).
#include "sos.h"

#include <algorithm>
#include <cmath>

#include "band_zeros.h"
#include "complex_order.h"
#include "poly.h"

namespace respscope::filtermath {

namespace {

using pair_list = std::vector<t_complex64pair>;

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
    const complex64_list coef = expand_roots(complex64_list{u, v});
    *c1 = coef[1].real();
    *c2 = coef[2].real();
}

// The real part of -u, the linear coefficient of 1 - u z^-1.
double linear(const complex64 &u) {
    const complex64_list coef = expand_roots(complex64_list{u});
    return coef[1].real();
}

// Zeros: real ones move in pairs before the sort, so they sort in among the complex ones. Z is
// the sorted list, real_zeros the leftover real zero (if any).
void order_zeros(const complex64_list &zeros, complex64_list &Z, complex64_list &real_zeros) {
    split(zeros, Z, real_zeros);
    move_real_pairs(real_zeros, Z);
    std::sort(Z.begin(), Z.end(), sorts_before);
}

// Poles: sorted before the real ones move, so the moved real poles stay unsorted at the end.
// The leftover real pole closes the list, which then holds all P poles: pairs are taken from
// the front and, for odd P, the last entry is the first-order pole. For conjugate-symmetric
// poles this is the usual split; with an odd number of complex poles it still uses every pole
// once and reads nothing beyond the list.
complex64_list order_poles(const complex64_list &values) {
    complex64_list poles, real_poles;
    split(values, poles, real_poles);
    std::sort(poles.begin(), poles.end(), sorts_before);
    move_real_pairs(real_poles, poles);
    poles.insert(poles.end(), real_poles.begin(), real_poles.end());
    return poles;
}

// Zero pairs: neighbours for type II, else Z[i] with Z[i + h], which pairs the upper and
// lower halves when all zeros share one real part (band-stop). Leftovers: an unpaired entry of
// Z (only for zeros that are not conjugate-symmetric) joins the leftover real zero, and a lone
// value pairs with a zero at the origin.
pair_list pair_zeros(const complex64_list &Z, const complex64_list &real_zeros, bool neighbours) {
    pair_list zero_pairs;
    const size_t h = Z.size() / 2;
    for (size_t i = 0; i < h; ++i) {
        if (neighbours)
            zero_pairs.push_back({Z[2 * i], Z[2 * i + 1], 0.0});
        else
            zero_pairs.push_back({Z[i], Z[i + h], 0.0});
    }
    complex64_list rest;
    if (Z.size() % 2 == 1)
        rest.push_back(Z.back());
    rest.insert(rest.end(), real_zeros.begin(), real_zeros.end());
    if (!rest.empty())
        zero_pairs.push_back({rest[0], rest.size() > 1 ? rest[1] : complex64(0.0, 0.0), 0.0});
    return zero_pairs;
}

// Pole pairs from the front of the ordered list, nearest the unit circle first.
pair_list pair_poles(const complex64_list &poles, size_t quads) {
    pair_list pole_pairs;
    for (size_t i = 0; i < quads; ++i) {
        const complex64 &p = poles[2 * i];
        const double r = std::sqrt(p.real() * p.real() + p.imag() * p.imag());
        pole_pairs.push_back({p, poles[2 * i + 1], std::fabs(1.0 - r)});
    }
    std::sort(pole_pairs.begin(), pole_pairs.end(), pair_before);
    return pole_pairs;
}

// Each pole pair, in order, takes the remaining zero pair whose first value is nearest its own
// first value (removed from zero_pairs). When none remains, its zeros are at the origin: the
// numerator 1, as in the z^-1 coefficient convention of fewer zeros than poles.
pair_list match_zeros(const pair_list &pole_pairs, pair_list &zero_pairs) {
    pair_list matched;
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
    return matched;
}

// Section k of the pole pairs, k = 0 scaled by gain: the numerator of the matched zero pair, or
// (matched null) the quadratic of the band-zero rule's pair, which is exact.
void write_quadratic_sections(double *out, const pair_list &pole_pairs, const pair_list *matched,
                              Band band, double gain) {
    const ZeroPair band_pair = band_zero_pair(band, 0.0);
    for (size_t k = 0; k < pole_pairs.size(); ++k) {
        double *s = out + 5 * k;
        s[0] = 1.0;
        const t_complex64pair zero_pair =
            matched != nullptr ? (*matched)[k]
                               : t_complex64pair{band_pair.first, band_pair.second, 0.0};
        quadratic(zero_pair.first, zero_pair.second, &s[1], &s[2]);
        if (k == 0) {
            s[0] *= gain;
            s[1] *= gain;
            s[2] *= gain;
        }
        quadratic(pole_pairs[k].first, pole_pairs[k].second, &s[3], &s[4]);
    }
}

// The first-order section (1 - zero z^-1) / (1 - pole z^-1), its numerator times gain (1.0
// leaves it exact).
void write_first_order_section(double *s, const complex64 &zero, const complex64 &pole,
                               double gain) {
    s[0] = 1.0;
    s[1] = linear(zero);
    s[2] = 0.0;
    s[3] = linear(pole);
    s[4] = 0.0;
    s[0] *= gain;
    s[1] *= gain;
}

} // namespace

std::vector<double> second_order_sections(const complex64_list &zeros,
                                          const complex64_list &poles_in, double gain,
                                          Response response, Band band) {
    const size_t P = poles_in.size();
    const size_t quads = P / 2;
    const bool odd = (P % 2) != 0;
    std::vector<double> out(5 * (quads + (odd ? 1 : 0)), 0.0);
    if (P == 0)
        return out;
    const bool fixed_zeros = response == Response::butterworth || response == Response::chebyshev1;
    const bool fixed_numerator = fixed_zeros && band != Band::bandstop;
    const bool cheby2 = response == Response::chebyshev2;

    complex64_list Z, real_zeros;
    order_zeros(zeros, Z, real_zeros);
    const complex64_list poles = order_poles(poles_in);
    // A type II band-pass with an odd number of quadratic sections has its real zeros at both
    // ends of the sorted list; moving the first (at -1) to the end keeps conjugates adjacent.
    if (cheby2 && band == Band::bandpass && quads % 2 == 1 && !Z.empty())
        std::rotate(Z.begin(), Z.begin() + 1, Z.end());
    pair_list zero_pairs = pair_zeros(Z, real_zeros, cheby2);
    const pair_list pole_pairs = pair_poles(poles, quads);
    const pair_list matched = fixed_numerator ? pair_list() : match_zeros(pole_pairs, zero_pairs);

    write_quadratic_sections(out.data(), pole_pairs, fixed_numerator ? nullptr : &matched, band,
                             gain);
    if (odd) {
        const complex64 zero = fixed_zeros ? complex64(band == Band::highpass ? 1.0 : -1.0, 0.0)
                               : zero_pairs.empty() ? complex64(0.0, 0.0)
                                                    : zero_pairs.front().first;
        write_first_order_section(out.data() + 5 * quads, zero, poles[P - 1], P == 1 ? gain : 1.0);
    }
    return out;
}

} // namespace respscope::filtermath
