// vantro --plot: collects the lists of each filter message as one series and draws them all
// in one SVG page at the end.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "measure.h"
#include "options.h"
#include "respscope_description.h"
#include "output.h"
#include "svg_plot.h"

namespace vantro_cli {

// What a message says about the filter it installs: for "dictionary NAME" the JSON file
// registered as NAME (the last --dict of that name; `dicts` as (name, file) pairs), for
// "list b0 b1 b2 a1 a2" or five bare numbers the biquad. Nothing for other messages, an
// unregistered name or a file that does not hold a JSON object.
std::optional<respscope::plot::FilterInfo>
filter_of_message(const std::string &text,
                  const std::vector<std::pair<std::string, std::string>> &dicts);

// The filter a description gives as the object reads it: family, band type, order and the forms
// present and well formed (none when the object ignores or refuses the description).
respscope::plot::FilterInfo
filter_of_description(const respscope::object::DescriptionEntries &entries,
                      const respscope::object::DescriptionReading &reading);

// The same for a description as JSON text, read into a dictionary as --dict reads a file.
// Nothing when the text is not a JSON object that a dictionary holds.
std::optional<respscope::plot::FilterInfo> filter_of_json(const std::string &text);

// The plot settings of the options (--magnitude, --db-range, --time-span, --delay-range,
// --log-freq, --fs), as the plotter takes them; unset ones stay automatic.
respscope::plot::AxisOptions plot_axes(const Options &options);

// A list's atoms as numbers (symbols count as 0).
std::vector<double> list_values(long argc, const t_atom *argv);

// The figures of a message's filter for its series, as --measure computes and prints them
// (message_figures() against `mask`, else the requirements; fs > 0: in Hz and seconds).
// Nothing when no filter is known.
std::optional<respscope::plot::SeriesFigures>
series_figures(const std::string &text, const std::optional<respscope::measure::Mask> &mask,
               double fs);

class PlotSink : public ListSink {
public:
    // `mask` (--mask) takes precedence over a description's requirements, as for --measure.
    PlotSink(std::string path, respscope::plot::AxisOptions axes,
             std::vector<std::pair<std::string, std::string>> dicts,
             std::optional<respscope::measure::Mask> mask = std::nullopt);
    // A message is about to be sent: the lists that follow belong to its series.
    void begin_message(const std::string &text) override;
    // Keeps the list as the current series' list of that outlet (the last one wins).
    void on_list(long outlet, const std::string &view, long argc, const t_atom *argv) override;
    // Writes the page of every message that sent lists, with the figures of the first one
    // drawn (measured now: the others' are not shown); false with the reason otherwise.
    bool finish(std::string *error) override;

private:
    std::string path_;
    std::vector<std::pair<std::string, std::string>> dicts_;
    std::optional<respscope::measure::Mask> mask_;
    respscope::plot::Figure figure_;
};

} // namespace vantro_cli
