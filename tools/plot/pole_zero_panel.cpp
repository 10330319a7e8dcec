// The pole-zero panel: the unit circle, the axes and every series' zeros and poles in the
// z-plane, coincident roots drawn as one marker with their multiplicity.
#include <algorithm>
#include <cmath>

#include "panel_parts.h"
#include "pole_zero.h"

namespace respscope::plot {
namespace {

// The unit circle and every root with a margin, but at most this radius.
constexpr double kPoleZeroMinRadius = 1.15;
constexpr double kPoleZeroMaxRadius = 4.0;
constexpr double kCoincidentPixels = 3.0; // roots this close share one marker

// One series' roots, with its colour and label.
struct Known {
    Roots roots;
    size_t colour;
    std::string label;
};

struct KnownRoots {
    std::vector<Known> known;
    std::vector<std::string> notes; // why some series' roots are not known
    double radius = kPoleZeroMinRadius;
};

KnownRoots known_roots(const std::vector<Drawn> &drawn) {
    KnownRoots k;
    for (const Drawn &d : drawn) {
        if (!d.series->filter)
            continue;
        Roots roots = filter_roots(*d.series->filter);
        if (!roots.note.empty())
            k.notes.push_back(roots.note);
        if (!roots.known)
            continue;
        for (const std::vector<Complex> *set : {&roots.zeros, &roots.poles})
            for (const Complex &r : *set)
                if (std::isfinite(std::abs(r)))
                    k.radius = std::max(k.radius, 1.08 * std::abs(r));
        k.known.push_back(Known{std::move(roots), d.colour, d.series->label});
    }
    k.radius = std::min(k.radius, kPoleZeroMaxRadius);
    return k;
}

// The z-plane in the plot area: centre and pixels per unit, the axes' extents.
struct Plane {
    Axis re_axis, im_axis;
    double per_unit, cx, cy;
};

// The markers of one series' roots; *beyond counts those outside the axes.
std::string root_marks(const Known &k, const Plane &p, size_t *beyond) {
    std::string marks;
    for (int pole = 0; pole < 2; ++pole) {
        const std::vector<Complex> &set = pole ? k.roots.poles : k.roots.zeros;
        for (const Coincident &c : coincident(set, kCoincidentPixels / p.per_unit)) {
            if (std::abs(c.at.real()) > p.re_axis.hi || std::abs(c.at.imag()) > p.im_axis.hi) {
                *beyond += static_cast<size_t>(c.multiplicity);
                continue;
            }
            const double px = p.cx + c.at.real() * p.per_unit, py = p.cy - c.at.imag() * p.per_unit;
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
    return marks;
}

// The panel's texts: headings, the counts and the forms the roots came from.
PanelText pole_zero_text(const std::vector<Known> &known) {
    PanelText text;
    text.id = "pole-zero";
    text.view = "poles and zeros";
    text.heading = "Poles and zeros";
    text.x_label = "real part";
    text.y_label = "imaginary part";
    size_t zeros = 0, poles = 0;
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
    return text;
}

} // namespace

std::string pole_zero_panel(const std::vector<Drawn> &drawn, int x, int y) {
    const KnownRoots roots = known_roots(drawn);
    const double radius = roots.radius;
    const PlotArea area = plot_area();
    const double aspect = area.width / area.height;
    const Plane p{nice_axis(-radius * aspect, radius * aspect, true),
                  nice_axis(-radius, radius, true), area.height / (2 * radius),
                  area.left + area.width / 2, area.top + area.height / 2};

    PanelText text = pole_zero_text(roots.known);
    text.attributes += range_attributes(p.re_axis, p.im_axis);
    std::string drawing = "<circle class=\"unit-circle\" cx=\"" + coord(p.cx) + "\" cy=\"" +
                          coord(p.cy) + "\" r=\"" + coord(p.per_unit) + "\"/>\n";
    drawing += "<path class=\"grid axis0\" d=\"M" + coord(area.left) + " " + coord(p.cy) + "H" +
               coord(area.right()) + "M" + coord(p.cx) + " " + coord(area.top) + "V" +
               coord(area.bottom()) + "\"/>\n";
    size_t beyond = 0;
    for (const Known &k : roots.known)
        drawing += fmt("<g class=\"roots s%zu\" data-label=\"", k.colour) + xml_escape(k.label) +
                   "\">\n" + root_marks(k, p, &beyond) + "</g>\n";
    if (beyond > 0)
        text.notes.push_back(fmt("%zu beyond |z| = %.0f not shown", beyond, radius));
    for (const std::string &note : roots.notes)
        text.notes.push_back(note);
    std::string s = begin_panel(text, x, y);
    s += axes_and_labels(text, p.re_axis, p.im_axis);
    s += "<g clip-path=\"url(#clip-pole-zero)\">\n" + drawing + "</g>\n";
    return s + end_panel(text);
}

} // namespace respscope::plot
