// respscope-design's audio families (biquad, notch, peak, comb, eq): their option checks, the
// design from the formulas of audio_biquad.h and the description they write.
#pragma once

#include "command_line.h"
#include "design_cli.h"
#include "design_output.h"
#include "families.h"

namespace respscope::design {

// The sampling rate of --fs (Hz), or 0 when frequencies are fractions of the Nyquist frequency.
double rate_of(const CommandLine &line);

// Designs the audio family from the command line (the caller has refused the options the
// family does not read) and writes its description in the chosen forms. Throws UsageError.
CliOutcome run_audio(const CommandLine &line, const FamilyRecord &family, Forms forms);

} // namespace respscope::design
