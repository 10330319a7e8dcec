// Series of filter messages for the SVG page, with what their dictionaries or lists say.
#include "plot_sink.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "respscope/filter_description.h"
#include "vantro/host.h"

namespace vantro_cli {

namespace {

using nlohmann::json;
using respscope::plot::FilterInfo;
namespace key = respscope::description;

constexpr long kBiquadNumbers = 5;

std::string text_entry(const json &doc, const char *name) {
    const auto it = doc.find(name);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : "";
}

bool numbers_entry(const json &doc, const char *name, std::vector<double> *out) {
    const auto it = doc.find(name);
    if (it == doc.end() || !it->is_array())
        return false;
    out->clear();
    for (const json &v : *it)
        out->push_back(v.is_number() ? v.get<double>() : 0.0);
    return true;
}

} // namespace

std::optional<FilterInfo> filter_of_json(const std::string &text) {
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    FilterInfo f;
    f.family = text_entry(doc, key::kResponse);
    f.band = text_entry(doc, key::kTopology);
    const auto order = doc.find(key::kOrder);
    if (order != doc.end() && order->is_number_integer())
        f.order = order->get<long>();
    const bool numerator = numbers_entry(doc, key::kNumerator, &f.numerator);
    const bool denominator = numbers_entry(doc, key::kDenominator, &f.denominator);
    f.has_coefficients = numerator && denominator;
    const auto gain = doc.find(key::kGain);
    const bool has_gain = gain != doc.end() && gain->is_number();
    if (has_gain)
        f.gain = gain->get<double>();
    const bool zeros = numbers_entry(doc, key::kZeros, &f.zeros);
    const bool poles = numbers_entry(doc, key::kPoles, &f.poles);
    f.has_zpk = has_gain && zeros && poles;
    f.has_sections = numbers_entry(doc, key::kSections, &f.sections);
    return f;
}

std::optional<FilterInfo>
filter_of_message(const std::string &text,
                  const std::vector<std::pair<std::string, std::string>> &dicts) {
    long argc = 0;
    t_atom *argv = nullptr;
    if (atoms_from_text(text.c_str(), &argc, &argv) != 0) {
        std::free(argv);
        return std::nullopt;
    }
    std::optional<FilterInfo> filter;
    const bool selector = argc > 0 && argv[0].type == VT_SYM;
    const std::string first = selector ? argv[0].value.s->name : "";
    if (first == "dictionary" && argc == 2 && argv[1].type == VT_SYM) {
        const std::string name = argv[1].value.s->name;
        for (auto it = dicts.rbegin(); it != dicts.rend(); ++it) {
            if (it->first != name)
                continue;
            std::ifstream in(it->second, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            if (in)
                filter = filter_of_json(content.str());
            break;
        }
    } else if ((first == "list" && argc == kBiquadNumbers + 1) ||
               (!selector && argc == kBiquadNumbers)) {
        const t_atom *numbers = argv + (selector ? 1 : 0);
        bool all_numbers = true;
        for (long k = 0; k < kBiquadNumbers; ++k)
            all_numbers =
                all_numbers && (numbers[k].type == VT_LONG || numbers[k].type == VT_FLOAT);
        if (all_numbers) {
            FilterInfo f;
            f.from_list = true;
            f.numerator = {atom_getfloat(&numbers[0]), atom_getfloat(&numbers[1]),
                           atom_getfloat(&numbers[2])};
            f.denominator = {1.0, atom_getfloat(&numbers[3]), atom_getfloat(&numbers[4])};
            filter = f;
        }
    }
    std::free(argv);
    return filter;
}

respscope::plot::AxisOptions plot_axes(const Options &options) {
    respscope::plot::AxisOptions axes;
    axes.magnitude = options.magnitude;
    respscope::plot::ValueRange range;
    std::string ignored; // the parser checked the ranges already
    if (!options.db_range.empty() &&
        parse_range(options.db_range, &range.low, &range.high, &ignored))
        axes.db_range = range;
    if (!options.delay_range.empty() &&
        parse_range(options.delay_range, &range.low, &range.high, &ignored))
        axes.delay_range = range;
    if (options.time_span > 0)
        axes.time_span = options.time_span;
    axes.log_frequency = options.log_freq;
    if (options.fs > 0)
        axes.sample_rate = options.fs;
    return axes;
}

PlotSink::PlotSink(std::string path, respscope::plot::AxisOptions axes,
                   std::vector<std::pair<std::string, std::string>> dicts)
    : path_(std::move(path)), dicts_(std::move(dicts)) {
    figure_.axes = axes;
}

void PlotSink::begin_message(const std::string &text) {
    respscope::plot::Series series;
    series.label = text;
    series.filter = filter_of_message(text, dicts_);
    figure_.series.push_back(std::move(series)); // one without lists is not drawn
}

void PlotSink::on_list(long outlet, const std::string &, long argc, const t_atom *argv) {
    if (figure_.series.empty())
        begin_message("");
    figure_.series.back().outlets[static_cast<int>(outlet)] = list_values(argc, argv);
}

std::vector<double> list_values(long argc, const t_atom *argv) {
    std::vector<double> values(static_cast<size_t>(argc > 0 ? argc : 0), 0.0);
    for (long i = 0; i < argc; ++i)
        values[static_cast<size_t>(i)] = atom_getfloat(&argv[i]);
    return values;
}

bool PlotSink::finish(std::string *error) {
    return respscope::plot::write_svg(path_, figure_, error);
}

} // namespace vantro_cli
