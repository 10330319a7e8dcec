// SVG renderer for the six response lists of a respscope object: one self-contained page
// with a panel per connected outlet (magnitude, phase, phase delay, group delay, impulse, step).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace svgplot {

// How the magnitude panel shows outlet 0: 20·log10|H| (default) or the linear values as sent.
enum class MagnitudeScale { decibel, linear };

// Everything one page shows. Outlets are keyed by index 0..5 (0 magnitude, 1 phase,
// 2 phase delay, 3 group delay, 4 impulse response, 5 step response); an absent key is an
// outlet that was not connected and gets no panel. Keys outside 0..5 are ignored.
struct Figure {
    std::string title;  // the filter message; any bytes, escaped and made valid UTF-8 on output
    MagnitudeScale magnitude = MagnitudeScale::decibel;
    std::map<int, std::vector<double>> outlets;
};

// Width in pixels of the plotting area of one panel. Lists longer than two points per pixel
// column are drawn decimated to at most four vertices and one marker per kind per column;
// the values themselves are never thinned out for the axis ranges.
constexpr int kPlotAreaWidth = 510;

// Parses "db" or "linear" into *scale. Returns false (and leaves *scale untouched) otherwise.
bool parse_magnitude_scale(const std::string &text, MagnitudeScale *scale);

// Renders the whole page. Never fails: empty or non-finite lists give panels with notes.
std::string render_svg(const Figure &figure);

// Renders and writes the page to path. Returns false and sets *error (if not null) to a
// one-line reason when the file cannot be written; a partly written file may remain then.
bool write_svg(const std::string &path, const Figure &figure, std::string *error);

// Escapes text for XML character data and attribute values: &, <, >, " and ' become
// entities, invalid UTF-8 becomes U+FFFD and characters XML 1.0 forbids are dropped.
std::string xml_escape(const std::string &text);

}  // namespace svgplot
