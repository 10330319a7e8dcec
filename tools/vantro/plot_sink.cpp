// Series of filter messages for the SVG page, with what their dictionaries or lists say and
// their filters' figures.
#include "plot_sink.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "json_dict.h"
#include "measure_sink.h"
#include "respscope/filter_description.h"
#include "vantro/host.h"

namespace vantro_cli {

using respscope::plot::FilterInfo;
namespace key = respscope::description;

// Turns message texts and the lists that answer them into the series of one SVG figure. PlotSink
// opens a series per message, whose filter comes from a description's dictionary or from a bare
// biquad list; later lists go to the newest series, keyed by outlet. Both dictionary routes end in
// this function, which copies only what the reading marks as present. finish() must come last,
// because it adds the figures to the first drawn series and then writes the page.
FilterInfo filter_of_description(const respscope::object::DescriptionEntries &entries,
                                 const respscope::object::DescriptionReading &reading) {
    using respscope::object::entry_numbers;
    FilterInfo f;
    if (reading.response)
        f.family = reading.response->name;
    if (reading.topology)
        f.band = reading.topology->name;
    if (reading.has_order)
        f.order = static_cast<long>(reading.order);
    f.has_coefficients = reading.has_coefficients;
    if (f.has_coefficients) {
        f.numerator = entry_numbers(entries.numerator);
        f.denominator = entry_numbers(entries.denominator);
    }
    f.has_zpk = reading.has_zpk;
    if (f.has_zpk) {
        // has_zpk is the only guard on this index, so the gain must not be read outside this
        // branch.
        f.gain = entry_numbers(entries.gain)[0];
        f.zeros = entry_numbers(entries.zeros);
        f.poles = entry_numbers(entries.poles);
    }
    f.has_sections = reading.has_sections;
    if (f.has_sections)
        f.sections = entry_numbers(entries.sections);
    return f;
}

// Parses the text into a temporary dictionary owned here, reads it and frees it; a parse failure
// becomes nullopt and its error text is dropped.
std::optional<FilterInfo> filter_of_json(const std::string &text) {
    std::string error;
    t_dictionary *d = dictionary_from_json_text(text, "", &error);
    if (!d)
        return std::nullopt;
    const respscope::object::DescriptionEntries entries = respscope::object::description_entries(d);
    const FilterInfo f =
        filter_of_description(entries, respscope::object::read_description(entries));
    // The entries were taken from this dictionary, so it is released only once f has been built
    // from them.
    dictionary_free(d);
    return f;
}

// Parses the message into atoms, then tries two shapes: the word dictionary with one symbol, or a
// biquad with or without the word list in front. Any other shape falls through with the filter
// still empty.
std::optional<FilterInfo>
filter_of_message(const std::string &text,
                  const std::vector<std::pair<std::string, std::string>> &dicts) {
    long argc = 0;
    t_atom *argv = nullptr;
    if (atoms_from_text(text.c_str(), &argc, &argv) != 0) {
        // argv starts as null, so freeing it is harmless even if the parser failed before
        // allocating.
        std::free(argv);
        return std::nullopt;
    }
    std::optional<FilterInfo> filter;
    const bool selector = argc > 0 && argv[0].type == VT_SYM;
    const std::string first = selector ? argv[0].value.s->name : "";
    if (first == "dictionary" && argc == 2 && argv[1].type == VT_SYM) {
        const std::string name = argv[1].value.s->name;
        // Searched from the back so that the last registration of a name wins. The break below
        // ends the search at that match, so an unreadable file does not fall back to an earlier
        // one.
        for (auto it = dicts.rbegin(); it != dicts.rend(); ++it) {
            if (it->first != name)
                continue;
            std::ifstream in(it->second, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            // A failed open sets the stream's fail bit, which leaves the filter empty.
            if (in)
                filter = filter_of_json(content.str());
            break;
        }
    } else if ((first == "list" && argc == key::kSectionNumbers + 1) ||
               (!selector && argc == key::kSectionNumbers)) {
        // Steps over the leading word: "list 0.2 0.4 0.2 -0.5 0.3" has six atoms and its numbers
        // start at index 1, while the bare form starts at 0.
        const t_atom *numbers = argv + (selector ? 1 : 0);
        bool all_numbers = true;
        for (long k = 0; k < key::kSectionNumbers; ++k)
            all_numbers =
                all_numbers && (numbers[k].type == VT_LONG || numbers[k].type == VT_FLOAT);
        if (all_numbers) {
            FilterInfo f;
            f.from_list = true;
            f.numerator = {atom_getfloat(&numbers[0]), atom_getfloat(&numbers[1]),
                           atom_getfloat(&numbers[2])};
            // The message carries no leading denominator coefficient, so 1 is put in: the example
            // above gives the denominator 1, -0.5, 0.3.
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
    // Shared by both range options; it is copied into axes only after a successful parse, so a
    // range that fails to parse leaves its axis unset.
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

std::optional<respscope::plot::SeriesFigures>
series_figures(const std::string &text, const std::optional<respscope::measure::Mask> &mask,
               double fs) {
    std::string why; // the notes say it already
    std::optional<MessageFigures> m = message_figures(text, mask, fs, &why);
    if (!m)
        return std::nullopt;
    // The last value tests the caller's mask, not the one moved out of m, so it tells whether a
    // mask was passed in.
    return respscope::plot::SeriesFigures{text_rows(m->rows), std::move(m->mask), mask.has_value()};
}

PlotSink::PlotSink(std::string path, respscope::plot::AxisOptions axes,
                   std::vector<std::pair<std::string, std::string>> dicts,
                   std::optional<respscope::measure::Mask> mask)
    : path_(std::move(path)), dicts_(std::move(dicts)), mask_(std::move(mask)) {
    figure_.axes = axes;
}

void PlotSink::begin_message(const std::string &text) {
    respscope::plot::Series series;
    // The label must stay the exact message text, because finish() parses it again to compute the
    // figures.
    series.label = text;
    series.filter = filter_of_message(text, dicts_);
    figure_.series.push_back(std::move(series)); // one without lists is not drawn
}

void PlotSink::on_list(long outlet, const std::string &, long argc, const t_atom *argv) {
    // A list can arrive before any message; back() needs a series to exist, so one with an empty
    // label is opened.
    if (figure_.series.empty())
        begin_message("");
    figure_.series.back().outlets[static_cast<int>(outlet)] = list_values(argc, argv);
}

std::vector<double> list_values(long argc, const t_atom *argv) {
    // A negative count gives an empty vector; cast directly to size_t it would ask for a huge one.
    std::vector<double> values(static_cast<size_t>(argc > 0 ? argc : 0), 0.0);
    for (long i = 0; i < argc; ++i)
        values[static_cast<size_t>(i)] = atom_getfloat(&argv[i]);
    return values;
}

bool PlotSink::finish(std::string *error) {
    // With nothing drawn the figures are skipped, but write_svg() still runs and decides the
    // result.
    if (const std::optional<size_t> first = respscope::plot::first_drawn(figure_)) {
        respscope::plot::Series &series = figure_.series[*first];
        // An unset sample rate is passed as 0, which is not a rate in Hz.
        series.figures = series_figures(series.label, mask_, figure_.axes.sample_rate.value_or(0));
    }
    return respscope::plot::write_svg(path_, figure_, error);
}

} // namespace vantro_cli
