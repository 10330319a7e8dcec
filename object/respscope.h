// The respscope object's instance record and the functions its files share (internal header:
// nothing here is exported from the module).
#pragma once
#include <math.h>
#include <stdint.h>
#include "respscope/complex.h"
#include "respscope/views.h"
#include "respscope_kernels.h"
#include "respscope_limits.h"
#include "vantro/vantro.h"

// Outlet indices, from the leftmost (0) to the rightmost: one per view of respscope/views.h.
enum {
    RESPSCOPE_OUT_MAGNITUDE = respscope::outlet_of(respscope::ViewId::magnitude),
    RESPSCOPE_OUT_PHASE = respscope::outlet_of(respscope::ViewId::phase),
    RESPSCOPE_OUT_PHASE_DELAY = respscope::outlet_of(respscope::ViewId::phase_delay),
    RESPSCOPE_OUT_GROUP_DELAY = respscope::outlet_of(respscope::ViewId::group_delay),
    RESPSCOPE_OUT_IMPULSE = respscope::outlet_of(respscope::ViewId::impulse),
    RESPSCOPE_OUT_STEP = respscope::outlet_of(respscope::ViewId::step),
    RESPSCOPE_OUTLETS = respscope::kViewCount
};

// The instance record. Allocated zero-filled by the host; the arrays come from the host
// allocator and belong to the instance.
struct t_respscope {
    t_object header;
    t_outlet *outlets[RESPSCOPE_OUTLETS]; // by outlet index, see respscope/views.h
    double *num;                          // b[0 .. num_count - 1], index k multiplies z^-k
    int64_t num_count;
    double *den; // a[0 .. den_count - 1]; a[0] is used by the frequency views only
    int64_t den_count;
    int64_t numpoints; // the "numpoints" attribute (default getter and setter, no range check)
    char zpk_form;     // 1: magnitude and phase use zeros/poles/gain; 0: num/den
    double *zeros;     // interleaved (re, im); at least 2 * zpk_count - 2 doubles in zpk form
    double *poles;     // interleaved (re, im); at least 2 * zpk_count - 2 doubles in zpk form
    double gain;
    t_symbol *response; // stored as read from a dictionary; no output depends on it
    t_symbol *topology; // handed to the conversion, which does not read it
    double ripple;      // stored as read; no output depends on it
    // n of the zeros-poles-gain form: n - 1 zeros and n - 1 poles. Kept apart from the
    // coefficient counts because a dictionary may carry both forms with other lengths.
    int64_t zpk_count;
    // Second-order sections, five doubles each (b0 b1 b2 a1 a2, a0 = 1), from the host
    // allocator: a dictionary's "sos" entry, or the sections paired from the zeros and poles
    // for the time views. Kept until replaced or the instance is freed.
    double *sos;
    int64_t sos_sections;
    char sos_form; // 1: every view follows the cascade of sos (a dictionary's "sos" entry)
    char sos_time; // 1: the time views run the cascade of sos (also in zeros-poles-gain form)
};

// Written once by ext_main.
extern t_class *s_respscope_class;
extern t_common_symbols *_common_symbols;

// The number of points every view serves: numpoints clamped to 0 ... 32767.
int32_t respscope_points(const t_respscope *x);

// True when the outlet has at least one connection (the host's record marks it in its third
// pointer-sized field).
bool respscope_outlet_connected(const t_outlet *outlet);

// True when c[0 .. count - 1] are all finite.
inline bool respscope_all_finite(const double *c, int64_t count) {
    for (int64_t k = 0; k < count; ++k)
        if (!isfinite(c[k]))
            return false;
    return true;
}

// Bytes of `count` doubles, as the host allocator takes sizes.
inline long respscope_doubles_bytes(int64_t count) {
    return static_cast<long>(count) * static_cast<long>(sizeof(double));
}

// Sends values[0 .. n - 1] as one list of floats out of the outlet, through the caller's
// buffer of at least n atoms (overwritten).
void respscope_send(t_outlet *outlet, const double *values, int32_t n, t_atom *atoms);

// Sizing rule for the coefficient arrays: both are reallocated (contents undefined) when
// either count changes, otherwise kept; a missing array is allocated. Stores the counts.
void respscope_size_coefs(t_respscope *x, int64_t nb, int64_t na);

// Installs the twentieth-order test filter in coefficient form: as written, or with every
// value rounded to single precision.
void respscope_install_testfilter(t_respscope *x, bool single_precision);

// Message handlers.
void respscope_dictionary(t_respscope *x, t_symbol *name);

// Product of (e - r_k) over the first m interleaved roots, built in order of k with the
// complex helpers; m < 1 gives 1.
t_complex respscope_root_product(t_complex e, const double *roots, int64_t m);
// Magnitude (gain times the ratio of the products' moduli) and raw phase (difference of their
// angles; 0 without roots) of the zeros-poles-gain form at omega[0 .. n - 1]; either output
// may be null.
void respscope_zpk_views(const t_respscope *x, const double *omega, int32_t n, double *magnitude,
                         double *phi);

// The views. Each pure computation fills caller arrays of respscope_points(x) doubles
// (n of them) and touches nothing else.
// Angular grid: omega[i] = i * 0.5 * (1/n) * 2pi for i < n.
void respscope_grid(int32_t n, double *omega);

// Whether a kernel path is built and runs here (scalar always does), and the widest that does
// (within the vector layer's limit, see respscope::simd::active_isa). A path that does not run
// given to the functions below falls back to the widest narrower one.
bool respscope_isa_available(respscope_isa isa);
respscope_isa respscope_isa_best();

