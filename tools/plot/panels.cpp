// Panel drawing: the outlet panels as the views table describes them, the passband detail,
// the page's panel order and the legend; axes chosen by scales.h, curves by decimate.h.
#include "panels.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "panel_parts.h"
#include "respscope/views.h"

namespace respscope::plot {
namespace {

constexpr size_t kLegendCharacters = 62; // what fits one legend line at its size
constexpr double kDetailMargin = 0.05;   // of the passband's width, each side of it
// Serves both as an index into kViews and as the outlet number given to list_of() and lines_of(),
// so the two numberings have to stay the same.
constexpr int kMagnitudeOutlet = outlet_of(ViewId::magnitude);

// The panel title: the view's name with a capital.
std::string heading_of(const ViewInfo &view) {
    std::string heading = view.text;
    // An empty name has no first character to change. The cast to unsigned char matters because
    // toupper() is undefined for negative values, which a plain char can hold.
    if (!heading.empty())
        heading[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(heading[0])));
    return heading;
}

// The value axis' label with its unit; the magnitude's unit is its scale's.
std::string y_label_of(const ViewInfo &view, bool decibel) {
    // For a magnitude the table's own unit is ignored, because the same list is shown either in
    // decibels or linearly depending on the options.
    const std::string unit =
        view.quantity == ViewQuantity::magnitude ? (decibel ? "dB" : "linear") : view.unit;
    // A view without a unit gets the bare axis name, so no empty parentheses appear.
    return unit.empty() ? std::string(view.axis) : std::string(view.axis) + " (" + unit + ")";
}

// Range of the finite values of lines over [first, end), or nothing.
bool finite_extent(const std::vector<Line> &lines, size_t first, size_t end, double *lo,
                   double *hi) {
    // Larger values are clamped, not skipped: 1e305 counts as 1e300. The widest possible range is
    // then 2e300, which a double still holds.
    constexpr double kLimit = 1e300; // differences of the range stay finite
    *lo = INFINITY;
    *hi = -INFINITY;
    // Lists may differ in length and end may lie past a list's last value, so the bound is taken
    // anew for each line.
    for (const Line &l : lines)
        for (size_t i = first; i < std::min(end, l.values.size()); ++i) {
            const double v = l.values[i];
            if (!std::isfinite(v))
                continue;
            *lo = std::min(*lo, std::clamp(v, -kLimit, kLimit));
            *hi = std::max(*hi, std::clamp(v, -kLimit, kLimit));
        }
    // Without a finite value lo is still +infinity and hi -infinity, so the comparison fails. The
    // caller must then not use the two outputs.
    return *lo <= *hi;
}

// Builds the note on list lengths and non-finite values. It reads the whole lists, not just the
// index range a panel draws.
std::string points_note(const std::vector<Line> &lines) {
    size_t n = 0, nonfinite = 0;
    bool same = true;
    for (const Line &l : lines) {
        // The comparison must come before n is raised, since n still holds the longest length of
        // the earlier lines. Lengths 512 and 512 give "512 points"; 512 and 256 give "up to 512
        // points".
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
    // Tells which members apply: f is filled for frequency panels only, and time_scale departs
    // from 1 for time panels only.
    bool time = false;
    FrequencyAxis f;
    Axis axis;
    // A half-open index range shared by all lines of the panel. It comes from the longest list or
    // the time span, so end can exceed the size of a shorter list.
    size_t first = 0, end = 0;
    // Axis units per sample: seconds when a sample rate is given, otherwise 1.
    double time_scale = 1;
};

// Chooses the x axis and index range by the view's domain, and writes the x label and any note
// about a shortened span into text. It runs before y_setup(), which needs the index range to know
// which values count.
XSetup x_setup(const ViewInfo &view, const std::vector<Drawn> &drawn,
               const std::vector<Line> &lines, const AxisOptions &axes, size_t longest,
               PanelText &text) {
    XSetup x;
    x.time = view.domain == ViewDomain::time;
    x.end = longest;
    if (x.time) {
        // Every time panel shows the same span: the latest settling of them all.
        std::vector<Line> both;
        for (const ViewInfo &v : kViews)
            if (v.domain == ViewDomain::time) {
                // Gathers the lists of every time view, not just this panel's, so that all time
                // panels arrive at one common span.
                const std::vector<Line> these = lines_of(drawn, outlet_of(v.id), false);
                both.insert(both.end(), these.begin(), these.end());
            }
        const Settling settled = settling(lists_of(both));
        // A span given in the options wins over the one found by settling().
        size_t span = axes.time_span ? static_cast<size_t>(*axes.time_span) : settled.span;
        // Two samples are the least that give an axis of non-zero length, as its upper end is span
        // - 1.
        span = std::max<size_t>(span, 2);
        x.time_scale = axes.sample_rate ? 1.0 / *axes.sample_rate : 1.0;
        // The axis ends at the last sample of the span. With 101 samples at 1000 Hz it runs from 0
        // to 100 * 0.001 = 0.1 s.
        x.axis = nice_axis(0, static_cast<double>(span - 1) * x.time_scale, true);
        x.end = span + 1; // one sample beyond: the curve runs to the edge
        // The note appears only when samples of this outlet are cut off. An explicit span that
        // covers the whole list adds no note, and the "not settled" message is kept for spans that
        // were chosen automatically.
        if (span < longest)
            text.notes.push_back(fmt("%s: samples 0\u2026%zu of %zu",
                                     axes.time_span ? "--time-span" : "settled", span - 1,
                                     longest));
        else if (!axes.time_span && !settled.settled)
            text.notes.push_back(fmt("not settled by the last sample: all %zu samples", longest));
        text.x_label = axes.sample_rate ? "time (s)" : "time (samples)";
    } else {
        // The index range keeps its end at the longest list here, so the whole band is drawn.
        x.f = frequency_axis(lines, axes);
        x.axis = x.f.axis;
        x.first = axes.log_frequency ? 1 : 0; // frequency 0 has no place on a logarithmic axis
        text.x_label = x.f.label;
    }
    return x;
}

// The y axis of an outlet's panel: the data's extent, the dB range or the robust delay range;
// *marks says whether values beyond it are marked at the edge.
Axis y_setup(const ViewInfo &view, bool decibel, const std::vector<Line> &lines,
             const AxisOptions &axes, const XSetup &x, PanelText &text, bool *marks) {
    double lo = 0, hi = 0;
    // Only values in the drawn index range shape the axis, so on a logarithmic frequency axis the
    // value at frequency 0 has no influence on it.
    const bool any = finite_extent(lines, x.first, x.end, &lo, &hi);
    // This is the default for all quantities. The branches below replace it for decibel magnitudes
    // and delays when they have something better, and -1 to 1 stands in when no value is finite.
    Axis y_axis = any ? nice_axis(lo, hi) : nice_axis(-1, 1);
    *marks = false;
    if (view.quantity == ViewQuantity::magnitude && decibel) {
        const DecibelRange db = decibel_range(lists_of(lines));
        if (axes.db_range) {
            // Limits from the options take the place of the measured range, and the note names the
            // option so the reader knows the axis was set by hand.
            y_axis = nice_axis(axes.db_range->low, axes.db_range->high, true);
            text.notes.push_back("--db-range");
        } else if (db.found) {
            // When decibel_range() finds nothing, the default axis from above stays in force.
            y_axis = nice_axis(db.lo, db.hi);
            if (db.capped)
                text.notes.push_back(fmt("floor %.0f dB below the peak", kDecibelMaxSpan));
        }
        // Counted against the final axis, after any rounding by nice_axis(). Minus infinity, the
        // decibel value of an exact zero, is left out here because points_note() already counts it
        // as non-finite.
        size_t below = 0;
        for (const Line &l : lines)
            for (double v : l.values)
                below += std::isfinite(v) && v < y_axis.lo ? 1 : 0;
        if (below > 0)
            text.notes.push_back(
                fmt("axis floor %s dB: %zu below",
                    tick_label(y_axis.lo, y_axis.step, std::fabs(y_axis.lo)).c_str(), below));
    } else if (view.quantity == ViewQuantity::delay) {
        *marks = true;
        // Values outside the range are marked at the edge in both cases, whether the range is
        // given or derived.
        if (axes.delay_range) {
            y_axis = nice_axis(axes.delay_range->low, axes.delay_range->high, true);
            text.notes.push_back("--delay-range");
        } else {
            // One entry per line, in the same order as lists_of(lines), so delay_range() can pair
            // each delay with its series' magnitude. An entry is null when the series has no
            // magnitude list, and must not be dropped, or the later pairs would shift.
            Lists magnitudes;
            for (const Line &l : lines)
                magnitudes.push_back(list_of(*l.series, kMagnitudeOutlet));
            const RobustRange r = delay_range(lists_of(lines), magnitudes);
            if (r.found)
                y_axis = nice_axis(r.lo, r.hi);
        }
    }
    return y_axis;
}

// What an outlet's panel draws: its lines, texts and axes.
struct OutletSetup {
    std::vector<Line> lines;
    PanelText text;
    XSetup x;
    Axis y_axis;
    bool marks = false;
};

// Works out everything an outlet panel shows without drawing it. Both outlet_panel() and
// view_ranges() go through here, so the reported ranges are those that are drawn. The outlet
// indexes kViews directly, so the -1 of panels without an outlet must not reach it.
OutletSetup outlet_setup(int outlet, const std::vector<Drawn> &drawn, const AxisOptions &axes) {
    const ViewInfo &view = kViews[outlet];
    const bool decibel =
        view.quantity == ViewQuantity::magnitude && axes.magnitude == MagnitudeScale::decibel;
    OutletSetup o;
    o.lines = lines_of(drawn, outlet, decibel);
    const std::vector<Line> &lines = o.lines;
    PanelText &text = o.text;
    text.id = view.key;
    text.view = view.text;
    text.heading = heading_of(view);
    text.y_label = y_label_of(view, decibel);
    size_t longest = 0;
    for (const Line &l : lines)
        longest = std::max(longest, l.values.size());
    text.attributes = fmt(" data-outlet=\"%d\" data-points=\"%zu\"", outlet, longest);
    // This note has to be the first one pushed, because shaded_mask() places the mask's note right
    // behind it.
    text.notes.push_back(points_note(lines));

    // The order is fixed: y_setup() reads the index range set here, and the range attributes need
    // both axes.
    o.x = x_setup(view, drawn, lines, axes, longest, text);
    o.y_axis = y_setup(view, decibel, lines, axes, o.x, text, &o.marks);
    text.attributes += range_attributes(o.x.axis, o.y_axis);
    return o;
}

// The first series' mask in a magnitude panel, its note after the panel's first (the points).
std::string shaded_mask(const std::vector<Drawn> &drawn, const FrequencyAxis &f, const Axis &y_axis,
                        const AxisOptions &axes, PanelText *text) {
    std::string note;
    const std::string shading =
        mask_shading(drawn, f, y_axis, axes.magnitude == MagnitudeScale::decibel, &note);
    // mask_shading() leaves note untouched without a mask, so an empty string means there is
    // nothing to insert. The min() keeps the position valid if the list of notes is empty.
    if (!note.empty())
        text->notes.insert(text->notes.begin() + std::min<size_t>(1, text->notes.size()), note);
    return shading;
}

// Draws one outlet panel from its setup. The curves are built before the axes are written, because
// drawing them yields the count of outlying values for the notes, and both axes_and_labels() and
// end_panel() are given the text.
std::string outlet_panel(int outlet, const std::vector<Drawn> &drawn, const AxisOptions &axes,
                         int x, int y) {
    const ViewInfo &view = kViews[outlet];
    OutletSetup o = outlet_setup(outlet, drawn, axes);
    const std::vector<Line> &lines = o.lines;
    PanelText &text = o.text;
    const PlotArea area = plot_area();
    const XSetup &xs = o.x;
    const bool time = xs.time;
    const FrequencyAxis &f = xs.f;
    const Axis &x_axis = xs.axis;
    const size_t first = xs.first, end = xs.end;
    const double time_scale = xs.time_scale;
    const bool marks = o.marks;
    const Axis &y_axis = o.y_axis;

    std::string s = begin_panel(text, x, y);
    std::string drawing, markers;
    size_t outside = 0;
    for (const Line &l : lines) {
        // The pixel mapping is made per line, since a frequency index sits at i/n and n is the
        // line's own length. In a time panel index i means the same instant for every line: at
        // 1000 Hz, index 50 lies at 0.05 s, halfway along a linear axis from 0 to 0.1 s.
        const XPixel px = time ? XPixel([&x_axis, time_scale, &area](size_t i) {
            return area.left + x_axis.fraction(static_cast<double>(i) * time_scale) * area.width;
        })
                               : frequency_pixels(f, l.values.size(), area);
        const Curve curve = draw_curve(l.values, first, end, px, y_axis, area);
        drawing += curve_element(curve, l);
        markers += curve.markers;
        if (marks) {
            size_t count = 0;
            // The end is cut to the list's size here because the shared index range may run past a
            // shorter list.
            markers += edge_marks(l.values, first, std::min(end, l.values.size()), px, y_axis, area,
                                  &count);
            outside += count;
        }
    }
    if (outside > 0)
        text.notes.push_back(fmt("%zu values beyond the axis, marked at its edge", outside));
    std::string shading;
    // Only magnitude panels can carry a mask. The call must precede axes_and_labels(), as it may
    // add a note to text.
    if (view.quantity == ViewQuantity::magnitude)
        shading = shaded_mask(drawn, f, y_axis, axes, &text);
    s += axes_and_labels(text, x_axis, y_axis, time ? std::vector<double>{} : f.minor);
    // SVG paints in document order, so the shading comes first and lies under the curves. The
    // markers follow outside the clipped group, so symbols sitting on the edge are not cut in
    // half. The clip name uses view.key, the value that outlet_setup() also gave text.id.
    s +=
        fmt("<g clip-path=\"url(#clip-%s)\">\n", view.key) + shading + drawing + "</g>\n" + markers;
    return s + end_panel(text);
}

// The passband detail's value axis: kPassbandDepth below the lowest peak up to the highest.
Axis passband_y_axis(const Passband &band, bool decibel, const std::vector<Line> &lines) {
    // The band's peaks are in decibels, since find_passband() was given decibel lines, so the
    // depth can be subtracted directly.
    if (decibel)
        return nice_axis(band.peak_lo - kPassbandDepth, band.peak_hi);
    // For a linear axis the peaks are taken again from the linear values, by absolute value as
    // those may be negative.
    double peak_lo = INFINITY, peak_hi = 0;
    for (const Line &l : lines) {
        double peak = 0;
        for (double v : l.values)
            if (std::isfinite(v))
                peak = std::max(peak, std::fabs(v));
        peak_lo = std::min(peak_lo, peak);
        peak_hi = std::max(peak_hi, peak);
    }
    // A distance in decibels becomes a factor in linear units: a depth of 3 dB, for instance,
    // would put the lower end at about 0.708 times the lowest peak.
    return nice_axis(peak_lo * std::pow(10.0, -kPassbandDepth / 20), peak_hi);
}

// What the passband detail draws: its lines, texts, axes and the band's share of the grid.
struct DetailSetup {
    std::vector<Line> lines;
    PanelText text;
    FrequencyAxis f;
    Axis y_axis;
    // Fractions of the band from 0 to 1, independent of axis units and list length: f.scale turns
    // them into axis values, and passband_panel() turns them into indexes for each line.
    double x_lo = 0, x_hi = 1;
};

// Works out the detail panel without drawing it, for both passband_panel() and view_ranges(). It
// doesn't check whether a passband was found: page_panels() lists this panel only when one was.
DetailSetup detail_setup(const std::vector<Drawn> &drawn, const AxisOptions &axes) {
    const ViewInfo &view = kViews[kMagnitudeOutlet];
    // The passband is always sought in decibels, even when the panel is drawn on a linear scale,
    // so the scale option does not move its edges.
    const std::vector<Line> db_lines = lines_of(drawn, kMagnitudeOutlet, true);
    const Passband band = find_passband(lists_of(db_lines));
    const bool decibel = axes.magnitude == MagnitudeScale::decibel;
    DetailSetup d;
    d.lines = decibel ? db_lines : lines_of(drawn, kMagnitudeOutlet, false);
    const std::vector<Line> &lines = d.lines;
    PanelText &text = d.text;
    text.id = "passband";
    text.view = view.text;
    text.heading = "Passband detail";
    text.y_label = y_label_of(view, decibel);

    // Starts at 1 so that the divisions by n below are never by zero.
    size_t longest = 1;
    for (const Line &l : db_lines)
        longest = std::max(longest, l.values.size());
    text.attributes = fmt(" data-outlet=\"%d\" data-detail=\"passband\" data-points=\"%zu\"",
                          kMagnitudeOutlet, longest);
    // X: the passband's extent with a margin, within the band.
    FrequencyAxis &f = d.f;
    f = frequency_units(axes);
    const double n = static_cast<double>(longest);
    // Both end bins belong to the band, hence the + 1. For bins 0 to 127 of 512 the width is
    // 128/512 = 0.25 and the margin 0.0125, so x_lo is held at 0 and x_hi is 127/512 + 0.0125,
    // about 0.2605. Converting to double before subtracting avoids unsigned wrap-around.
    const double width = (static_cast<double>(band.last) - static_cast<double>(band.first) + 1) / n;
    d.x_lo = std::max(0.0, static_cast<double>(band.first) / n - kDetailMargin * width);
    d.x_hi = std::min(1.0, static_cast<double>(band.last) / n + kDetailMargin * width);
    f.axis = nice_axis(d.x_lo * f.scale, d.x_hi * f.scale, true);
    text.x_label = f.label;
    d.y_axis = passband_y_axis(band, decibel, lines);
    text.attributes += range_attributes(f.axis, d.y_axis);
    text.notes.push_back(fmt("within %.0f dB of the peak", kPassbandDepth));
    return d;
}

// Draws the passband detail like an outlet panel, but with indexes worked out per line and without
// edge marks or minor grid lines.
std::string passband_panel(const std::vector<Drawn> &drawn, const AxisOptions &axes, int x, int y) {
    DetailSetup d = detail_setup(drawn, axes);
    const FrequencyAxis &f = d.f;
    const Axis &y_axis = d.y_axis;
    const double x_lo = d.x_lo, x_hi = d.x_hi;
    const PlotArea area = plot_area();
    PanelText &text = d.text;
    const std::string shading = shaded_mask(drawn, f, y_axis, axes, &text);
    std::string s = begin_panel(text, x, y), drawing, markers;
    for (const Line &l : d.lines) {
        const size_t points = l.values.size();
        // Rounding down starts the curve at or left of the axis' beginning, so no gap shows there.
        // What falls outside is hidden by the clip path.
        const size_t first = static_cast<size_t>(std::floor(x_lo * static_cast<double>(points)));
        // Rounding up and adding 2 carries the curve past the right edge. With x_hi at 0.2605 and
        // 512 points, 133.4 becomes 134 and end is 136, so index 135 is the last one asked for.
        const size_t end = static_cast<size_t>(std::ceil(x_hi * static_cast<double>(points))) + 2;
        const XPixel px = frequency_pixels(f, points, area);
        const Curve curve = draw_curve(l.values, first, end, px, y_axis, area);
        drawing += curve_element(curve, l);
        markers += curve.markers;
    }
    s += axes_and_labels(text, f.axis, y_axis);
    s += "<g clip-path=\"url(#clip-passband)\">\n" + shading + drawing + "</g>\n" + markers;
    return s + end_panel(text);
}

} // namespace

std::string series_title(const Series &series) {
    // A series without a filter and one whose description is empty both fall back to the label.
    // The legends rely on this: a title equal to the label is not printed a second time.
    const std::string described = series.filter ? describe(*series.filter) : "";
    return described.empty() ? series.label : described;
}

// Decides which panels exist and in which order; drawing is left to render_panel(). One series
// with a list, or with known roots, is enough for the panel to appear.
std::vector<PanelSpec> page_panels(const std::vector<Drawn> &drawn, const AxisOptions &axes) {
    bool present[kViewCount] = {};
    bool roots = false;
    for (const Drawn &d : drawn) {
        for (int outlet = 0; outlet < kViewCount; ++outlet)
            present[outlet] |= list_of(*d.series, outlet) != nullptr;
        // Any one of these sources is enough to count the roots as known, and a series without
        // filter information adds nothing.
        if (d.series->filter) {
            const FilterInfo &f = *d.series->filter;
            roots |= f.has_zpk || f.has_sections || f.has_coefficients || f.from_list;
        }
    }
    std::vector<PanelSpec> panels;
    if (present[kMagnitudeOutlet]) {
        panels.push_back(PanelSpec{PanelKind::outlet, kMagnitudeOutlet});
        // Uses the same decibel lines as detail_setup(), so a passband found here is found again
        // when the panel is drawn.
        const std::vector<Line> db = lines_of(drawn, kMagnitudeOutlet, true);
        (void)axes;
        if (find_passband(lists_of(db)).found)
            panels.push_back(PanelSpec{PanelKind::passband, kMagnitudeOutlet});
    }
    if (roots)
        panels.push_back(PanelSpec{PanelKind::pole_zero, -1});
    // The magnitude was placed at the front already and is skipped here to keep it from appearing
    // twice.
    for (int outlet = 0; outlet < kViewCount; ++outlet)
        if (present[outlet] && outlet != kMagnitudeOutlet)
            panels.push_back(PanelSpec{PanelKind::outlet, outlet});
    if (first_figures(drawn))
        panels.push_back(PanelSpec{PanelKind::figures, -1});
    return panels;
}

// Repeats the setup of each panel that has a view's axes and reports its limits. Pole-zero and
// figures panels add no entry, so the result can be shorter than panels and its positions need not
// match.
std::vector<DrawnRanges> view_ranges(const std::vector<PanelSpec> &panels,
                                     const std::vector<Drawn> &drawn, const AxisOptions &axes) {
    std::vector<DrawnRanges> ranges;
    for (const PanelSpec &panel : panels) {
        // The last member is true for the detail, which tells its ranges from those of the full
        // magnitude panel, as both carry the same view text.
        if (panel.kind == PanelKind::passband) {
            const DetailSetup d = detail_setup(drawn, axes);
            ranges.push_back(DrawnRanges{kViews[kMagnitudeOutlet].text,
                                         {d.f.axis.lo, d.f.axis.hi},
                                         {d.y_axis.lo, d.y_axis.hi},
                                         true});
        }
        if (panel.kind != PanelKind::outlet)
            continue;
        const OutletSetup o = outlet_setup(panel.outlet, drawn, axes);
        ranges.push_back(DrawnRanges{kViews[panel.outlet].text,
                                     {o.x.axis.lo, o.x.axis.hi},
                                     {o.y_axis.lo, o.y_axis.hi},
                                     false});
    }
    return ranges;
}

std::string render_panel(const PanelSpec &panel, const std::vector<Drawn> &drawn,
                         const AxisOptions &axes, int x, int y) {
    // The switch has no default, so compilers that check enum switches can warn when a new kind is
    // not handled.
    switch (panel.kind) {
    case PanelKind::outlet:
        return outlet_panel(panel.outlet, drawn, axes, x, y);
    case PanelKind::passband:
        return passband_panel(drawn, axes, x, y);
    case PanelKind::pole_zero:
        return pole_zero_panel(drawn, x, y);
    case PanelKind::figures:
        return figures_panel(drawn, x, y);
    }
    // Reached only with a value outside the listed kinds; the page then gets no panel.
    return "";
}

namespace {

// The series' legend entry at (x, y) up to the title: its message, cut to `characters`.
std::string legend_entry(const Drawn &d, int x, int y, size_t characters) {
    // The text element is left open so that a caller can append a title to the same line; the
    // caller must write the closing tag. The full label is kept in data-label, while the visible
    // text may be cut.
    return swatch(d.colour, x - 30, y - 4) +
           fmt("<text class=\"legend-entry\" x=\"%d\" y=\"%d\" data-label=\"", x, y) +
           xml_escape(d.series->label) + "\">" + escape_limited(d.series->label, characters);
}

// Wording shared by both legend layouts: a count of 1 gives "1 earlier filter not drawn", 2 gives
// "2 earlier filters not drawn".
std::string left_out_note(size_t left_out) {
    return fmt("%zu earlier filter%s not drawn: at most %zu series, the last ones", left_out,
               left_out == 1 ? "" : "s", kMaxSeries);
}

} // namespace

std::string render_legend(const std::vector<Drawn> &drawn, size_t left_out, int x, int y) {
    std::string s = fmt("<g class=\"legend\" transform=\"translate(%d,%d)\">\n", x, y);
    s +=
        fmt("<text class=\"heading\" x=\"%d\" y=\"%d\">Filters</text>\n", kPlotLeft, kPlotTop - 10);
    // The baseline of the first entry, moved down by each one; after the loop it marks the free
    // row that the note on left-out series takes.
    int line_y = kPlotTop + 8;
    for (const Drawn &d : drawn) {
        s += legend_entry(d, kPlotLeft, line_y, kLegendCharacters) + "</text>\n";
        const std::string title = series_title(*d.series);
        if (title != d.series->label)
            s += fmt("<text class=\"note\" x=\"%d\" y=\"%d\">", kPlotLeft, line_y + 13) +
                 escape_limited(title, kLegendCharacters + 4) + "</text>\n";
        // The step is the same with or without a title. The title sits 13 below its label, which
        // leaves 17 to the next entry.
        line_y += 30;
    }
    if (left_out > 0)
        s += fmt("<text class=\"note\" x=\"%d\" y=\"%d\">", kPlotLeft - 30, line_y) +
             left_out_note(left_out) + "</text>\n";
    return s + "</g>\n";
}

// Lays the entries out row by row in equal columns, each holding label and title on one line.
// Entries beyond two full rows are not drawn.
std::string render_legend_strip(const std::vector<Drawn> &drawn, size_t left_out, int width, int y,
                                int units_y) {
    constexpr int kMargin = 24, kFirstLine = 14, kLineStep = 16;
    constexpr size_t kEntryCharacters = 46; // message and title in one entry's width
    const int entry_width = (width - 2 * kMargin) / static_cast<int>(kStripEntries);
    std::string s =
        fmt("<g class=\"legend\" data-layout=\"strip\" transform=\"translate(0,%d)\">\n", y);
    for (size_t k = 0; k < drawn.size() && k < 2 * kStripEntries; ++k) {
        const Drawn &d = drawn[k];
        // The extra 30 leaves room for the swatch, which legend_entry() draws that far to the
        // left. If a row held 4 entries, k = 5 would land in column 1 of row 1, with its baseline
        // at 14 + 16 = 30.
        const int x = kMargin + 30 + static_cast<int>(k % kStripEntries) * entry_width;
        const int line_y = kFirstLine + static_cast<int>(k / kStripEntries) * kLineStep;
        const std::string title = series_title(*d.series);
        const size_t label_characters = std::min(d.series->label.size(), kEntryCharacters);
        s += legend_entry(d, x, line_y, kEntryCharacters);
        // The title gets what the label leaves over, less 3 characters for the separator. A label
        // of 41 leaves 46 - 41 - 3 = 2 for the title, while one of 42 fails the test and stands
        // alone.
        if (title != d.series->label && label_characters + 4 < kEntryCharacters)
            s += "<tspan class=\"legend-title\"> \u00b7 " +
                 escape_limited(title, kEntryCharacters - label_characters - 3) + "</tspan>";
        s += "</text>\n";
    }
    // units_y is measured on the page, but the group is already shifted down by y, so y is
    // subtracted to reach the header's line.
    if (left_out > 0)
        s += fmt("<text class=\"note\" x=\"%d\" y=\"%d\" text-anchor=\"end\">", width - kMargin,
                 units_y - y) +
             left_out_note(left_out) + "</text>\n";
    return s + "</g>\n";
}

} // namespace respscope::plot
