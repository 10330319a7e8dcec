// respscope-design's command line: options (CLI11), their checks and the run of the design,
// with the diagnostics the tool writes on stderr (what it writes: design_output.cpp).
#include "design_cli.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "design_chain.h"
#include "design_output.h"
#include "fir_cli.h"
#include "fir_method_cli.h"
#include "requirements.h"
#include "respscope/filter_description.h"

namespace respscope::design {
namespace {

constexpr int kExitDesignFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kMinOrder = 1;
constexpr int kMaxOrder = 20;
constexpr double kMaxDecibels = 300.0; // keeps 10^(dB/10) far from overflow

const char kProgram[] = "respscope-design";
#ifndef RESPSCOPE_DESIGN_VERSION
#define RESPSCOPE_DESIGN_VERSION "unknown"
#endif

const char kUsage[] =
    "usage: respscope-design --family F --band B --order N --freq F1 [F2] [family options]\n"
    "       respscope-design --family F --pass WP [WP2] --stop WS [WS2] --gpass DB --gstop DB\n"
    "                        [--form coefficients|zpk|sos|both|all] [--sos]\n"
    "       respscope-design --family fir --band lowpass|highpass|bandpass|bandstop\n"
    "                        --taps N --freq F1 [F2] [--window NAME] [--beta B]\n"
    "       respscope-design --family fir --pass WP [WP2] --stop WS [WS2] --gstop DB\n"
    "\n"
    "Designs a digital IIR or FIR filter and writes the filter description dictionary that the\n"
    "respscope object reads (JSON, \"schema\" \"tapsmith\") on standard output.\n"
    "Every option also takes the form --name=VALUE.\n"
    "\n"
    "  --family F       butterworth, chebyshev-1 (passband ripple), chebyshev-2 (stopband\n"
    "                   attenuation), elliptic (both) or bessel (flat group delay)\n"
    "  --band B         lowpass, highpass, bandpass or bandstop\n"
    "  --order N        order of the analog prototype, 1 to 20; band-pass and band-stop\n"
    "                   filters have 2N poles\n"
    "  --freq F1 [F2]   band edges as fractions of the Nyquist frequency, 0 < F < 1; two\n"
    "                   increasing edges for bandpass and bandstop. Chebyshev type I and\n"
    "                   elliptic edges are passband edges (-DB at the edge), type II edges\n"
    "                   stopband edges, Butterworth edges half-power points (-3.0103 dB);\n"
    "                   Bessel edges as --norm says\n"
    "  --ripple DB      passband ripple of chebyshev-1 and elliptic, 0 < DB <= 300\n"
    "  --attenuation DB stopband attenuation of chebyshev-2 and elliptic (above the ripple)\n"
    "  --norm N         Bessel normalisation: phase (default: the Butterworth asymptotes, phase\n"
    "                   near its midpoint at the edge), delay (unit group delay of the analog\n"
    "                   prototype at DC, scaled by the edge) or mag (-3.0103 dB at the edge)\n"
    "\n"
    "  Designs from requirements, instead of --band, --order and --freq (and the ripple and\n"
    "  attenuation): the band type follows from the edges (WP < WS low-pass, WP > WS high-pass,\n"
    "  WS < WP < WP2 < WS2 band-pass, WP < WS < WS2 < WP2 band-stop), the order is the least\n"
    "  that loses at most gpass dB at the passband edges and at least gstop dB at the stopband\n"
    "  edges; it is written as \"order\" and on stderr. Bessel has no such formula.\n"
    "  --pass WP [WP2]  passband edges, 0 < WP < 1\n"
    "  --stop WS [WS2]  stopband edges, 0 < WS < 1\n"
    "  --gpass DB       largest loss in the passband, 0 < DB <= 300\n"
    "  --gstop DB       least attenuation in the stopband, above gpass\n"
    "\n"
    "  --form FORM      what to write: all (default: the three forms below), coefficients\n"
    "                   (\"numerator\", \"denominator\"), zpk (\"gain\", \"zeroes\", \"poles\" as\n"
    "                   interleaved re, im), sos (\"sos\": second-order sections, five numbers\n"
    "                   each, b0 b1 b2 a1 a2 with a0 = 1) or both (coefficients and zpk)\n"
    "  --sos            add \"sos\" to the chosen form\n"
    "  --help           this text\n"
    "  --version        the tool's version\n"
    "\n"
    "FIR (--family fir), window method: the ideal response's sincs centred on (N - 1)/2 times\n"
    "a symmetric window of N points, scaled to gain 1 at 0 (lowpass, bandstop), at 1\n"
    "(highpass) or at the band's centre (bandpass); --freq edges are the cutoffs.\n"
    "  --taps N         number of coefficients, 1 to 4095; odd for highpass and bandstop\n"
    "  --window NAME    boxcar, triang, hann, hamming (default), blackman or kaiser\n"
    "  --beta B         Kaiser's shape parameter, 0 <= B <= 50 (required with kaiser)\n"
    "FIR from a requirement: a kaiser window, taps and beta by Kaiser's formulas from the\n"
    "attenuation and the narrowest transition, cutoffs in the middle of the transitions; the\n"
    "band follows from the edges (--band, if given, must agree). Taps and beta go to stderr.\n"
    "  --pass WP [WP2]  passband edges; --stop WS [WS2] stopband edges, 0 < F < 1\n"
    "  --gstop DB       stopband attenuation, 8 <= DB <= 300\n"
    "FIR output: \"numerator\" (N coefficients), \"denominator\" [1], \"taps\", \"window\",\n"
    "\"beta\" (kaiser); only --form coefficients (the default for FIR) is written.\n"
    "\n"
    "\"ripple\" holds the passband ripple (type I, elliptic), the stopband attenuation (type II)\n"
    "or 0; \"order\" the prototype's order. The sections are the form the object evaluates best;\n"
    "when the coefficient form is written and unreliable (a denominator root on or outside\n"
    "the unit circle, or a magnitude more than 1e-6 of the peak away from the zeros-poles-gain\n"
    "form), one warning line on stderr says so (the exit status stays 0).\n"
    "Exit status: 0 written; 1 the design gave non-finite values or poles on or outside the\n"
    "unit circle, or stdout could not be written; 2 bad arguments (one line on stderr).\n";

// A failed argument check: the one line that says what is wrong.
struct UsageError {
    std::string message;
};

struct Arguments {
    Request request;
    Forms forms;
    std::string note; // the line on stderr that reports an order chosen from requirements
};

// The values of an option as given, one list per occurrence, in command-line order.
struct Given {
    std::vector<std::string> values;
    size_t occurrences = 0;
    bool present() const { return occurrences > 0; }
    const std::string &value() const { return values.front(); }
};

bool parse_double(const std::string &text, double *value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) {
        return false;
    }
    *value = v;
    return true;
}

bool parse_int(const std::string &text, long *value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE) {
        return false;
    }
    *value = v;
    return true;
}

