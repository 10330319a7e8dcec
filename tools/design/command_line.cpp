// respscope-design's option parsing (CLI11) and the checks of single values.
#include "command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <utility>

#include "fir_cli.h"
#include "respscope/diagnostic.h"

namespace respscope::design {
namespace {

constexpr double kMaxDecibels = 300.0; // keeps 10^(dB/10) far from overflow

} // namespace

CommandLine::CommandLine(const std::vector<std::string> &args) {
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
    for (const char *name : {"--family", "--band", "--order", "--ripple", "--attenuation", "--norm",
                             "--form", "--gpass", "--gstop"}) {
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
    // The audio families' options and the rate; --pass-zero is a flag, kept as a Given with no
    // values so that the options are looked up alike.
    // --type is also the optimal FIR methods' (registered with them above): one option, read by
    // the family that takes it.
    for (const char *name : {"--q", "--bw", "--slope", "--gain", "--comb-kind", "--fs"}) {
        add(name, 1, 1);
    }
    app_.add_flag("--pass-zero", pass_zero_);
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
    split_occurrences();
    given_["--pass-zero"].occurrences = static_cast<size_t>(pass_zero_);
}

// With a separator injected between occurrences, an empty entry starts the next one.
void CommandLine::split_occurrences() {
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

std::string CommandLine::unexpected() const {
    const std::vector<std::string> rest = app_.remaining();
    return rest.empty() ? std::string() : rest.front();
}

std::string CommandLine::repeated() const {
    for (const auto &entry : given_) {
        if (entry.second.occurrences > 1) {
            return entry.first;
        }
    }
    return "";
}

void CommandLine::add(const char *name, int fewest, int most) {
    Given &given = given_[name];
    CLI::Option *option = app_.add_option(name, given.values);
    option->expected(fewest, most)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    option->inject_separator();
}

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

double decibels(const std::string &option, const std::string &text) {
    double v = 0;
    if (!parse_double(text, &v) || !(v > 0) || v > kMaxDecibels) {
        throw UsageError{option + " must be a number of dB, 0 < DB <= 300 (got '" + text + "')"};
    }
    return v;
}

double rate(const std::string &option, const std::string &text) {
    double v = 0;
    if (!parse_double(text, &v) || !(v > 0)) {
        throw UsageError{option + " must be a sampling rate in Hz above 0 (got '" + text + "')"};
    }
    return v;
}

double edge(const std::string &option, const std::string &text, double fs) {
    double v = 0;
    const bool number = parse_double(text, &v);
    if (fs > 0) {
        if (!number || !(v > 0 && v < fs / 2)) {
            std::ostringstream nyquist;
            nyquist << fs / 2;
            throw UsageError{option + " must be a frequency in Hz, 0 < F < fs/2 = " +
                             nyquist.str() + " (got '" + text + "')"};
        }
        return v / (fs / 2);
    }
    if (!number || !(v > 0 && v < 1)) {
        throw UsageError{option + " edges must be numbers with 0 < F < 1, fractions of the " +
                         "Nyquist frequency (got '" + text + "')"};
    }
    return v;
}

std::string diagnostic(std::string message) {
    return diagnostic_line(kProgram, std::move(message));
}

} // namespace respscope::design
