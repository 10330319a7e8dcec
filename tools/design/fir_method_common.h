// What the FIR methods' option checks share: the usage error, the list and number readers,
// the checks of taps, bands, weights, grid density and levels, and the dictionary they write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fir_cli.h"

namespace respscope::design::fir_method {

constexpr int kExitWritten = 0;
constexpr int kExitNotConverged = 1;
constexpr int kExitUsage = 2;

// Thrown by the checks, answered with kExitUsage and its message.
struct UsageError {
    std::string message;
};

enum class Method { remez, firls, firwin2 };

const char *method_name(Method method);

// %.10g, as the messages quote numbers.
std::string number(double value);

// The numbers of a list, ", "-separated.
std::string figures(const std::vector<double> &values);

bool given(const FirOptions &options, const char *name);

// The one value of an option.
std::string text_of(const FirOptions &options, const char *name);

// A finite number spelled whole, no leading space.
bool parse_number(const std::string &text, double *value);

// The values of a list option: each value given, split at commas.
std::vector<double> list_of(const FirOptions &options, const char *name);

// What every method refuses: the IIR families' options and the forms other than coefficients.
void refuse_common(const FirOptions &options, Method method, bool requirement);

// The options of `names` that the method does not read.
struct Presence {
    const char *name;
    bool present;
};

void refuse(const std::vector<Presence> &options, Method method);

int64_t taps_of(const FirOptions &options, Method method);

// Band edges in pairs within [0, 1]; strictly increasing throughout, or (touching) allowing a
// band to start where the previous one ends.
std::vector<double> bands_of(const FirOptions &options, bool touching);

// One positive weight per band, 1 each when not given.
std::vector<double> weights_of(const FirOptions &options, size_t bands);

int grid_density_of(const FirOptions &options);

// v when it is a level of dB the requirement designs take.
double level_of(const char *name, double v);

nlohmann::ordered_json dictionary(const std::string &topology, int64_t taps, Method method,
                                  const std::vector<double> &numerator);

FirOutcome written(const nlohmann::ordered_json &doc, const std::string &err);

// --method remez, by tap count or as the fewest taps for a requirement.
FirOutcome remez_method(const FirOptions &options);

} // namespace respscope::design::fir_method
