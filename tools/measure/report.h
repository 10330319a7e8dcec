// The figures as they are written: named rows with their values and units, for vantro's JSON
// line, its table and the plot's figures panel.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "measure.h"

namespace respscope::measure {

struct Row {
    std::string name;     // the JSON key ("group_delay_passband" holds {min, max, mean})
    nlohmann::json value; // a number, a bool, an array of numbers, an object, or null
    std::string unit;     // "dB", "x pi rad/sample", "Hz", "samples", "s", "%" or ""
};

// The rows in their order. fs > 0: frequencies in Hz and times (rise and settling) in seconds.
// Gains that are not finite (a zero on DC, say) are null; the step rows are null without step
// figures; the mask rows are there only with a mask.
std::vector<Row> report_rows(const Figures &figures, double fs);

// The rows as one JSON object.
nlohmann::ordered_json report_json(const std::vector<Row> &rows);

} // namespace respscope::measure