template <typename T>
T choose(const std::string &option, const std::string &text, const std::map<std::string, T> &names,
         const char *also = nullptr) {
    const auto it = names.find(text);
    if (it != names.end()) {
        return it->second;
    }
    std::string known;
    for (const auto &entry : names) {
        known += (known.empty() ? "" : ", ") + entry.first;
    }
    if (also) {
        known += std::string(", ") + also;
    }
    throw UsageError{option + " must be one of " + known + " (got '" + text + "')"};
}

double decibels(const std::string &option, const std::string &text) {
    double v = 0;
    if (!parse_double(text, &v) || !(v > 0) || v > kMaxDecibels) {
        throw UsageError{option + " must be a number of dB, 0 < DB <= 300 (got '" + text + "')"};
    }
    return v;
}

double edge(const std::string &option, const std::string &text) {
    double v = 0;
    if (!parse_double(text, &v) || !(v > 0 && v < 1)) {
        throw UsageError{option + " edges must be numbers with 0 < F < 1, fractions of the " +
                         "Nyquist frequency (got '" + text + "')"};
    }
    return v;
}

// The options, parsed by CLI11 as text; every value is checked here, so that each problem
// has its own message.
class CommandLine {
public:
    explicit CommandLine(const std::vector<std::string> &args) {
        // "--name=" with nothing after the sign: CLI11 would take the next argument as the value
        // ("--form= --freq 0.3" then reads "--freq is missing"); no option takes an empty value.
        for (const std::string &arg : args) {
            if (arg.size() > 3 && arg.compare(0, 2, "--") == 0 && arg.find('=') == arg.size() - 1) {
                throw UsageError{arg.substr(0, arg.size() - 1) + " needs a value"};
            }
        }
        app_.set_help_flag();
        app_.allow_extras();
        app_.add_flag("--help,-h", help_);
        app_.add_flag("--version", version_);
        app_.add_flag("--sos", sos_);
        for (const char *name : {"--family", "--band", "--order", "--ripple", "--attenuation",
                                 "--norm", "--form", "--gpass", "--gstop"}) {
            add(name, 1, 1);
        }
        for (const char *name : {"--freq", "--pass", "--stop"}) {
            add(name, 1, 2);
        }
        for (const char *name : {"--taps", "--window", "--beta"}) {
            add(name, 1, 1);
        }
        for (const char *name : kFirMethodOptions) {
            add(name, 1, std::numeric_limits<int>::max());
        }
        app_.add_flag(kFirAntisymmetricFlag, antisymmetric_);
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        try {
            app_.parse(reversed);
        } catch (const CLI::ArgumentMismatch &e) {
            // CLI11 names the option before the first colon.
            const std::string what = e.what();
            throw UsageError{what.substr(0, what.find(':')) + " needs a value"};
        } catch (const CLI::ParseError &e) {
            const std::string what = e.what();
            throw UsageError{what.substr(0, what.find('\n'))};
        }
        // With a separator injected between occurrences, an empty entry starts the next one.
        for (auto &entry : given_) {
            Given &given = entry.second;
            const std::vector<std::string> results = std::move(given.values);
            given.values.clear();
            given.occurrences = results.empty() ? 0 : 1;
            for (size_t i = 0; i < results.size(); ++i) {
                const std::string &value = results[i];
                if (i > 0 && value.empty()) {
                    ++given.occurrences;
                } else {
                    given.values.push_back(value);
                }
            }
        }
    }

