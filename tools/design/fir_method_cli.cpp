// --method remez, firls and firwin2: the list options (comma-separated or separate values),
// the checks of each method's arguments, the designs and the dictionaries they write.
#include "fir_method_cli.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "fir_design.h"
#include "fir_fewest_taps.h"
#include "fir_firls.h"
#include "fir_firwin2.h"
#include "fir_remez.h"
#include "respscope/constants.h"
#include "respscope/filter_description.h"

namespace respscope::design {
namespace {

constexpr int kExitWritten = 0;
constexpr int kExitNotConverged = 1;
constexpr int kExitUsage = 2;
constexpr int kMaxGridDensity = 64;
constexpr double kMaxLevelDb = 300.0; // as for the other requirement designs

struct UsageError {
    std::string message;
};

enum class Method { remez, firls, firwin2 };

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

bool given(const FirOptions &options, const char *name) {
    return options.method_values.count(name) > 0;
}

// The one value of an option.
std::string text_of(const FirOptions &options, const char *name) {
    const std::vector<std::string> &values = options.method_values.at(name);
    if (values.size() != 1)
        throw UsageError{std::string(name) + " takes one value"};
    return values.front();
}

bool parse_number(const std::string &text, double *value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// The values of a list option: each value given, split at commas.
std::vector<double> list_of(const FirOptions &options, const char *name) {
    std::vector<double> list;
    if (!given(options, name))
        return list;
    for (const std::string &value : options.method_values.at(name)) {
        size_t start = 0;
        for (;;) {
            const size_t comma = value.find(',', start);
            const std::string item = value.substr(start, comma - start);
            double v = 0;
            if (!parse_number(item, &v))
                throw UsageError{std::string(name) + " takes numbers, comma-separated or " +
                                 "separate (got '" + item + "')"};
            list.push_back(v);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return list;
}

Method method_of(const FirOptions &options) {
    if (!given(options, "--method"))
        throw UsageError{"the options of the remez, firls and firwin2 methods need --method"};
    const std::string name = text_of(options, "--method");
    if (name == "remez")
        return Method::remez;
    if (name == "firls")
        return Method::firls;
    if (name == "firwin2")
        return Method::firwin2;
    if (name == "window")
        throw UsageError{"--method window (the default) takes --band, --taps and --freq, or "
                         "--pass, --stop and --gstop; the other options belong to remez, firls "
                         "and firwin2"};
    throw UsageError{"--method must be one of window, remez, firls, firwin2 (got '" + name + "')"};
}

const char *method_name(Method method) {
    switch (method) {
    case Method::remez:
        return "remez";
    case Method::firls:
        return "firls";
    case Method::firwin2:
        return "firwin2";
    }
    return "";
}

// What every method refuses: the IIR families' options and the forms other than coefficients.
void refuse_common(const FirOptions &options, Method method, bool requirement) {
    for (const std::string &option : options.iir_options)
        if (!(option == "--gpass" && requirement))
            throw UsageError{option + " does not apply to --family fir --method " +
                             method_name(method)};
    if (!options.form.empty() && options.form != "coefficients")
        throw UsageError{"--form " + options.form + " is not written for fir, only coefficients"};
    if (options.sos)
        throw UsageError{"--sos is not written for fir, only coefficients"};
}

// The options of `names` that the method does not read.
struct Presence {
    const char *name;
    bool present;
};

void refuse(const std::vector<Presence> &options, Method method) {
    for (const Presence &option : options)
        if (option.present)
            throw UsageError{std::string(option.name) + " does not apply to --method " +
                             method_name(method)};
}

int64_t taps_of(const FirOptions &options, Method method) {
    if (!options.taps)
        throw UsageError{std::string("--method ") + method_name(method) + " needs --taps N"};
    const int64_t taps = *options.taps;
    if (taps < kMinTaps || taps > kMaxTaps)
        throw UsageError{"--taps must be from 1 to 4095 (got " + std::to_string(taps) + ")"};
    return taps;
}

// Band edges in pairs within [0, 1]; strictly increasing throughout, or (touching) allowing a
// band to start where the previous one ends.
std::vector<double> bands_of(const FirOptions &options, bool touching) {
    if (!given(options, "--bands"))
        throw UsageError{"--bands is missing"};
    const std::vector<double> bands = list_of(options, "--bands");
    if (bands.size() % 2 != 0)
        throw UsageError{"--bands takes edges in pairs, two per band (got " +
                         std::to_string(bands.size()) + ")"};
    for (double f : bands)
        if (!(f >= 0.0 && f <= 1.0))
            throw UsageError{"--bands edges must lie from 0 to 1, fractions of the Nyquist "
                             "frequency (got " +
                             number(f) + ")"};
    for (size_t k = 1; k < bands.size(); ++k) {
        const bool within_band = k % 2 == 1;
        if (!(bands[k] > bands[k - 1] || (touching && !within_band && bands[k] == bands[k - 1])))
            throw UsageError{std::string("--bands edges must be increasing") +
                             (touching ? " (bands may touch)" : "") + " (got " +
                             number(bands[k - 1]) + " then " + number(bands[k]) + ")"};
    }
    return bands;
}

std::vector<double> weights_of(const FirOptions &options, size_t bands) {
    if (!given(options, "--weight"))
        return std::vector<double>(bands, 1.0);
    const std::vector<double> weights = list_of(options, "--weight");
    if (weights.size() != bands)
        throw UsageError{"--weight takes one value per band: " + std::to_string(bands) + " (got " +
                         std::to_string(weights.size()) + ")"};
    for (double w : weights)
        if (!(w > 0.0))
            throw UsageError{"--weight values must be positive (got " + number(w) + ")"};
    return weights;
}

int grid_density_of(const FirOptions &options) {
    if (!given(options, "--grid-density"))
        return kDefaultGridDensity;
    const std::string text = text_of(options, "--grid-density");
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < 1 || v > kMaxGridDensity)
        throw UsageError{"--grid-density must be an integer from 1 to 64 (got '" + text + "')"};
    return static_cast<int>(v);
}

double level_of(const char *name, double v) {
    if (!(v > 0.0 && v <= kMaxLevelDb))
        throw UsageError{std::string(name) + " must be a number of dB, 0 < DB <= 300 (got " +
                         number(v) + ")"};
    return v;
}

nlohmann::ordered_json dictionary(const std::string &topology, int64_t taps, Method method,
                                  const std::vector<double> &numerator) {
    namespace key = respscope::description;
    nlohmann::ordered_json doc;
    doc[key::kSchema] = key::kSchemaName;
    doc[key::kResponse] = "fir";
    doc[key::kTopology] = topology;
    doc[key::kTaps] = taps;
    doc[key::kMethod] = method_name(method);
    doc[key::kNumerator] = numerator;
    doc[key::kDenominator] = std::vector<double>{1.0};
    return doc;
}

FirOutcome written(const nlohmann::ordered_json &doc, const std::string &err) {
    return {kExitWritten, doc.dump(2) + "\n", err};
}

// The gain a band asks for at one of its edges.
double gain_at_edge(const RemezSpec &spec, size_t band, double f) {
    return remez_desired(spec, band, f);
}

// Gains the symmetry forces to zero: at Nyquist for symmetric even counts and antisymmetric
// odd ones, at 0 for antisymmetric ones.
void check_realisable(const RemezSpec &spec) {
    const bool negative = spec.type != RemezType::bandpass;
    const bool odd = spec.taps % 2 == 1;
    const size_t last = spec.desired.size() - 1;
    const bool nyquist_gain = spec.bands.back() == 1.0 && gain_at_edge(spec, last, 1.0) != 0.0;
    const bool zero_gain = spec.bands.front() == 0.0 && gain_at_edge(spec, 0, 0.0) != 0.0;
    const std::string taps = std::to_string(spec.taps);
    if (negative && spec.taps < 2)
        throw UsageError{"an antisymmetric design (--type differentiator or hilbert) needs at "
                         "least 2 --taps"};
    if (!negative && !odd && nyquist_gain)
        throw UsageError{"a band that reaches the Nyquist frequency with a nonzero gain needs "
                         "an odd --taps: a symmetric even count has a zero there (got " +
                         taps + ")"};
    if (negative && odd && nyquist_gain)
        throw UsageError{"a band that reaches the Nyquist frequency with a nonzero gain needs "
                         "an even --taps: an antisymmetric odd count has a zero there (got " +
                         taps + ")"};
    if (negative && zero_gain)
        throw UsageError{"a band that starts at 0 with a nonzero gain cannot be met: an "
                         "antisymmetric design has a zero at 0"};
}

std::string figures(const std::vector<double> &values) {
    std::string text;
    for (double v : values)
        text += (text.empty() ? "" : ", ") + number(v);
    return text;
}

FirOutcome not_converged(const RemezResult &r, int64_t taps) {
    return {kExitNotConverged, "",
            fir_diagnostic("the equiripple exchange for " + std::to_string(taps) +
                           " taps did not converge (" + std::to_string(r.iterations) +
                           " iterations, largest weighted error on the grid " +
                           number(r.grid_error) + " against the deviation " + number(r.deviation) +
                           "): nothing written; try another grid density, wider transitions or "
                           "other weights")};
}

FirOutcome remez_by_taps(const FirOptions &options) {
    refuse({{"--band", !options.band.empty()}}, Method::remez);
    RemezSpec spec;
    spec.taps = taps_of(options, Method::remez);
    spec.bands = bands_of(options, false);
    if (spec.bands.empty())
        throw UsageError{"--bands needs at least one band"};
    const size_t bands = spec.bands.size() / 2;
    if (!given(options, "--desired"))
        throw UsageError{"--desired is missing"};
    spec.desired = list_of(options, "--desired");
    if (spec.desired.size() != bands)
        throw UsageError{"--desired takes one value per band for remez: " + std::to_string(bands) +
                         " (got " + std::to_string(spec.desired.size()) + ")"};
    spec.weight = weights_of(options, bands);
    if (given(options, "--type")) {
        const std::string type = text_of(options, "--type");
        if (type == "bandpass")
            spec.type = RemezType::bandpass;
        else if (type == "differentiator")
            spec.type = RemezType::differentiator;
        else if (type == "hilbert")
            spec.type = RemezType::hilbert;
        else
            throw UsageError{"--type must be one of bandpass, differentiator, hilbert (got '" +
                             type + "')"};
    }
    spec.grid_density = grid_density_of(options);
    check_realisable(spec);

    const RemezResult r = remez_design(spec);
    if (r.grid_points < r.needed_points)
        throw UsageError{"--grid-density " + std::to_string(spec.grid_density) + " puts " +
                         std::to_string(r.grid_points) + " points on the bands, fewer than the " +
                         std::to_string(r.needed_points) +
                         " the exchange needs: raise it or widen the bands"};
    if (!r.converged)
        return not_converged(r, spec.taps);
    const std::vector<double> deviations = remez_dense_deviations(spec, r.coefficients);
    const char *topology = spec.type == RemezType::differentiator ? "differentiator"
                           : spec.type == RemezType::hilbert      ? "hilbert"
                                                                  : "multiband";
    nlohmann::ordered_json doc = dictionary(topology, spec.taps, Method::remez, r.coefficients);
    doc[description::kDeviations] = deviations;
    return written(doc, fir_diagnostic("equiripple, " + std::to_string(spec.taps) +
                                       " taps: " + std::to_string(r.iterations) +
                                       " iterations, deviation " + number(r.deviation) +
                                       " (band deviations " + figures(deviations) + ")"));
}

FirOutcome remez_by_requirement(const FirOptions &options) {
    refuse({{"--bands", given(options, "--bands")},
            {"--desired", given(options, "--desired")},
            {"--weight", given(options, "--weight")}},
           Method::remez);
    if (given(options, "--type") && text_of(options, "--type") != "bandpass")
        throw UsageError{"--type " + text_of(options, "--type") +
                         " does not go with a requirement (--pass, --stop), only bandpass"};
    if (options.pass.empty())
        throw UsageError{"--pass is missing"};
    if (options.stop.empty())
        throw UsageError{"--stop is missing"};
    if (!given(options, "--gpass"))
        throw UsageError{"--gpass is missing"};
    if (!options.gstop)
        throw UsageError{"--gstop is missing"};
    std::string problem;
    const std::string band = fir_requirement_band(options.pass, options.stop, &problem);
    if (band.empty())
        throw UsageError{problem};
    if (!options.band.empty() && options.band != band)
        throw UsageError{"--band " + options.band +
                         " disagrees with the --pass and --stop edges, which make a " + band};
    EquirippleRequirement requirement;
    requirement.pass = options.pass;
    requirement.stop = options.stop;
    const std::string gpass = text_of(options, "--gpass");
    double gpass_db = 0;
    if (!parse_number(gpass, &gpass_db))
        throw UsageError{"--gpass must be a number (got '" + gpass + "')"};
    requirement.gpass_db = level_of("--gpass", gpass_db);
    requirement.gstop_db = level_of("--gstop", *options.gstop);
    requirement.grid_density = grid_density_of(options);

    const EquirippleRequirementDesign d = fewest_taps(requirement);
    if (d.status == EquirippleRequirementDesign::Status::too_many_taps)
        throw UsageError{"the requirement needs about " + number(d.estimated_taps) +
                         " taps, more than 4095: widen the transition or relax --gpass or "
                         "--gstop"};
    const std::vector<double> margins = {d.pass_margin_db, d.stop_margin_db};
    nlohmann::ordered_json doc =
        dictionary(d.band, d.spec.taps, Method::remez, d.result.coefficients);
    doc[description::kDeviations] = d.deviations;
    doc[description::kMarginsDb] = margins;
    return written(doc,
                   fir_diagnostic("equiripple " + d.band + ", " + std::to_string(d.spec.taps) +
                                  " taps, the fewest that meet the requirement (estimate " +
                                  number(d.estimated_taps) + ", " + std::to_string(d.designs) +
                                  " designs): " + std::to_string(d.result.iterations) +
                                  " iterations, band deviations " + figures(d.deviations) +
                                  ", margins " + number(d.pass_margin_db) + " dB (passband) and " +
                                  number(d.stop_margin_db) + " dB (stopband)"));
}

FirOutcome remez(const FirOptions &options) {
    const bool requirement = !options.pass.empty() || !options.stop.empty() || options.gstop ||
                             given(options, "--gpass");
    refuse_common(options, Method::remez, requirement);
    refuse({{"--freq", !options.freq.empty()},
            {"--window", options.window.has_value()},
            {"--beta", options.beta.has_value()},
            {"--freq-points", given(options, "--freq-points")},
            {"--gains", given(options, "--gains")},
            {"--antisymmetric", options.antisymmetric}},
           Method::remez);
    if (requirement && options.taps)
        throw UsageError{"--taps excludes --pass, --stop, --gpass and --gstop: give the taps "
                         "with --bands and --desired, or the requirement"};
    if (!requirement && !options.taps)
        throw UsageError{"--method remez needs --taps N with --bands and --desired, or --pass, "
                         "--stop, --gpass and --gstop"};
    return requirement ? remez_by_requirement(options) : remez_by_taps(options);
}

// Per band: the largest |desired - amplitude| on the dense grid, the desired response linear
// between the band's edge values.
std::vector<double> firls_deviations(const FirlsSpec &spec, const std::vector<double> &h) {
    std::vector<double> deviations;
    for (size_t b = 0; 2 * b + 1 < spec.bands.size(); ++b) {
        const double f1 = spec.bands[2 * b], f2 = spec.bands[2 * b + 1];
        const double d1 = spec.desired[2 * b], d2 = spec.desired[2 * b + 1];
        const std::vector<double> f = dense_band_grid(f1, f2, spec.taps);
        const std::vector<double> a = linear_phase_amplitudes(h, false, f);
        double worst = 0;
        for (size_t i = 0; i < f.size(); ++i)
            worst = std::max(worst, std::fabs(d1 + (d2 - d1) * (f[i] - f1) / (f2 - f1) - a[i]));
        deviations.push_back(worst);
    }
    return deviations;
}

FirOutcome firls(const FirOptions &options) {
    refuse_common(options, Method::firls, false);
    refuse({{"--band", !options.band.empty()},
            {"--freq", !options.freq.empty()},
            {"--window", options.window.has_value()},
            {"--beta", options.beta.has_value()},
            {"--pass", !options.pass.empty()},
            {"--stop", !options.stop.empty()},
            {"--gstop", options.gstop.has_value()},
            {"--gpass", given(options, "--gpass")},
            {"--type", given(options, "--type")},
            {"--grid-density", given(options, "--grid-density")},
            {"--freq-points", given(options, "--freq-points")},
            {"--gains", given(options, "--gains")},
            {"--antisymmetric", options.antisymmetric}},
           Method::firls);
    FirlsSpec spec;
    spec.taps = taps_of(options, Method::firls);
    if (spec.taps % 2 == 0)
        throw UsageError{"--method firls needs an odd --taps (got " + std::to_string(spec.taps) +
                         ")"};
    spec.bands = bands_of(options, true);
    if (spec.bands.empty())
        throw UsageError{"--bands needs at least one band"};
    if (!given(options, "--desired"))
        throw UsageError{"--desired is missing"};
    spec.desired = list_of(options, "--desired");
    if (spec.desired.size() != spec.bands.size())
        throw UsageError{"--desired takes one value per band edge for firls: " +
                         std::to_string(spec.bands.size()) + " (got " +
                         std::to_string(spec.desired.size()) + ")"};
    for (double d : spec.desired)
        if (d < 0.0)
            throw UsageError{"--desired values must not be negative for firls (got " + number(d) +
                             ")"};
    spec.weight = weights_of(options, spec.bands.size() / 2);
    const std::vector<double> h = firls_design(spec);
    for (double v : h)
        if (!std::isfinite(v))
            return {kExitNotConverged, "",
                    fir_diagnostic("the least-squares design failed: non-finite coefficients")};
    const std::vector<double> deviations = firls_deviations(spec, h);
    nlohmann::ordered_json doc = dictionary("multiband", spec.taps, Method::firls, h);
    doc[description::kDeviations] = deviations;
    return written(doc, "");
}

FirOutcome firwin2(const FirOptions &options) {
    refuse_common(options, Method::firwin2, false);
    refuse({{"--band", !options.band.empty()},
            {"--freq", !options.freq.empty()},
            {"--pass", !options.pass.empty()},
            {"--stop", !options.stop.empty()},
            {"--gstop", options.gstop.has_value()},
            {"--gpass", given(options, "--gpass")},
            {"--bands", given(options, "--bands")},
            {"--desired", given(options, "--desired")},
            {"--weight", given(options, "--weight")},
            {"--type", given(options, "--type")},
            {"--grid-density", given(options, "--grid-density")}},
           Method::firwin2);
    Firwin2Spec spec;
    spec.taps = taps_of(options, Method::firwin2);
    spec.antisymmetric = options.antisymmetric;
    if (!given(options, "--freq-points"))
        throw UsageError{"--freq-points is missing"};
    if (!given(options, "--gains"))
        throw UsageError{"--gains is missing"};
    spec.freq = list_of(options, "--freq-points");
    spec.gains = list_of(options, "--gains");
    const std::vector<double> &f = spec.freq;
    if (spec.gains.size() != f.size())
        throw UsageError{
            "--gains takes one value per --freq-points value: " + std::to_string(f.size()) +
            " (got " + std::to_string(spec.gains.size()) + ")"};
    if (f.size() < 2 || f.front() != 0.0 || f.back() != 1.0)
        throw UsageError{"--freq-points must start at 0 and end at 1 (the Nyquist frequency)"};
    for (size_t k = 1; k < f.size(); ++k) {
        if (!(f[k] >= f[k - 1]) || f[k] > 1.0)
            throw UsageError{"--freq-points must be nondecreasing from 0 to 1 (got " +
                             number(f[k - 1]) + " then " + number(f[k]) + ")"};
        if (k >= 2 && f[k] == f[k - 2])
            throw UsageError{"--freq-points must not hold a value more than twice (got " +
                             number(f[k]) + ")"};
    }
    if (f[1] == 0.0 || f[f.size() - 2] == 1.0)
        throw UsageError{"--freq-points must not repeat 0 or 1"};
    for (size_t k = 1; k + 2 < f.size(); ++k)
        if (f[k] == f[k + 1] && (f[k] - kEpsilon <= f[k - 1] || f[k + 1] + kEpsilon >= f[k + 2]))
            throw UsageError{"--freq-points has a repeated value too close to its neighbours "
                             "(within 1 epsilon): " +
                             number(f[k])};
    if (options.window && !fir_window_from_name(*options.window, &spec.window))
        throw UsageError{"--window must be one of boxcar, triang, hann, hamming, blackman, kaiser "
                         "(got '" +
                         *options.window + "')"};
    const bool kaiser = spec.window == FirWindow::kaiser;
    if (kaiser && !options.beta)
        throw UsageError{"--window kaiser needs --beta B"};
    if (!kaiser && options.beta)
        throw UsageError{"--beta applies to --window kaiser only"};
    if (kaiser) {
        spec.beta = *options.beta;
        if (!(spec.beta >= 0.0 && spec.beta <= kMaxBeta))
            throw UsageError{"--beta must be from 0 to 50 (got " + number(spec.beta) + ")"};
    }
    if (spec.taps == 2 && fir_window_vanishes_at_ends(spec.window))
        throw UsageError{std::string("a ") + fir_window_name(spec.window) +
                         " window of 2 points is zero at both taps: give 1 or at least 3 --taps"};
    const bool odd = spec.taps % 2 == 1;
    const std::string taps = std::to_string(spec.taps);
    if (spec.antisymmetric && spec.taps < 2)
        throw UsageError{"--antisymmetric needs at least 2 --taps"};
    if (!spec.antisymmetric && !odd && spec.gains.back() != 0.0)
        throw UsageError{"a nonzero gain at the Nyquist frequency needs an odd --taps: a "
                         "symmetric even count has a zero there (got " +
                         taps + ")"};
    if (spec.antisymmetric && odd && spec.gains.back() != 0.0)
        throw UsageError{"a nonzero gain at the Nyquist frequency needs an even --taps: an "
                         "antisymmetric odd count has a zero there (got " +
                         taps + ")"};
    if (spec.antisymmetric && spec.gains.front() != 0.0)
        throw UsageError{"--antisymmetric needs gain 0 at frequency 0: an antisymmetric design "
                         "has a zero there"};
    const std::vector<double> h = firwin2_design(spec);
    nlohmann::ordered_json doc = dictionary("arbitrary", spec.taps, Method::firwin2, h);
    doc[description::kWindow] = fir_window_name(spec.window);
    if (kaiser)
        doc[description::kBeta] = spec.beta;
    return written(doc, "");
}

} // namespace

const char *fir_method_usage() {
    return "\n"
           "FIR methods (--family fir --method M; window is the default). Lists take\n"
           "comma-separated values (--bands 0,0.2,0.3,1) or separate ones (--bands 0 0.2 0.3 1);\n"
           "frequencies are fractions of the Nyquist frequency, 0 to 1.\n"
           "  --method remez   equiripple (Parks-McClellan): --taps N --bands E1,E2,... (pairs)\n"
           "                   --desired D1,... (one per band) [--weight W1,...] (positive)\n"
           "                   [--type bandpass|differentiator|hilbert] [--grid-density 16];\n"
           "                   a differentiator's D is the gain D*f, f in cycles per sample.\n"
           "                   Or the fewest taps for a requirement: --pass WP [WP2] --stop WS\n"
           "                   [WS2] --gpass DB (peak-to-peak passband ripple) --gstop DB.\n"
           "                   Writes \"deviations\" (per band) and, for a requirement,\n"
           "                   \"margins_db\"; exit status 1 when the exchange does not converge.\n"
           "  --method firls   least squares: --taps N (odd) --bands ... --desired D (one per "
           "band\n"
           "                   edge, linear between) [--weight W1,...]\n"
           "  --method firwin2 frequency sampling: --taps N --freq-points 0,...,1 --gains G0,...\n"
           "                   [--window NAME] [--beta B] [--antisymmetric]\n";
}

bool wants_fir_method(const FirOptions &options) {
    if (options.antisymmetric)
        return true;
    for (const auto &entry : options.method_values)
        if (entry.first != "--gpass" && !(entry.first == "--method" && entry.second.size() == 1 &&
                                          entry.second.front() == "window"))
            return true;
    return false;
}

FirOutcome run_fir_method(const FirOptions &options) {
    try {
        switch (method_of(options)) {
        case Method::remez:
            return remez(options);
        case Method::firls:
            return firls(options);
        case Method::firwin2:
            return firwin2(options);
        }
    } catch (const UsageError &e) {
        return {kExitUsage, "", fir_diagnostic(e.message)};
    }
    return {kExitUsage, "", fir_diagnostic("unknown method")};
}

} // namespace respscope::design
