// respscope-design's command line: which options each family reads (families.h), their checks
// and the run of the design, with the diagnostics the tool writes on stderr (the options as
// text: command_line.h; what it writes: design_output.cpp; FIR: fir_cli.h).
#include "design_cli.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "audio_cli.h"
#include "command_line.h"
#include "design_chain.h"
#include "design_output.h"
#include "families.h"
#include "fir_cli.h"
#include "fir_method_cli.h"
#include "requirements.h"
#include "respscope/filter_description.h"
#include "usage.h"

namespace respscope::design {
namespace {

// Status for a design that came out unusable and for an exception run_cli catches; the tool's own
// refusals of arguments exit with kExitUsage instead, so a script can tell the two apart.
constexpr int kExitDesignFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kMinOrder = 1;
// The limit is also spelled out as "20" in the message for --order and in the one for requirements
// that need too high an order, so all three change together.
constexpr int kMaxOrder = 20;

#ifndef RESPSCOPE_DESIGN_VERSION
// Taken when the build defines no version; --version then prints this word after the program name.
#define RESPSCOPE_DESIGN_VERSION "unknown"
#endif

// The options a family can read, in the order their misuse is reported.
constexpr const char *kOptionOrder[] = {"band",  "order",  "freq", "ripple",    "attenuation",
                                        "gpass", "norm",   "pass", "stop",      "gstop",
                                        "taps",  "window", "beta", "type",      "q",
                                        "bw",    "slope",  "gain", "comb-kind", "pass-zero"};
// What the requirements set: refused beside --pass and --stop.
constexpr const char *kSetByRequirements[] = {"--band", "--order", "--freq", "--ripple",
                                              "--attenuation"};
// The levels an order design takes from the command line, in the order they are checked.
constexpr const char *kLevels[] = {"ripple", "attenuation"};

// What check() hands to design(): by then each value has been parsed and range-checked, and
// frequencies are fractions of the Nyquist frequency whatever unit they were given in.
struct Arguments {
    Request request;
    Forms forms;
    std::string note; // the line on stderr that reports an order chosen from requirements
    double fs = 0;    // --fs: the frequencies were given in Hz at this rate, else 0
    std::optional<Requirements> requirements; // a design from requirements: as given
};

// Looks through all the family's methods, unlike family.reads, which answers for the design from
// an order. The option is named without its dashes, as in kOptionOrder.
bool reads_any(const FamilyRecord &family, const std::string &option) {
    return std::any_of(family.methods.begin(), family.methods.end(),
                       [&](const DesignMethod &m) { return m.reads(option); });
}

using MethodPick = std::function<bool(const FamilyRecord &, const DesignMethod &)>;

// The options (with their dashes) that a method `inside` picks reads and none that `outside`
// picks does.
std::vector<std::string> options_only_of(const MethodPick &inside, const MethodPick &outside) {
    // For each option, two flags are gathered over every method of every family: one picked reader
    // sets `in`, one excluded reader sets `out`. The result follows kOptionOrder, so the callers'
    // loops report the first misuse in that order, and it carries the dashes because the callers
    // use it to index the command line.
    std::vector<std::string> options;
    for (const char *option : kOptionOrder) {
        bool in = false, out = false;
        for (const FamilyRecord &family : family_records()) {
            for (const DesignMethod &method : family.methods) {
                in |= inside(family, method) && method.reads(option);
                out |= outside(family, method) && method.reads(option);
            }
        }
        if (in && !out) {
            options.push_back(std::string("--") + option);
        }
    }
    return options;
}

// The methods of the families `which` picks, or (outside) of the others.
MethodPick of_families(bool (*which)(const FamilyRecord &), bool outside = false) {
    // The comparison flips the choice: with outside false a family passes when which() is true,
    // with outside true when which() is false. The method itself plays no part.
    return [which, outside](const FamilyRecord &family, const DesignMethod &) {
        return which(family) != outside;
    };
}

bool is_fir(const FamilyRecord &family) {
    return family.family == Family::fir;
}

bool is_audio_family(const FamilyRecord &family) {
    return is_audio(family.family);
}

// The families whose design from an order reads the option, for the message that it applies
// to them only: "elliptic and chebyshev-1".
std::string families_reading(const std::string &option) {
    // Built from the family records, so a message stays right when a family starts or stops
    // reading an option.
    std::vector<std::string> names;
    for (const FamilyRecord &family : family_records()) {
        if (family.reads(option)) {
            names.push_back(family.name);
        }
    }
    // Sorting through reverse iterators puts the names in descending order, which is what gives
    // "elliptic" before "chebyshev-1".
    std::sort(names.rbegin(), names.rend());
    std::string text;
    for (const std::string &name : names) {
        text += (text.empty() ? "" : " and ") + name;
    }
    return text;
}

const std::map<std::string, Band> &band_names() {
    // Filled on the first call and kept, since the band records are the one source of the names;
    // choose() lists the keys in its message in the map's alphabetical order.
    static const std::map<std::string, Band> names = [] {
        std::map<std::string, Band> table;
        for (const BandRecord &band : band_records()) {
            table[band.name] = band.band;
        }
        return table;
    }();
    return names;
}

// Needs --band to be present: value() takes the front of the list of values, which is empty for an
// option not given. Callers test present() first.
Band band_of(const CommandLine &line) {
    return choose<Band>("--band", line["--band"].value(), band_names());
}

// Without --form the defaults of Forms stand.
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
        // "both" means coefficients and zeros-poles-gain, without sections; only "sos" and "all"
        // turn the sections on here.
        forms.coefficients = form == Form::coefficients || form == Form::both || form == Form::all;
        forms.zpk = form == Form::zpk || form == Form::both || form == Form::all;
        forms.sos = form == Form::sos || form == Form::all;
    }
    // --sos adds to the chosen forms and never removes one: --form both --sos writes all three,
    // the same as --form all.
    forms.sos = forms.sos || line.sos();
    return forms;
}

