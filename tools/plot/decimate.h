// Curve paths of response lists in a plot area: every point when there are few, else min/max
// decimation per pixel column; markers for non-finite values and for values beyond the axis.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ticks.h"

namespace respscope::plot {

// A plot area in page pixels.
struct PlotArea {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// Pixel column of list index i; must not decrease with i.
using XPixel = std::function<double(size_t)>;

struct Curve {
    std::string path;    // SVG path data ("M… L… l0 0"), empty when nothing is finite
    std::string markers; // <path class="nonfinite" data-kind="+inf|-inf|nan"> elements
    size_t vertices = 0;
};

// Pixel row of v on the y axis, clamped far outside the area (a clip path hides it).
double y_pixel(double v, const Axis &y_axis, const PlotArea &area);

// Draws values[first, end) (clamped to the list). Ranges of more than two points per pixel
// column are drawn as at most four vertices (first, lowest, highest, last) and one marker
// per non-finite kind per column; shorter ones point by point, a lone finite point as a dot.
Curve draw_curve(const std::vector<double> &values, size_t first, size_t end, const XPixel &x_pixel,
                 const Axis &y_axis, const PlotArea &area);

// Small triangles at the top and bottom edges, one per pixel column and side, where finite
// values of values[first, end) lie above or below the axis. *count (if not null) receives
// how many values lie outside.
std::string edge_marks(const std::vector<double> &values, size_t first, size_t end,
                       const XPixel &x_pixel, const Axis &y_axis, const PlotArea &area,
                       size_t *count);

} // namespace respscope::plot
