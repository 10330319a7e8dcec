// The design chain, built only on the exported filter math functions: prototype -> zpk2ss ->
// lp2lp/lp2hp/lp2bp/lp2bs with prewarped edges -> bilinear at fs = 2 -> zpk, coefficients, sos.
#include "design_chain.h"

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

Filter design_filter(const Request &request) {
    const FamilyRecord &family = family_record(request.family);
    t_symbol *const topology = gensym(band_name(request.band));
    const int32_t order = request.order;

    t_zpk *analog = family.prototype(request);
    _statespace *ss = statespace_new();
    filtermath_zpk2ss(analog, ss);
    zpk_free(analog);

    // Low- and high-pass move the band edge to W1; band-pass and band-stop centre the band
    // at the geometric mean of the two prewarped edges with their difference as bandwidth.
    const double w1 = prewarp(request.edge1);
    const bool two = two_edges(request.band);
    const double w2 = two ? prewarp(request.edge2) : w1;
    const double centre = two ? std::sqrt(w1 * w2) : w1;
    const double bandwidth = w2 - w1;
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

    const std::vector<double> z = interleave(filter.zeros), p = interleave(filter.poles);
    t_zpk *digital = zpk_new_init(z.data(), static_cast<int64_t>(z.size()), p.data(),
                                  static_cast<int64_t>(p.size()), filter.gain);
    double *sos = nullptr;
    int64_t sos_count = 0;
    filtermath_zpk2sos(digital, gensym(family.sections_response), topology, &sos, &sos_count);
    zpk_free(digital);
    filter.sos = take_real(sos, sos_count);
    return filter;
}

} // namespace respscope::design
