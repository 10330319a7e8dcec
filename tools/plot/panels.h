// The panels of a page: the outlet views, the passband detail, poles and zeros, and the
// legend, each an SVG group placed at a given offset.
#pragma once

#include <string>
#include <vector>

#include "svg_plot.h"

namespace respscope::plot {

// Panel cell geometry in CSS pixels; the plot area sits inside at (kPlotLeft, kPlotTop).
constexpr int kPanelWidth = 460;
constexpr int kPanelHeight = 300;
constexpr int kPlotLeft = 74; // room for tick labels and the y label
constexpr int kPlotTop = 30;  // room for the panel heading
static_assert(kPlotLeft + kPlotAreaWidth < kPanelWidth, "plot area must fit its panel");
static_assert(kPlotTop + kPlotAreaHeight + 66 <= kPanelHeight, "ticks, label and notes fit");

// Series colours, in series order.
constexpr const char *kSeriesColours[kMaxSeries] = {"#1f5fbf", "#d9730d", "#2a9d4a", "#a03ab8",
                                                    "#8c564b", "#e0449a", "#6b6b6b", "#17a2b8"};

// The series a page draws, with their colour index.
struct Drawn {
    const Series *series;
    size_t colour;
};

// Panels of the page, in page order.
enum class PanelKind { outlet, passband, pole_zero, figures };
struct PanelSpec {
    PanelKind kind;
    int outlet; // for PanelKind::outlet
};

// The panels this page has: each outlet that some series sent, the passband detail after the
// magnitude when a decibel-scale response has a passband, poles and zeros when some series'
// roots are known, the figures when the first series has them, in the order magnitude,
// detail, poles and zeros, the other views in outlet order, then the figures.
std::vector<PanelSpec> page_panels(const std::vector<Drawn> &drawn, const AxisOptions &axes);

// The ranges the outlet panels among these draw, in their order.
std::vector<DrawnRanges> view_ranges(const std::vector<PanelSpec> &panels,
                                     const std::vector<Drawn> &drawn, const AxisOptions &axes);

// One panel as a <g class="panel"> translated to (x, y).
std::string render_panel(const PanelSpec &panel, const std::vector<Drawn> &drawn,
                         const AxisOptions &axes, int x, int y);

// The legend cell: each series' colour, message and title; a note for left-out series.
std::string render_legend(const std::vector<Drawn> &drawn, size_t left_out, int x, int y);

// The legend as a strip under the page's header, for a page whose cells are all taken: two
// lines of kStripEntries entries (colour, message, title as far as it fits); the note for
// left-out series at the right end of the header's units line, at `units_y`.
constexpr int kStripHeight = 36;
constexpr size_t kStripEntries = kMaxSeries / 2;
std::string render_legend_strip(const std::vector<Drawn> &drawn, size_t left_out, int width, int y,
                                int units_y);

// What one series' title is: its filter's description, or its message.
std::string series_title(const Series &series);

} // namespace respscope::plot
