// The audio families on the command line: each option checked with its own message, the
// sections (or the comb) from audio_biquad.h, and the description with "fs" and "bands".
#include "audio_cli.h"

#include <cmath>
#include <string>
#include <vector>

#include "audio_biquad.h"
#include "respscope/constants.h"
#include "respscope/filter_description.h"

namespace respscope::design {
namespace {

// Turns the options of one audio family into a filter and writes it as a JSON description.
// run_audio reads the rate first, because frequencies are checked against it and reduced to
// fractions of the Nyquist frequency, which become radians per sample on multiplying by pi.
// Biquad, notch and peak give one section, eq one per band, and these are multiplied out into the
// cascade's forms; a comb has no sections and gives its forms directly. Bad input is thrown as
// UsageError, while a design that turns out unusable is returned as an outcome with a diagnostic.
constexpr double kMaxGainDb = 300.0; // keeps 10^(dB/40) far from overflow
// Used by --family biquad when no width is given. At this Q a lowpass or highpass is the
// Butterworth one, 3 dB down at w0.
const double kDefaultQ = 1.0 / std::sqrt(2.0);

// A positive finite number, or a UsageError naming what it is.
double positive(const std::string &option, const std::string &text, const char *what) {
    double v = 0;
    // parse_double has already refused empty text, trailing characters, overflow, infinities and
    // NaN, so only the sign and zero are left to check.
    if (!parse_double(text, &v) || !(v > 0)) {
        throw UsageError{option + " must be a " + what + " above 0 (got '" + text + "')"};
    }
    return v;
}

double gain_db(const std::string &option, const std::string &text) {
    double v = 0;
    // Both limits are allowed. At 300 dB the shelf amplitude is 10^7.5, about 3.2e7.
    if (!parse_double(text, &v) || !(std::fabs(v) <= kMaxGainDb)) {
        throw UsageError{option + " must be a gain in dB, -300 <= DB <= 300 (got '" + text + "')"};
    }
    return v;
}

// "peaking, lowshelf and highshelf": the types for which `takes` holds.
std::string types_taking(bool (*takes)(BiquadType)) {
    std::vector<std::string> names;
    for (BiquadType type : biquad_types()) {
        if (takes(type)) {
            names.push_back(biquad_type_name(type));
        }
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        // The test for the first name comes before the one for the last, so a single name gets no
        // joiner; two names give "lowshelf and highshelf".
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return text;
}

BiquadType type_of(const std::string &option, const std::string &text) {
    BiquadType type = BiquadType::peaking;
    if (!biquad_type_from_name(text, &type)) {
        std::string known;
        for (BiquadType t : biquad_types()) {
            known += (known.empty() ? "" : ", ") + std::string(biquad_type_name(t));
        }
        throw UsageError{option + " must be one of " + known + " (got '" + text + "')"};
    }
    return type;
}

// The gain of a type: required where it takes one, refused elsewhere. `where` starts the
// message of a band string ("--band '...': "), or is empty for --gain.
double checked_gain(const std::string &where, BiquadType type, const std::string *text) {
    // A null text means no gain was given, which differs from a gain of 0 dB: a peaking filter
    // accepts "0" but not a missing gain.
    const std::string name = where.empty() ? "--gain DB" : "a gain: TYPE:FREQ:Q:GAIN_DB";
    if (biquad_takes_gain(type) && !text) {
        throw UsageError{where + biquad_type_name(type) + " needs " + name};
    }
    if (!biquad_takes_gain(type) && text) {
        throw UsageError{where + (where.empty() ? "--gain" : "a gain") + " applies to " +
                         types_taking(biquad_takes_gain) + " only (got " + biquad_type_name(type) +
                         ")"};
    }
    // The 0.0 is reached only for types that take no gain, and audio_biquad uses amplitude 1 for
    // those whatever gain_db holds.
    return text ? gain_db(where.empty() ? "--gain" : "the gain", *text) : 0.0;
}

// --family biquad: the type, the frequency, one width and the gain.
BiquadSpec biquad_of(const CommandLine &line, double fs) {
    if (!line["--type"].present()) {
        throw UsageError{"--type is missing (biquad takes --type " +
                         types_taking([](BiquadType) { return true; }) + ")"};
    }
    BiquadSpec spec;
    spec.type = type_of("--type", line["--type"].value());
    if (!line["--freq"].present()) {
        throw UsageError{"--freq is missing"};
    }
    // The parser lets --freq carry two values, so the count has to be checked here.
    if (line["--freq"].values.size() != 1) {
        throw UsageError{"biquad takes one frequency: --freq F"};
    }
    // edge returns a fraction of the Nyquist frequency in (0, 1), so w0 falls in (0, pi) as
    // audio_biquad requires. With --fs 48000, 1000 Hz gives 1000/24000 = 0.0417 and w0 = 0.131;
    // without a rate, 0.25 gives pi/4.
    spec.w0 = kPi * edge("--freq", line["--freq"].value(), fs);
    const bool q = line["--q"].present(), bw = line["--bw"].present(),
               slope = line["--slope"].present();
    // The bools add up as integers, so the sum is the number of widths given; none is allowed and
    // leaves the default Q.
    if (q + bw + slope > 1) {
        throw UsageError{"give one width: --q, --bw or --slope"};
    }
    if (bw && !biquad_takes_octaves(spec.type)) {
        throw UsageError{"--bw applies to " + types_taking(biquad_takes_octaves) + " only (got " +
                         biquad_type_name(spec.type) + ")"};
    }
    if (slope && !biquad_takes_slope(spec.type)) {
        throw UsageError{"--slope applies to " + types_taking(biquad_takes_slope) + " only (got " +
                         biquad_type_name(spec.type) + ")"};
    }
    // At most one of the three is set by now, so the order of these tests does not matter.
    spec.width = bw ? BiquadWidth::octaves : slope ? BiquadWidth::slope : BiquadWidth::q;
    spec.width_value = kDefaultQ;
    if (q) {
        spec.width_value = positive("--q", line["--q"].value(), "quality factor");
    } else if (bw) {
        spec.width_value = positive("--bw", line["--bw"].value(), "bandwidth in octaves");
    } else if (slope) {
        double s = 0;
        const std::string &text = line["--slope"].value();
        // With S <= 1 the term 1/S - 1 in alpha_of is not negative, so its square root has an
        // argument of at least 2. S = 1 gives sin(w0) / sqrt(2), the same alpha as the default Q.
        if (!parse_double(text, &s) || !(s > 0 && s <= 1)) {
            throw UsageError{"--slope must be a shelf slope, 0 < S <= 1 (got '" + text + "')"};
        }
        spec.width_value = s;
    }
    const Given &gain = line["--gain"];
    spec.gain_db = checked_gain("", spec.type, gain.present() ? &gain.value() : nullptr);
    return spec;
}

// One band of --family eq, "TYPE:FREQ:Q[:GAIN_DB]".
BiquadSpec band_of(const std::string &text, double fs) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type colon = text.find(':', start);
        // On the last part colon is npos and substr stops at the end of the text. Empty parts are
        // kept: "peaking::1" still has three parts, and its empty frequency is then refused by
        // edge.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    const std::string where = "--band '" + text + "': ";
    if (parts.size() < 3 || parts.size() > 4) {
        throw UsageError{where + "a band is TYPE:FREQ:Q or TYPE:FREQ:Q:GAIN_DB"};
    }
    // The width kind stays at its default, a quality factor, since a band has no way to give
    // octaves or a slope.
    BiquadSpec spec;
    try {
        spec.type = type_of("the type", parts[0]);
        spec.w0 = kPi * edge("the frequency", parts[1], fs);
        spec.width_value = positive("Q", parts[2], "quality factor");
        spec.gain_db = checked_gain(where, spec.type, parts.size() == 4 ? &parts[3] : nullptr);
    } catch (const UsageError &e) {
        // Messages from type_of, edge, positive and gain_db do not name the band, but those
        // checked_gain throws itself already start with it. Testing for the prefix keeps it from
        // appearing twice.
        throw UsageError{e.message.compare(0, where.size(), where) == 0 ? e.message
                                                                        : where + e.message};
    }
    return spec;
}

// The notch, peak and comb families' one frequency and Q.
void frequency_and_q(const CommandLine &line, const char *family, double fs, double *f, double *q) {
    for (const char *option : {"--freq", "--q"}) {
        if (!line[option].present()) {
            throw UsageError{std::string(option) + " is missing (" + family +
                             " takes --freq F and --q Q)"};
        }
    }
    if (line["--freq"].values.size() != 1) {
        throw UsageError{std::string(family) + " takes one frequency: --freq F"};
    }
    *f = edge("--freq", line["--freq"].value(), fs);
    *q = positive("--q", line["--q"].value(), "quality factor");
}

// The filter of the sections in the tool's forms.
Filter filter_of(const CascadeForms &forms, const std::vector<Section> &sections) {
    Filter filter;
    filter.numerator = forms.numerator;
    filter.denominator = forms.denominator;
    filter.gain = forms.gain;
    filter.zeros = forms.zeros;
    filter.poles = forms.poles;
    for (const Section &s : sections) {
        // Five numbers per section, laid end to end; a0 is 1 and is left out. For a comb the list
        // stays empty.
        filter.sos.insert(filter.sos.end(), {s.b0, s.b1, s.b2, s.a1, s.a2});
    }
    return filter;
}

// A comb's forms: its coefficients and zeros-poles-gain (it has no sections); *topology gets
// its kind.
CascadeForms comb_design(const CommandLine &line, const FamilyRecord &family, double fs,
                         Forms *forms, std::string *topology) {
    double f = 0, q = 0;
    frequency_and_q(line, family.name, fs, &f, &q);
    bool peak = false;
    if (line["--comb-kind"].present()) {
        peak = choose<bool>("--comb-kind", line["--comb-kind"].value(),
                            {{"notch", false}, {"peak", true}});
    }
    // f is a fraction of the Nyquist frequency: the rate is 2 in its units.
    const int n = comb_order(f, 2.0);
    // A frequency of 0.25 gives 2 / 0.25 = 8 teeth. For 0.3 the ratio 6.67 rounds to 7, but 2/7 is
    // not 0.3, so comb_order returns 0.
    if (n == 0) {
        throw UsageError{"--freq " + line["--freq"].value() + " does not divide the " +
                         "sampling rate: a comb needs fs / F to be a whole number"};
    }
    // Refused when sections are asked for by --sos or are the only form chosen.
    if (line.sos() || (!forms->coefficients && !forms->zpk)) {
        throw UsageError{"a comb is written as coefficients and zeros-poles-gain, not as "
                         "sections"};
    }
    // Where sections were chosen along with another form, they are dropped without an error. This
    // changes run_audio's own copy of the forms, which audio_document reads later.
    forms->sos = false;
    *topology = peak ? "peak" : "notch";
    // Without --pass-zero a notch comb has the numerator b0 (1 - z^-n), with a notch at DC; with
    // it the sign turns to plus and the notches move to odd multiples of pi/n.
    return comb_forms(comb_filter(n, q, peak, line["--pass-zero"].present()));
}

// The design's document: its family and topology, then the forms asked for.
nlohmann::ordered_json audio_document(const FamilyRecord &family, const std::string &topology,
                                      const nlohmann::ordered_json &bands, const Filter &filter,
                                      const Forms &forms, double fs) {
    namespace key = description;
    // An ordered_json keeps the order of insertion, so the order of the assignments below is the
    // order of the keys in the output.
    nlohmann::ordered_json doc;
    doc[key::kSchema] = key::kSchemaName;
    doc[key::kResponse] = family.name;
    doc[key::kTopology] = topology;
    if (family.family == Family::eq) {
        doc[key::kBands] = bands;
    }
    if (forms.coefficients) {
        doc[key::kNumerator] = filter.numerator;
        doc[key::kDenominator] = filter.denominator;
    }
    if (forms.zpk) {
        doc[key::kGain] = filter.gain;
        doc[key::kZeros] = interleaved(filter.zeros);
        doc[key::kPoles] = interleaved(filter.poles);
    }
    if (forms.sos) {
        doc[key::kSections] = filter.sos;
    }
    // A rate of 0 means the frequencies were fractions of the Nyquist frequency, so no rate is
    // written.
    if (fs > 0) {
        doc[key::kRate] = fs;
    }
    return doc;
}

} // namespace

double rate_of(const CommandLine &line) {
    const Given &fs = line["--fs"];
    // rate refuses 0, so 0 can stand for a missing --fs without being mistaken for a given value.
    return fs.present() ? rate("--fs", fs.value()) : 0.0;
}

CliOutcome run_audio(const CommandLine &line, const FamilyRecord &family, Forms forms) {
    const double fs = rate_of(line);
    std::vector<Section> sections;
    std::string topology;
    nlohmann::ordered_json bands = nlohmann::ordered_json::array();
    CascadeForms cascade;
    double f = 0, q = 0;
    switch (family.family) {
    case Family::biquad: {
        const BiquadSpec spec = biquad_of(line, fs);
        sections.push_back(audio_biquad(spec));
        topology = biquad_type_name(spec.type);
        break;
    }
    case Family::notch:
    case Family::peak:
        frequency_and_q(line, family.name, fs, &f, &q);
        sections.push_back(family.family == Family::notch ? second_order_notch(kPi * f, q)
                                                          : second_order_peak(kPi * f, q));
        topology = family.name;
        break;
    case Family::comb:
        cascade = comb_design(line, family, fs, &forms, &topology);
        break;
    case Family::eq:
        if (!line["--band"].present()) {
            throw UsageError{"--band is missing (eq takes --band TYPE:FREQ:Q[:GAIN_DB], "
                             "repeated)"};
        }
        for (const std::string &text : line["--band"].values) {
            sections.push_back(audio_biquad(band_of(text, fs)));
            // The band is kept as typed, in the same order as its section, and only after band_of
            // has accepted it.
            bands.push_back(text);
        }
        topology = "parametric";
        break;
    default:
        throw UsageError{std::string(family.name) + " is no audio family"};
    }
    // A comb leaves sections empty, and cascade_forms of an empty list is the identity filter,
    // which would overwrite the comb's forms.
    if (family.family != Family::comb) {
        cascade = cascade_forms(sections);
    }
    const Filter filter = filter_of(cascade, sections);
    // Checked on the finished filter and before the document is built, because options that are
    // valid one by one can still give unusable numbers.
    const std::string why = unusable(filter);
    if (!why.empty()) {
        return {1, "", diagnostic("the design failed: " + why)};
    }
    const nlohmann::ordered_json doc = audio_document(family, topology, bands, filter, forms, fs);
    return {0, doc.dump(2) + "\n", ""};
}

} // namespace respscope::design
