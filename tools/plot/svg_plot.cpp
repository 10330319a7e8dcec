// SVG renderer of the six response views: layout, nice axis ticks, min/max decimation per
// pixel column, markers for non-finite values and XML-safe text.
#include "svg_plot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace svgplot {
namespace {

// Page geometry in CSS pixels. Panels sit in two columns, in outlet order.
constexpr int kColumns = 2;
constexpr int kPanelWidth = 600;
constexpr int kPanelHeight = 330;
constexpr int kHeaderHeight = 64;
constexpr int kPlotLeft = 72;  // inside a panel: room for tick labels and the y label
constexpr int kPlotTop = 34;   // room for the panel title
constexpr int kPlotHeight = 236;
constexpr int kPageWidth = kColumns * kPanelWidth;
static_assert(kPlotLeft + kPlotAreaWidth < kPanelWidth, "plot area must fit its panel");

// Lower limit of the magnitude axis in dB below the largest value: a filter's far stopband
// may reach hundreds of dB down, which would squeeze the passband into a line.
constexpr double kDecibelSpan = 200.0;
// Axis ranges stay within this bound so that their differences remain finite.
constexpr double kAxisValueLimit = 1e300;
// Drawn coordinates are clamped this far outside the plot area; the clip path hides them.
constexpr double kOffAreaPixels = 1e5;
constexpr int kTargetTicks = 6;
constexpr size_t kTitleCharacters = 110;  // what fits the page width at the title's size
constexpr double kTickSnap = 1e-3;  // fraction of a tick step

constexpr const char *kCurveColour = "#1f5fbf";
constexpr const char *kFrameColour = "#202020";
constexpr const char *kMarkerColour = "#d62020";

enum class XAxis { frequency, samples };

struct View {
    const char *name;      // element id and data-view attribute
    const char *heading;   // panel title
    const char *y_label;   // with unit
    XAxis x_axis;
};

const View kViews[6] = {
    {"magnitude", "Magnitude response", "", XAxis::frequency},
    {"phase", "Phase response", "phase (rad)", XAxis::frequency},
    {"phase-delay", "Phase delay", "phase delay (samples)", XAxis::frequency},
    {"group-delay", "Group delay", "group delay (samples)", XAxis::frequency},
    {"impulse", "Impulse response", "amplitude", XAxis::samples},
    {"step", "Step response", "amplitude", XAxis::samples},
};

std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), format, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

// Appends the UTF-8 encoding of code point cp.
void append_utf8(std::string &out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is malformed
// (overlong forms, surrogates and values above U+10FFFF included).
size_t decode_utf8(const std::string &text, size_t i, unsigned *cp) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned b0 = byte(i);
    size_t length;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        *cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        *cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        *cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned b = byte(i + k);
        if (b < (k == 1 ? lo : 0x80u) || b > (k == 1 ? hi : 0xBFu)) return 0;
        *cp = (*cp << 6) | (b & 0x3F);
    }
    return length;
}

bool is_xml_char(unsigned cp) {
    if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    return cp != 0xFFFE && cp != 0xFFFF;
}

// Formats a coordinate with one decimal: enough for screen pixels, short in the file.
std::string coord(double v) { return fmt("%.1f", v); }

// "Nice" numbers for axis ticks: 1, 2 or 5 times a power of ten.
double nice_number(double x, bool round) {
    const double exponent = std::floor(std::log10(x));
    const double power = std::pow(10.0, exponent);
    const double fraction = x / power;
    double nice;
    if (round)
        nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
    else
        nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}

struct Axis {
    double lo = 0, hi = 1, step = 0.2;
    std::vector<double> ticks;
};

