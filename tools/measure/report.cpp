// The figures as named rows with units.
#include "report.h"

#include <cmath>

namespace respscope::measure {

namespace {

// Turns the figures into named rows, and the rows into one JSON object with its keys in row order.
// report_rows settles the units once from fs and converts frequencies and sample counts through
// two lambdas that the rows share. A missing optional figure keeps its row with a null value,
// whereas the mask rows are left out altogether without a mask. report_json then works from the
// rows alone and needs no units.
nlohmann::json finite_or_null(double v) {
    return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr);
}

template <typename T, typename F>
nlohmann::json optional_of(const std::optional<T> &v, F f) {
    return v ? f(*v) : nlohmann::json(nullptr);
}

} // namespace

std::vector<Row> report_rows(const Figures &f, double fs) {
    const bool hz = fs > 0;
    const std::string frequency_unit = hz ? "Hz" : "x pi rad/sample";
    const std::string time_unit = hz ? "s" : "samples";
    // x is a fraction of Nyquist: with fs = 48000, 0.25 becomes 0.25 * 48000 / 2 = 6000 Hz.
    const auto frequency = [&](double x) { return hz ? x * fs / 2 : x; };
    // With fs = 48000, 480 samples become 0.01 s; without fs the count stays an integer in the
    // JSON.
    const auto time = [&](long n) {
        return hz ? nlohmann::json(static_cast<double>(n) / fs) : nlohmann::json(n);
    };
    // Made an array up front, so that a filter without edges gives [] and not null.
    nlohmann::json edges = nlohmann::json::array();
    for (double e : f.edges_3db) {
        edges.push_back(frequency(e));
    }
    std::vector<Row> rows = {
        {"dc_gain_db", finite_or_null(f.dc_gain_db), "dB"},
        {"nyquist_gain_db", finite_or_null(f.nyquist_gain_db), "dB"},
        {"peak_gain_db", finite_or_null(f.peak_gain_db), "dB"},
        {"peak_frequency", frequency(f.peak_frequency), frequency_unit},
        {"edges_3db", edges, frequency_unit},
        {"max_pole_radius", f.max_pole_radius, ""},
        {"stable", f.stable, ""},
        {"minimum_phase", f.minimum_phase, ""},
        {"linear_phase", f.linear_phase, ""},
        {"group_delay_dc", optional_of(f.group_delay_dc, finite_or_null), "samples"},
        {"group_delay_passband",
         optional_of(f.group_delay_passband,
                     [](const Range &r) {
                         return nlohmann::json{{"min", r.min}, {"max", r.max}, {"mean", r.mean}};
                     }),
         "samples"},
        {"step_final",
         optional_of(f.step, [](const StepFigures &s) { return nlohmann::json(s.final_value); }),
         ""},
        {"overshoot_percent",
         optional_of(f.step,
                     [](const StepFigures &s) { return nlohmann::json(s.overshoot_percent); }),
         "%"},
        {"rise_time", optional_of(f.step, [&](const StepFigures &s) { return time(s.rise_time); }),
         time_unit},
        {"settling_time",
         optional_of(f.step, [&](const StepFigures &s) { return time(s.settling_time); }),
         time_unit},
    };
    // meets stands for all three mask figures: the other two are dereferenced untested, so they
    // must be set whenever it is.
    if (f.meets) {
        rows.push_back({"worst_passband_loss_db", finite_or_null(*f.worst_passband_loss_db), "dB"});
        rows.push_back(
            {"min_stopband_attenuation_db", finite_or_null(*f.min_stopband_attenuation_db), "dB"});
        rows.push_back({"meets", *f.meets, ""});
    }
    return rows;
}

nlohmann::ordered_json report_json(const std::vector<Row> &rows) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const Row &row : rows) {
        // The object rows keep their keys in the order written (min, max, mean).
        if (row.value.is_object()) {
            nlohmann::ordered_json inner;
            // A plain nlohmann::json sorts its keys, so copying the value whole would give max,
            // mean, min. at() throws on a missing key, so each object row must hold these three,
            // and a further key would be dropped.
            for (const char *key : {"min", "max", "mean"}) {
                inner[key] = row.value.at(key);
            }
            out[row.name] = inner;
        } else {
            out[row.name] = row.value;
        }
    }
    return out;
}

} // namespace respscope::measure
