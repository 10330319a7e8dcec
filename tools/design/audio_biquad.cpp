// The audio biquads: each type's numerator and denominator from w0, alpha and the shelf
// amplitude, then divided by a0.
#include "audio_biquad.h"

#include <cmath>
#include <cstring>

#include "respscope/constants.h"

namespace respscope::design {

namespace {

struct Named {
    BiquadType type;
    const char *name;
};

constexpr Named kBiquadNames[] = {
    {BiquadType::lowpass, "lowpass"},     {BiquadType::highpass, "highpass"},
    {BiquadType::bandpass, "bandpass"},   {BiquadType::bandpass_peak, "bandpass-peak"},
    {BiquadType::notch, "notch"},         {BiquadType::allpass, "allpass"},
    {BiquadType::peaking, "peaking"},     {BiquadType::lowshelf, "lowshelf"},
    {BiquadType::highshelf, "highshelf"},
};

// The unnormalised section b0 b1 b2 / a0 a1 a2.
struct Raw {
    double b0, b1, b2, a0, a1, a2;
};

Section normalised(const Raw &r) {
    return {r.b0 / r.a0, r.b1 / r.a0, r.b2 / r.a0, r.a1 / r.a0, r.a2 / r.a0};
}

// The shelves' amplitude: the square root of the gain as a ratio, 10^(dB/40).
double shelf_amplitude(double gain_db) {
    return std::pow(10.0, gain_db / 40.0);
}

// alpha = sin(w0) / (2 Q), with Q from the width as given: the bandwidth in octaves through
// 1/(2Q) = sinh(ln 2 / 2 · BW · w0 / sin w0) (the bilinear transform's warping of the band
// edges), the slope through 1/Q = sqrt((A + 1/A)(1/S - 1) + 2).
double alpha_of(const BiquadSpec &spec, double amplitude) {
    const double s = std::sin(spec.w0);
    switch (spec.width) {
    case BiquadWidth::octaves:
        return s * std::sinh(std::log(2.0) / 2 * spec.width_value * spec.w0 / s);
    case BiquadWidth::slope:
        return s / 2 * std::sqrt((amplitude + 1 / amplitude) * (1 / spec.width_value - 1) + 2);
    case BiquadWidth::q:
        break;
    }
    return s / (2 * spec.width_value);
}

Raw shelf(bool low, double c, double alpha, double a) {
    const double root = 2 * std::sqrt(a) * alpha;
    // The high shelf is the low shelf with z -> -z and the gain inverted: the signs of the
    // cosine terms turn over.
    const double sign = low ? 1 : -1;
    const double plus = (a + 1) - sign * (a - 1) * c;
    const double minus = (a + 1) + sign * (a - 1) * c;
    return {a * (plus + root), sign * 2 * a * ((a - 1) - sign * (a + 1) * c), a * (plus - root),
            minus + root,      -sign * 2 * ((a - 1) + sign * (a + 1) * c),    minus - root};
}

// The roots of c0 z^2 + c1 z + c2 with c0 != 0, conjugates exact, the larger root by the
// formula that does not cancel and the smaller from the product of the two.
void quadratic_roots(double c0, double c1, double c2, std::vector<std::complex<double>> *out) {
    const double disc = c1 * c1 - 4 * c0 * c2;
    if (disc < 0) {
        const double re = -c1 / (2 * c0);
        const double im = std::sqrt(-disc) / (2 * std::fabs(c0));
        out->emplace_back(re, im);
        out->emplace_back(re, -im);
        return;
    }
    const double q = -(c1 + std::copysign(std::sqrt(disc), c1)) / 2;
    if (q == 0) { // c1 = c2 = 0
        out->emplace_back(0.0, 0.0);
        out->emplace_back(0.0, 0.0);
        return;
    }
    out->emplace_back(q / c0, 0.0);
    out->emplace_back(c2 / q, 0.0);
}

// The roots of c0 z^2 + c1 z + c2 when c0 may be zero (fewer roots then); returns the
// leading nonzero coefficient, the section's share of the gain.
double section_roots(double c0, double c1, double c2, std::vector<std::complex<double>> *out) {
    if (c0 != 0) {
        quadratic_roots(c0, c1, c2, out);
        return c0;
    }
    if (c1 != 0) {
        out->emplace_back(-c2 / c1, 0.0);
        return c1;
    }
    return c2;
}

std::vector<double> convolve(const std::vector<double> &a, const std::vector<double> &b) {
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j) {
            out[i + j] += a[i] * b[j];
        }
    }
    return out;
}

// The n roots of z^n = value (value real): on the circle of radius |value|^(1/n), at the
// angles m pi / n (m even for a positive value, odd for a negative one), in exact conjugate
// pairs and the real ones exactly real.
void nth_roots(int n, double value, std::vector<std::complex<double>> *out) {
    const double radius = std::pow(std::fabs(value), 1.0 / n);
    for (int m = value < 0 ? 1 : 0; m <= n; m += 2) {
        if (m == 0 || m == n) {
            out->emplace_back(m == 0 ? radius : -radius, 0.0);
            continue;
        }
        const std::complex<double> root = std::polar(radius, kPi * m / n);
        out->push_back(root);
        out->push_back(std::conj(root));
    }
}

} // namespace