// Axis limits on tick multiples enclosing [lo, hi], or exactly [lo, hi] with the ticks
// inside when tight; a degenerate range is widened first.
Axis nice_axis(double lo, double hi, bool tight = false) {
    Axis axis;
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) {
        lo = -1;
        hi = 1;
    }
    const double magnitude = std::max(std::fabs(lo), std::fabs(hi));
    if (hi - lo <= magnitude * 1e-12 || hi - lo < 1e-300) {
        const double widen = magnitude > 1e-300 ? magnitude * 0.1 : 1.0;
        lo -= widen;
        hi += widen;
    }
    const double range = nice_number(hi - lo, false);
    axis.step = nice_number(range / (kTargetTicks - 1), true);
    // Data within a thousandth of a step beyond a tick does not open a whole extra step
    // (a 0.0003 dB passband peak above 0 dB, say); it stays inside to a fraction of a pixel.
    const double first = std::floor(lo / axis.step + kTickSnap) * axis.step;
    const double last = std::ceil(hi / axis.step - kTickSnap) * axis.step;
    axis.lo = tight ? lo : first;
    axis.hi = tight ? hi : last;
    const long count = std::lround((last - first) / axis.step);
    const double slack = axis.step * 1e-9;
    for (long k = 0; k <= count && k <= 4 * kTargetTicks; ++k) {
        double t = first + static_cast<double>(k) * axis.step;
        if (std::fabs(t) < slack) t = 0.0;
        if (t < axis.lo - slack || t > axis.hi + slack) continue;
        axis.ticks.push_back(t);
    }
    return axis;
}

// Tick label with as many decimals as the step needs; exponent form for extreme scales.
std::string tick_label(double value, double step, double largest) {
    std::string text;
    if (largest >= 1e6 || step < 1e-4) {
        // Enough significant digits to tell neighbouring ticks apart.
        const double digits = largest > 0 ? std::ceil(std::log10(largest / step)) + 1 : 1;
        text = fmt("%.*g", static_cast<int>(std::clamp(digits, 1.0, 17.0)), value);
    } else {
        const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 6);
        text = fmt("%.*f", decimals, value);
    }
    if (text.find_first_not_of("-0.") == std::string::npos) text = "0";
    return text;
}

// Kinds of non-finite values, as bits, each with its own marker.
enum : unsigned { kPosInf = 1, kNegInf = 2, kNaN = 4 };

unsigned nonfinite_kind(double v) {
    if (std::isnan(v)) return kNaN;
    if (std::isinf(v)) return v > 0 ? kPosInf : kNegInf;
    return 0;
}

// One panel's drawing: maps sample index and value to plot-area pixels, then builds the
// curve path, decimated per pixel column when there are more points than columns can show.
class PanelDrawing {
public:
    PanelDrawing(const std::vector<double> &values, const Axis &x_axis, const Axis &y_axis,
                 double x_scale)
        : values_(values), x_axis_(x_axis), y_axis_(y_axis), x_scale_(x_scale) {}

    void build() {
        if (values_.size() <= 2 * static_cast<size_t>(kPlotAreaWidth))
            build_every_point();
        else
            build_decimated();
    }

    const std::string &path() const { return path_; }
    const std::string &markers() const { return markers_; }

private:
    double px(size_t i) const {
        const double x = static_cast<double>(i) * x_scale_;
        return kPlotLeft + (x - x_axis_.lo) / (x_axis_.hi - x_axis_.lo) * kPlotAreaWidth;
    }
    double py(double v) const {
        const double clamped = std::clamp(v, -kAxisValueLimit, kAxisValueLimit);
        const double y = kPlotTop + kPlotHeight -
                         (clamped - y_axis_.lo) / (y_axis_.hi - y_axis_.lo) * kPlotHeight;
        return std::clamp(y, kPlotTop - kOffAreaPixels, kPlotTop + kPlotHeight + kOffAreaPixels);
    }

    void move_or_line(double x, double y) {
        path_ += pen_down_ ? 'L' : 'M';
        path_ += coord(x) + ' ' + coord(y);
        pen_down_ = true;
    }
    // A finite point between two gaps would draw nothing; a zero-length segment with round
    // caps shows it as a dot.
    void close_run() {
        if (pen_down_ && run_length_ == 1) path_ += "l0 0";
        pen_down_ = false;
        run_length_ = 0;
    }

    // Triangles at the top (+inf) and bottom (−inf) edges, a cross at mid-height (NaN).
    void marker(double x, unsigned kind) {
        const double top = kPlotTop, bottom = kPlotTop + kPlotHeight, mid = kPlotTop + kPlotHeight / 2.0;
        std::string d, name;
        if (kind == kPosInf) {
            name = "+inf";
            d = "M" + coord(x) + ' ' + coord(top) + "l-4 7h8z";
        } else if (kind == kNegInf) {
            name = "-inf";
            d = "M" + coord(x) + ' ' + coord(bottom) + "l-4 -7h8z";
        } else {
            name = "nan";
            d = "M" + coord(x - 3.5) + ' ' + coord(mid - 3.5) + "l7 7m0 -7l-7 7";
        }
        markers_ += "<path class=\"nonfinite\" data-kind=\"" + name + "\" d=\"" + d + "\"/>\n";
    }

