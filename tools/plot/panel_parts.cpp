// The parts every panel is made of: lines, frame, axes and labels.
#include "panel_parts.h"

#include <algorithm>
#include <cmath>

namespace respscope::plot {
namespace {

constexpr size_t kNoteCharacters = 84; // one note line under the plot

// The sign is dropped: 0.1 and -0.1 both give -20 dB. Infinities and NaN pass through as
// non-finite values, which draw_curve turns into markers instead of vertices.
std::vector<double> decibels(const std::vector<double> &values) {
    std::vector<double> out(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = 20.0 * std::log10(std::fabs(values[i]));
    return out; // 0 gives −inf
}

double tick_pixel_x(const Axis &axis, double t, const PlotArea &area) {
    return std::round(area.left + axis.fraction(t) * area.width) + 0.5;
}
// Subtracted from the bottom because page rows grow downwards while axis values grow upwards.
double tick_pixel_y(const Axis &axis, double t, const PlotArea &area) {
    return std::round(area.bottom() - axis.fraction(t) * area.height) + 0.5;
}

} // namespace

// Null means the series has no list for this outlet, which differs from a list that is empty. The
// pointer stays valid only while the series keeps that entry.
const std::vector<double> *list_of(const Series &series, int outlet) {
    const auto it = series.outlets.find(outlet);
    return it == series.outlets.end() ? nullptr : &it->second;
}

// Each line owns a copy of its values, so converting to decibels leaves the series untouched.
// Series without the outlet are skipped but the others keep their colour: if only the first and
// third have it, the lines have colours 0 and 2, as in the other panels.
std::vector<Line> lines_of(const std::vector<Drawn> &drawn, int outlet, bool in_decibels) {
    std::vector<Line> lines;
    for (const Drawn &d : drawn) {
        const std::vector<double> *list = list_of(*d.series, outlet);
        if (!list)
            continue;
        lines.push_back(
            Line{in_decibels ? decibels(*list) : *list, d.colour, d.series->label, d.series});
    }
    return lines;
}

// Holds pointers to the values inside the given lines, so that vector must outlive the result and
// must not grow or be reordered while it is used.
Lists lists_of(const std::vector<Line> &lines) {
    Lists lists;
    for (const Line &l : lines)
        lists.push_back(&l.values);
    return lists;
}

PlotArea plot_area() {
    return PlotArea{static_cast<double>(kPlotLeft), static_cast<double>(kPlotTop),
                    static_cast<double>(kPlotAreaWidth), static_cast<double>(kPlotAreaHeight)};
}

// Opens a group that end_panel closes; whatever is written between the two calls is placed
// relative to the panel's corner. The text fields go in as they stand, so they must already be
// valid XML, and the attributes need a leading space, as range_attributes gives them.
std::string begin_panel(const PanelText &text, int x, int y) {
    std::string s = fmt("<g class=\"panel\" id=\"panel-%s\" data-view=\"%s\"%s "
                        "transform=\"translate(%d,%d)\">\n",
                        text.id.c_str(), text.view.c_str(), text.attributes.c_str(), x, y);
    // The clip rectangle equals plot_area(). Its id is built from the panel's id, which therefore
    // has to be unique on the page.
    s += fmt("<clipPath id=\"clip-%s\"><rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>"
             "</clipPath>\n",
             text.id.c_str(), kPlotLeft, kPlotTop, kPlotAreaWidth, kPlotAreaHeight);
    s += fmt("<text class=\"heading\" x=\"%d\" y=\"%d\">%s</text>\n", kPlotLeft, kPlotTop - 10,
             text.heading.c_str());
    return s;
}

std::string range_attributes(const Axis &x_axis, const Axis &y_axis) {
    return " data-x-range=\"" + exact_number(x_axis.lo) + "," + exact_number(x_axis.hi) +
           "\" data-y-range=\"" + exact_number(y_axis.lo) + "," + exact_number(y_axis.hi) + "\"";
}

// The grid is collected in one path and the frame with its tick strokes in another. The grid is
// written first so that the frame lies over it.
std::string axes_and_labels(const PanelText &text, const Axis &x_axis, const Axis &y_axis,
                            const std::vector<double> &x_minor) {
    const PlotArea area = plot_area();
    std::string grid, labels, frame;
    const std::vector<std::string> y_labels = tick_labels(y_axis), x_labels = tick_labels(x_axis);
    // Minor lines join the grid only; they get neither a label nor a tick stroke.
    for (double t : x_minor)
        grid += "M" + coord(tick_pixel_x(x_axis, t, area)) + " " + coord(area.top) + "V" +
                coord(area.bottom());
    // The labels are looked up by tick index, so tick_labels must return one string per tick.
    for (size_t k = 0; k < y_axis.ticks.size(); ++k) {
        const double y = tick_pixel_y(y_axis, y_axis.ticks[k], area);
        grid += fmt("M%d %.1fH%d", kPlotLeft, y, kPlotLeft + kPlotAreaWidth);
        labels += "<text class=\"tick\" x=\"" + coord(area.left - 7) + "\" y=\"" + coord(y + 3.5) +
                  "\" text-anchor=\"end\">" + y_labels[k] + "</text>\n";
        frame += fmt("M%d %.1fh5", kPlotLeft - 5, y);
    }
    for (size_t k = 0; k < x_axis.ticks.size(); ++k) {
        const double x = tick_pixel_x(x_axis, x_axis.ticks[k], area);
        grid += "M" + coord(x) + " " + coord(area.top) + "V" + coord(area.bottom());
        labels += "<text class=\"tick\" x=\"" + coord(x) + "\" y=\"" + coord(area.bottom() + 15) +
                  "\" text-anchor=\"middle\">" + x_labels[k] + "</text>\n";
        frame += "M" + coord(x) + " " + coord(area.bottom()) + "v5";
    }
    std::string s = "<path class=\"grid\" d=\"" + grid + "\"/>\n" + labels;
    s += fmt("<path class=\"frame\" d=\"M%d.5 %d.5H%d.5V%d.5H%d.5Z", kPlotLeft, kPlotTop,
             kPlotLeft + kPlotAreaWidth, kPlotTop + kPlotAreaHeight, kPlotLeft) +
         frame + "\"/>\n";
    s += fmt("<text class=\"label\" x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%s</text>\n",
             area.left + area.width / 2, area.bottom() + 32, text.x_label.c_str());
    s += fmt("<text class=\"label\" transform=\"translate(14,%.1f) rotate(-90)\" "
             "text-anchor=\"middle\">%s</text>\n",
             area.top + area.height / 2, text.y_label.c_str());
    return s;
}

std::string end_panel(const PanelText &text) {
    std::string s;
    if (!text.notes.empty()) {
        // Notes under the axis label, on as many lines as needed (two fit).
        std::vector<std::string> lines(1);
        for (const std::string &note : text.notes) {
            // The 2 counts the "; " between notes: after 50 characters a note of 32 still fits
            // (84) and one of 33 starts a new line. A single note over the limit has a line to
            // itself and is shortened below.
            if (!lines.back().empty() && lines.back().size() + note.size() + 2 > kNoteCharacters)
                lines.emplace_back();
            lines.back() += (lines.back().empty() ? "" : "; ") + note;
        }
        s += fmt("<text class=\"note\" x=\"%d\" y=\"%d\">", 8, kPlotTop + kPlotAreaHeight + 50);
        // Lines from the third on are dropped, so the notes that matter most belong first.
        for (size_t k = 0; k < lines.size() && k < 2; ++k)
            s += fmt("<tspan x=\"8\" dy=\"%d\">", k == 0 ? 0 : 13) +
                 escape_limited(lines[k], kNoteCharacters) + "</tspan>";
        s += "</text>\n";
    }
    return s + "</g>\n";
}

std::string swatch(size_t colour, int x, int y) {
    return fmt("<path class=\"curve s%zu\" d=\"M%d %dh22\"/>\n", colour, x, y);
}

// Nothing is written for a curve without a finite value. The markers are not part of this element,
// so the caller has to add curve.markers itself.
std::string curve_element(const Curve &curve, const Line &line) {
    if (curve.path.empty())
        return "";
    return fmt("<path class=\"curve s%zu\" data-label=\"", line.colour) + xml_escape(line.label) +
           "\" d=\"" + curve.path + "\"/>\n";
}

// The scale is the frequency at the upper end of the spectrum: 24000 for a sample rate of 48000
// Hz, or 1 (π rad/sample) without a rate. The axis itself is not set here; frequency_axis does
// that.
FrequencyAxis frequency_units(const AxisOptions &axes) {
    FrequencyAxis f;
    f.scale = axes.sample_rate ? *axes.sample_rate / 2 : 1.0;
    f.label =
        axes.sample_rate ? "frequency (Hz)" : "normalised frequency (\u00d7\u03c0 rad/sample)";
    return f;
}

FrequencyAxis frequency_axis(const std::vector<Line> &lines, const AxisOptions &axes) {
    FrequencyAxis f = frequency_units(axes);
    if (!axes.log_frequency) {
        f.axis = nice_axis(0, f.scale, true); // up to Nyquist, not to the next tick
        return f;
    }
    // A logarithmic axis cannot begin at 0, so it begins near the first non-zero frequency of the
    // longest list: with lists of 512 and 100 points and scale 1, at 1/512. Starting from 2 keeps
    // the lower end below the upper one when the lists are empty or have one point.
    size_t longest = 2;
    for (const Line &l : lines)
        longest = std::max(longest, l.values.size());
    f.axis = log_axis(f.scale / static_cast<double>(longest), f.scale);
    f.label += ", logarithmic";
    // Lines at 2 to 9 times each power of ten, strictly inside the axis. From 0.001 to 1 they are
    // 0.002 to 0.009, 0.02 to 0.09 and 0.2 to 0.9. The loop ends after the first power of ten
    // above the axis.
    for (int e = static_cast<int>(std::floor(std::log10(f.axis.lo))); e <= 0 + 12; ++e) {
        for (int m = 2; m <= 9; ++m) {
            const double t = m * std::pow(10.0, e);
            if (t > f.axis.lo && t < f.axis.hi)
                f.minor.push_back(t);
        }
        if (std::pow(10.0, e) > f.axis.hi)
            break;
    }
    return f;
}

XPixel frequency_pixels(const FrequencyAxis &f, size_t n, const PlotArea &area) {
    // Point i of n lies at i / n of the scale, so a list of 512 points has its middle at index 256
    // and stops one step short of the upper end. At least 1 is used as divisor so that an empty
    // list does not divide by zero.
    const double scale = f.scale, points = static_cast<double>(std::max<size_t>(n, 1));
    const Axis axis = f.axis;
    // Captured by value, so the function stays usable after f and area are gone.
    return [axis, scale, points, area](size_t i) {
        return area.left + axis.fraction(static_cast<double>(i) / points * scale) * area.width;
    };
}

} // namespace respscope::plot
