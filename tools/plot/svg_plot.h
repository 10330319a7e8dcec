// SVG renderer of a respscope object's views: one self-contained page with a panel per
// connected outlet (the views of respscope/views.h), a passband detail, the poles and zeros
// when the filter is known, the figures of the first filter with its mask, and one series per
// filter message.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "filter_info.h"
#include "measure.h"
#include "svg_text.h"

namespace respscope::plot {

// How the magnitude panel shows outlet 0: 20·log10|H| (default) or the linear values as sent.
enum class MagnitudeScale { decibel, linear };

struct ValueRange {
    double low = 0, high = 1;
};

// Axis settings; what is not set is chosen from the data.
struct AxisOptions {
    MagnitudeScale magnitude = MagnitudeScale::decibel;
    std::optional<ValueRange> db_range;    // magnitude axis in dB (decibel scale only)
    std::optional<long> time_span;         // samples shown by the time panels
    std::optional<ValueRange> delay_range; // both delay panels, in samples
    bool log_frequency = false;            // frequency axes logarithmic (from the first bin)
    std::optional<double> sample_rate; // frequencies in Hz and time in s; delays stay in samples
};

// What vantro --measure says of a series' filter: its figures as it prints them and the mask
// they were checked against (from --mask, else from the description's requirements).
struct SeriesFigures {
    std::vector<measure::TextRow> rows;
    std::optional<measure::Mask> mask;
    bool mask_from_option = false;
};

// One filter message and the lists it made, keyed by outlet index (the views of
// respscope/views.h); other keys are ignored. A series without any view's list is not drawn.
// The first drawn series' figures get a panel, and its mask is shaded on the magnitude.
struct Series {
    std::string label;                // the message; any bytes, escaped and made valid UTF-8
    std::optional<FilterInfo> filter; // what the message installed, when known
    std::map<int, std::vector<double>> outlets;
    std::optional<SeriesFigures> figures = std::nullopt; // none: the filter is not measured
};

// Series beyond this many are left out (the earliest first), with a note on the page.
constexpr size_t kMaxSeries = 8;

// Everything one page shows: the series overlaid in every panel, in order.
struct Figure {
    std::vector<Series> series;
    AxisOptions axes;
};

// Plotting area of one panel in pixels. Lists longer than two points per pixel column are
// drawn decimated to at most four vertices and one marker per kind per column; the values
// themselves are never thinned out for the axis ranges.
constexpr int kPlotAreaWidth = 372;
constexpr int kPlotAreaHeight = 200;

// Parses "db" or "linear" into *scale. Returns false (and leaves *scale untouched) otherwise.
bool parse_magnitude_scale(const std::string &text, MagnitudeScale *scale);
// Index in figure.series of the series the page draws first (its figures and mask are the
// ones shown), or nothing when it draws none.
std::optional<size_t> first_drawn(const Figure &figure);
// The page title: for one series what its filter says (its message when nothing is known),
// for several the count and each one's title.
std::string figure_title(const Figure &figure);

// What one view's panel draws, in the units its axes show (as the panel's data-x-range and
// data-y-range attributes say): the view's assistance text, the low and high ends, and
// whether it is the magnitude's passband detail.
struct DrawnRanges {
    std::string view;
    ValueRange x, y;
    bool detail = false;
};
// The ranges of the page's view panels and the passband detail (not poles and zeros), in page
// order, as render_svg() draws them.
std::vector<DrawnRanges> drawn_ranges(const Figure &figure);

// Renders the whole page. Never fails: empty or non-finite lists give panels with notes.
std::string render_svg(const Figure &figure);

// Renders and writes the page to path. Returns false and sets *error (if not null) to a
// one-line reason when the file cannot be written; a partly written file may remain then.
bool write_svg(const std::string &path, const Figure &figure, std::string *error);

} // namespace respscope::plot
