// The respscope object's shell: the instance record and the functions its files share, over the
// views core (core/respscope_views.h). Internal header: nothing here is exported from the module.
#pragma once
#include <math.h>
#include <stdint.h>
#include "respscope/views.h"
#include "respscope_limits.h"
#include "respscope_views.h"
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

// Second-order sections (respscope_sections_intake.cpp).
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