// --family fir: the values as numbers for run_fir (fir_cli.h), which checks the rest.
FirOptions fir_options(const CommandLine &line) {
    // Fields whose option is absent keep the defaults of FirOptions. A value that does not parse
    // as a number is refused here with a UsageError, so run_fir gets numbers for taps, beta, gstop
    // and the edges.
    FirOptions fir;
    if (line["--band"].present()) {
        fir.band = band_name(band_of(line));
    }
    if (line["--taps"].present()) {
        long n = 0;
        const std::string &taps = line["--taps"].value();
        if (!parse_int(taps, &n)) {
            // Only the spelling is tested at this point. A whole number outside the range named in
            // the message, such as 0, passes on to run_fir.
            throw UsageError{"--taps must be an integer from 1 to 4095 (got '" + taps + "')"};
        }
        fir.taps = n;
    }
    if (line["--window"].present()) {
        fir.window = line["--window"].value();
    }
    // The two options share one parse and one message; the conditional at the end yields the field
    // itself, so v is stored in beta or gstop according to the name.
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
    // Each list of edges goes through edge(), which leaves fractions of the Nyquist frequency in
    // the options. At --fs 48000 the value 12000 becomes 12000 / 24000 = 0.5; without a rate 0.5
    // is given as such.
    for (const auto &edges :
         {std::make_pair("--freq", &fir.freq), std::make_pair("--pass", &fir.pass),
          std::make_pair("--stop", &fir.stop)}) {
        for (const std::string &value : line[edges.first].values) {
            edges.second->push_back(edge(edges.first, value, rate_of(line)));
        }
    }
    if (line["--form"].present()) {
        fir.form = line["--form"].value();
    }
    fir.sos = line.sos();
    // These are kept as text, with all their values, under the dashed name, because which of them
    // matter and how they are read depends on the FIR method.
    for (const char *name : kFirMethodOptions) {
        if (line[name].present()) {
            fir.method_values[name] = line[name].values;
        }
    }
    if (line["--gpass"].present()) {
        fir.method_values["--gpass"] = line["--gpass"].values;
    }
    fir.antisymmetric = line.antisymmetric();
    // The other families' options that FIR reads without --method: refused by each FIR method
    // but one that reads them (--gpass, the remez requirement's; fir_method_common.cpp).
    static const std::vector<std::string> kNotFir = options_only_of(
        of_families(is_fir, true), [](const FamilyRecord &family, const DesignMethod &method) {
            return is_fir(family) && family.picked_by_default(method);
        });
    // An option that kFirMethodOptions names has already been passed on in method_values, so it is
    // left out of the list of other families' options even when one of those families reads it
    // too.
    for (const std::string &name : kNotFir) {
        const bool fir_method_option =
            std::find(std::begin(kFirMethodOptions), std::end(kFirMethodOptions), name) !=
            std::end(kFirMethodOptions);
        if (line[name].present() && !fir_method_option) {
            fir.iir_options.push_back(name);
        }
    }
    return fir;
}

