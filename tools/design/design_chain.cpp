// The design chain, built only on the exported filter math functions: prototype -> zpk2ss ->
// lp2lp/lp2hp/lp2bp/lp2bs with prewarped edges -> bilinear at fs = 2 -> zpk, coefficients, sos.
// The same prototype also goes through the band transformation and the bilinear transform
// root by root; where the state space loses accuracy (a feed-through that cancels near
// Nyquist, ill-conditioned eigenvalues at high attenuation, non-finite values), the design
// written is that one, its gain normalised against its own roots.
#include "design_chain.h"

#include <algorithm>
#include <cmath>

#include "families.h"
#include "respscope/constants.h"
#include "respscope/filtermath.h"
#include "vantro/memory.h"
#include "vantro/symbol.h"

namespace respscope::design {
namespace {

// The bilinear transform runs at fs = 2, where analog 4·tan(ω/2) maps to digital ω.
constexpr double kSampleRate = 2.0;

// Interleaved (re, im) doubles from the host allocator into complex values; releases them.
std::vector<std::complex<double>> take_complex(double *values, int64_t count) {
    std::vector<std::complex<double>> out;
    for (int64_t i = 0; i + 1 < count; i += 2) {
        out.emplace_back(values[i], values[i + 1]);
    }
    sysmem_freeptr(values);
    return out;
}

std::vector<double> take_real(double *values, int64_t count) {
    std::vector<double> out(values, values + (count > 0 ? count : 0));
    sysmem_freeptr(values);
    return out;
}

std::vector<double> interleave(const std::vector<std::complex<double>> &values) {
    std::vector<double> out;
    for (const auto &v : values) {
        out.push_back(v.real());
        out.push_back(v.imag());
    }
    return out;
}

} // namespace

const char *family_name(Family family) {
    return family_record(family).name;
}

const char *band_name(Band band) {
    return band_record(band).name;
}

const char *norm_name(BesselNorm norm) {
    switch (norm) {
    case BesselNorm::phase:
        return "phase";
    case BesselNorm::delay:
        return "delay";
    case BesselNorm::magnitude:
        return "mag";
    }
    return "";
}

bool two_edges(Band band) {
    return band_record(band).two_edges;
}

double prewarp(double edge) {
    return 2.0 * kSampleRate * std::tan(kPi * edge / 2.0);
}

namespace {

using Complex = std::complex<double>;

// The state space's design is written when each of its zeros and poles lies within this
// fraction of its distance to the points where the response is most sensitive to it (z = 1,
// z = -1 and, for poles, the unit circle; at most 1) from the root-by-root design's, and its
// level at the band's reference frequency is the family's within this relative amount
// (8.7e-11 dB): both far above rounding in ordinary designs, far below the losses the other
// route avoids (stopband zeros crowding Nyquist at high attenuation, poles at the circle).
constexpr double kRootAgreement = 1e-10;
constexpr double kLevelAgreement = 1e-11;
// Roots this close (times max(1, |root|)) are the same root of the two routes.
constexpr double kListingMatch = 1e-6;

// Where the passband level is set: DC for low-pass and band-stop, Nyquist for high-pass, the
// digital image of the geometric centre for band-pass.
double reference_angle(Band band, double centre) {
    switch (band) {
    case Band::lowpass:
    case Band::bandstop:
        return 0.0;
    case Band::highpass:
        return kPi;
    case Band::bandpass:
        return 2.0 * std::atan2(centre, 2.0 * kSampleRate);
    }
    return 0.0;
}

// The family's level there: 1, or 10^(-rp/20) for even-order type I and elliptic designs,
// whose passband starts at the bottom of the ripple band.
double passband_level(const Request &request) {
    const bool rippled = family_record(request.family).even_order_at_ripple;
    return rippled && request.order % 2 == 0 ? std::pow(10.0, -request.ripple_db / 20.0) : 1.0;
}

// Re Π(e - z) / Π(e - p) at e = e^{jω}: the response of the roots with unit gain, real at the
// reference frequency.
double unit_gain_response(const std::vector<Complex> &zeros, const std::vector<Complex> &poles,
                          double angle) {
    const Complex e = std::polar(1.0, angle);
    Complex h = 1.0;
    for (const Complex &z : zeros) {
        h *= e - z;
    }
    for (const Complex &p : poles) {
        h /= e - p;
    }
    return h.real();
}

struct Roots {
    std::vector<Complex> zeros, poles;
};

// s -> the band's variable, on each analog root; the zeros the transformation adds for the
// prototype's excess of poles (at 0, or at ±j centre for band-stop) come last.
Roots transform_roots(const t_zpk &prototype, Band band, double w1, double centre,
                      double bandwidth) {
    Roots out;
    const size_t excess =
        prototype.poles.size() - std::min(prototype.poles.size(), prototype.zeros.size());
    // Band-pass: s -> (s^2 + wo^2) / (bw s) gives the two roots r bw/2 ± sqrt((r bw/2)^2 - wo^2);
    // band-stop is the same on the high-pass image (bw/2) / r.
    const auto split = [&](const std::vector<Complex> &roots, std::vector<Complex> &into,
                           bool inverted) {
        std::vector<Complex> lower;
        for (const Complex &r : roots) {
            const Complex half = inverted ? (bandwidth / 2.0) / r : r * (bandwidth / 2.0);
            const Complex root = std::sqrt(half * half - centre * centre);
            into.push_back(half + root);
            lower.push_back(half - root);
        }
        into.insert(into.end(), lower.begin(), lower.end());
    };
    switch (band) {
    case Band::lowpass:
        for (const Complex &z : prototype.zeros) {
            out.zeros.push_back(z * w1);
        }
        for (const Complex &p : prototype.poles) {
            out.poles.push_back(p * w1);
        }
        break;
    case Band::highpass:
        for (const Complex &z : prototype.zeros) {
            out.zeros.push_back(w1 / z);
        }
        for (const Complex &p : prototype.poles) {
            out.poles.push_back(w1 / p);
        }
        out.zeros.insert(out.zeros.end(), excess, 0.0);
        break;
    case Band::bandpass:
        split(prototype.zeros, out.zeros, false);
        split(prototype.poles, out.poles, false);
        out.zeros.insert(out.zeros.end(), excess, 0.0);
        break;
    case Band::bandstop:
        split(prototype.zeros, out.zeros, true);
        split(prototype.poles, out.poles, true);
        out.zeros.insert(out.zeros.end(), excess, Complex(0.0, centre));
        out.zeros.insert(out.zeros.end(), excess, Complex(0.0, -centre));
        break;
    }
    return out;
}

// The bilinear transform at fs = 2 on each root, z = (2 fs + s) / (2 fs - s); the zeros at
// infinity land at z = -1.
Roots bilinear_roots(const Roots &analog) {
    const double twice = 2.0 * kSampleRate;
    const auto map = [twice](const Complex &s) { return (twice + s) / (twice - s); };
    Roots out;
    for (const Complex &z : analog.zeros) {
        out.zeros.push_back(map(z));
    }
    for (const Complex &p : analog.poles) {
        out.poles.push_back(map(p));
    }
    out.zeros.insert(out.zeros.end(),
                     analog.poles.size() - std::min(analog.poles.size(), analog.zeros.size()),
                     -1.0);
    return out;
}

// How far a root may move before the response notices (see kRootAgreement).
double root_scale(const Complex &root, bool pole) {
    double scale = std::min({1.0, std::abs(root - 1.0), std::abs(root + 1.0)});
    return pole ? std::min(scale, std::fabs(1.0 - std::abs(root))) : scale;
}

// For each of ours, a distinct one of theirs: the nearest one still unused (theirs.size() when
// the counts differ).
std::vector<size_t> partners(const std::vector<Complex> &ours, const std::vector<Complex> &theirs) {
    std::vector<size_t> partner(ours.size(), theirs.size());
    if (ours.size() != theirs.size()) {
        return partner;
    }
    std::vector<bool> used(theirs.size(), false);
    for (size_t i = 0; i < ours.size(); ++i) {
        double distance = 0;
        for (size_t j = 0; j < theirs.size(); ++j) {
            const double d = std::abs(ours[i] - theirs[j]);
            if (!used[j] && (partner[i] == theirs.size() || d < distance)) {
                partner[i] = j;
                distance = d;
            }
        }
        if (partner[i] < theirs.size()) {
            used[partner[i]] = true;
        }
    }
    return partner;
}

// Each of ours lies near its partner among theirs, within tolerance times scale(partner).
template <typename Scale>
bool near_partners(const std::vector<Complex> &ours, const std::vector<Complex> &theirs,
                   double tolerance, Scale scale) {
    const std::vector<size_t> partner = partners(ours, theirs);
    for (size_t i = 0; i < ours.size(); ++i) {
        if (partner[i] == theirs.size() ||
            !(std::abs(ours[i] - theirs[partner[i]]) <= tolerance * scale(theirs[partner[i]]))) {
            return false;
        }
    }
    return ours.size() == theirs.size();
}

bool same_roots(const std::vector<Complex> &ours, const std::vector<Complex> &theirs, bool poles) {
    return near_partners(ours, theirs, kRootAgreement,
                         [poles](const Complex &r) { return root_scale(r, poles); });
}

// Theirs listed in the order of ours when each of ours has a partner among them within
// kListingMatch (so that a design taken from the other route lists its roots as the state
// space would); else theirs as they are.
std::vector<Complex> in_order_of(const std::vector<Complex> &ours,
                                 const std::vector<Complex> &theirs) {
    if (!near_partners(ours, theirs, kListingMatch,
                       [](const Complex &r) { return std::max(1.0, std::abs(r)); })) {
        return theirs;
    }
    const std::vector<size_t> partner = partners(ours, theirs);
    std::vector<Complex> out;
    for (size_t j : partner) {
        out.push_back(theirs[j]);
    }
    return out;
}

bool all_finite(const std::vector<double> &values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Finite in every form, poles inside the unit circle.
bool writable(const Filter &filter) {
    const auto finite = [](const Complex &v) { return std::isfinite(std::abs(v)); };
    return all_finite(filter.numerator) && all_finite(filter.denominator) &&
           all_finite(filter.sos) && std::isfinite(filter.gain) &&
           std::all_of(filter.zeros.begin(), filter.zeros.end(), finite) &&
           std::all_of(filter.poles.begin(), filter.poles.end(),
                       [](const Complex &p) { return std::abs(p) < 1.0; });
}

// The sections of the zeros, poles and gain of filter, as the family pairs them.
void write_sections(Filter &filter, const FamilyRecord &family, t_symbol *topology) {
    const std::vector<double> z = interleave(filter.zeros), p = interleave(filter.poles);
    t_zpk *digital = zpk_new_init(z.data(), static_cast<int64_t>(z.size()), p.data(),
                                  static_cast<int64_t>(p.size()), filter.gain);
    double *sos = nullptr;
    int64_t sos_count = 0;
    filtermath_zpk2sos(digital, gensym(family.sections_response), topology, &sos, &sos_count);
    zpk_free(digital);
    filter.sos = take_real(sos, sos_count);
}

// The chain on the state space.
Filter state_space_design(const Request &request, const t_zpk *analog, double w1, double centre,
                          double bandwidth) {
    const FamilyRecord &family = family_record(request.family);
    t_symbol *const topology = gensym(band_name(request.band));
    const int32_t order = request.order;

    _statespace *ss = statespace_new();
    filtermath_zpk2ss(analog, ss);
    switch (request.band) {
    case Band::lowpass:
        filtermath_lp2lp(ss, w1);
        break;
    case Band::highpass:
        filtermath_lp2hp(ss, w1);
        break;
    case Band::bandpass:
        filtermath_lp2bp(ss, centre, bandwidth);
        break;
    case Band::bandstop:
        filtermath_lp2bs(ss, gensym(family.bandstop_response), centre, bandwidth);
        break;
    }
    filtermath_bilinear(ss, kSampleRate);

    Filter filter;
    double *zeros = nullptr, *poles = nullptr;
    int64_t zeros_count = 0, poles_count = 0;
    if (family.zeros == Zeros::transmission) {
        filtermath_ss2zpk(ss, &zeros, &zeros_count, &poles, &poles_count, &filter.gain);
    } else {
        filtermath_ss2zpk_butterworth(ss, topology, &zeros, &zeros_count, &poles, &poles_count,
                                      &filter.gain, centre);
    }
    filter.zeros = take_complex(zeros, zeros_count);
    filter.poles = take_complex(poles, poles_count);

    // Numerators: from the fixed zeros scaled against the denominator at the band's
    // reference frequency (unit gain there; an even-order type I filter sits at -rp), or the
    // feed-through times the transmission zeros' polynomial.
    double *den = nullptr, *num = nullptr;
    int64_t den_count = 0, num_count = 0;
    filtermath_ss2coefs(ss, nullptr, nullptr, &den, &den_count);
    if (family.zeros == Zeros::transmission) {
        filtermath_cheby2num(ss, &num, &num_count);
    } else if (family.gain == GainReference::ripple) {
        filtermath_cheby1num(topology, order, den, 0, &num, &num_count, centre, request.ripple_db);
    } else {
        filtermath_buttnum(topology, order, den, 0, &num, &num_count, centre);
    }
    filter.denominator = take_real(den, den_count);
    filter.numerator = take_real(num, num_count);
    statespace_free(ss);
    write_sections(filter, family, topology);
    return filter;
}

// The chain root by root: band transformation and bilinear transform on each zero and pole
// (listed as the chain lists them where it can), the gain set so that the written roots have
// the family's level at the reference frequency, coefficients expanded from the roots.
Filter root_design(const Request &request, const t_zpk &analog, double w1, double centre,
                   double bandwidth, const Filter &chain) {
    const Roots digital =
        bilinear_roots(transform_roots(analog, request.band, w1, centre, bandwidth));
    Filter filter;
    filter.zeros = in_order_of(chain.zeros, digital.zeros);
    filter.poles = in_order_of(chain.poles, digital.poles);
    filter.gain =
        passband_level(request) /
        unit_gain_response(filter.zeros, filter.poles, reference_angle(request.band, centre));
    t_symbol *const topology = gensym(band_name(request.band));
    const std::vector<double> z = interleave(filter.zeros), p = interleave(filter.poles);
    t_zpk *record = zpk_new_init(z.data(), static_cast<int64_t>(z.size()), p.data(),
                                 static_cast<int64_t>(p.size()), filter.gain);
    double *num = nullptr, *den = nullptr;
    int64_t num_count = 0, den_count = 0;
    filtermath_zpk2tf(record, topology, &num, &num_count, &den, &den_count);
    zpk_free(record);
    filter.numerator = take_real(num, num_count);
    filter.denominator = take_real(den, den_count);
    write_sections(filter, family_record(request.family), topology);
    return filter;
}

// The state space's design holds where it is finite, has the root-by-root design's roots and
// the family's level at the reference frequency.
bool state_space_holds(const Filter &chain, const Filter &roots, const Request &request,
                       double centre) {
    if (!all_finite(chain.numerator) || !all_finite(chain.denominator) || !all_finite(chain.sos) ||
        !same_roots(chain.zeros, roots.zeros, false) ||
        !same_roots(chain.poles, roots.poles, true)) {
        return false;
    }
    const double level = chain.gain * unit_gain_response(chain.zeros, chain.poles,
                                                         reference_angle(request.band, centre));
    const double family_level = passband_level(request);
    return std::fabs(level - family_level) <= kLevelAgreement * family_level;
}

} // namespace

Filter design_filter(const Request &request) {
    // Low- and high-pass move the band edge to W1; band-pass and band-stop centre the band
    // at the geometric mean of the two prewarped edges with their difference as bandwidth.
    const double w1 = prewarp(request.edge1);
    const bool two = two_edges(request.band);
    const double w2 = two ? prewarp(request.edge2) : w1;
    const double centre = two ? std::sqrt(w1 * w2) : w1;
    const double bandwidth = w2 - w1;

    t_zpk *analog = family_record(request.family).prototype(request);
    Filter chain = state_space_design(request, analog, w1, centre, bandwidth);
    Filter roots = root_design(request, *analog, w1, centre, bandwidth, chain);
    zpk_free(analog);
    // Where the prototype itself puts poles within rounding of the imaginary axis (elliptic
    // designs whose transition is narrower than double precision resolves), either route may
    // land a pole on the unit circle; the one that does not is written.
    if (state_space_holds(chain, roots, request, centre) || (!writable(roots) && writable(chain))) {
        return chain;
    }
    return roots;
}

} // namespace respscope::design
