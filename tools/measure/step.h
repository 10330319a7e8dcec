// The time-domain figures: the step response's overshoot, rise and settling, and whether an
// FIR is linear phase.
#pragma once

#include <optional>

#include "measure.h"

namespace respscope::measure {

// The step figures of a coefficient or sections form whose step tends to final_value (H at
// DC, nonzero); none when the response has not settled within kStepSamples.
std::optional<StepFigures> step_figures(const Form &time, double final_value);

// An FIR (no feedback) whose numerator is symmetric or antisymmetric.
bool is_linear_phase_fir(const Form &time);

} // namespace respscope::measure