// Band-pass and band-stop turn each prototype pole into a pair, so an order 4 band-pass is
// reported as "order 4 (8 poles)" while an order 4 low-pass has 4.
std::string orders_text(const Request &r) {
    const int poles = two_edges(r.band) ? 2 * r.order : r.order;
    return "order " + std::to_string(r.order) + " (" + std::to_string(poles) + " poles)";
}

// --band, --order and --freq.
void check_band_order_edges(const CommandLine &line, double fs, Request &r) {
    // Checked in a fixed order, band, order, then edges, and the first problem ends the run. The
    // band has to be known before the number of edges can be judged.
    if (!line["--band"].present()) {
        throw UsageError{"--band is missing"};
    }
    r.band = band_of(line);
    if (!line["--order"].present()) {
        throw UsageError{"--order is missing"};
    }
    long n = 0;
    const std::string &order = line["--order"].value();
    if (!parse_int(order, &n) || n < kMinOrder || n > kMaxOrder) {
        throw UsageError{"--order must be an integer from 1 to 20 (got '" + order + "')"};
    }
    // The range test above has already limited n to 1..20, so the narrowing loses nothing.
    r.order = static_cast<int>(n);
    const Given &freq = line["--freq"];
    if (!freq.present()) {
        throw UsageError{"--freq is missing"};
    }
    // Each edge is tested by itself before the edges are counted, so a value out of range is
    // reported ahead of a wrong number of edges.
    r.edge1 = edge("--freq", freq.values[0], fs);
    if (freq.values.size() > 1) {
        r.edge2 = edge("--freq", freq.values[1], fs);
    }
    const bool two = two_edges(r.band);
    if (two && freq.values.size() != 2) {
        throw UsageError{std::string(band_name(r.band)) + " needs two edges: --freq F1 F2"};
    }
    if (!two && freq.values.size() != 1) {
        throw UsageError{std::string(band_name(r.band)) + " takes one edge: --freq F"};
    }
    // Equal edges are refused as well: they would give design_filter a bandwidth of w2 - w1 = 0.
    // The message quotes the text as typed, so edges given in Hz are shown in Hz.
    if (two && !(r.edge1 < r.edge2)) {
        throw UsageError{"--freq edges must be increasing (got " + freq.values[0] + " and " +
                         freq.values[1] + ")"};
    }
}

// The ripple and attenuation the family reads, in dB.
void check_levels(const CommandLine &line, const FamilyRecord &family, Request &r) {
    // A level that is needed but missing is reported before one that does not apply, hence two
    // loops instead of one.
    for (const char *level : kLevels) {
        if (family.needs(level) && !line[std::string("--") + level].present()) {
            throw UsageError{std::string(family.name) + " needs --" + level + " DB"};
        }
    }
    for (const char *level : kLevels) {
        if (!family.reads(level) && line[std::string("--") + level].present()) {
            throw UsageError{std::string("--") + level + " applies to " + families_reading(level) +
                             " only"};
        }
    }
    // From here value() is called for each level the family reads, and it needs the option to be
    // present. The loops above ensure that only for levels the family needs, so a record that
    // reads a level here must also need it.
    if (family.reads("ripple")) {
        r.ripple_db = decibels("--ripple", line["--ripple"].value());
    }
    if (family.reads("attenuation")) {
        r.attenuation_db = decibels("--attenuation", line["--attenuation"].value());
    }
    // Equal levels are refused too: ripple 1 with attenuation 40 passes, 40 with 40 does not.
    // Request states this as a precondition for elliptic designs.
    if (family.reads("ripple") && family.reads("attenuation") &&
        !(r.attenuation_db > r.ripple_db)) {
        throw UsageError{std::string(family.name) + " needs --attenuation above --ripple (got " +
                         line["--attenuation"].value() + " and " + line["--ripple"].value() + ")"};
    }
}

