// The request handler's other endpoints: the design tool as a call, a description's roots and
// figures, the views table and the design families.
#include <algorithm>
#include <cctype>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "api_support.h"
#include "design_cli.h"
#include "families.h"
#include "json_dict.h"
#include "measure_sink.h"
#include "options.h"
#include "output.h"
#include "respscope/filter_description.h"
#include "respscope/views.h"
#include "roots.h"
#include "vantro/host.h"

namespace vantro_cli {

namespace {

// Design parameters as the design tool's arguments: "--key=value" for a scalar (so a value
// never reads as an option), "--key" then the values for an array of numbers, "--key=value"
// for each string of an array of strings (a repeated option: the equaliser's bands), "--key"
// alone for true.
std::vector<std::string> design_arguments(const json &j) {
    std::vector<std::string> args;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string &key = it.key();
        const json &v = it.value();
        bool plain = !key.empty() && std::islower(static_cast<unsigned char>(key[0]));
        for (char c : key)
            plain = plain && (std::islower(static_cast<unsigned char>(c)) ||
                              std::isdigit(static_cast<unsigned char>(c)) || c == '-');
        if (!plain || key == "help" || key == "version")
            throw Refusal{400, "unknown design parameter \"" + key + "\""};
        const auto text = [&](const json &x) -> std::string {
            if (x.is_string())
                return x.get<std::string>();
            if (x.is_number_integer())
                return x.dump();
            if (x.is_number_float())
                return format_number(x.get<double>());
            wrong_type(key, "a string, a number or an array of numbers or of strings");
        };
        if (v.is_boolean()) {
            if (v.get<bool>())
                args.push_back("--" + key);
        } else if (v.is_array()) {
            if (v.empty())
                wrong_type(key, "a non-empty array");
            const bool strings = v.front().is_string();
            if (!strings)
                args.push_back("--" + key);
            for (const json &x : v) {
                if (strings ? !x.is_string() : !x.is_number())
                    wrong_type(key, strings ? "an array of strings" : "an array of numbers");
                args.push_back(strings ? "--" + key + "=" + text(x) : text(x));
            }
        } else {
            args.push_back("--" + key + "=" + text(v));
        }
    }
    return args;
}
const char *quantity_name(respscope::ViewQuantity q) {
    switch (q) {
    case respscope::ViewQuantity::magnitude:
        return "magnitude";
    case respscope::ViewQuantity::phase:
        return "phase";
    case respscope::ViewQuantity::delay:
        return "delay";
    case respscope::ViewQuantity::amplitude:
        return "amplitude";
    }
    return "";
}

} // namespace

HttpAnswer Api::design(const std::string &body) const {
    std::vector<std::string> args;
    try {
        args = design_arguments(parse_object(body));
    } catch (const Refusal &r) {
        return error_answer(r.status, r.line);
    }
    if (host_->stopping())
        return stopping_answer();
    respscope::design::CliOutcome outcome{};
    // The design calls the filter math library, which allocates from the host.
    host_->run([&] { outcome = respscope::design::run_cli(args); });
    if (outcome.exit_status != 0) {
        std::string line = outcome.err.substr(0, outcome.err.find('\n'));
        const std::string prefix = "respscope-design: ";
        if (line.rfind(prefix, 0) == 0)
            line = line.substr(prefix.size());
        return error_answer(400, line.empty() ? "the design failed" : line);
    }
    // What the tool said on stderr (the order or taps a requirement chose, the iterations of
    // an exchange), one string per line, as a JSON array in ASCII so that it fits a header.
    json said = json::array();
    for (size_t at = 0; at < outcome.err.size();) {
        const size_t end = std::min(outcome.err.find('\n', at), outcome.err.size());
        if (end > at)
            said.push_back(outcome.err.substr(at, end - at));
        at = end + 1;
    }
    HttpAnswer answer{200, kJson, outcome.out};
    answer.headers.emplace_back(kDesignLinesHeader,
                                said.dump(-1, ' ', true, json::error_handler_t::replace));
    return answer;
}

HttpAnswer Api::families() const {
    static const std::string table = respscope::design::family_table_json();
    return HttpAnswer{200, kJson, table};
}

