// respscope-design: designs a digital IIR filter with the filter math library and writes the
// filter description dictionary the respscope object reads, as JSON on stdout.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "design_chain.h"

namespace {

constexpr int kExitDesignFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kMinOrder = 1;
constexpr int kMaxOrder = 20;
constexpr double kMaxDecibels = 300.0;  // keeps 10^(dB/10) far from overflow

const char kUsage[] =
    "usage: respscope-design --family butterworth|chebyshev-1|chebyshev-2\n"
    "                        --band lowpass|highpass|bandpass|bandstop --order N\n"
    "                        [--ripple DB] [--attenuation DB] --freq F1 [F2]\n"
    "                        [--form coefficients|zpk|both] [--sos]\n"
    "\n"
    "Designs a digital IIR filter and writes the filter description dictionary that the\n"
    "respscope object reads (JSON, \"schema\" \"tapsmith\") on standard output.\n"
    "\n"
    "  --family F       butterworth, chebyshev-1 (passband ripple) or chebyshev-2 (stopband)\n"
    "  --band B         lowpass, highpass, bandpass or bandstop\n"
    "  --order N        order of the analog prototype, 1 to 20; band-pass and band-stop\n"
    "                   filters have 2N poles\n"
    "  --freq F1 [F2]   band edges as fractions of the Nyquist frequency, 0 < F < 1; two\n"
    "                   increasing edges for bandpass and bandstop. Chebyshev type I edges\n"
    "                   are passband edges (-DB at the edge), type II edges stopband edges,\n"
    "                   Butterworth edges half-power points (-3.0103 dB)\n"
    "  --ripple DB      passband ripple of chebyshev-1, 0 < DB <= 300 (required there)\n"
    "  --attenuation DB stopband attenuation of chebyshev-2, 0 < DB <= 300 (required there)\n"
    "  --form FORM      coefficients (\"numerator\", \"denominator\"), zpk (\"gain\",\n"
    "                   \"zeroes\", \"poles\" as interleaved re, im) or both (default)\n"
    "  --sos            add \"sos\": second-order sections, five numbers each\n"
    "                   (b0 b1 b2 a1 a2, a0 = 1), one section after the other\n"
    "  --help           this text\n"
    "\n"
    "\"ripple\" holds the passband ripple (type I), the stopband attenuation (type II) or 0.\n"
    "Exit status: 0 written; 1 the design gave non-finite values or poles on or outside the\n"
    "unit circle, or stdout could not be written; 2 bad arguments (one line on stderr).\n";

enum class Form { coefficients, zpk, both };

struct Arguments {
    design::Request request;
    Form form = Form::both;
    bool sos = false;
    bool help = false;
    bool have_family = false, have_band = false, have_order = false;
    bool have_ripple = false, have_attenuation = false;
    int edge_count = 0;
};

// A failed argument check: the one line that says what is wrong.
struct UsageError {
    std::string message;
};

bool parse_double(const std::string &text, double *value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool parse_int(const std::string &text, long *value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE) return false;
    *value = v;
    return true;
}

template <typename T>
T choose(const std::string &option, const std::string &text, const std::map<std::string, T> &names) {
    const auto it = names.find(text);
    if (it != names.end()) return it->second;
    std::string known;
    for (const auto &entry : names) known += (known.empty() ? "" : ", ") + entry.first;
    throw UsageError{option + " must be one of " + known + " (got '" + text + "')"};
}

double decibels(const std::string &option, const std::string &text) {
    double v = 0;
    if (!parse_double(text, &v) || !(v > 0) || v > kMaxDecibels)
        throw UsageError{option + " must be a number of dB, 0 < DB <= 300 (got '" + text + "')"};
    return v;
}

double edge(const std::string &text) {
    double v = 0;
    if (!parse_double(text, &v) || !(v > 0 && v < 1))
        throw UsageError{"--freq edges must be numbers with 0 < F < 1, fractions of the Nyquist "
                         "frequency (got '" + text + "')"};
    return v;
}

Arguments parse_arguments(int argc, char **argv) {
    Arguments args;
    std::map<std::string, bool> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            args.help = true;
            return args;
        }
        if (option == "--sos") {
            args.sos = true;
            continue;
        }
        static const char *const kWithValue[] = {"--family", "--band", "--order", "--ripple",
                                                 "--attenuation", "--freq", "--form"};
        bool known = false;
        for (const char *name : kWithValue) known = known || option == name;
        if (!known) throw UsageError{"unknown argument '" + option + "' (see --help)"};
        if (seen[option]) throw UsageError{option + " is given twice"};
        seen[option] = true;
        if (i + 1 >= argc) throw UsageError{option + " needs a value"};
        const std::string value = argv[++i];
        design::Request &r = args.request;
        if (option == "--family") {
            r.family = choose<design::Family>(option, value,
                                              {{"butterworth", design::Family::butterworth},
                                               {"chebyshev-1", design::Family::chebyshev1},
                                               {"chebyshev-2", design::Family::chebyshev2}});
            args.have_family = true;
        } else if (option == "--band") {
            r.band = choose<design::Band>(option, value,
                                          {{"lowpass", design::Band::lowpass},
                                           {"highpass", design::Band::highpass},
                                           {"bandpass", design::Band::bandpass},
                                           {"bandstop", design::Band::bandstop}});
            args.have_band = true;
        } else if (option == "--order") {
            long n = 0;
            if (!parse_int(value, &n) || n < kMinOrder || n > kMaxOrder)
                throw UsageError{"--order must be an integer from 1 to 20 (got '" + value + "')"};
            r.order = static_cast<int>(n);
            args.have_order = true;
        } else if (option == "--ripple") {
            r.ripple_db = decibels(option, value);
            args.have_ripple = true;
        } else if (option == "--attenuation") {
            r.attenuation_db = decibels(option, value);
            args.have_attenuation = true;
        } else if (option == "--form") {
            args.form = choose<Form>(option, value,
                                     {{"coefficients", Form::coefficients}, {"zpk", Form::zpk},
                                      {"both", Form::both}});
        } else {  // --freq F1 [F2]: a second edge is any following argument that is no option
            r.edge1 = edge(value);
            args.edge_count = 1;
            if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                r.edge2 = edge(argv[++i]);
                args.edge_count = 2;
            }
        }
    }
    return args;
}

