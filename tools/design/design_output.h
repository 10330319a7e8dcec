// What respscope-design writes: the filter description as JSON, and the checks of a designed
// filter before it is written.
#pragma once
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "design_chain.h"

namespace respscope::design {

// Which forms of the filter the description carries (--form, --sos).
struct Forms {
    bool coefficients = true, zpk = true, sos = true;
};

// Roots as the description writes them: interleaved re, im.
nlohmann::ordered_json interleaved(const std::vector<std::complex<double>> &values);

// Why the designed filter cannot be written (non-finite values, a pole on or outside the unit
// circle), or empty when it can.
std::string unusable(const Filter &f);

// The one warning line for a coefficient form that its denominator's roots or its departure
// from the zeros-poles-gain form make unreliable, or empty.
std::string coefficient_warning(const Filter &f);

// The description in the key order the object reads it: schema, family, band, ripple, order,
// then the chosen forms.
nlohmann::ordered_json to_json(const Request &r, const Forms &forms, const Filter &f);

// Adds the requirements a design was made for under "requirements", as they were given:
// "pass" and "stop" edges (fractions of Nyquist), "gpass" when given and "gstop" (dB).
void add_requirements(nlohmann::ordered_json *doc, const std::vector<double> &pass,
                      const std::vector<double> &stop, std::optional<double> gpass_db,
                      double gstop_db);

} // namespace respscope::design
