// The FIR methods' shared option checks and dictionary.
#include "fir_method_common.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fir_design.h"
#include "fir_remez.h"
#include "respscope/filter_description.h"

namespace respscope::design::fir_method {
namespace {

constexpr int kMaxGridDensity = 64;
// Upper end of what level_of accepts, for --gpass and --gstop alike; its message spells the 300
// out, so the two change together.
constexpr double kMaxLevelDb = 300.0; // as for the other requirement designs

} // namespace

std::string number(double value) {
    // Ten significant digits need at most 17 characters, as in -1.234567891e-308, so 32 leaves
    // room and nothing is cut. The g format drops trailing zeros: 0.1 is quoted as 0.1, not
    // 0.1000000000.
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

bool given(const FirOptions &options, const char *name) {
    return options.method_values.count(name) > 0;
}

std::string text_of(const FirOptions &options, const char *name) {
    // at() throws std::out_of_range for an option that was not given, which is no UsageError, so
    // callers test given() first. An option repeated on the command line has two values here and
    // is refused rather than letting one of them win.
    const std::vector<std::string> &values = options.method_values.at(name);
    if (values.size() != 1)
        throw UsageError{std::string(name) + " takes one value"};
    return values.front();
}

bool parse_number(const std::string &text, double *value) {
    // strtod skips leading whitespace by itself, and on an empty text it would stop at the
    // terminator and look like a complete parse of 0; both are refused beforehand.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "3dB" fails at the d. strtod also reads "inf" and "nan",
    // which isfinite turns away; errno has to be cleared before the call because strtod sets it
    // but never resets it.
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

std::vector<double> list_of(const FirOptions &options, const char *name) {
    std::vector<double> list;
    if (!given(options, name))
        return list;
    for (const std::string &value : options.method_values.at(name)) {
        size_t start = 0;
        for (;;) {
            const size_t comma = value.find(',', start);
            // At the last item comma is npos, and substr clamps the huge count to the end of the
            // text. "0,0.3" gives "0" with start moving to 2, then "0.3" and the break. A doubled
            // or trailing comma yields an empty item, which parse_number refuses.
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

const char *method_name(Method method) {
    switch (method) {
    case Method::remez:
        return "remez";
    case Method::firls:
        return "firls";
    case Method::firwin2:
        return "firwin2";
    }
    // Reached only for a value that is none of the enumerators; the switch has no default.
    return "";
}

void refuse_common(const FirOptions &options, Method method, bool requirement) {
    // --gpass is listed among the IIR options but also states a FIR requirement, so it passes when
    // the caller has one; the first other entry ends the run.
    for (const std::string &option : options.iir_options)
        if (!(option == "--gpass" && requirement))
            throw UsageError{option + " does not apply to --family fir --method " +
                             method_name(method)};
    if (!options.form.empty() && options.form != "coefficients")
        throw UsageError{"--form " + options.form + " is not written for fir, only coefficients"};
    if (options.sos)
        throw UsageError{"--sos is not written for fir, only coefficients"};
}

void refuse(const std::vector<Presence> &options, Method method) {
    // Tested in the order of the list, so with several misplaced options the message names the
    // first one listed.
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

std::vector<double> bands_of(const FirOptions &options, bool touching) {
    if (!given(options, "--bands"))
        throw UsageError{"--bands is missing"};
    const std::vector<double> bands = list_of(options, "--bands");
    // An empty list passes as zero pairs; a caller that needs a band checks for it.
    if (bands.size() % 2 != 0)
        throw UsageError{"--bands takes edges in pairs, two per band (got " +
                         std::to_string(bands.size()) + ")"};
    for (double f : bands)
        if (!(f >= 0.0 && f <= 1.0))
            throw UsageError{"--bands edges must lie from 0 to 1, fractions of the Nyquist "
                             "frequency (got " +
                             number(f) + ")"};
    for (size_t k = 1; k < bands.size(); ++k) {
        // Odd k is a band's upper edge, even k the lower edge of the next one. With touching,
        // 0,0.3,0.3,1 passes because the equal pair meets at k = 2, while 0.3,0.3 fails at k = 1:
        // a band may never have zero width.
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
    // Zero is refused along with negative weights.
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
    // The range test comes before the narrowing to int below, so the cast cannot lose anything.
    if (text.empty() || *end != '\0' || errno == ERANGE || v < 1 || v > kMaxGridDensity)
        throw UsageError{"--grid-density must be an integer from 1 to 64 (got '" + text + "')"};
    return static_cast<int>(v);
}

double level_of(const char *name, double v) {
    // Written as a negated range so that a NaN fails too; a level of 0 dB is refused.
    if (!(v > 0.0 && v <= kMaxLevelDb))
        throw UsageError{std::string(name) + " must be a number of dB, 0 < DB <= 300 (got " +
                         number(v) + ")"};
    return v;
}

nlohmann::ordered_json dictionary(const std::string &topology, int64_t taps, Method method,
                                  const std::vector<double> &numerator) {
    namespace key = respscope::description;
    // An ordered_json keeps its keys in insertion order, so the order of these assignments is the
    // order in the output, and keys the callers add afterwards follow the denominator.
    nlohmann::ordered_json doc;
    doc[key::kSchema] = key::kSchemaName;
    doc[key::kResponse] = "fir";
    doc[key::kTopology] = topology;
    doc[key::kTaps] = taps;
    doc[key::kMethod] = method_name(method);
    doc[key::kNumerator] = numerator;
    // A FIR filter has no feedback, so its denominator is the constant 1.
    doc[key::kDenominator] = std::vector<double>{1.0};
    return doc;
}

FirOutcome written(const nlohmann::ordered_json &doc, const std::string &err) {
    return {kExitWritten, doc.dump(2) + "\n", err};
}

std::string figures(const std::vector<double> &values) {
    std::string text;
    // The separator goes before every value but the first: 0.1 and 0.2 give "0.1, 0.2", an empty
    // list an empty text.
    for (double v : values)
        text += (text.empty() ? "" : ", ") + number(v);
    return text;
}

} // namespace respscope::design::fir_method