    bool help() const { return help_; }
    bool version() const { return version_; }
    bool sos() const { return sos_; }
    bool antisymmetric() const { return antisymmetric_; }
    // The first argument that is no option or no option's value, if any.
    std::string unexpected() const {
        const std::vector<std::string> rest = app_.remaining();
        return rest.empty() ? std::string() : rest.front();
    }
    // An option given more than once (only --freq's second edge is a second value).
    std::string repeated() const {
        for (const auto &entry : given_) {
            if (entry.second.occurrences > 1) {
                return entry.first;
            }
        }
        return "";
    }
    const Given &operator[](const std::string &name) const { return given_.at(name); }

private:
    void add(const char *name, int fewest, int most) {
        Given &given = given_[name];
        CLI::Option *option = app_.add_option(name, given.values);
        option->expected(fewest, most)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        option->inject_separator();
    }

    CLI::App app_{kProgram};
    bool help_ = false, version_ = false, sos_ = false, antisymmetric_ = false;
    std::map<std::string, Given> given_;
};

Forms forms_of(const CommandLine &line) {
    Forms forms;
    if (line["--form"].present()) {
        enum class Form { coefficients, zpk, sos, both, all };
        const Form form = choose<Form>("--form", line["--form"].value(),
                                       {{"coefficients", Form::coefficients},
                                        {"zpk", Form::zpk},
                                        {"sos", Form::sos},
                                        {"both", Form::both},
                                        {"all", Form::all}});
        forms.coefficients = form == Form::coefficients || form == Form::both || form == Form::all;
        forms.zpk = form == Form::zpk || form == Form::both || form == Form::all;
        forms.sos = form == Form::sos || form == Form::all;
    }
    forms.sos = forms.sos || line.sos();
    return forms;
}

// What each family reads beyond the order and the edges. A family added here (with its
// prototype in design_chain.cpp) is known to the options, the messages and the output.
struct FamilyEntry {
    Family family;
    bool ripple, attenuation, norm;
};

