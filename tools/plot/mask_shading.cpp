// The first filter's mask in the magnitude panels: over each passband the area below -gpass,
// over each stopband the area above -gstop, shaded beneath the curves.
#include <algorithm>
#include <cmath>

#include "panel_parts.h"

namespace respscope::plot {
namespace {

// One band's shaded area from value `from` to value `to` on the y axis, marked with the band,
// its edges in the axis' frequency units and the level in dB and in the panel's units.
std::string band_area(bool pass, const measure::Band &edges, double level_db, double level,
                      double from, double to, const FrequencyAxis &f, const Axis &y_axis) {
    const PlotArea area = plot_area();
    const double low = edges.low * f.scale, high = edges.high * f.scale;
    const auto x_of = [&](double v) {
        return area.left + std::clamp(f.axis.fraction(v), 0.0, 1.0) * area.width;
    };
    const auto y_of = [&](double v) {
        return area.bottom() - std::clamp(y_axis.fraction(v), 0.0, 1.0) * area.height;
    };
    const double x0 = x_of(low), x1 = x_of(high), y0 = y_of(std::max(from, to)),
                 y1 = y_of(std::min(from, to)), level_y = y_of(level);
    std::string s = std::string("<g class=\"mask\" data-band=\"") + (pass ? "pass" : "stop") +
                    "\" data-edges=\"" + exact_number(low) + "," + exact_number(high) +
                    "\" data-level-db=\"" + exact_number(level_db) + "\" data-level=\"" +
                    exact_number(level) + "\">";
    s += fmt("<title>%sband from %g to %g: the magnitude must not %s %g dB</title>",
             pass ? "pass" : "stop", low, high, pass ? "fall below" : "rise above", level_db);
    if (x1 > x0 && y1 > y0)
        s += "<rect class=\"mask-area\" x=\"" + coord(x0) + "\" y=\"" + coord(y0) + "\" width=\"" +
             coord(x1 - x0) + "\" height=\"" + coord(y1 - y0) + "\"/>";
    const double fraction = y_axis.fraction(level);
    if (x1 > x0 && fraction >= 0 && fraction <= 1)
        s += "<path class=\"mask-level\" d=\"M" + coord(x0) + " " + coord(level_y) + "H" +
             coord(x1) + "\"/>";
    return s + "</g>\n";
}

} // namespace

const SeriesFigures *first_figures(const std::vector<Drawn> &drawn) {
    return !drawn.empty() && drawn[0].series->figures ? &*drawn[0].series->figures : nullptr;
}

std::string mask_shading(const std::vector<Drawn> &drawn, const FrequencyAxis &f,
                         const Axis &y_axis, bool decibel, std::string *note) {
    const SeriesFigures *figures = first_figures(drawn);
    if (!figures || !figures->mask)
        return "";
    const measure::Mask &mask = *figures->mask;
    const measure::MaskBands bands = measure::mask_bands(mask);
    // The level in the panel's units: dB, or the linear magnitude of that many dB.
    const auto level_of = [decibel](double db) { return decibel ? db : std::pow(10.0, db / 20); };
    const double pass_level = level_of(-mask.gpass_db), stop_level = level_of(-mask.gstop_db);
    std::string s;
    for (const measure::Band &b : bands.pass)
        s += band_area(true, b, -mask.gpass_db, pass_level, y_axis.lo, pass_level, f, y_axis);
    for (const measure::Band &b : bands.stop)
        s += band_area(false, b, -mask.gstop_db, stop_level, stop_level, y_axis.hi, f, y_axis);
    *note = figures->mask_from_option ? "shaded: the mask of --mask"
            : drawn.size() > 1        ? "shaded: the first filter's requirements"
                                      : "shaded: the requirements";
    return s;
}

} // namespace respscope::plot