// --pass, --stop, --gpass and --gstop as numbers, checked together.
Requirements requirements_of(const CommandLine &line, double fs) {
    // Conflicting options are looked for before missing ones, so --order beside --pass is
    // explained as a conflict even when --stop is absent as well.
    for (const char *option : kSetByRequirements) {
        if (line[option].present()) {
            throw UsageError{std::string(option) + " does not go with --pass and --stop (the " +
                             "requirements set the band, the order and the levels)"};
        }
    }
    // Any one of the four selects a design from requirements in check(), but all four are needed
    // to carry it out; this loop names the first that is absent.
    for (const char *option : {"--pass", "--stop", "--gpass", "--gstop"}) {
        if (!line[option].present()) {
            throw UsageError{std::string(option) + " is missing (a design from requirements " +
                             "takes --pass, --stop, --gpass and --gstop)"};
        }
    }
    Requirements requirements;
    for (const std::string &value : line["--pass"].values) {
        requirements.pass.push_back(edge("--pass", value, fs));
    }
    for (const std::string &value : line["--stop"].values) {
        requirements.stop.push_back(edge("--stop", value, fs));
    }
    requirements.gpass_db = decibels("--gpass", line["--gpass"].value());
    requirements.gstop_db = decibels("--gstop", line["--gstop"].value());
    // Each value is valid by itself at this point. The relations between them are judged by
    // requirements_problem, where an empty string means there is nothing to report.
    const std::string problem = requirements_problem(requirements);
    if (!problem.empty()) {
        throw UsageError{problem};
    }
    return requirements;
}

// The band type, the least order and its edges from the requirements.
void check_requirements(const CommandLine &line, const FamilyRecord &family, Arguments &args) {
    const std::string name = family.name;
    // Tested first, so a family without such a method is told to use an order and edges before any
    // of the requirement values are looked at.
    if (!family.method("requirement")) {
        throw UsageError{name + " has no minimum-order formula: give --band, --order and --freq"};
    }
    const Requirements requirements = requirements_of(line, args.fs);
    const int order = minimum_order(family.family, requirements);
    // minimum_order returns the largest int when the order cannot be computed. That value also
    // exceeds kMaxOrder, so one test covers both cases and only the wording differs.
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
    // The edges come from a calculation, not from the user, so the preconditions of design_filter
    // are tested again: prewarp takes tan(pi F / 2), which is 0 at F = 0 and grows without bound
    // towards F = 1. The negated comparisons also refuse a NaN.
    if (!(r.edge1 > 0.0 && r.edge1 < 1.0) || (two && !(r.edge1 < r.edge2 && r.edge2 < 1.0))) {
        throw UsageError{"these requirements put a band edge of the design outside (0, 1)"};
    }
    // The stream prints the levels with its default six significant digits, so the note may round
    // what was given; the requirements themselves are stored unrounded below.
    std::ostringstream note;
    note << name << " " << band_name(r.band) << " of " << orders_text(r)
         << ", the least order that loses at most " << requirements.gpass_db
         << " dB at the passband edges and at least " << requirements.gstop_db
         << " dB at the stopband edges";
    args.note = note.str();
    // Kept so that design() can add them to the description; it is also what tells design() that
    // the order was chosen from requirements.
    args.requirements = requirements;
}

// Also the place where an unknown family is reported: run() lets it fall through, and choose()
// refuses it with the list of names. The reference returned points into family_records(), not into
// the local map.
const FamilyRecord &family_of(const CommandLine &line) {
    std::map<std::string, const FamilyRecord *> names;
    for (const FamilyRecord &family : family_records()) {
        names[family.name] = &family;
    }
    return *choose<const FamilyRecord *>("--family", line["--family"].value(), names);
}