const std::map<std::string, FamilyEntry> &family_table() {
    static const std::map<std::string, FamilyEntry> table = {
        {"butterworth", {Family::butterworth, false, false, false}},
        {"chebyshev-1", {Family::chebyshev1, true, false, false}},
        {"chebyshev-2", {Family::chebyshev2, false, true, false}},
        {"bessel", {Family::bessel, false, false, true}},
        {"elliptic", {Family::elliptic, true, true, false}},
    };
    return table;
}

// The families that read an option, for the message that it applies to them only.
std::string families_reading(bool FamilyEntry::*field) {
    std::string names;
    for (auto it = family_table().rbegin(); it != family_table().rend(); ++it) {
        if (it->second.*field) {
            names += (names.empty() ? "" : " and ") + it->first;
        }
    }
    return names;
}

// The options only --family fir reads.
constexpr const char *kFirOnlyOptions[] = {"--taps", "--window", "--beta"};

// --family fir: the values as numbers for run_fir (fir_cli.h), which checks the rest.
FirOptions fir_options(const CommandLine &line) {
    FirOptions fir;
    if (line["--band"].present()) {
        fir.band = band_name(choose<Band>("--band", line["--band"].value(),
                                          {{"lowpass", Band::lowpass},
                                           {"highpass", Band::highpass},
                                           {"bandpass", Band::bandpass},
                                           {"bandstop", Band::bandstop}}));
    }
    if (line["--taps"].present()) {
        long n = 0;
        const std::string &taps = line["--taps"].value();
        if (!parse_int(taps, &n)) {
            throw UsageError{"--taps must be an integer from 1 to 4095 (got '" + taps + "')"};
        }
        fir.taps = n;
    }
    if (line["--window"].present()) {
        fir.window = line["--window"].value();
    }
    for (const char *name : {"--beta", "--gstop"}) {
        if (line[name].present()) {
            double v = 0;
            if (!parse_double(line[name].value(), &v)) {
                throw UsageError{std::string(name) + " must be a number (got '" +
                                 line[name].value() + "')"};
            }
            (std::string(name) == "--beta" ? fir.beta : fir.gstop) = v;
        }
    }
    for (const char *name : {"--freq", "--pass", "--stop"}) {
        std::vector<double> &edges = std::string(name) == "--freq"   ? fir.freq
                                     : std::string(name) == "--pass" ? fir.pass
                                                                     : fir.stop;
        for (const std::string &value : line[name].values) {
            edges.push_back(edge(name, value));
        }
    }
    if (line["--form"].present()) {
        fir.form = line["--form"].value();
    }
    fir.sos = line.sos();
    for (const char *name : kFirMethodOptions) {
        if (line[name].present()) {
            fir.method_values[name] = line[name].values;
        }
    }
    if (line["--gpass"].present()) {
        fir.method_values["--gpass"] = line["--gpass"].values;
    }
    fir.antisymmetric = line.antisymmetric();
    for (const char *name : {"--order", "--ripple", "--attenuation", "--gpass", "--norm"}) {
        if (line[name].present()) {
            fir.iir_options.push_back(name);
        }
    }
    return fir;
}

std::string orders_text(const Request &r) {
    const int poles = two_edges(r.band) ? 2 * r.order : r.order;
    return "order " + std::to_string(r.order) + " (" + std::to_string(poles) + " poles)";
}

