// Shells of the frequency transformations (core/transforms.cpp): the shape check, the
// response symbol, and the record read and written back.
#include "respscope/transforms.h"

#include "transforms.h"
#include "records.h"
#include "symbols.h"

using namespace respscope::filtermath;

namespace {

// Largest N whose doubled state count still fits the matrix library's 32-bit counts.
constexpr int32_t kMaxWidenedStates = 23170;

} // namespace

void filtermath_lp2lp(_statespace *ss, double wo) {
    if (statespace_states(ss) < 0) {
        return;
    }
    StateSpace system = read_states(ss);
    lowpass_to_lowpass(system, wo);
    write_states(system, ss);
}

void filtermath_lp2hp(_statespace *ss, double wo) {
    if (statespace_states(ss) < 0) {
        return;
    }
    StateSpace system = read_states(ss);
    if (lowpass_to_highpass(system, wo)) {
        write_states(system, ss);
    }
}

void filtermath_lp2bp(_statespace *ss, double wo, double bw) {
    const int32_t n = statespace_states(ss);
    if (n < 0 || n > kMaxWidenedStates) {
        return;
    }
    StateSpace system = read_states(ss);
    lowpass_to_bandpass(system, wo, bw);
    write_states(system, ss);
}

void filtermath_lp2bs(_statespace *ss, t_symbol *response, double wo, double bw) {
    const int32_t n = statespace_states(ss);
    if (n < 0 || n > kMaxWidenedStates) {
        return;
    }
    StateSpace system = read_states(ss);
    if (lowpass_to_bandstop(system, response_of(response), wo, bw)) {
        write_states(system, ss);
    }
}