const char *biquad_type_name(BiquadType type) {
    for (const Named &entry : kBiquadNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return "";
}

std::vector<BiquadType> biquad_types() {
    std::vector<BiquadType> types;
    for (const Named &entry : kBiquadNames) {
        types.push_back(entry.type);
    }
    return types;
}

bool biquad_type_from_name(const std::string &name, BiquadType *type) {
    for (const Named &entry : kBiquadNames) {
        if (name == entry.name) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

bool biquad_takes_gain(BiquadType type) {
    return type == BiquadType::peaking || type == BiquadType::lowshelf ||
           type == BiquadType::highshelf;
}

bool biquad_takes_octaves(BiquadType type) {
    return type == BiquadType::bandpass || type == BiquadType::bandpass_peak ||
           type == BiquadType::notch || type == BiquadType::peaking;
}

bool biquad_takes_slope(BiquadType type) {
    return type == BiquadType::lowshelf || type == BiquadType::highshelf;
}

Section audio_biquad(const BiquadSpec &spec) {
    const double amplitude = biquad_takes_gain(spec.type) ? shelf_amplitude(spec.gain_db) : 1.0;
    const double alpha = alpha_of(spec, amplitude);
    const double c = std::cos(spec.w0);
    const double s = std::sin(spec.w0);
    const Raw poles_only{0, 0, 0, 1 + alpha, -2 * c, 1 - alpha};
    Raw r = poles_only;
    switch (spec.type) {
    case BiquadType::lowpass:
        r.b0 = (1 - c) / 2, r.b1 = 1 - c, r.b2 = (1 - c) / 2;
        break;
    case BiquadType::highpass:
        r.b0 = (1 + c) / 2, r.b1 = -(1 + c), r.b2 = (1 + c) / 2;
        break;
    case BiquadType::bandpass:
        r.b0 = alpha, r.b1 = 0, r.b2 = -alpha;
        break;
    case BiquadType::bandpass_peak:
        r.b0 = s / 2, r.b1 = 0, r.b2 = -s / 2;
        break;
    case BiquadType::notch:
        r.b0 = 1, r.b1 = -2 * c, r.b2 = 1;
        break;
    case BiquadType::allpass:
        r.b0 = 1 - alpha, r.b1 = -2 * c, r.b2 = 1 + alpha;
        break;
    case BiquadType::peaking:
        r = {1 + alpha * amplitude, -2 * c, 1 - alpha * amplitude,
             1 + alpha / amplitude, -2 * c, 1 - alpha / amplitude};
        break;
    case BiquadType::lowshelf:
    case BiquadType::highshelf:
        r = shelf(spec.type == BiquadType::lowshelf, c, alpha, amplitude);
        break;
    }
    return normalised(r);
}

// Both second-order designs share the poles of gain g = 1 / (1 + beta), beta = tan(bw / 2)
// for the -3 dB bandwidth bw = w0 / q.
Section second_order_notch(double w0, double q) {
    const double gain = 1.0 / (1.0 + std::tan(w0 / q / 2.0));
    return {gain, gain * (-2.0 * std::cos(w0)), gain, -2.0 * gain * std::cos(w0), 2.0 * gain - 1.0};
}

Section second_order_peak(double w0, double q) {
    const double gain = 1.0 / (1.0 + std::tan(w0 / q / 2.0));
    return {1.0 - gain, 0.0, -(1.0 - gain), -2.0 * gain * std::cos(w0), 2.0 * gain - 1.0};
}

Comb comb_filter(int n, double q, bool peak, bool pass_zero) {
    const double w_delta = kTwoPi / n / q;
    const double beta = std::tan(n * w_delta / 4);
    const double ax = (1 - beta) / (1 + beta);
    const double bx = (peak ? beta : 1.0) / (1 + beta);
    const double cx = (peak ? -beta : 1.0) / (1 + beta);
    const bool negative = peak == pass_zero;
    return {n, bx, negative ? -cx : cx, negative ? -ax : ax};
}

int comb_order(double f0, double fs) {
    const double ratio = fs / f0;
    // Halves to even, as the reference's rounding does.
    const double n = std::nearbyint(ratio);
    if (!(n >= 1) || n > 1e9 || std::fabs(f0 - fs / n) / fs > 1e-14) {
        return 0;
    }
    return static_cast<int>(n);
}

CascadeForms cascade_forms(const std::vector<Section> &sections) {
    CascadeForms forms;
    forms.numerator = {1.0};
    forms.denominator = {1.0};
    for (const Section &s : sections) {
        forms.numerator = convolve(forms.numerator, {s.b0, s.b1, s.b2});
        forms.denominator = convolve(forms.denominator, {1.0, s.a1, s.a2});
        forms.gain *= section_roots(s.b0, s.b1, s.b2, &forms.zeros);
        section_roots(1.0, s.a1, s.a2, &forms.poles);
    }
    return forms;
}

CascadeForms comb_forms(const Comb &comb) {
    CascadeForms forms;
    forms.numerator.assign(comb.n + 1, 0.0);
    forms.denominator.assign(comb.n + 1, 0.0);
    forms.numerator[0] = comb.b0;
    forms.numerator[comb.n] = comb.bn;
    forms.denominator[0] = 1.0;
    forms.denominator[comb.n] = comb.an;
    forms.gain = comb.b0;
    // b0 z^n + bn = 0 and z^n + an = 0.
    nth_roots(comb.n, -comb.bn / comb.b0, &forms.zeros);
    nth_roots(comb.n, -comb.an, &forms.poles);
    return forms;
}

} // namespace respscope::design
