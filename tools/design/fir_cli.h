// The FIR branch of respscope-design (--family fir): checks the parsed options, designs by the
// window method or from a requirement, writes the filter description dictionary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace respscope::design {

// The command line as the parser read it: numbers already parsed, nothing else checked.
struct FirOptions {
    std::string band;            // "lowpass", ...; empty when --band was not given
    std::optional<int64_t> taps; // --taps N
    std::vector<double> freq;    // --freq F1 [F2]
    std::optional<std::string> window;
    std::optional<double> beta;
    std::vector<double> pass, stop; // --pass WP [WP2] --stop WS [WS2]
    std::optional<double> gstop;    // --gstop DB
    std::string form;               // --form value; empty when not given
    bool sos = false;               // --sos
    // Options of the IIR families given on the command line ("--order", "--ripple", ...),
    // each refused for FIR.
    std::vector<std::string> iir_options;
};

// Checks the options, designs and writes the dictionary (JSON) on stdout; the chosen taps and
// beta of a requirement design go to stderr. Returns the exit status: 0 written, 1 the design
// is not finite or stdout cannot be written, 2 bad arguments (one line on stderr).
int run_fir(const FirOptions &options);

} // namespace respscope::design
