// respscope-design's --help text: prose, with the lines that list families made from their
// records.
#include "usage.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "families.h"

namespace respscope::design {
namespace {

// The text; a line "%name" stands for the option's line made from the family records.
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
    "%family\n"
    "  --band B         lowpass, highpass, bandpass or bandstop\n"
    "  --order N        order of the analog prototype, 1 to 20; band-pass and band-stop\n"
    "                   filters have 2N poles\n"
    "  --freq F1 [F2]   band edges as fractions of the Nyquist frequency, 0 < F < 1; two\n"
    "                   increasing edges for bandpass and bandstop. Chebyshev type I and\n"
    "                   elliptic edges are passband edges (-DB at the edge), type II edges\n"
    "                   stopband edges, Butterworth edges half-power points (-3.0103 dB);\n"
    "                   Bessel edges as --norm says\n"
    "%ripple\n"
    "%attenuation\n"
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
    "Audio filters (frequencies as fractions of the Nyquist frequency, or in Hz with --fs):\n"
    "  --family biquad --type T --freq F [--q Q | --bw OCTAVES | --slope S] [--gain DB]\n"
    "                   one equaliser section, T lowpass, highpass, bandpass (0 dB peak),\n"
    "                   bandpass-peak (peak gain Q), notch, allpass, peaking, lowshelf or\n"
    "                   highshelf; --q for every type (default 0.7071), --bw for the band-passes,\n"
    "                   notch and peaking, --slope 0 < S <= 1 for the shelves; --gain (dB) for\n"
    "                   peaking and the shelves, and required there\n"
    "  --family notch|peak --freq F --q Q\n"
    "                   second-order notch or peak, -3 dB bandwidth F / Q\n"
    "  --family comb --freq F --q Q [--comb-kind notch|peak] [--pass-zero]\n"
    "                   teeth at the multiples of F, which must divide the sampling rate\n"
    "  --family eq --band TYPE:FREQ:Q[:GAIN_DB] ...\n"
    "                   parametric equaliser, one biquad section per --band (repeated; the gain\n"
    "                   for peaking and shelves only); the bands are written as \"bands\"\n"
    "  --fs RATE        any family: every frequency (--freq, --pass, --stop, bands) in Hz,\n"
    "                   0 < F < RATE/2, and the rate written as \"fs\"\n"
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

// Options start in column 3, their descriptions in column kColumn; lines end by kWidth.
constexpr size_t kColumn = 19;
constexpr size_t kWidth = 90;

// The option's head and description, the words wrapped to kWidth, the lines after the first
// indented to kColumn.
std::string option_lines(const std::string &head, const std::string &text) {
    std::string out = "  " + head;
    out += std::string(out.size() < kColumn ? kColumn - out.size() : 1, ' ');
    size_t length = out.size();
    bool line_start = true;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (!line_start && length + 1 + word.size() > kWidth) {
            out += "\n" + std::string(kColumn, ' ');
            length = kColumn;
            line_start = true;
        }
        if (!line_start) {
            out += ' ';
            ++length;
        }
        out += word;
        length += word.size();
        line_start = false;
    }
    return out + "\n";
}

// "a", "a or b", "a, b or c" (`last` between the last two, ", " before).
std::string listed(const std::vector<std::string> &items, const char *last) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
    }
    return text;
}

// The families designed from an order, as --family lists them, and those reading `option`.
std::string order_families(const char *option) {
    std::vector<std::string> names;
    for (const FamilyRecord &family : family_records()) {
        if (std::string(family.methods.front().name) != "order" ||
            (option && !family.reads(option))) {
            continue;
        }
        const std::string gloss =
            option || !*family.gloss ? "" : std::string(" (") + family.gloss + ")";
        names.push_back(family.name + gloss);
    }
    return listed(names, option ? " and " : " or ");
}

std::string make_usage() {
    const std::pair<std::string, std::string> lines[] = {
        {"%family\n", option_lines("--family F", order_families(nullptr))},
        {"%ripple\n", option_lines("--ripple DB", "passband ripple of " + order_families("ripple") +
                                                      ", 0 < DB <= 300")},
        {"%attenuation\n", option_lines("--attenuation DB", "stopband attenuation of " +
                                                                order_families("attenuation") +
                                                                " (above the ripple)")},
    };
    std::string text = kUsage;
    for (const auto &line : lines) {
        text.replace(text.find(line.first), line.first.size(), line.second);
    }
    return text;
}

} // namespace

const char *usage_text() {
    static const std::string text = make_usage();
    return text.c_str();
}

} // namespace respscope::design
