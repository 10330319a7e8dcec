// Checks of the audio filters: every equaliser type against the formulas written out in
// audio_reference.py, the second-order notch and peak and the comb against scipy's designs,
// and the other forms of a cascade against its sections.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "audio_biquad.h"
#include "audio_reference.h"

namespace {

namespace rd = respscope::design;
using cd = std::complex<double>;

// Turns frequencies in Hz into radians per sample and places evaluation points on the unit circle.
constexpr double kPi = 3.141592653589793;
// What was asked of the designs: each value to 1e-12 of max(1, |value|).
constexpr double kCoefficientTol = 1e-12;

// The bound is absolute up to magnitude 1 and relative above it: a reference of 0.001 allows an
// error of 1e-12, one of 250 allows 2.5e-10. Without the floor of 1, a reference of exactly zero
// would demand an exact zero.
void expect_close(double ours, double reference, const std::string &what) {
    EXPECT_NEAR(ours, reference, kCoefficientTol * std::max(1.0, std::fabs(reference))) << what;
}

// References come in the order b0, b1, b2, a1, a2. The denominator's leading coefficient is not
// among them, as a section is taken to be normalised to 1 there.
void expect_section(const rd::Section &s, const double (&ref)[5], const std::string &what) {
    const double ours[5] = {s.b0, s.b1, s.b2, s.a1, s.a2};
    for (int k = 0; k < 5; ++k) {
        expect_close(ours[k], ref[k], what + " coefficient " + std::to_string(k));
    }
}

// Whatever is neither "octaves" nor "slope" is read as a Q, so a new kind of width in the table
// needs its own branch here.
rd::BiquadWidth width_of(const std::string &name) {
    return name == "octaves" ? rd::BiquadWidth::octaves
           : name == "slope" ? rd::BiquadWidth::slope
                             : rd::BiquadWidth::q;
}

TEST(AudioBiquads, EqualTheFormulasOverTypesRatesWidthsAndGains) {
    int checked = 0;
    for (const auto &c : audio_reference::kBiquads) {
        rd::BiquadSpec spec;
        // An unknown name ends the test here, before a spec without a parsed type can be designed.
        ASSERT_TRUE(rd::biquad_type_from_name(c.type, &spec.type)) << c.type;
        // Radians per sample: 1000 Hz at 48000 Hz gives 2 pi / 48, about 0.1309.
        spec.w0 = 2 * kPi * c.f0 / c.fs;
        spec.width = width_of(c.width);
        spec.width_value = c.value;
        spec.gain_db = c.gain_db;
        const double ref[5] = {c.b0, c.b1, c.b2, c.a1, c.a2};
        expect_section(rd::audio_biquad(spec), ref,
                       std::string(c.type) + " fs " + std::to_string(c.fs) + " f0 " +
                           std::to_string(c.f0) + " " + c.width + " " + std::to_string(c.value) +
                           " gain " + std::to_string(c.gain_db));
        ++checked;
    }
    // A loop over an empty or shortened table would pass without comparing anything, so more than
    // 500 rows must have been seen.
    EXPECT_GT(checked, 500);
}

TEST(AudioBiquads, SecondOrderNotchAndPeakEqualTheReference) {
    for (const auto &c : audio_reference::kSecondOrders) {
        const double w0 = 2 * kPi * c.f0 / c.fs;
        const std::string type = c.type;
        const rd::Section s =
            type == "notch" ? rd::second_order_notch(w0, c.q) : rd::second_order_peak(w0, c.q);
        const double ref[5] = {c.b0, c.b1, c.b2, c.a1, c.a2};
        expect_section(s, ref, type + " f0 " + std::to_string(c.f0) + " q " + std::to_string(c.q));
    }
}

TEST(AudioBiquads, CombsEqualTheReference) {
    for (const auto &c : audio_reference::kCombs) {
        const std::string what = std::string(c.type) + " f0 " + std::to_string(c.f0) + " fs " +
                                 std::to_string(c.fs) + " q " + std::to_string(c.q) +
                                 (c.pass_zero ? " pass-zero" : "");
        // The order is checked first and fatally, because the three coefficients below are
        // designed from it and would mean nothing for another n.
        const int n = rd::comb_order(c.f0, c.fs);
        ASSERT_EQ(n, c.n) << what;
        const rd::Comb comb = rd::comb_filter(n, c.q, std::string(c.type) == "peak", c.pass_zero);
        expect_close(comb.b0, c.b0, what + " b0");
        expect_close(comb.bn, c.bn, what + " bn");
        expect_close(comb.an, c.an, what + " an");
    }
    // An order of 0 is the answer for a pair of frequencies that allows no comb, so it has to be
    // tested for before a filter is designed.
    for (const auto &c : audio_reference::kRefusedCombs) {
        EXPECT_EQ(rd::comb_order(c.f0, c.fs), 0) << c.f0 << " at " << c.fs;
    }
}

// Evaluates c[0] + c[1]/z + c[2]/z^2 and so on, the order in which sections and expanded forms
// keep their coefficients. With three of them the sum runs c2, c2/z + c1, c2/z^2 + c1/z + c0.
cd polynomial_at(const std::vector<double> &c, cd z) {
    cd sum = 0;
    // The index is unsigned, so it is tested before it is decremented; that reaches k = 0 without
    // wrapping, and an empty vector gives 0.
    for (size_t k = c.size(); k-- > 0;) {
        sum = sum / z + c[k]; // Horner in z^-1 from the last coefficient
    }
    return sum;
}

// The response of the other forms against the product of the sections' responses, at points
// of the unit circle: a cascade evaluated three ways.
TEST(AudioBiquads, CascadeFormsDescribeTheSectionsResponse) {
    // Radians per sample for one hertz at 48 kHz, so that the specs below can be written in Hz.
    const double w = 2 * kPi / 48000;
    std::vector<rd::Section> sections;
    for (const rd::BiquadSpec &spec :
         {rd::BiquadSpec{rd::BiquadType::peaking, 1000 * w, rd::BiquadWidth::q, 0.7, 6},
          rd::BiquadSpec{rd::BiquadType::lowshelf, 100 * w, rd::BiquadWidth::slope, 1, -4},
          rd::BiquadSpec{rd::BiquadType::notch, 60 * w, rd::BiquadWidth::octaves, 0.5, 0},
          rd::BiquadSpec{rd::BiquadType::highpass, 20 * w, rd::BiquadWidth::q, 0.5, 0}}) {
        sections.push_back(rd::audio_biquad(spec));
    }
    const rd::CascadeForms forms = rd::cascade_forms(sections);
    // Four second-order sections multiply to degree 8: nine coefficients, eight zeros and eight
    // poles.
    ASSERT_EQ(forms.numerator.size(), 9u);
    ASSERT_EQ(forms.zeros.size(), 8u);
    ASSERT_EQ(forms.poles.size(), 8u);
    // Fractions of the Nyquist frequency with both ends left out: at 0 the highpass makes the
    // product zero, and a strict bound relative to zero cannot be met.
    for (double f : {0.001, 0.01, 0.1, 0.3, 0.7, 0.99}) {
        const cd z = std::polar(1.0, kPi * f);
        cd product = 1;
        for (const rd::Section &s : sections) {
            product *= polynomial_at({s.b0, s.b1, s.b2}, z) / polynomial_at({1, s.a1, s.a2}, z);
        }
        // With as many zeros as poles, the factors z - q and z - p equal the z^-1 form without a
        // leftover power of z.
        cd zpk = forms.gain;
        for (const cd &q : forms.zeros) {
            zpk *= z - q;
        }
        for (const cd &p : forms.poles) {
            zpk /= z - p;
        }
        const cd coefficients =
            polynomial_at(forms.numerator, z) / polynomial_at(forms.denominator, z);
        // The expanded polynomials of poles and zeros at 20-100 Hz lose digits near DC, as
        // coefficient forms do: they are held to the sections' response above 0.1.
        if (f >= 0.1) {
            EXPECT_LT(std::abs(coefficients - product), 1e-9 * std::abs(product)) << f;
        }
        EXPECT_LT(std::abs(zpk - product), 1e-9 * std::abs(product)) << f;
    }
}

TEST(AudioBiquads, CombRootsAreThoseOfItsPolynomials) {
    const rd::Comb comb = rd::comb_filter(12, 5.0, false, false);
    const rd::CascadeForms forms = rd::comb_forms(comb);
    ASSERT_EQ(forms.zeros.size(), 12u);
    for (const cd &q : forms.zeros) {
        // A zero solves b0 + bn z^-12 = 0; multiplied by z^12 this is b0 q^12 + bn = 0. The poles
        // below solve p^12 + an = 0 in the same way.
        EXPECT_LT(std::abs(comb.b0 * std::pow(q, 12) + comb.bn), 1e-13) << q;
    }
    for (const cd &p : forms.poles) {
        EXPECT_LT(std::abs(std::pow(p, 12) + comb.an), 1e-13) << p;
    }
}

} // namespace
