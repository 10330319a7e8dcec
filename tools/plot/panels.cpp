// Panel drawing: axes chosen by scales.h, curves by decimate.h, ticks by ticks.h.
#include "panels.h"

#include <algorithm>
#include <cmath>

#include "decimate.h"
#include "pole_zero.h"
#include "scales.h"
#include "ticks.h"

namespace respscope::plot {
namespace {

constexpr size_t kLegendCharacters = 62; // what fits one legend line at its size
constexpr size_t kNoteCharacters = 84;   // one note line under the plot
constexpr double kDetailMargin = 0.05;   // of the passband's width, each side of it
// Pole-zero panel: the unit circle and every root with a margin, but at most this radius.
constexpr double kPoleZeroMinRadius = 1.15;
constexpr double kPoleZeroMaxRadius = 4.0;
constexpr double kCoincidentPixels = 3.0; // roots this close share one marker

enum class Range { magnitude, plain, delay, time };

struct View {
    const char *id;      // element id
    const char *view;    // the object's assistance text for the outlet: the data-view
    const char *heading; // panel title
    const char *y_label; // with unit
    Range range;
};

const View kViews[6] = {
    {"magnitude", "magnitude response", "Magnitude response", "", Range::magnitude},
    {"phase", "phase response", "Phase response", "phase (rad)", Range::plain},
    {"phase-delay", "phase delay", "Phase delay", "phase delay (samples)", Range::delay},
    {"group-delay", "group delay", "Group delay", "group delay (samples)", Range::delay},
    {"impulse", "impulse response", "Impulse response", "amplitude", Range::time},
    {"step", "step response", "Step response", "amplitude", Range::time},
};

const std::vector<double> *list_of(const Series &series, int outlet) {
    const auto it = series.outlets.find(outlet);
    return it == series.outlets.end() ? nullptr : &it->second;
}

std::vector<double> decibels(const std::vector<double> &values) {
    std::vector<double> out(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = 20.0 * std::log10(std::fabs(values[i]));
    return out; // 0 gives −inf
}

// A series' list in one panel, in the panel's units.
struct Line {
    std::vector<double> values;
    size_t colour;
    std::string label;
    const Series *series;
};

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

double tick_pixel_x(const Axis &axis, double t, const PlotArea &area) {
    return std::round(area.left + axis.fraction(t) * area.width) + 0.5;
}
double tick_pixel_y(const Axis &axis, double t, const PlotArea &area) {
    return std::round(area.bottom() - axis.fraction(t) * area.height) + 0.5;
}

// The parts every panel has: group, clip path, heading, grid with tick labels, frame, axis
// labels and notes; the caller adds the drawing between begin() and end().
struct PanelText {
    std::string id, view, heading, x_label, y_label, attributes;
    std::vector<std::string> notes;
};

std::string begin_panel(const PanelText &text, int x, int y) {
    std::string s = fmt("<g class=\"panel\" id=\"panel-%s\" data-view=\"%s\"%s "
                        "transform=\"translate(%d,%d)\">\n",
                        text.id.c_str(), text.view.c_str(), text.attributes.c_str(), x, y);
    s += fmt("<clipPath id=\"clip-%s\"><rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>"
             "</clipPath>\n",
             text.id.c_str(), kPlotLeft, kPlotTop, kPlotAreaWidth, kPlotAreaHeight);
    s += fmt("<text class=\"heading\" x=\"%d\" y=\"%d\">%s</text>\n", kPlotLeft, kPlotTop - 10,
             text.heading.c_str());
    return s;
}

std::string axes_and_labels(const PanelText &text, const Axis &x_axis, const Axis &y_axis,
                            const std::vector<double> &x_minor = {}) {
    const PlotArea area = plot_area();
    std::string grid, labels, frame;
    const std::vector<std::string> y_labels = tick_labels(y_axis), x_labels = tick_labels(x_axis);
    for (double t : x_minor)
        grid += "M" + coord(tick_pixel_x(x_axis, t, area)) + " " + coord(area.top) + "V" +
                coord(area.bottom());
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
            if (!lines.back().empty() && lines.back().size() + note.size() + 2 > kNoteCharacters)
                lines.emplace_back();
            lines.back() += (lines.back().empty() ? "" : "; ") + note;
        }
        s += fmt("<text class=\"note\" x=\"%d\" y=\"%d\">", 8, kPlotTop + kPlotAreaHeight + 50);
        for (size_t k = 0; k < lines.size() && k < 2; ++k)
            s += fmt("<tspan x=\"8\" dy=\"%d\">", k == 0 ? 0 : 13) +
                 escape_limited(lines[k], kNoteCharacters) + "</tspan>";
        s += "</text>\n";
    }
    return s + "</g>\n";
}

std::string curve_element(const Curve &curve, const Line &line) {
    if (curve.path.empty())
        return "";
    return fmt("<path class=\"curve s%zu\" data-label=\"", line.colour) + xml_escape(line.label) +
           "\" d=\"" + curve.path + "\"/>\n";
}

// Frequency axis of a panel: index i of a list of n points sits at i/n (×π rad/sample) or
// at i/n · fs/2 Hz.
struct FrequencyAxis {
    Axis axis;
    double scale = 1; // axis units at i/n = 1
    std::string label;
    std::vector<double> minor; // unlabelled grid lines of a logarithmic axis
};

FrequencyAxis frequency_axis(const std::vector<Line> &lines, const AxisOptions &axes) {
    FrequencyAxis f;
    f.scale = axes.sample_rate ? *axes.sample_rate / 2 : 1.0;
    f.label =
        axes.sample_rate ? "frequency (Hz)" : "normalised frequency (\u00d7\u03c0 rad/sample)";
    if (!axes.log_frequency) {
        f.axis = nice_axis(0, f.scale, true); // up to Nyquist, not to the next tick
        return f;
    }
    size_t longest = 2;
    for (const Line &l : lines)
        longest = std::max(longest, l.values.size());
    f.axis = log_axis(f.scale / static_cast<double>(longest), f.scale);
    f.label += ", logarithmic";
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
    const double scale = f.scale, points = static_cast<double>(std::max<size_t>(n, 1));
    const Axis axis = f.axis;
    return [axis, scale, points, area](size_t i) {
        return area.left + axis.fraction(static_cast<double>(i) / points * scale) * area.width;
    };
}

// Range of the finite values of lines over [first, end), or nothing.
bool finite_extent(const std::vector<Line> &lines, size_t first, size_t end, double *lo,
                   double *hi) {
    constexpr double kLimit = 1e300; // differences of the range stay finite
    *lo = INFINITY;
    *hi = -INFINITY;
    for (const Line &l : lines)
        for (size_t i = first; i < std::min(end, l.values.size()); ++i) {
            const double v = l.values[i];
            if (!std::isfinite(v))
                continue;
            *lo = std::min(*lo, std::clamp(v, -kLimit, kLimit));
            *hi = std::max(*hi, std::clamp(v, -kLimit, kLimit));
        }
    return *lo <= *hi;
}

std::string points_note(const std::vector<Line> &lines) {
    size_t n = 0, nonfinite = 0;
    bool same = true;
    for (const Line &l : lines) {
        same = same && (n == 0 || l.values.size() == n);
        n = std::max(n, l.values.size());
        for (double v : l.values)
            nonfinite += std::isfinite(v) ? 0 : 1;
    }
    std::string note = fmt(same ? "%zu points" : "up to %zu points", n);
    if (nonfinite > 0)
        note += fmt(", %zu non-finite (red: \u25b2 +inf, \u25bc \u2212inf, \u00d7 NaN)", nonfinite);
    return note;
}

// The x axis of an outlet's panel and the index range each list draws.
struct XSetup {
    bool time = false;
    FrequencyAxis f;
    Axis axis;
    size_t first = 0, end = 0;
    double time_scale = 1;
};

XSetup x_setup(const View &view, const std::vector<Drawn> &drawn, const std::vector<Line> &lines,
               const AxisOptions &axes, size_t longest, PanelText &text) {
    XSetup x;
    x.time = view.range == Range::time;
    x.end = longest;
    if (x.time) {
        // Both time panels show the same span: the later settling of the two.
        std::vector<Line> both = lines_of(drawn, 4, false), step = lines_of(drawn, 5, false);
        both.insert(both.end(), step.begin(), step.end());
        size_t span =
            axes.time_span ? static_cast<size_t>(*axes.time_span) : settled_span(lists_of(both));
        span = std::max<size_t>(span, 2);
        x.time_scale = axes.sample_rate ? 1.0 / *axes.sample_rate : 1.0;
        x.axis = nice_axis(0, static_cast<double>(span - 1) * x.time_scale, true);
        x.end = span + 1; // one sample beyond: the curve runs to the edge
        if (span < longest)
            text.notes.push_back(fmt("%s: samples 0\u2026%zu of %zu",
                                     axes.time_span ? "--time-span" : "settled", span - 1,
                                     longest));
        text.x_label = axes.sample_rate ? "time (s)" : "time (samples)";
    } else {
        x.f = frequency_axis(lines, axes);
        x.axis = x.f.axis;
        x.first = axes.log_frequency ? 1 : 0; // frequency 0 has no place on a logarithmic axis
        text.x_label = x.f.label;
    }
    return x;
}

// The y axis of an outlet's panel: the data's extent, the dB range or the robust delay range;
// *marks says whether values beyond it are marked at the edge.
Axis y_setup(const View &view, bool decibel, const std::vector<Line> &lines,
             const AxisOptions &axes, const XSetup &x, PanelText &text, bool *marks) {
    double lo = 0, hi = 0;
    const bool any = finite_extent(lines, x.first, x.end, &lo, &hi);
    Axis y_axis = any ? nice_axis(lo, hi) : nice_axis(-1, 1);
    *marks = false;
    if (view.range == Range::magnitude && decibel) {
        const DecibelRange db = decibel_range(lists_of(lines));
        if (axes.db_range) {
            y_axis = nice_axis(axes.db_range->low, axes.db_range->high, true);
            text.notes.push_back("--db-range");
        } else if (db.found) {
            y_axis = nice_axis(db.lo, db.hi);
            if (db.capped)
                text.notes.push_back(fmt("floor %.0f dB below the peak", kDecibelMaxSpan));
        }
        size_t below = 0;
        for (const Line &l : lines)
            for (double v : l.values)
                below += std::isfinite(v) && v < y_axis.lo ? 1 : 0;
        if (below > 0)
            text.notes.push_back(
                fmt("axis floor %s dB: %zu below",
                    tick_label(y_axis.lo, y_axis.step, std::fabs(y_axis.lo)).c_str(), below));
    } else if (view.range == Range::delay) {
        *marks = true;
        if (axes.delay_range) {
            y_axis = nice_axis(axes.delay_range->low, axes.delay_range->high, true);
            text.notes.push_back("--delay-range");
        } else {
            Lists magnitudes;
            for (const Line &l : lines)
                magnitudes.push_back(list_of(*l.series, 0));
            const RobustRange r = robust_range(lists_of(lines), magnitudes);
            if (r.found)
                y_axis = nice_axis(r.lo, r.hi);
        }
    }
    return y_axis;
}

std::string outlet_panel(int outlet, const std::vector<Drawn> &drawn, const AxisOptions &axes,
                         int x, int y) {
    const View &view = kViews[outlet];
    const bool decibel = outlet == 0 && axes.magnitude == MagnitudeScale::decibel;
    const std::vector<Line> lines = lines_of(drawn, outlet, decibel);
    const PlotArea area = plot_area();
    PanelText text;
    text.id = view.id;
    text.view = view.view;
    text.heading = view.heading;
    text.y_label = outlet == 0 ? (decibel ? "magnitude (dB)" : "magnitude (linear)") : view.y_label;
    size_t longest = 0;
    for (const Line &l : lines)
        longest = std::max(longest, l.values.size());
    text.attributes = fmt(" data-outlet=\"%d\" data-points=\"%zu\"", outlet, longest);
    text.notes.push_back(points_note(lines));

    const XSetup xs = x_setup(view, drawn, lines, axes, longest, text);
    const bool time = xs.time;
    const FrequencyAxis &f = xs.f;
    const Axis &x_axis = xs.axis;
    const size_t first = xs.first, end = xs.end;
    const double time_scale = xs.time_scale;
    bool marks = false;
    const Axis y_axis = y_setup(view, decibel, lines, axes, xs, text, &marks);

    std::string s = begin_panel(text, x, y);
    std::string drawing, markers;
    size_t outside = 0;
    for (const Line &l : lines) {
        const XPixel px = time ? XPixel([&x_axis, time_scale, &area](size_t i) {
            return area.left + x_axis.fraction(static_cast<double>(i) * time_scale) * area.width;
        })
                               : frequency_pixels(f, l.values.size(), area);
        const Curve curve = draw_curve(l.values, first, end, px, y_axis, area);
        drawing += curve_element(curve, l);
        markers += curve.markers;
        if (marks) {
            size_t count = 0;
            markers += edge_marks(l.values, first, std::min(end, l.values.size()), px, y_axis, area,
                                  &count);
            outside += count;
        }
    }
    if (outside > 0)
        text.notes.push_back(fmt("%zu values beyond the axis, marked at its edge", outside));
    s += axes_and_labels(text, x_axis, y_axis, time ? std::vector<double>{} : f.minor);
    s += fmt("<g clip-path=\"url(#clip-%s)\">\n", view.id) + drawing + "</g>\n" + markers;
    return s + end_panel(text);
}

std::string passband_panel(const std::vector<Drawn> &drawn, const AxisOptions &axes, int x, int y) {
    const std::vector<Line> db_lines = lines_of(drawn, 0, true);
    const Passband band = find_passband(lists_of(db_lines));
    const bool decibel = axes.magnitude == MagnitudeScale::decibel;
    const std::vector<Line> lines = decibel ? db_lines : lines_of(drawn, 0, false);
    const PlotArea area = plot_area();
    PanelText text;
    text.id = "passband";
    text.view = "magnitude response";
    text.heading = "Passband detail";
    text.y_label = decibel ? "magnitude (dB)" : "magnitude (linear)";

    size_t longest = 1;
    for (const Line &l : db_lines)
        longest = std::max(longest, l.values.size());
    text.attributes =
        fmt(" data-outlet=\"0\" data-detail=\"passband\" data-points=\"%zu\"", longest);
    // X: the passband's extent with a margin, within the band.
    FrequencyAxis f;
    f.scale = axes.sample_rate ? *axes.sample_rate / 2 : 1.0;
    f.label =
        axes.sample_rate ? "frequency (Hz)" : "normalised frequency (\u00d7\u03c0 rad/sample)";
    const double n = static_cast<double>(longest);
    const double width = (static_cast<double>(band.last) - static_cast<double>(band.first) + 1) / n;
    const double x_lo = std::max(0.0, static_cast<double>(band.first) / n - kDetailMargin * width);
    const double x_hi = std::min(1.0, static_cast<double>(band.last) / n + kDetailMargin * width);
    f.axis = nice_axis(x_lo * f.scale, x_hi * f.scale, true);
    text.x_label = f.label;
    // Y: kPassbandDepth below the lowest peak up to the highest.
    Axis y_axis;
    if (decibel) {
        y_axis = nice_axis(band.peak_lo - kPassbandDepth, band.peak_hi);
    } else {
        double peak_lo = INFINITY, peak_hi = 0;
        for (const Line &l : lines) {
            double peak = 0;
            for (double v : l.values)
                if (std::isfinite(v))
                    peak = std::max(peak, std::fabs(v));
            peak_lo = std::min(peak_lo, peak);
            peak_hi = std::max(peak_hi, peak);
        }
        y_axis = nice_axis(peak_lo * std::pow(10.0, -kPassbandDepth / 20), peak_hi);
    }
    text.notes.push_back(fmt("within %.0f dB of the peak", kPassbandDepth));
    std::string s = begin_panel(text, x, y), drawing, markers;
    for (const Line &l : lines) {
        const size_t points = l.values.size();
        const size_t first = static_cast<size_t>(std::floor(x_lo * static_cast<double>(points)));
        const size_t end = static_cast<size_t>(std::ceil(x_hi * static_cast<double>(points))) + 2;
        const XPixel px = frequency_pixels(f, points, area);
        const Curve curve = draw_curve(l.values, first, end, px, y_axis, area);
        drawing += curve_element(curve, l);
        markers += curve.markers;
    }
    s += axes_and_labels(text, f.axis, y_axis);
    s += "<g clip-path=\"url(#clip-passband)\">\n" + drawing + "</g>\n" + markers;
    return s + end_panel(text);
}

std::string pole_zero_panel(const std::vector<Drawn> &drawn, int x, int y) {
    struct Known {
        Roots roots;
        size_t colour;
        std::string label;
    };
    std::vector<Known> known;
    std::vector<std::string> notes;
    double radius = kPoleZeroMinRadius;
    for (const Drawn &d : drawn) {
        if (!d.series->filter)
            continue;
        Roots roots = filter_roots(*d.series->filter);
        if (!roots.note.empty())
            notes.push_back(roots.note);
        if (!roots.known)
            continue;
        for (const std::vector<Complex> *set : {&roots.zeros, &roots.poles})
            for (const Complex &r : *set)
                if (std::isfinite(std::abs(r)))
                    radius = std::max(radius, 1.08 * std::abs(r));
        known.push_back(Known{std::move(roots), d.colour, d.series->label});
    }
    radius = std::min(radius, kPoleZeroMaxRadius);
    const PlotArea area = plot_area();
    const double aspect = area.width / area.height;
    const Axis re_axis = nice_axis(-radius * aspect, radius * aspect, true);
    const Axis im_axis = nice_axis(-radius, radius, true);
    const double per_unit = area.height / (2 * radius);

    PanelText text;
    text.id = "pole-zero";
    text.view = "poles and zeros";
    text.heading = "Poles and zeros";
    text.x_label = "real part";
    text.y_label = "imaginary part";
    size_t beyond = 0, zeros = 0, poles = 0;
    std::string sources;
    for (const Known &k : known) {
        zeros += k.roots.zeros.size();
        poles += k.roots.poles.size();
        if (sources.find(k.roots.source) == std::string::npos)
            sources += (sources.empty() ? "" : ", ") + k.roots.source;
    }
    text.attributes = fmt(" data-zeros=\"%zu\" data-poles=\"%zu\"", zeros, poles);
    text.notes.push_back(
        fmt("\u00d7 %zu poles, \u25cb %zu zeros, from %s", poles, zeros, sources.c_str()));
    const double cx = area.left + area.width / 2, cy = area.top + area.height / 2;
    std::string drawing = "<circle class=\"unit-circle\" cx=\"" + coord(cx) + "\" cy=\"" +
                          coord(cy) + "\" r=\"" + coord(per_unit) + "\"/>\n";
    drawing += "<path class=\"grid axis0\" d=\"M" + coord(area.left) + " " + coord(cy) + "H" +
               coord(area.right()) + "M" + coord(cx) + " " + coord(area.top) + "V" +
               coord(area.bottom()) + "\"/>\n";
    for (const Known &k : known) {
        std::string marks;
        for (int pole = 0; pole < 2; ++pole) {
            const std::vector<Complex> &set = pole ? k.roots.poles : k.roots.zeros;
            for (const Coincident &c : coincident(set, kCoincidentPixels / per_unit)) {
                if (std::abs(c.at.real()) > re_axis.hi || std::abs(c.at.imag()) > im_axis.hi) {
                    beyond += static_cast<size_t>(c.multiplicity);
                    continue;
                }
                const double px = cx + c.at.real() * per_unit, py = cy - c.at.imag() * per_unit;
                if (pole)
                    marks += "<path class=\"pole\" d=\"M" + coord(px - 4) + " " + coord(py - 4) +
                             "l8 8m0 -8l-8 8\"/>\n";
                else
                    marks += "<circle class=\"zero\" cx=\"" + coord(px) + "\" cy=\"" + coord(py) +
                             "\" r=\"4\"/>\n";
                if (c.multiplicity > 1)
                    marks += fmt("<text class=\"multiplicity\" x=\"%.1f\" y=\"%.1f\">%d</text>\n",
                                 px + 5, py - 5, c.multiplicity);
            }
        }
        drawing += fmt("<g class=\"roots s%zu\" data-label=\"", k.colour) + xml_escape(k.label) +
                   "\">\n" + marks + "</g>\n";
    }
    if (beyond > 0)
        text.notes.push_back(fmt("%zu beyond |z| = %.0f not shown", beyond, radius));
    for (const std::string &note : notes)
        text.notes.push_back(note);
    std::string s = begin_panel(text, x, y);
    s += axes_and_labels(text, re_axis, im_axis);
    s += "<g clip-path=\"url(#clip-pole-zero)\">\n" + drawing + "</g>\n";
    return s + end_panel(text);
}

} // namespace