// Reached only when run() has not sent the command to the FIR or audio branch, so options that
// belong to those families alone can be refused outright. That happens before the family's name is
// looked up: an unknown family given with an FIR method's option gets the message about the
// option.
Arguments check(const CommandLine &line) {
    Arguments args;
    if (!line["--family"].present()) {
        throw UsageError{"--family is missing"};
    }
    static const std::vector<std::string> kFirOnly =
        options_only_of(of_families(is_fir), of_families(is_fir, true));
    for (const std::string &name : kFirOnly) {
        if (line[name].present()) {
            throw UsageError{name + " applies to --family fir only"};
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
    static const std::vector<std::string> kAudioOnly =
        options_only_of(of_families(is_audio_family), of_families(is_audio_family, true));
    for (const std::string &name : kAudioOnly) {
        if (line[name].present()) {
            throw UsageError{name + " applies to the audio families only (biquad, notch, peak, " +
                             "comb, eq)"};
        }
    }
    const FamilyRecord &family = family_of(line);
    args.fs = rate_of(line);
    // A single one of the four is enough. A lone --gpass therefore leads to the message that
    // --pass is missing, not to a complaint about a missing --band.
    const bool from_requirements = line["--pass"].present() || line["--stop"].present() ||
                                   line["--gpass"].present() || line["--gstop"].present();
    if (from_requirements) {
        check_requirements(line, family, args);
    } else {
        check_band_order_edges(line, args.fs, args.request);
        check_levels(line, family, args.request);
    }
    Request &r = args.request;
    // Set after both branches because the one for a given order fills in band, order, edges and
    // levels but not the family, which would stay at its default, butterworth.
    r.family = family.family;
    // Optional in both kinds of design; when it is absent the request keeps the phase
    // normalisation.
    if (line["--norm"].present()) {
        if (!family.reads("norm")) {
            throw UsageError{"--norm applies to " + families_reading("norm") + " only"};
        }
        r.norm = choose<BesselNorm>("--norm", line["--norm"].value(),
                                    {{"phase", BesselNorm::phase},
                                     {"delay", BesselNorm::delay},
                                     {"mag", BesselNorm::magnitude}});
    }
    args.forms = forms_of(line);
    return args;
}

// An audio family: the options it does not read refused, --band repeated for eq only.
CliOutcome run_audio_family(const CommandLine &line, const FamilyRecord &family) {
    // run() comes here before its general test for repeated options, since eq may give --band
    // several times, so repetition has to be tested in this function. A misplaced option is
    // reported before a repeated one.
    for (const char *option : kOptionOrder) {
        const std::string name = std::string("--") + option;
        if (line[name].present() && !reads_any(family, option)) {
            throw UsageError{name + " does not apply to --family " + family.name};
        }
        if (line[name].occurrences > 1 && !(family.family == Family::eq && name == "--band")) {
            throw UsageError{name + " is given twice"};
        }
    }
    // The FIR methods' options, which the audio families never read but --type.
    for (const char *name : kFirMethodOptions) {
        // The names in kFirMethodOptions carry their dashes while reads_any takes none; name + 2
        // skips them.
        if (line[name].present() && !reads_any(family, name + 2)) {
            throw UsageError{std::string(name) + " does not apply to --family " + family.name};
        }
    }
    if (line.antisymmetric()) {
        throw UsageError{std::string(kFirAntisymmetricFlag) + " does not apply to --family " +
                         family.name};
    }
    // These three are not in kOptionOrder, so the loop above has not tested them for repetition.
    for (const char *name : {"--family", "--form", "--fs"}) {
        if (line[name].occurrences > 1) {
            throw UsageError{std::string(name) + " is given twice"};
        }
    }
    return run_audio(line, family, forms_of(line));
}

// The description's text, with the rate the frequencies were given at ("fs", last) when they
// were given in Hz.
std::string with_rate(nlohmann::ordered_json doc, double fs) {
    // A rate of 0 means the frequencies were given as fractions, and the description then has no
    // rate. ordered_json keeps insertion order, which is why a key added here ends up last.
    if (fs > 0) {
        doc[description::kRate] = fs;
    }
    return doc.dump(2) + "\n";
}

// The design and the lines it writes, once the arguments are checked.
CliOutcome design(const Arguments &args) {
    // design_filter reports no failure of its own; the result has to go through unusable() before
    // anything is written. A reason found there leaves stdout empty and sets exit status 1.
    const Filter filter = design_filter(args.request);
    const std::string why = unusable(filter);
    if (!why.empty()) {
        return {kExitDesignFailed, "", diagnostic("the design failed: " + why)};
    }
    nlohmann::ordered_json doc = to_json(args.request, args.forms, filter);
    if (args.requirements)
        add_requirements(&doc, args.requirements->pass, args.requirements->stop,
                         args.requirements->gpass_db, args.requirements->gstop_db);
    // doc is moved from here and must not be used afterwards. Status 0 stands from this point: the
    // lines added below are remarks on stderr, not failures.
    CliOutcome outcome{0, with_rate(std::move(doc), args.fs), ""};
    if (!args.note.empty()) {
        outcome.err += diagnostic(args.note);
    }
    // The warning concerns the expanded coefficients, so it is left out when only zeros-poles-gain
    // or sections are written.
    if (args.forms.coefficients) {
        const std::string warning = coefficient_warning(filter);
        if (!warning.empty()) {
            outcome.err += diagnostic(warning);
        }
    }
    return outcome;
}

CliOutcome run(const std::vector<std::string> &argv) {
    Arguments args;
    // UsageError is a plain struct, not a std::exception, so the handler in run_cli would not
    // catch it. Whatever can throw one, the CommandLine constructor and rate_of included, has to
    // stay inside this block.
    try {
        const CommandLine line(argv);
        // Help and version are answered before any check of the other arguments, so they work
        // beside an incomplete or contradictory command.
        if (line.help()) {
            return {0, std::string(usage_text()) + fir_method_usage(), ""};
        }
        if (line.version()) {
            return {0, std::string(kProgram) + " " + RESPSCOPE_DESIGN_VERSION + "\n", ""};
        }
        const std::string extra = line.unexpected();
        if (!extra.empty()) {
            throw UsageError{"unknown argument '" + extra + "' (see --help)"};
        }
        const Given &family = line["--family"];
        // Null when --family is absent or names no family. Both cases pass the branches below and
        // are reported by check().
        const FamilyRecord *record = family.present() ? find_family(family.value()) : nullptr;
        if (record && is_audio(record->family)) {
            return run_audio_family(line, *record);
        }
        // Has to come after the audio branch, because repeating --band is legitimate for eq, and
        // before the FIR branch, which does not test for repetition itself.
        const std::string twice = line.repeated();
        if (!twice.empty()) {
            throw UsageError{twice + " is given twice"};
        }
        if (record && is_fir(*record)) {
            const FirOutcome fir = run_fir(fir_options(line));
            const bool written = fir.exit_status == 0 && !line.help();
            // run_fir returns finished text, so adding the rate means parsing it, appending the
            // key and writing it out again; ordered_json keeps the other keys in place. Without
            // --fs, or after a failure, the text passes through untouched.
            return {fir.exit_status,
                    written && rate_of(line) > 0
                        ? with_rate(nlohmann::ordered_json::parse(fir.out), rate_of(line))
                        : fir.out,
                    fir.err};
        }
        args = check(line);
    } catch (const UsageError &e) {
        return {kExitUsage, "", diagnostic(e.message)};
    }
    // Outside the try block on purpose of order: the arguments are settled by now, and what goes
    // wrong from here on is a failed design with status 1, not a usage error.
    return design(args);
}

} // namespace

CliOutcome run_cli(const std::vector<std::string> &args) {
    // Turns a standard exception into one diagnostic line and status 1. For example, indexing the
    // command line with an option name it never declared throws std::out_of_range from map::at and
    // ends here.
    try {
        return run(args);
    } catch (const std::exception &e) {
        return {kExitDesignFailed, "", diagnostic(std::string("internal error: ") + e.what())};
    }
}

} // namespace respscope::design