// --band, --order, --freq and the family's ripple and attenuation.
void check_order_design(const CommandLine &line, const FamilyEntry &family, Request &r) {
    if (!line["--band"].present()) {
        throw UsageError{"--band is missing"};
    }
    r.band = choose<Band>("--band", line["--band"].value(),
                          {{"lowpass", Band::lowpass},
                           {"highpass", Band::highpass},
                           {"bandpass", Band::bandpass},
                           {"bandstop", Band::bandstop}});
    if (!line["--order"].present()) {
        throw UsageError{"--order is missing"};
    }
    long n = 0;
    const std::string &order = line["--order"].value();
    if (!parse_int(order, &n) || n < kMinOrder || n > kMaxOrder) {
        throw UsageError{"--order must be an integer from 1 to 20 (got '" + order + "')"};
    }
    r.order = static_cast<int>(n);
    const Given &freq = line["--freq"];
    if (!freq.present()) {
        throw UsageError{"--freq is missing"};
    }
    r.edge1 = edge("--freq", freq.values[0]);
    if (freq.values.size() > 1) {
        r.edge2 = edge("--freq", freq.values[1]);
    }
    const bool two = two_edges(r.band);
    if (two && freq.values.size() != 2) {
        throw UsageError{std::string(band_name(r.band)) + " needs two edges: --freq F1 F2"};
    }
    if (!two && freq.values.size() != 1) {
        throw UsageError{std::string(band_name(r.band)) + " takes one edge: --freq F"};
    }
    if (two && !(r.edge1 < r.edge2)) {
        throw UsageError{"--freq edges must be increasing (got " + freq.values[0] + " and " +
                         freq.values[1] + ")"};
    }
    const std::string &name = line["--family"].value();
    if (family.ripple && !line["--ripple"].present()) {
        throw UsageError{name + " needs --ripple DB"};
    }
    if (family.attenuation && !line["--attenuation"].present()) {
        throw UsageError{name + " needs --attenuation DB"};
    }
    if (!family.ripple && line["--ripple"].present()) {
        throw UsageError{"--ripple applies to " + families_reading(&FamilyEntry::ripple) + " only"};
    }
    if (!family.attenuation && line["--attenuation"].present()) {
        throw UsageError{"--attenuation applies to " + families_reading(&FamilyEntry::attenuation) +
                         " only"};
    }
    if (family.ripple) {
        r.ripple_db = decibels("--ripple", line["--ripple"].value());
    }
    if (family.attenuation) {
        r.attenuation_db = decibels("--attenuation", line["--attenuation"].value());
    }
    if (family.ripple && family.attenuation && !(r.attenuation_db > r.ripple_db)) {
        throw UsageError{name + " needs --attenuation above --ripple (got " +
                         line["--attenuation"].value() + " and " + line["--ripple"].value() + ")"};
    }
}

// --pass, --stop, --gpass and --gstop: the band type, the least order and its edges.
void check_requirements(const CommandLine &line, const FamilyEntry &family, Arguments &args) {
    const std::string &name = line["--family"].value();
    if (!has_order_formula(family.family)) {
        throw UsageError{name + " has no minimum-order formula: give --band, --order and --freq"};
    }
    for (const char *option : {"--band", "--order", "--freq", "--ripple", "--attenuation"}) {
        if (line[option].present()) {
            throw UsageError{std::string(option) + " does not go with --pass and --stop (the " +
                             "requirements set the band, the order and the levels)"};
        }
    }
    for (const char *option : {"--pass", "--stop", "--gpass", "--gstop"}) {
        if (!line[option].present()) {
            throw UsageError{std::string(option) + " is missing (a design from requirements " +
                             "takes --pass, --stop, --gpass and --gstop)"};
        }
    }
    Requirements requirements;
    for (const std::string &value : line["--pass"].values) {
        requirements.pass.push_back(edge("--pass", value));
    }
    for (const std::string &value : line["--stop"].values) {
        requirements.stop.push_back(edge("--stop", value));
    }
    requirements.gpass_db = decibels("--gpass", line["--gpass"].value());
    requirements.gstop_db = decibels("--gstop", line["--gstop"].value());
    const std::string problem = requirements_problem(requirements);
    if (!problem.empty()) {
        throw UsageError{problem};
    }
    const int order = minimum_order(family.family, requirements);
    if (order > kMaxOrder) {
        const std::string size = order == std::numeric_limits<int>::max()
                                     ? std::string("too high to compute")
                                     : std::to_string(order);
        throw UsageError{"these requirements take a " + name + " filter of order " + size +
                         ", above the largest order, 20"};
    }
    args.request = request_for(family.family, requirements, order);
    const Request &r = args.request;
    const bool two = two_edges(r.band);
    if (!(r.edge1 > 0.0 && r.edge1 < 1.0) || (two && !(r.edge1 < r.edge2 && r.edge2 < 1.0))) {
        throw UsageError{"these requirements put a band edge of the design outside (0, 1)"};
    }
    std::ostringstream note;
    note << name << " " << band_name(r.band) << " of " << orders_text(r)
         << ", the least order that loses at most " << requirements.gpass_db
         << " dB at the passband edges and at least " << requirements.gstop_db
         << " dB at the stopband edges";
    args.note = note.str();
}