    void build_every_point() {
        for (size_t i = 0; i < values_.size(); ++i) {
            const double v = values_[i];
            if (const unsigned kind = nonfinite_kind(v)) {
                close_run();
                marker(px(i), kind);
                continue;
            }
            move_or_line(px(i), py(v));
            ++run_length_;
        }
        close_run();
    }

    // Per pixel column: the first, lowest, highest and last finite value in index order,
    // so that every extreme of the data shows; a column holding a non-finite value is drawn
    // as its own vertical stroke between path breaks, with one marker per kind.
    void build_decimated() {
        const size_t n = values_.size();
        size_t i = 0;
        while (i < n) {
            const long column = column_of(i);
            size_t first = n, last = n, lowest = n, highest = n;
            unsigned kinds = 0;
            for (; i < n && column_of(i) == column; ++i) {
                const double v = values_[i];
                if (const unsigned kind = nonfinite_kind(v)) {
                    kinds |= kind;
                    continue;
                }
                if (first == n) first = i;
                last = i;
                if (lowest == n || v < values_[lowest]) lowest = i;
                if (highest == n || v > values_[highest]) highest = i;
            }
            const double x = kPlotLeft + column + 0.5;
            if (kinds != 0) {
                close_run();
                if (first != n) {
                    move_or_line(x, py(values_[lowest]));
                    move_or_line(x, py(values_[highest]));
                    ++run_length_;  // two vertices: never a lone dot
                    ++run_length_;
                    close_run();
                }
                for (unsigned kind : {kPosInf, kNegInf, kNaN})
                    if (kinds & kind) marker(x, kind);
                continue;
            }
            size_t order[4] = {first, std::min(lowest, highest), std::max(lowest, highest), last};
            size_t previous = n;
            for (size_t k : order) {
                if (k == previous) continue;
                move_or_line(x, py(values_[k]));
                ++run_length_;
                previous = k;
            }
        }
        close_run();
    }

    long column_of(size_t i) const {
        const long c = static_cast<long>(std::floor(px(i) - kPlotLeft));
        return std::clamp(c, 0L, static_cast<long>(kPlotAreaWidth - 1));
    }

    const std::vector<double> &values_;
    const Axis &x_axis_;
    const Axis &y_axis_;
    double x_scale_;
    std::string path_, markers_;
    bool pen_down_ = false;
    int run_length_ = 0;
};