std::string series_title(const Series &series) {
    const std::string described = series.filter ? describe(*series.filter) : "";
    return described.empty() ? series.label : described;
}

std::vector<PanelSpec> page_panels(const std::vector<Drawn> &drawn, const AxisOptions &axes) {
    bool present[6] = {};
    bool roots = false;
    for (const Drawn &d : drawn) {
        for (int outlet = 0; outlet < 6; ++outlet)
            present[outlet] |= list_of(*d.series, outlet) != nullptr;
        if (d.series->filter) {
            const FilterInfo &f = *d.series->filter;
            roots |= f.has_zpk || f.has_sections || f.has_coefficients || f.from_list;
        }
    }
    std::vector<PanelSpec> panels;
    if (present[0]) {
        panels.push_back(PanelSpec{PanelKind::outlet, 0});
        const std::vector<Line> db = lines_of(drawn, 0, true);
        (void)axes;
        if (find_passband(lists_of(db)).found)
            panels.push_back(PanelSpec{PanelKind::passband, 0});
    }
    if (roots)
        panels.push_back(PanelSpec{PanelKind::pole_zero, -1});
    for (int outlet = 1; outlet < 6; ++outlet)
        if (present[outlet])
            panels.push_back(PanelSpec{PanelKind::outlet, outlet});
    return panels;
}