Arguments check(const CommandLine &line) {
    Arguments args;
    if (!line["--family"].present()) {
        throw UsageError{"--family is missing"};
    }
    for (const char *name : kFirOnlyOptions) {
        if (line[name].present()) {
            throw UsageError{std::string(name) + " applies to --family fir only"};
        }
    }
    for (const char *name : kFirMethodOptions) {
        if (line[name].present()) {
            throw UsageError{std::string(name) + " applies to --family fir only"};
        }
    }
    if (line.antisymmetric()) {
        throw UsageError{std::string(kFirAntisymmetricFlag) + " applies to --family fir only"};
    }
    const FamilyEntry family =
        choose<FamilyEntry>("--family", line["--family"].value(), family_table(), "fir");
    const bool from_requirements = line["--pass"].present() || line["--stop"].present() ||
                                   line["--gpass"].present() || line["--gstop"].present();
    if (from_requirements) {
        check_requirements(line, family, args);
    } else {
        check_order_design(line, family, args.request);
    }
    Request &r = args.request;
    r.family = family.family;
    if (line["--norm"].present()) {
        if (!family.norm) {
            throw UsageError{"--norm applies to " + families_reading(&FamilyEntry::norm) + " only"};
        }
        r.norm = choose<BesselNorm>("--norm", line["--norm"].value(),
                                    {{"phase", BesselNorm::phase},
                                     {"delay", BesselNorm::delay},
                                     {"mag", BesselNorm::magnitude}});
    }
    args.forms = forms_of(line);
    return args;
}

std::string diagnostic(std::string message) {
    // One line, also when an argument quoted in it holds a line break.
    for (char &c : message)
        if (c == '\n' || c == '\r')
            c = ' ';
    return std::string(kProgram) + ": " + message + "\n";
}

CliOutcome run(const std::vector<std::string> &argv) {
    Arguments args;
    try {
        const CommandLine line(argv);
        if (line.help()) {
            return {0, std::string(kUsage) + fir_method_usage(), ""};
        }
        if (line.version()) {
            return {0, std::string(kProgram) + " " + RESPSCOPE_DESIGN_VERSION + "\n", ""};
        }
        const std::string extra = line.unexpected();
        if (!extra.empty()) {
            throw UsageError{"unknown argument '" + extra + "' (see --help)"};
        }
        const std::string twice = line.repeated();
        if (!twice.empty()) {
            throw UsageError{twice + " is given twice"};
        }
        if (line["--family"].present() && line["--family"].value() == "fir") {
            const FirOutcome fir = run_fir(fir_options(line));
            return {fir.exit_status, fir.out, fir.err};
        }
        args = check(line);
    } catch (const UsageError &e) {
        return {kExitUsage, "", diagnostic(e.message)};
    }
    const Filter filter = design_filter(args.request);
    const std::string why = unusable(filter);
    if (!why.empty()) {
        return {kExitDesignFailed, "", diagnostic("the design failed: " + why)};
    }
    CliOutcome outcome{0, to_json(args.request, args.forms, filter).dump(2) + "\n", ""};
    if (!args.note.empty()) {
        outcome.err += diagnostic(args.note);
    }
    if (args.forms.coefficients) {
        const std::string warning = coefficient_warning(filter);
        if (!warning.empty()) {
            outcome.err += diagnostic(warning);
        }
    }
    return outcome;
}

} // namespace

CliOutcome run_cli(const std::vector<std::string> &args) {
    try {
        return run(args);
    } catch (const std::exception &e) {
        return {kExitDesignFailed, "", diagnostic(std::string("internal error: ") + e.what())};
    }
}

} // namespace respscope::design
