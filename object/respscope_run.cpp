// The response run: the requested views computed into one scratch block from one reading of
// the filter, then sent right to left through one atom buffer.
#include "respscope.h"
#include "respscope/constants.h"

namespace {

// Carves consecutive arrays of doubles out of one block.
struct Carver {
    double *next;
    double *take(int64_t count) {
        double *p = next;
        next += count;
        return p;
    }
};

// Sends the lists of the views in `made` (bits of their outlets) right to left. Delivery is
// synchronous, so one buffer serves every list in turn.
void send_right_to_left(t_respscope *x, unsigned made, const double *const *lists, int32_t n) {
    t_atom *atoms = static_cast<t_atom *>(
        sysmem_newptr(static_cast<long>(n) * static_cast<long>(sizeof(t_atom))));
    for (int k = 0; k < RESPSCOPE_OUTLETS; ++k) {
        const int outlet = respscope::outlet_sent(k);
        if (made & respscope_view(outlet))
            respscope_send(x->outlets[outlet], lists[outlet], n, atoms);
    }
    sysmem_freeptr(atoms);
}

} // namespace

void respscope_run(t_respscope *x, unsigned views) {
    const int32_t n = respscope_points(x);
    const bool want_step = views & respscope_view(RESPSCOPE_OUT_STEP);
    const bool want_impulse = views & respscope_view(RESPSCOPE_OUT_IMPULSE);
    const bool want_phase = views & RESPSCOPE_VIEWS_PHASE;
    const bool want_magnitude = views & respscope_view(RESPSCOPE_OUT_MAGNITUDE);
    const bool want_freq = want_phase || want_magnitude;
    // Coefficient sums: 4n; sections: 4n and one section's magnitude.
    const int64_t sum_count = !want_freq     ? 0
                              : x->sos_form  ? 5 * int64_t{n}
                              : !x->zpk_form ? 4 * int64_t{n}
                                             : 0;

    // step, impulse | grid (n + 1), coefficient sums | magnitude | raw phase, phase,
    // phase delay, group delay.
    const int64_t count = (want_step + want_impulse) * int64_t{n} +
                          (want_freq ? int64_t{n} + 1 : 0) + sum_count +
                          want_magnitude * int64_t{n} + (want_phase ? 4 * int64_t{n} : 0);
    double *block = static_cast<double *>(sysmem_newptr(respscope_doubles_bytes(count)));
    Carver carve{block};
    double *step = want_step ? carve.take(n) : nullptr;
    double *impulse = want_impulse ? carve.take(n) : nullptr;
    double *omega = want_freq ? carve.take(int64_t{n} + 1) : nullptr;
    double *sums = carve.take(sum_count);
    double *magnitude = want_magnitude ? carve.take(n) : nullptr;
    double *phi = want_phase ? carve.take(n) : nullptr;
    double *phase = want_phase ? carve.take(n) : nullptr;
    double *phase_delay = want_phase ? carve.take(n) : nullptr;
    double *group_delay = want_phase ? carve.take(n) : nullptr;

    if ((want_step || want_impulse) && x->sos_time)
        respscope_sections_time_views(x->sos, x->sos_sections, n, impulse, step);
    else if (want_step || want_impulse)
        respscope_time_views(x->num, x->num_count, x->den, x->den_count, n, impulse, step);
    if (want_freq) {
        respscope_grid(n, omega);
        omega[n] = respscope::kPi;
        if (x->sos_form)
            respscope_sections_freq_views(x->sos, x->sos_sections, omega, n, sums, magnitude, phi,
                                          respscope_isa_best());
        else
            respscope_freq_views(x, omega, n, sums, magnitude, phi, respscope_isa_best());
        if (want_phase)
            respscope_phase_views(omega, phi, n, phase, phase_delay, group_delay);
    }

    // The lists by outlet; any phase view makes all three.
    const double *lists[RESPSCOPE_OUTLETS] = {};
    lists[RESPSCOPE_OUT_MAGNITUDE] = magnitude;
    lists[RESPSCOPE_OUT_PHASE] = phase;
    lists[RESPSCOPE_OUT_PHASE_DELAY] = phase_delay;
    lists[RESPSCOPE_OUT_GROUP_DELAY] = group_delay;
    lists[RESPSCOPE_OUT_IMPULSE] = impulse;
    lists[RESPSCOPE_OUT_STEP] = step;
    send_right_to_left(x, (views & RESPSCOPE_VIEWS_ALL) | (want_phase ? RESPSCOPE_VIEWS_PHASE : 0),
                       lists, n);
    sysmem_freeptr(block);
}
