// respscope-design's options as CLI11 reads them (text, one list per occurrence) and the checks
// of single values, each with its own message.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace respscope::design {

constexpr const char kProgram[] = "respscope-design";

// A failed argument check: the one line that says what is wrong.
struct UsageError {
    std::string message;
};

// The values of an option as given, one list per occurrence, in command-line order.
struct Given {
    std::vector<std::string> values;
    size_t occurrences = 0;
    bool present() const { return occurrences > 0; }
    const std::string &value() const { return values.front(); }
};

// The options, parsed by CLI11 as text; every value is checked by the callers, so that each
// problem has its own message. Throws UsageError for what CLI11 refuses.
class CommandLine {
public:
    explicit CommandLine(const std::vector<std::string> &args);

    bool help() const { return help_; }
    bool version() const { return version_; }
    bool sos() const { return sos_; }
    bool antisymmetric() const { return antisymmetric_; }
    // The first argument that is no option or no option's value, if any.
    std::string unexpected() const;
    // An option given more than once (only --freq's second edge is a second value).
    std::string repeated() const;
    const Given &operator[](const std::string &name) const { return given_.at(name); }

private:
    void add(const char *name, int fewest, int most);
    void split_occurrences();

    CLI::App app_{kProgram};
    bool help_ = false, version_ = false, sos_ = false, antisymmetric_ = false;
    int pass_zero_ = 0;
    std::map<std::string, Given> given_;
};

// A finite double spelled without leading space, or false.
bool parse_double(const std::string &text, double *value);
// A decimal long spelled without leading space, or false.
bool parse_int(const std::string &text, long *value);

// The value named `text` of an option that takes one of `names` (listed by name in the message,
// `also` after them), or a UsageError.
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

// A level in dB, 0 < DB <= 300, or a UsageError.
double decibels(const std::string &option, const std::string &text);
// A sampling rate in Hz above 0 (--fs), or a UsageError.
double rate(const std::string &option, const std::string &text);
// A band edge as a fraction of the Nyquist frequency: given as one, 0 < F < 1, when fs is 0,
// else in Hz, 0 < F < fs/2; or a UsageError.
double edge(const std::string &option, const std::string &text, double fs = 0);

// The line on stderr: "respscope-design: message", one line also when an argument quoted in it
// holds a line break.
std::string diagnostic(std::string message);

} // namespace respscope::design