std::string render_panel(int outlet, const std::vector<double> &raw, MagnitudeScale scale,
                         int panel_x, int panel_y) {
    const View &view = kViews[outlet];
    const bool decibel = outlet == 0 && scale == MagnitudeScale::decibel;
    std::vector<double> values(raw);
    if (decibel)
        for (double &v : values) v = 20.0 * std::log10(std::fabs(v));  // 0 gives −inf

    // Value range over every finite point.
    double lo = INFINITY, hi = -INFINITY;
    size_t finite = 0;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        ++finite;
        lo = std::min(lo, std::clamp(v, -kAxisValueLimit, kAxisValueLimit));
        hi = std::max(hi, std::clamp(v, -kAxisValueLimit, kAxisValueLimit));
    }
    bool floored = false;
    if (decibel && finite > 0 && lo < hi - kDecibelSpan) {
        lo = hi - kDecibelSpan;
        floored = true;
    }
    const Axis y_axis = finite > 0 ? nice_axis(lo, hi) : nice_axis(-1, 1);

    const size_t n = values.size();
    Axis x_axis;
    double x_scale;  // axis units per sample index
    if (view.x_axis == XAxis::frequency) {
        x_axis = nice_axis(0, 1);
        x_scale = n > 0 ? 1.0 / static_cast<double>(n) : 1.0;  // ω_i = i·π/N
    } else {
        x_axis = nice_axis(0, n > 1 ? static_cast<double>(n - 1) : 1.0, true);
        x_scale = 1.0;
    }
    PanelDrawing drawing(values, x_axis, y_axis, x_scale);
    drawing.build();

    const double right = kPlotLeft + kPlotAreaWidth, bottom = kPlotTop + kPlotHeight;
    std::string s;
    s += fmt("<g class=\"panel\" id=\"panel-%s\" data-view=\"%s\" data-outlet=\"%d\" "
             "data-points=\"%zu\" transform=\"translate(%d,%d)\">\n",
             view.name, view.name, outlet, n, panel_x, panel_y);
    s += fmt("<clipPath id=\"clip-%d\"><rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/></clipPath>\n",
             outlet, kPlotLeft, kPlotTop, kPlotAreaWidth, kPlotHeight);
    s += fmt("<text class=\"heading\" x=\"%d\" y=\"%d\">%s</text>\n", kPlotLeft, kPlotTop - 12,
             view.heading);

    // Grid and tick labels.
    std::string grid, labels;
    double largest = 0;
    for (double t : y_axis.ticks) largest = std::max(largest, std::fabs(t));
    for (double t : y_axis.ticks) {
        const double y = std::round(bottom - (t - y_axis.lo) / (y_axis.hi - y_axis.lo) * kPlotHeight) + 0.5;
        grid += fmt("M%d %.1fH%d", kPlotLeft, y, kPlotLeft + kPlotAreaWidth);
        labels += "<text class=\"tick\" x=\"" + coord(kPlotLeft - 6) + "\" y=\"" + coord(y + 4) +
                  "\" text-anchor=\"end\">" + tick_label(t, y_axis.step, largest) + "</text>\n";
    }
    double x_largest = 0;
    for (double t : x_axis.ticks) x_largest = std::max(x_largest, std::fabs(t));
    for (double t : x_axis.ticks) {
        const double x = std::round(kPlotLeft + (t - x_axis.lo) / (x_axis.hi - x_axis.lo) * kPlotAreaWidth) + 0.5;
        grid += "M" + coord(x) + " " + std::to_string(kPlotTop) + "V" + std::to_string(kPlotTop + kPlotHeight);
        labels += "<text class=\"tick\" x=\"" + coord(x) + "\" y=\"" + coord(bottom + 16) +
                  "\" text-anchor=\"middle\">" + tick_label(t, x_axis.step, x_largest) + "</text>\n";
    }
    s += "<path class=\"grid\" d=\"" + grid + "\"/>\n" + labels;

    // Curve and markers, clipped to the plot area.
    s += fmt("<g clip-path=\"url(#clip-%d)\">\n", outlet);
    if (!drawing.path().empty()) s += "<path class=\"curve\" d=\"" + drawing.path() + "\"/>\n";
    s += "</g>\n" + drawing.markers();

    // Frame with outward ticks, crisp and in its own colour.
    std::string frame = fmt("M%d.5 %d.5H%d.5V%d.5H%d.5Z", kPlotLeft, kPlotTop,
                            kPlotLeft + kPlotAreaWidth, kPlotTop + kPlotHeight, kPlotLeft);
    for (double t : y_axis.ticks) {
        const double y = std::round(bottom - (t - y_axis.lo) / (y_axis.hi - y_axis.lo) * kPlotHeight) + 0.5;
        frame += fmt("M%d %.1fh5", kPlotLeft - 5, y);
    }
    for (double t : x_axis.ticks) {
        const double x = std::round(kPlotLeft + (t - x_axis.lo) / (x_axis.hi - x_axis.lo) * kPlotAreaWidth) + 0.5;
        frame += "M" + coord(x) + " " + std::to_string(kPlotTop + kPlotHeight) + "v5";
    }
    s += "<path class=\"frame\" d=\"" + frame + "\"/>\n";

    // Axis labels.
    const char *x_label = view.x_axis == XAxis::frequency
                              ? "normalised frequency (\u00d7\u03c0 rad/sample)"
                              : "time (samples)";
    s += fmt("<text class=\"label\" x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%s</text>\n",
             kPlotLeft + kPlotAreaWidth / 2.0, bottom + 36.0, x_label);
    const std::string y_label =
        outlet == 0 ? (decibel ? "magnitude (dB)" : "magnitude (linear)") : view.y_label;
    s += fmt("<text class=\"label\" transform=\"translate(18,%.1f) rotate(-90)\" "
             "text-anchor=\"middle\">%s</text>\n",
             kPlotTop + kPlotHeight / 2.0, y_label.c_str());

    // Notes: point count, non-finite count, clipping of the dB axis.
    std::string note = fmt("%zu points", n);
    if (n - finite > 0)
        note += fmt(", %zu non-finite (red marks: \u25b2 +inf, \u25bc \u2212inf, \u00d7 NaN)", n - finite);
    if (floored) note += fmt(", axis floor %.0f dB below peak", kDecibelSpan);
    s += "<text class=\"note\" x=\"" + coord(right) + "\" y=\"" + coord(kPlotTop - 12) +
         "\" text-anchor=\"end\">" + note + "</text>\n";
    s += "</g>\n";
    return s;
}

