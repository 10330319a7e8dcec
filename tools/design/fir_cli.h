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

// What the FIR branch has the tool write, and its exit status.
struct FirOutcome {
    int exit_status = 0; // 0 designed, 1 the design is not finite, 2 bad arguments
    std::string out;     // the dictionary as JSON text
    std::string err;     // diagnostics, one line each: the reason of status 1 or 2, or the
                         // taps and beta chosen for a requirement
};

// Checks the options and designs. Writes nothing itself; never throws.
FirOutcome run_fir(const FirOptions &options);

} // namespace respscope::design