namespace {

// A description for an endpoint that finds its roots: refused (413) when a polynomial is
// longer than the root finder takes, with the refusals of the other endpoints.
bool roots_refused(const std::string &body, HttpAnswer *answer) {
    try {
        const json j = parse_object(body); // the same refusals as the other endpoints
        for (const char *k :
             {respscope::description::kNumerator, respscope::description::kDenominator,
              respscope::description::kTaps}) {
            const auto it = j.find(k);
            if (it != j.end() && it->is_array() && it->size() > kMaxRootDegree + 1) {
                *answer = error_answer(413, "\"" + std::string(k) + "\" has " +
                                                std::to_string(it->size()) +
                                                " terms; the roots are found up to degree " +
                                                std::to_string(kMaxRootDegree));
                return true;
            }
        }
    } catch (const Refusal &r) {
        *answer = error_answer(r.status, r.line);
        return true;
    }
    return false;
}

} // namespace

HttpAnswer Api::roots(const std::string &body) const {
    HttpAnswer refusal_answer;
    if (roots_refused(body, &refusal_answer))
        return refusal_answer;
    FilterRoots found;
    RootsRefusal refusal;
    bool known = false;
    // The description is read as a host dictionary, as /api/run reads it.
    host_->run([&] { known = filter_roots(body, class_name(class_)->name, &found, &refusal); });
    if (!known)
        return HttpAnswer{
            400, kJson,
            dump(json{{"error", one_line(refusal.line)}, {"console", json(refusal.console)}})};
    const auto pairs = [](const std::vector<std::complex<double>> &v) {
        json out = json::array();
        for (const auto &z : v)
            out.push_back({z.real(), z.imag()});
        return out;
    };
    return HttpAnswer{200, kJson,
                      dump(json{{"form", found.form},
                                {"zeros", pairs(found.zeros)},
                                {"poles", pairs(found.poles)}})};
}

HttpAnswer Api::measure(const std::string &body, const std::string *fs) const {
    double rate = 0;
    if (fs && !parse_rate(*fs, &rate))
        return error_answer(400, "the query's fs " + std::string(kRateWanted) + ", not '" +
                                     one_line(*fs) + "'");
    HttpAnswer answer;
    if (roots_refused(body, &answer))
        return answer;
    std::optional<MeasuredFilter> filter;
    std::string why;
    // The description is read as a host dictionary; the pairing of its zeros and poles
    // allocates from the host.
    host_->run([&] {
        t_dictionary *d = dictionary_from_json_text(body, "the filter description", &why);
        if (!d)
            return;
        filter = measured_description(d, "the description", &why);
        dictionary_free(d);
    });
    if (!filter)
        return error_answer(400, why);
    namespace rm = respscope::measure;
    const rm::Figures figures = rm::measure(filter->frequency, filter->time, filter->time_zeros,
                                            filter->time_poles, filter->requirements);
    const std::vector<rm::Row> rows = rm::report_rows(figures, rate);
    // In the rows' order, as vantro --measure prints them.
    nlohmann::ordered_json reply, units = nlohmann::ordered_json::object();
    for (const rm::Row &row : rows)
        units[row.name] = row.unit;
    reply["frequency_form"] = filter->frequency_source;
    reply["time_form"] = filter->time_source;
    reply["measure"] = rm::report_json(rows);
    reply["units"] = units;
    // The requirements as the areas the magnitude must stay out of, for the page's masks.
    reply["mask"] = nullptr;
    if (filter->requirements) {
        const rm::MaskBands bands = rm::mask_bands(*filter->requirements);
        const auto pairs = [](const std::vector<rm::Band> &v) {
            json out = json::array();
            for (const rm::Band &b : v)
                out.push_back({b.low, b.high});
            return out;
        };
        reply["mask"] = {{"pass", pairs(bands.pass)},
                         {"stop", pairs(bands.stop)},
                         {"gpass", filter->requirements->gpass_db},
                         {"gstop", filter->requirements->gstop_db}};
    }
    return HttpAnswer{200, kJson, reply.dump(-1, ' ', false, json::error_handler_t::replace)};
}

HttpAnswer Api::views() const {
    json views = json::array();
    for (const respscope::ViewInfo &v : respscope::kViews)
        views.push_back({{"outlet", respscope::outlet_of(v.id)},
                         {"view", v.text},
                         {"key", v.key},
                         {"axis", v.axis},
                         {"unit", v.unit},
                         {"domain", v.domain == respscope::ViewDomain::time ? "time" : "frequency"},
                         {"quantity", quantity_name(v.quantity)}});
    return HttpAnswer{200, kJson, dump(json{{"views", views}})};
}

} // namespace vantro_cli