// Escapes as xml_escape does, keeping at most limit characters and marking a cut with "…".
std::string escape_limited(const std::string &text, size_t limit);

}  // namespace

bool parse_magnitude_scale(const std::string &text, MagnitudeScale *scale) {
    if (text == "db") {
        *scale = MagnitudeScale::decibel;
        return true;
    }
    if (text == "linear") {
        *scale = MagnitudeScale::linear;
        return true;
    }
    return false;
}

std::string xml_escape(const std::string &text) { return escape_limited(text, std::string::npos); }

namespace {

std::string escape_limited(const std::string &text, size_t limit) {
    std::string out;
    out.reserve(text.size());
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++characters) {
        if (characters == limit) {
            append_utf8(out, 0x2026);  // "…"
            break;
        }
        unsigned cp = 0;
        const size_t length = decode_utf8(text, i, &cp);
        if (length == 0) {
            append_utf8(out, 0xFFFD);
            ++i;
            continue;
        }
        i += length;
        switch (cp) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                if (is_xml_char(cp)) append_utf8(out, cp);
        }
    }
    return out;
}

}  // namespace

std::string render_svg(const Figure &figure) {
    std::vector<int> present;
    for (int outlet = 0; outlet < 6; ++outlet)
        if (figure.outlets.count(outlet)) present.push_back(outlet);
    const int rows = (static_cast<int>(present.size()) + kColumns - 1) / kColumns;
    const int height = kHeaderHeight + std::max(rows, 1) * kPanelHeight;

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += fmt("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%d\" height=\"%d\" "
             "viewBox=\"0 0 %d %d\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n",
             kPageWidth, height, kPageWidth, height);
    const std::string title = xml_escape(figure.title);
    s += "<title>respscope: " + title + "</title>\n";
    s += "<style>\n"
         ".heading{font-size:14px;font-weight:bold;fill:#202020}\n"
         ".note{font-size:11px;fill:#555}\n"
         ".tick{font-size:11px;fill:#333}\n"
         ".label{font-size:12px;fill:#333}\n"
         ".grid{fill:none;stroke:#e4e4e4;stroke-width:1;shape-rendering:crispEdges}\n";
    s += fmt(".frame{fill:none;stroke:%s;stroke-width:1;shape-rendering:crispEdges}\n", kFrameColour);
    s += fmt(".curve{fill:none;stroke:%s;stroke-width:1.4;stroke-linejoin:round;stroke-linecap:round}\n",
             kCurveColour);
    s += fmt(".nonfinite{fill:%s;stroke:%s;stroke-width:1.5}\n", kMarkerColour, kMarkerColour);
    s += "</style>\n";
    s += fmt("<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", kPageWidth, height);
    // The page shows as much of the title as fits its width; <title> keeps all of it.
    s += "<text class=\"title\" x=\"24\" y=\"32\" font-size=\"18\" font-weight=\"bold\" fill=\"#202020\">" +
         escape_limited(figure.title, kTitleCharacters) + "</text>\n";
    const char *subtitle = figure.magnitude == MagnitudeScale::decibel
                               ? "magnitude in dB (20\u00b7log10|H|), phases in radians, delays and "
                                 "time in samples"
                               : "magnitude linear, phases in radians, delays and time in samples";
    s += fmt("<text class=\"note\" x=\"24\" y=\"52\">%s</text>\n", subtitle);
    if (present.empty())
        s += fmt("<text class=\"note\" x=\"24\" y=\"%d\">no list received: nothing to draw</text>\n",
                 kHeaderHeight + 30);
    for (size_t k = 0; k < present.size(); ++k) {
        const int column = static_cast<int>(k) % kColumns, row = static_cast<int>(k) / kColumns;
        s += render_panel(present[k], figure.outlets.at(present[k]), figure.magnitude,
                          column * kPanelWidth, kHeaderHeight + row * kPanelHeight);
    }
    s += "</svg>\n";
    return s;
}

bool write_svg(const std::string &path, const Figure &figure, std::string *error) {
    const std::string page = render_svg(figure);
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    const int saved = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(written ? errno : saved);
        return false;
    }
    return true;
}

}  // namespace svgplot
