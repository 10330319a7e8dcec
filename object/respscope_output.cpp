// What the views share on their way out: the served number of points, the outlet connection
// test and the sender of a list of floats.
#include "respscope.h"

t_common_symbols *_common_symbols = nullptr;

int32_t respscope_points(const t_respscope *x) {
    // Negative counts serve empty lists; the host's list count is 16-bit.
    if (x->numpoints <= 0)
        return 0;
    if (x->numpoints > RESPSCOPE_MAX_POINTS)
        return RESPSCOPE_MAX_POINTS;
    return static_cast<int32_t>(x->numpoints);
}

bool respscope_outlet_connected(const t_outlet *outlet) {
    return outlet && reinterpret_cast<void *const *>(outlet)[2] != nullptr;
}

void respscope_send(t_outlet *outlet, const double *values, int32_t n, t_atom *atoms) {
    for (int32_t i = 0; i < n; ++i)
        atom_setfloat(atoms + i, values[i]);
    outlet_list(outlet, _common_symbols->list, static_cast<short>(n), atoms);
}
