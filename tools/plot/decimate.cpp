// Curve drawing with min/max decimation per pixel column and markers.
#include "decimate.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "svg_text.h"

namespace respscope::plot {
namespace {

// Axis ranges stay within this bound so that their differences remain finite.
constexpr double kAxisValueLimit = 1e300;
// Drawn coordinates are clamped this far outside the plot area; the clip path hides them.
constexpr double kOffAreaPixels = 1e5;

// Kinds of non-finite values, as bits, each with its own marker.
enum : unsigned { kPosInf = 1, kNegInf = 2, kNaN = 4 };

unsigned nonfinite_kind(double v) {
    if (std::isnan(v))
        return kNaN;
    if (std::isinf(v))
        return v > 0 ? kPosInf : kNegInf;
    return 0;
}

class CurveBuilder {
public:
    CurveBuilder(const std::vector<double> &values, size_t first, size_t end, const XPixel &x,
                 const Axis &y_axis, const PlotArea &area)
        : values_(values), first_(first), end_(end), x_(x), y_axis_(y_axis), area_(area) {}

    Curve build() {
        if (end_ - first_ <= 2 * static_cast<size_t>(std::max(area_.width, 1.0)))
            build_every_point();
        else
            build_decimated();
        return std::move(curve_);
    }

private:
    double py(double v) const { return y_pixel(v, y_axis_, area_); }

    void move_or_line(double x, double y) {
        curve_.path += pen_down_ ? 'L' : 'M';
        curve_.path += coord(x) + ' ' + coord(y);
        pen_down_ = true;
        ++curve_.vertices;
    }
    // A finite point between two gaps would draw nothing; a zero-length segment with round
    // caps shows it as a dot.
    void close_run() {
        if (pen_down_ && run_length_ == 1)
            curve_.path += "l0 0";
        pen_down_ = false;
        run_length_ = 0;
    }

    // Triangles at the top (+inf) and bottom (−inf) edges, a cross at mid-height (NaN).
    void marker(double x, unsigned kind) {
        const double top = area_.top, bottom = area_.bottom(), mid = area_.top + area_.height / 2;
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
        curve_.markers +=
            "<path class=\"nonfinite\" data-kind=\"" + name + "\" d=\"" + d + "\"/>\n";
    }

    void build_every_point() {
        for (size_t i = first_; i < end_; ++i) {
            const double v = values_[i];
            if (const unsigned kind = nonfinite_kind(v)) {
                close_run();
                marker(x_(i), kind);
                continue;
            }
            move_or_line(x_(i), py(v));
            ++run_length_;
        }
        close_run();
    }

    long column_of(size_t i) const {
        const long c = static_cast<long>(std::floor(x_(i) - area_.left));
        return std::clamp(c, 0L, static_cast<long>(area_.width) - 1);
    }

    // Per pixel column: the first, lowest, highest and last finite value in index order,
    // so that every extreme of the data shows; a column holding a non-finite value is drawn
    // as its own vertical stroke between path breaks, with one marker per kind.
    void build_decimated() {
        size_t i = first_;
        while (i < end_) {
            const long column = column_of(i);
            size_t first = end_, last = end_, lowest = end_, highest = end_;
            unsigned kinds = 0;
            for (; i < end_ && column_of(i) == column; ++i) {
                const double v = values_[i];
                if (const unsigned kind = nonfinite_kind(v)) {
                    kinds |= kind;
                    continue;
                }
                if (first == end_)
                    first = i;
                last = i;
                if (lowest == end_ || v < values_[lowest])
                    lowest = i;
                if (highest == end_ || v > values_[highest])
                    highest = i;
            }
            const double x = area_.left + static_cast<double>(column) + 0.5;
            if (kinds != 0) {
                close_run();
                if (first != end_) {
                    move_or_line(x, py(values_[lowest]));
                    move_or_line(x, py(values_[highest]));
                    run_length_ += 2; // two vertices: never a lone dot
                    close_run();
                }
                for (unsigned kind : {kPosInf, kNegInf, kNaN})
                    if (kinds & kind)
                        marker(x, kind);
                continue;
            }
            const size_t order[4] = {first, std::min(lowest, highest), std::max(lowest, highest),
                                     last};
            size_t previous = end_;
            for (size_t k : order) {
                if (k == previous)
                    continue;
                move_or_line(x, py(values_[k]));
                ++run_length_;
                previous = k;
            }
        }
        close_run();
    }

    const std::vector<double> &values_;
    size_t first_, end_;
    const XPixel &x_;
    const Axis &y_axis_;
    const PlotArea &area_;
    Curve curve_;
    bool pen_down_ = false;
    int run_length_ = 0;
};

} // namespace

double y_pixel(double v, const Axis &y_axis, const PlotArea &area) {
    const double clamped = std::clamp(v, -kAxisValueLimit, kAxisValueLimit);
    const double y = area.bottom() - y_axis.fraction(clamped) * area.height;
    if (std::isnan(y))
        return area.top + area.height / 2;
    return std::clamp(y, area.top - kOffAreaPixels, area.bottom() + kOffAreaPixels);
}

Curve draw_curve(const std::vector<double> &values, size_t first, size_t end, const XPixel &x_pixel,
                 const Axis &y_axis, const PlotArea &area) {
    end = std::min(end, values.size());
    first = std::min(first, end);
    return CurveBuilder(values, first, end, x_pixel, y_axis, area).build();
}

std::string edge_marks(const std::vector<double> &values, size_t first, size_t end,
                       const XPixel &x_pixel, const Axis &y_axis, const PlotArea &area,
                       size_t *count) {
    end = std::min(end, values.size());
    std::set<long> above, below;
    size_t outside = 0;
    for (size_t i = std::min(first, end); i < end; ++i) {
        const double v = values[i];
        if (!std::isfinite(v))
            continue;
        const bool high = v > y_axis.hi, low = v < y_axis.lo;
        if (!high && !low)
            continue;
        ++outside;
        const long column = static_cast<long>(std::floor(x_pixel(i)));
        (high ? above : below).insert(column);
    }
    if (count)
        *count = outside;
    std::string s;
    // Open triangles pointing outwards, inside the frame so that they stay visible.
    for (long c : above)
        s += "<path class=\"clipped\" data-side=\"above\" d=\"M" + coord(c + 0.5) + ' ' +
             coord(area.top + 1) + "l-3 5h6z\"/>\n";
    for (long c : below)
        s += "<path class=\"clipped\" data-side=\"below\" d=\"M" + coord(c + 0.5) + ' ' +
             coord(area.bottom() - 1) + "l-3 -5h6z\"/>\n";
    return s;
}

} // namespace respscope::plot