// The coefficient sums (see respscope_sums) on the chosen path.
void respscope_coef_sums(const double *b, int64_t nb, const double *a, int64_t na,
                         const double *omega, int32_t n, respscope_sums *out, respscope_isa isa);
// angle[i] = atan2(-im_sum[i], re[i]), the angle of re - j im_sum, for i < n: within two ulps
// (see respscope/simd/math.h); zeros, infinities and not-a-number as the C library's atan2.
void respscope_angles(const double *im_sum, const double *re, int32_t n, double *angle,
                      respscope_isa isa);
// magnitude[i] = |b_re - j (b_sin - b_im0)| / |a_re - j a_sin| from the sums, for i < n;
// b_im0 is the imaginary part of the numerator's k = 0 term (0, or not a number).
void respscope_magnitude_from_sums(const respscope_sums *s, double b_im0, int32_t n,
                                   double *magnitude, respscope_isa isa);
// Sections (b0 b1 b2 a1 a2 each, a0 = 1) at omega[0 .. n - 1]: magnitude[i] the product of
// the sections' magnitudes from their sums, phi[i] the sum of their angle differences in order
// of section (not reduced); the same bits as respscope_coef_sums, respscope_magnitude_from_sums
// and respscope_angles section by section. Either output may be null.
void respscope_sections_views_kernel(const double *sos, int64_t sections, const double *omega,
                                     int32_t n, double *magnitude, double *phi, respscope_isa isa);

// Magnitude and raw phase at omega[0 .. n - 1] from one evaluation of the filter per point;
// either output may be null. scratch: 4n doubles (coefficient form; unused otherwise).
void respscope_freq_views(const t_respscope *x, const double *omega, int32_t n, double *scratch,
                          double *magnitude, double *phi, respscope_isa isa);
// The same one view at a time, with their own scratch from the host allocator.
void respscope_magnitude(const t_respscope *x, int32_t n, double *magnitude);
// Raw phase of the response at omega[0 .. n - 1], each value in [-2pi, 2pi].
void respscope_raw_phase(const t_respscope *x, const double *omega, int32_t n, double *phi);
// From a raw phase phi (overwritten with the second pass's result) on the grid omega, which
// has n + 1 entries (omega[n] = pi): the unwrapped phase response, the phase delay and the
// group delay, each n values. Runs in O(n).
void respscope_phase_views(const double *omega, double *phi, int32_t n, double *phase,
                           double *phase_delay, double *group_delay);
// y[0 .. n - 1] of the difference equation driven by x (a[0] taken as 1 and never read): the
// plain definition, term by term.
void respscope_filter(const double *b, int64_t nb, const double *a, int64_t na, const double *x,
                      double *y, int32_t n);
// Impulse and step responses (either output may be null), bit for bit those of
// respscope_filter on a unit impulse and a unit step, without running the terms whose value
// is known: the zero inputs of the impulse, the settled feed-forward sum of the step, the
// outputs after the filter has come to rest exactly.
void respscope_time_views(const double *b, int64_t nb, const double *a, int64_t na, int32_t n,
                          double *impulse, double *step);

// Second-order sections (respscope_sections.cpp).
// Ends the sections' hold on the views: every filter message that installs another form calls it.
inline void respscope_sections_off(t_respscope *x) {
    x->sos_form = 0;
    x->sos_time = 0;
}
// Makes sos hold `sections` sections (reallocated when the count changes, contents undefined).
void respscope_size_sections(t_respscope *x, int64_t sections);
// Zeros-poles-gain form: pairs the first zpk_count - 1 zeros and poles into sections with the
// library's pairing and, when their cascade is the record's filter, installs them for the time
// views (sos_time 1) and returns true. False, with nothing changed, when no pairing fits.
bool respscope_sections_from_zpk(t_respscope *x);
// Magnitude (product of the sections' |B| / |A|) and raw phase (the sum of the sections' angle
// differences, reduced to [-pi, pi]) at omega[0 .. n - 1] of sections >= 1 sections; either
// output may be null. Each section's sums are the coefficient form's. scratch is not used.
void respscope_sections_freq_views(const double *sos, int64_t sections, const double *omega,
                                   int32_t n, double *scratch, double *magnitude, double *phi,
                                   respscope_isa isa);
// Impulse and step responses (either output may be null) of a cascade of sections >= 1
// sections: the input through section 1's difference equation, its output through section 2,
// and so on, each bit for bit respscope_filter with b = (b0, b1, b2) and a = (1, a1, a2).
void respscope_sections_time_views(const double *sos, int64_t sections, int32_t n, double *impulse,
                                   double *step);

// Views of a response run, as bits of their outlet indices.
constexpr unsigned respscope_view(int outlet) {
    return 1u << outlet;
}
constexpr unsigned RESPSCOPE_VIEWS_PHASE = respscope_view(RESPSCOPE_OUT_PHASE) |
                                           respscope_view(RESPSCOPE_OUT_PHASE_DELAY) |
                                           respscope_view(RESPSCOPE_OUT_GROUP_DELAY);
constexpr unsigned RESPSCOPE_VIEWS_ALL = (1u << RESPSCOPE_OUTLETS) - 1;

// The response run: computes the requested views from one reading of the filter (the phase
// family and the magnitude share one frequency evaluation; any of outlets 1 to 3 requests
// all three phase lists) and sends them right to left (respscope::outlet_sent): step,
// impulse, group delay, phase delay, phase, magnitude. Everything it allocates from the host
// allocator is released before it returns.
void respscope_run(t_respscope *x, unsigned views);

// Every view, in the fixed order: step, impulse, phase family, magnitude.
void respscope_run_all(t_respscope *x);
