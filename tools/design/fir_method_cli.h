// The FIR methods beyond the window method on respscope-design's command line: --method remez
// (equiripple, by tap count or as the fewest taps for a requirement), firls (least squares)
// and firwin2 (frequency sampling): their option checks, designs and dictionaries.
#pragma once

#include "fir_cli.h"

namespace respscope::design {

// The --help lines of the methods, appended to the tool's usage text.
const char *fir_method_usage();

// True when the options name a method other than "window" or give any of its options.
bool wants_fir_method(const FirOptions &options);

// Checks the options and designs by the method: status 0 with the dictionary, 1 when the
// equiripple exchange does not converge (nothing written), 2 for bad arguments; one line on
// stderr for 1 and 2, the design's figures otherwise. Never throws.
FirOutcome run_fir_method(const FirOptions &options);

} // namespace respscope::design
