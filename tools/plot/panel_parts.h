// The parts every panel of a page is made of: the lists of one outlet as lines, the plot area,
// the frame (group, heading, grid, tick labels, axis labels, notes) and the frequency axis.
#pragma once

#include <string>
#include <vector>

#include "decimate.h"
#include "panels.h"
#include "scales.h"
#include "svg_plot.h"

namespace respscope::plot {

// The series' list of the outlet, or null.
const std::vector<double> *list_of(const Series &series, int outlet);

// A series' list in one panel, in the panel's units.
struct Line {
    std::vector<double> values;
    size_t colour;
    std::string label;
    const Series *series;
};

// The lines of the outlet's lists, in series order; in decibels (20 log10 |v|) when asked.
std::vector<Line> lines_of(const std::vector<Drawn> &drawn, int outlet, bool in_decibels);
Lists lists_of(const std::vector<Line> &lines);

PlotArea plot_area();

// The parts every panel has: group, clip path, heading, grid with tick labels, frame, axis
// labels and notes; the caller adds the drawing between begin_panel() and end_panel().
struct PanelText {
    std::string id, view, heading, x_label, y_label, attributes;
    std::vector<std::string> notes;
};

std::string begin_panel(const PanelText &text, int x, int y);
// The drawn ranges as the panel group's attributes: data-x-range="LOW,HIGH" and data-y-range.
std::string range_attributes(const Axis &x_axis, const Axis &y_axis);
std::string axes_and_labels(const PanelText &text, const Axis &x_axis, const Axis &y_axis,
                            const std::vector<double> &x_minor = {});
std::string end_panel(const PanelText &text);
// A series' colour as a short line from (x, y) to its right, for legends and headings.
std::string swatch(size_t colour, int x, int y);
// A line's curve as a path element (empty when nothing is drawn).
std::string curve_element(const Curve &curve, const Line &line);

// Frequency axis of a panel: index i of a list of n points sits at i/n (×π rad/sample) or
// at i/n · fs/2 Hz.
struct FrequencyAxis {
    Axis axis;
    double scale = 1; // axis units at i/n = 1
    std::string label;
    std::vector<double> minor; // unlabelled grid lines of a logarithmic axis
};

// The scale and label of the frequency axis; the axis itself is left to the caller.
FrequencyAxis frequency_units(const AxisOptions &axes);
// The whole band, linear or logarithmic (from the first bin of the longest line).
FrequencyAxis frequency_axis(const std::vector<Line> &lines, const AxisOptions &axes);
XPixel frequency_pixels(const FrequencyAxis &f, size_t n, const PlotArea &area);

// The pole-zero panel: every series' roots known from its filter, with their notes.
std::string pole_zero_panel(const std::vector<Drawn> &drawn, int x, int y);

// The figures of the first drawn series, or null: the page shows those of no other.
const SeriesFigures *first_figures(const std::vector<Drawn> &drawn);
// The first drawn series' mask in a magnitude panel with these axes (frequency in f's units,
// values in dB or linear): a <g class="mask"> a band, data-band="pass|stop",
// data-edges="LOW,HIGH" in f's units, data-level-db and data-level (in the panel's units),
// with its area shaded and its level drawn inside the plot area. *note gets the panel's note
// on it. Empty (and *note untouched) without a mask.
std::string mask_shading(const std::vector<Drawn> &drawn, const FrequencyAxis &f,
                         const Axis &y_axis, bool decibel, std::string *note);
// The figures panel of the first drawn series: <g class="panel figures" data-view="figures">
// with a <g class="figure" data-figure="NAME" data-value="JSON"> a row; empty without figures.
std::string figures_panel(const std::vector<Drawn> &drawn, int x, int y);

} // namespace respscope::plot
