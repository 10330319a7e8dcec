// The FIR branch of respscope-design (--family fir): checks the parsed options, designs by the
// window method or from a requirement, writes the filter description dictionary.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace respscope::design {

// The options of the methods beyond the window method (fir_method_cli.h), each taking one or
// more values; list values may also be comma-separated.
constexpr const char *kFirMethodOptions[] = {"--method",      "--bands", "--desired",
                                             "--weight",      "--type",  "--grid-density",
                                             "--freq-points", "--gains"};
constexpr const char *kFirAntisymmetricFlag = "--antisymmetric";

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
    // The values of kFirMethodOptions and of --gpass as given, by option; absent when not given.
    std::map<std::string, std::vector<std::string>> method_values;
    bool antisymmetric = false; // --antisymmetric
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

// "respscope-design: " + message as one line (line breaks in it made spaces), newline-ended.
std::string fir_diagnostic(std::string message);

// Checks the pass and stop edges of a requirement (one or two of each, 0 < F < 1, increasing,
// one band type): returns "lowpass", "highpass", "bandpass" or "bandstop", or empty with the
// one line that says what is wrong in *problem.
std::string fir_requirement_band(const std::vector<double> &pass, const std::vector<double> &stop,
                                 std::string *problem);

} // namespace respscope::design
