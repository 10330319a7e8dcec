// Second-order sections held by the instance: their array, and the sections paired from the
// zeros and poles of the zeros-poles-gain form for its time views.
#include <math.h>

#include <complex>

#include "respscope.h"
#include "respscope/filter_description.h"
#include "respscope/same_response.h"
#include "respscope/sos.h"
#include "respscope/zpk.h"

namespace {

using respscope::description::kSectionNumbers;

using cplx = std::complex<double>;

// Points of the unit circle at which a pairing is checked: off the grid and off the band edges
// and centres that designs favour, so that a zero or pole on the circle is unlikely to sit on
// one of them.
constexpr double kCheckAngles[] = {0.0173, 0.0611, 0.2239, 0.4987, 0.9431,
                                   1.4177, 1.9323, 2.4519, 2.8871, 3.0989};
// A cascade is the record's filter when their complex responses agree at these points as two
// forms of one response do (respscope/same_response.h): both are products of well-conditioned
// factors, while sections from wrongly paired roots (the real parts of complex quadratics)
// miss by far more, in magnitude or in phase.

// H(e^jw) of the sections' cascade: each (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
cplx cascade_at(const double *sos, int64_t sections, double w) {
    const cplx z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
    cplx h = 1.0;
    for (int64_t s = 0; s < sections; ++s) {
        const double *v = sos + kSectionNumbers * s;
        h *= (v[0] + v[1] * z1 + v[2] * z2) / (1.0 + v[3] * z1 + v[4] * z2);
    }
    return h;
}

// H(e^jw) = gain * prod (e - z_k) / prod (e - p_k) over m zeros and m poles.
cplx record_at(const t_respscope *x, int64_t m, double w) {
    const cplx e = std::polar(1.0, w);
    cplx num = x->gain, den = 1.0;
    for (int64_t k = 0; k < m; ++k) {
        num *= e - cplx(x->zeros[2 * k], x->zeros[2 * k + 1]);
        den *= e - cplx(x->poles[2 * k], x->poles[2 * k + 1]);
    }
    return num / den;
}

bool cascade_is_record(const t_respscope *x, int64_t m, const double *sos, int64_t sections) {
    constexpr size_t kPoints = sizeof kCheckAngles / sizeof kCheckAngles[0];
    return respscope::same_response(respscope::response_departure<double>(
        kPoints, [](size_t i) { return kCheckAngles[i]; },
        [x, m](double w) { return record_at(x, m, w); },
        [sos, sections](double w) { return cascade_at(sos, sections, w); }));
}

} // namespace

void respscope_size_sections(t_respscope *x, int64_t sections) {
    if (x->sos && x->sos_sections == sections)
        return;
    if (x->sos)
        sysmem_freeptr(x->sos);
    x->sos = static_cast<double *>(
        sysmem_newptr(respscope_doubles_bytes(kSectionNumbers * (sections > 0 ? sections : 0))));
    x->sos_sections = sections;
}

bool respscope_sections_from_zpk(t_respscope *x) {
    const int64_t m = x->zpk_count - 1;
    if (m < 1)
        return false;
    t_zpk *record = zpk_new_init(x->zeros, 2 * m, x->poles, 2 * m, x->gain);
    // The library pairs zeros by the family the record names (what the design tool writes for
    // the same record); a record of another making may need its other pairings: neighbours in
    // the sorted zero list, or its two halves.
    t_symbol *const attempts[][2] = {{x->response, x->topology},
                                     {gensym("chebyshev-2"), _common_symbols->default_sym},
                                     {_common_symbols->default_sym, _common_symbols->default_sym}};
    bool installed = false;
    for (const auto &attempt : attempts) {
        double *sos = nullptr;
        int64_t count = 0;
        filtermath_zpk2sos(record, attempt[0], attempt[1], &sos, &count);
        const int64_t sections = count / kSectionNumbers;
        if (sections >= 1 && cascade_is_record(x, m, sos, sections)) {
            if (x->sos)
                sysmem_freeptr(x->sos);
            x->sos = sos;
            x->sos_sections = sections;
            x->sos_time = 1;
            installed = true;
            break;
        }
        sysmem_freeptr(sos);
    }
    zpk_free(record);
    return installed;
}
