// The FIR branch of respscope-design: the checks that need the whole FIR command line, the two
// design forms (window method, Kaiser requirement) and the dictionary they write.
#include "fir_cli.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "command_line.h"
#include "design_output.h"
#include "families.h"
#include "fir_design.h"
#include "fir_method_cli.h"
#include "respscope/diagnostic.h"
#include "respscope/filter_description.h"

namespace respscope::design {
namespace {

// Turns a parsed FIR command line into JSON text, diagnostics and an exit status. run_fir first
// hands the request to run_fir_method if wants_fir_method claims it; otherwise it refuses options
// that do not apply and chooses between window_form, when --taps was given, and requirement_form.
// Both yield a FirParams, from which the coefficients are computed, tested for finiteness and
// written by to_json. The checks report a bad argument by throwing UsageError, which must be
// caught before control leaves the public functions, as the header promises that run_fir does not
// throw.
constexpr int kExitWritten = 0;
constexpr int kExitDesignFailed = 1;
constexpr int kExitUsage = 2;
constexpr double kMaxAttenuationDb = 300.0; // as for the IIR families

// Ten significant digits hide binary rounding: a transition from 0.2 to 0.3 is stored as
// 0.09999999999999998 and prints as 0.1. Whole tap counts held in a double print without a decimal
// point.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// The list is spelled out here, apart from the name table that fir_window_from_name searches, so a
// new window has to be added in both places to appear in the message.
std::string window_names() {
    std::string names;
    for (FirWindow w : {FirWindow::boxcar, FirWindow::triang, FirWindow::hann, FirWindow::hamming,
                        FirWindow::blackman, FirWindow::kaiser})
        names += std::string(names.empty() ? "" : ", ") + fir_window_name(w);
    return names;
}

void refuse_iir_options(const FirOptions &options) {
    if (!options.iir_options.empty()) {
        // One message names one option, the first in the list; options without a hint below get
        // the bare refusal.
        const std::string &option = options.iir_options.front();
        std::string hint;
        if (option == "--order")
            hint = ": give --taps N, or --pass, --stop and --gstop";
        if (option == "--ripple")
            hint = ": a window design has no ripple parameter";
        if (option == "--attenuation")
            hint = ": give --pass, --stop and --gstop DB";
        throw UsageError{option + " does not apply to --family fir" + hint};
    }
    if (!options.form.empty() && options.form != "coefficients")
        throw UsageError{"--form " + options.form +
                         " is not written for fir, only coefficients: the roots of a long "
                         "polynomial are no form to hand on"};
    if (options.sos)
        throw UsageError{"--sos is not written for fir, only coefficients: sections need the "
                         "roots of a long polynomial"};
}

// An empty list passes, so callers that need an edge test for that themselves.
void check_edges(const char *option, const std::vector<double> &edges) {
    for (double f : edges)
        if (!(f > 0.0 && f < 1.0))
            throw UsageError{std::string(option) +
                             " edges must be numbers with 0 < F < 1, fractions of the Nyquist "
                             "frequency (got " +
                             number(f) + ")"};
    if (edges.size() == 2 && !(edges[0] < edges[1]))
        throw UsageError{std::string(option) + " edges must be increasing (got " +
                         number(edges[0]) + " and " + number(edges[1]) + ")"};
}

// --window and --beta of the window form.
void take_window(const FirOptions &options, FirParams *params) {
    // Without --window the default already in params stays, and the checks below apply to
    // whichever window results.
    if (options.window && !fir_window_from_name(*options.window, &params->window))
        throw UsageError{"--window must be one of " + window_names() + " (got '" + *options.window +
                         "')"};
    const bool kaiser = params->window == FirWindow::kaiser;
    if (kaiser && !options.beta)
        throw UsageError{"--window kaiser needs --beta B"};
    if (!kaiser && options.beta)
        throw UsageError{"--beta applies to --window kaiser only"};
    if (kaiser) {
        params->beta = *options.beta;
        if (!(params->beta >= 0.0 && params->beta <= kMaxBeta))
            throw UsageError{"--beta must be from 0 to 50 (got " + number(params->beta) + ")"};
    }
}

// Needs options.taps to hold a value, which run_fir has established.
FirParams window_form(const FirOptions &options) {
    if (options.band.empty())
        throw UsageError{"--band is missing"};
    if (options.freq.empty())
        throw UsageError{"--freq is missing"};
    const BandRecord *band = find_band(options.band);
    const bool two = band && band->two_edges;
    if (two && options.freq.size() != 2)
        throw UsageError{options.band + " needs two edges: --freq F1 F2"};
    if (!two && options.freq.size() != 1)
        throw UsageError{options.band + " takes one edge: --freq F"};
    check_edges("--freq", options.freq);
    FirParams params;
    params.cutoffs = options.freq;
    // pass_zero and the number of cutoffs together encode the band type: one cutoff with true is a
    // lowpass, two with true a bandstop, and false gives highpass or bandpass. fir_band_name
    // decodes it the same way.
    params.pass_zero = options.band == "lowpass" || options.band == "bandstop";
    params.taps = *options.taps;
    if (params.taps < kMinTaps || params.taps > kMaxTaps)
        throw UsageError{"--taps must be from 1 to 4095 (got " + std::to_string(params.taps) + ")"};
    take_window(options, &params);
    // A symmetric filter with an even count has zero gain at Nyquist, where a highpass and a
    // bandstop must pass: 100 taps are refused for them, 101 accepted.
    if (fir_passes_nyquist(params) && params.taps % 2 == 0)
        throw UsageError{options.band +
                         " needs an odd --taps: an even count has a zero at the "
                         "Nyquist frequency (got " +
                         std::to_string(params.taps) + ")"};
    // Has to follow take_window, which settles the window. With both coefficients zero, the
    // scaling to unit gain would divide zero by zero; one tap gets the weight 1, and three keep
    // their middle one.
    if (params.taps == 2 && fir_window_vanishes_at_ends(params.window))
        throw UsageError{std::string("a ") + fir_window_name(params.window) +
                         " window of 2 points is zero at both taps: give 1 or at least 3 --taps"};
    return params;
}

// The band the pass and stop edges make (see FirRequirement), or a usage error.
std::string requirement_band(const std::vector<double> &pass, const std::vector<double> &stop) {
    if (pass.size() == 1 && stop.size() == 1) {
        // Equal edges leave a transition of width zero, by which the tap estimate would divide.
        if (pass[0] == stop[0])
            throw UsageError{"--pass and --stop edges must differ (got " + number(pass[0]) + ")"};
        return pass[0] < stop[0] ? "lowpass" : "highpass";
    }
    if (pass.size() != stop.size())
        throw UsageError{"--pass and --stop take one edge each (lowpass, highpass) or two each "
                         "(bandpass, bandstop)"};
    // Relies on each pair being increasing, as check_edges ensures. Pass 0.3 0.5 with stop 0.2 0.6
    // is a bandpass, and swapped a bandstop. The strict comparisons send a shared edge, such as
    // stop 0.3 0.6, to the error below, so both transitions have a width.
    if (stop[0] < pass[0] && pass[1] < stop[1])
        return "bandpass";
    if (pass[0] < stop[0] && stop[1] < pass[1])
        return "bandstop";
    throw UsageError{"--stop edges must lie around the --pass edges (bandpass) or between them "
                     "(bandstop)"};
}

// run_fir comes here as soon as one of --pass, --stop and --gstop is present, so each of the three
// still has to be checked for absence.
FirRequirementDesign requirement_form(const FirOptions &options) {
    if (!options.freq.empty())
        throw UsageError{"--freq does not apply to a requirement design: its cutoffs lie in the "
                         "middle of the transitions between --pass and --stop"};
    if (options.window || options.beta)
        throw UsageError{"--window and --beta do not apply to a requirement design: it uses a "
                         "kaiser window with beta from --gstop"};
    if (options.pass.empty())
        throw UsageError{"--pass is missing"};
    if (options.stop.empty())
        throw UsageError{"--stop is missing"};
    if (!options.gstop)
        throw UsageError{"--gstop is missing"};
    check_edges("--pass", options.pass);
    check_edges("--stop", options.stop);
    const std::string band = requirement_band(options.pass, options.stop);
    // The edges alone decide the band type; --band may be left out and serves as a cross-check.
    if (!options.band.empty() && options.band != band)
        throw UsageError{"--band " + options.band +
                         " disagrees with the --pass and --stop edges, "
                         "which make a " +
                         band};
    const double attenuation = *options.gstop;
    // The tap formula subtracts 7.95 from the attenuation, so the lower limit keeps its result
    // above one tap.
    if (!(attenuation >= kMinKaiserAttenuationDb && attenuation <= kMaxAttenuationDb))
        throw UsageError{"--gstop must be from 8 to 300 dB for fir (got " + number(attenuation) +
                         ")"};
    const FirRequirementDesign design =
        fir_from_requirement({options.pass, options.stop, attenuation});
    // fir_from_requirement clips the count to one above the limit, which still fails this test.
    // The message therefore uses the unclipped estimate: 60 dB over a width of 0.001 needs 7252
    // taps for a lowpass, although params.taps holds 4096.
    if (design.params.taps > kMaxTaps)
        throw UsageError{"the requirement needs " +
                         number(design.estimated_taps + (design.raised ? 1 : 0)) +
                         " taps, more than 4095: widen the transition or lower --gstop"};
    return design;
}

} // namespace

// Runs the same checks as requirement_form but turns the exception into an empty result; *problem
// is left untouched on success.
std::string fir_requirement_band(const std::vector<double> &pass, const std::vector<double> &stop,
                                 std::string *problem) {
    try {
        check_edges("--pass", pass);
        check_edges("--stop", stop);
        return requirement_band(pass, stop);
    } catch (const UsageError &e) {
        *problem = e.message;
        return "";
    }
}

namespace {

nlohmann::ordered_json to_json(const FirParams &params, const std::vector<double> &numerator) {
    namespace key = respscope::description;
    nlohmann::ordered_json doc;
    doc[key::kSchema] = key::kSchemaName;
    doc[key::kResponse] = family_record(Family::fir).name;
    // Taken from the parameters, not from --band, which a requirement may omit.
    doc[key::kTopology] = fir_band_name(params);
    doc[key::kTaps] = params.taps;
    doc[key::kWindow] = fir_window_name(params.window);
    if (params.window == FirWindow::kaiser)
        doc[key::kBeta] = params.beta;
    doc[key::kNumerator] = numerator;
    // An FIR filter has no feedback, so its denominator is the constant 1.
    doc[key::kDenominator] = std::vector<double>{1.0};
    return doc;
}

} // namespace

std::string fir_diagnostic(std::string message) {
    return diagnostic(std::move(message));
}

FirOutcome run_fir(const FirOptions &options) {
    if (wants_fir_method(options))
        return run_fir_method(options);
    FirOutcome outcome;
    FirParams params;
    try {
        refuse_iir_options(options);
        // One of the three is enough to count as a requirement, so --taps 51 with --gstop 60 is
        // refused as a mixture.
        const bool requirement = !options.pass.empty() || !options.stop.empty() || options.gstop;
        if (options.taps && requirement)
            throw UsageError{"--taps excludes --pass, --stop and --gstop: give the taps (window "
                             "method) or the requirement"};
        if (!options.taps && !requirement)
            throw UsageError{"fir needs --taps N (window method) or --pass, --stop and --gstop "
                             "(Kaiser design from a requirement)"};
        if (options.taps) {
            params = window_form(options);
        } else {
            const FirRequirementDesign design = requirement_form(options);
            params = design.params;
            // Pass 0.2, stop 0.3 and 60 dB estimate 74 taps with beta 5.65326. That lowpass keeps
            // 74, while the highpass with the edges exchanged gets 75 and this extra note.
            if (design.raised)
                outcome.err += fir_diagnostic("raised " + number(design.estimated_taps) +
                                              " taps to " + std::to_string(params.taps) + ": a " +
                                              fir_band_name(params) + " needs an odd count");
            outcome.err +=
                fir_diagnostic("kaiser window, " + std::to_string(params.taps) + " taps, beta " +
                               number(params.beta) + " (" + number(*options.gstop) +
                               " dB over a transition of " + number(design.width) + ")");
        }
    } catch (const UsageError &e) {
        return {kExitUsage, "", fir_diagnostic(e.message)};
    }
    const std::vector<double> numerator = fir_window_design(params);
    // Has to precede the JSON output: the library writes non-finite numbers as null, which would
    // pass for a finished design.
    for (double b : numerator)
        if (!std::isfinite(b))
            return {kExitDesignFailed, "",
                    fir_diagnostic("the design failed: non-finite coefficients (the gain in the "
                                   "passband is zero)")};
    outcome.exit_status = kExitWritten;
    nlohmann::ordered_json doc = to_json(params, numerator);
    // No --taps at this point means requirement_form succeeded, so --gstop is known to hold a
    // value.
    if (!options.taps)
        add_requirements(&doc, options.pass, options.stop, std::nullopt, *options.gstop);
    outcome.out = doc.dump(2) + "\n";
    return outcome;
}

} // namespace respscope::design