// The checks that need the whole command line.
void check_complete(const Arguments &args) {
    const design::Request &r = args.request;
    if (!args.have_family) throw UsageError{"--family is missing"};
    if (!args.have_band) throw UsageError{"--band is missing"};
    if (!args.have_order) throw UsageError{"--order is missing"};
    if (args.edge_count == 0) throw UsageError{"--freq is missing"};
    const bool two = r.band == design::Band::bandpass || r.band == design::Band::bandstop;
    if (two && args.edge_count != 2)
        throw UsageError{std::string(design::band_name(r.band)) + " needs two edges: --freq F1 F2"};
    if (!two && args.edge_count != 1)
        throw UsageError{std::string(design::band_name(r.band)) + " takes one edge: --freq F"};
    if (two && !(r.edge1 < r.edge2))
        throw UsageError{"--freq edges must be increasing (got " + std::to_string(r.edge1) + " and " +
                         std::to_string(r.edge2) + ")"};
    const bool type1 = r.family == design::Family::chebyshev1;
    const bool type2 = r.family == design::Family::chebyshev2;
    if (type1 && !args.have_ripple) throw UsageError{"chebyshev-1 needs --ripple DB"};
    if (type2 && !args.have_attenuation) throw UsageError{"chebyshev-2 needs --attenuation DB"};
    if (!type1 && args.have_ripple) throw UsageError{"--ripple applies to chebyshev-1 only"};
    if (!type2 && args.have_attenuation) throw UsageError{"--attenuation applies to chebyshev-2 only"};
}

// Why the designed filter cannot be written, or empty when it can.
std::string unusable(const design::Filter &f) {
    const auto finite = [](const std::vector<double> &v) {
        for (double x : v)
            if (!std::isfinite(x)) return false;
        return true;
    };
    if (!finite(f.numerator) || !finite(f.denominator) || !finite(f.sos) || !std::isfinite(f.gain))
        return "non-finite coefficients or gain";
    for (const auto &p : f.poles) {
        if (!std::isfinite(p.real()) || !std::isfinite(p.imag())) return "non-finite poles";
        if (std::abs(p) >= 1.0) return "a pole on or outside the unit circle";
    }
    for (const auto &z : f.zeros)
        if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) return "non-finite zeros";
    return "";
}

nlohmann::ordered_json interleaved(const std::vector<std::complex<double>> &values) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto &v : values) {
        out.push_back(v.real());
        out.push_back(v.imag());
    }
    return out;
}

// The dictionary in the key order the object reads it.
nlohmann::ordered_json to_json(const Arguments &args, const design::Filter &f) {
    const design::Request &r = args.request;
    nlohmann::ordered_json doc;
    doc["schema"] = "tapsmith";
    doc["response"] = design::family_name(r.family);
    doc["topology"] = design::band_name(r.band);
    doc["ripple"] = r.family == design::Family::chebyshev1   ? r.ripple_db
                    : r.family == design::Family::chebyshev2 ? r.attenuation_db
                                                             : 0.0;
    if (args.form != Form::zpk) {
        doc["numerator"] = f.numerator;
        doc["denominator"] = f.denominator;
    }
    if (args.form != Form::coefficients) {
        doc["gain"] = f.gain;
        doc["zeroes"] = interleaved(f.zeros);
        doc["poles"] = interleaved(f.poles);
    }
    if (args.sos) doc["sos"] = f.sos;
    return doc;
}

}  // namespace

int main(int argc, char **argv) {
    Arguments args;
    try {
        args = parse_arguments(argc, argv);
        if (args.help) {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? 0 : kExitDesignFailed;
        }
        check_complete(args);
    } catch (const UsageError &e) {
        std::fprintf(stderr, "respscope-design: %s\n", e.message.c_str());
        return kExitUsage;
    }
    const design::Filter filter = design::design_filter(args.request, args.sos);
    const std::string why = unusable(filter);
    if (!why.empty()) {
        std::fprintf(stderr, "respscope-design: the design failed: %s\n", why.c_str());
        return kExitDesignFailed;
    }
    const std::string text = to_json(args, filter).dump(2) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "respscope-design: cannot write the output: %s\n", std::strerror(errno));
        return kExitDesignFailed;
    }
    return 0;
}