std::string render_panel(const PanelSpec &panel, const std::vector<Drawn> &drawn,
                         const AxisOptions &axes, int x, int y) {
    switch (panel.kind) {
    case PanelKind::outlet:
        return outlet_panel(panel.outlet, drawn, axes, x, y);
    case PanelKind::passband:
        return passband_panel(drawn, axes, x, y);
    case PanelKind::pole_zero:
        return pole_zero_panel(drawn, x, y);
    }
    return "";
}

std::string render_legend(const std::vector<Drawn> &drawn, size_t left_out, int x, int y) {
    std::string s = fmt("<g class=\"legend\" transform=\"translate(%d,%d)\">\n", x, y);
    s +=
        fmt("<text class=\"heading\" x=\"%d\" y=\"%d\">Filters</text>\n", kPlotLeft, kPlotTop - 10);
    int line_y = kPlotTop + 8;
    for (const Drawn &d : drawn) {
        s += fmt("<path class=\"curve s%zu\" d=\"M%d %dh22\"/>\n", d.colour, kPlotLeft - 30,
                 line_y - 4);
        s +=
            fmt("<text class=\"legend-entry\" x=\"%d\" y=\"%d\" data-label=\"", kPlotLeft, line_y) +
            xml_escape(d.series->label) + "\">" +
            escape_limited(d.series->label, kLegendCharacters) + "</text>\n";
        const std::string title = series_title(*d.series);
        if (title != d.series->label)
            s += fmt("<text class=\"note\" x=\"%d\" y=\"%d\">", kPlotLeft, line_y + 13) +
                 escape_limited(title, kLegendCharacters + 4) + "</text>\n";
        line_y += 30;
    }
    if (left_out > 0)
        s += fmt("<text class=\"note\" x=\"%d\" y=\"%d\">%zu earlier filter%s not drawn: at most "
                 "%zu series, the last ones</text>\n",
                 kPlotLeft - 30, line_y, left_out, left_out == 1 ? "" : "s", kMaxSeries);
    return s + "</g>\n";
}

} // namespace respscope::plot
