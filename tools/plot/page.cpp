// Page layout: header, the panel grid, the legend (a cell, or a strip when the cells are
// taken); option parsing and file output.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "panels.h"
#include "respscope/views.h"
#include "svg_plot.h"

namespace respscope::plot {
namespace {

// Three columns of panels under a header: eight panels and the figures, or seven and the
// legend, fit 1400 × 1000; with all nine cells taken the legend is a strip under the header.
constexpr int kColumns = 3;
constexpr int kHeaderHeight = 64;
constexpr int kUnitsLineY = 50;
constexpr int kPageWidth = kColumns * kPanelWidth;
constexpr int kMaxRows = 3;
// Checked at compile time, so a larger panel, strip or header constant stops the build instead of
// letting the page outgrow the window. The sum counts the strip together with all three rows,
// which is the tallest page render_svg can lay out.
static_assert(kPageWidth <= 1400 && kHeaderHeight + kStripHeight + kMaxRows * kPanelHeight <= 1000,
              "the page fits a 1400 x 1000 window");
constexpr size_t kTitleCharacters = 110; // what fits the page width at the title's size

constexpr const char *kFrameColour = "#202020";
constexpr const char *kMarkerColour = "#d62020";
constexpr const char *kClippedColour = "#b05a00";

// One outlet number that view_at knows is enough. Lists on other outlets do not count, and the
// length of the list is not looked at, so an empty list on a known outlet still makes the series a
// drawn one.
bool has_outlet_list(const Series &series) {
    for (const auto &entry : series.outlets)
        if (view_at(entry.first))
            return true;
    return false;
}

// The series drawn: those with lists, at most the last kMaxSeries; *left_out gets the rest.
std::vector<Drawn> drawn_series(const Figure &figure, size_t *left_out) {
    // These pointers, and the Drawn entries made from them, point into figure.series. The figure
    // must outlive the result and its series vector must not change meanwhile.
    std::vector<const Series *> with_lists;
    for (const Series &s : figure.series)
        if (has_outlet_list(s))
            with_lists.push_back(&s);
    // Only series with lists count towards the limit. With two more of them than kMaxSeries, skip
    // is 2: the first two are left out and the newest entries of the vector stay.
    const size_t skip = with_lists.size() > kMaxSeries ? with_lists.size() - kMaxSeries : 0;
    *left_out = skip;
    std::vector<Drawn> drawn;
    // Colours are numbered after the skip, so the first drawn series has colour 0 and the index
    // stays below kMaxSeries, the number of .sN rules that render_svg writes.
    for (size_t k = skip; k < with_lists.size(); ++k)
        drawn.push_back(Drawn{with_lists[k], k - skip});
    return drawn;
}

std::string title_of(const std::vector<Drawn> &drawn) {
    if (drawn.empty())
        return "";
    if (drawn.size() == 1)
        return series_title(*drawn[0].series);
    std::string title = std::to_string(drawn.size()) + " filters: ";
    for (size_t k = 0; k < drawn.size(); ++k)
        title += (k ? "; " : "") + series_title(*drawn[k].series);
    return title;
}

// Returned unescaped, since the label may hold any text; render_svg escapes and shortens it.
std::string units_line(const Figure &figure, const std::vector<Drawn> &drawn) {
    const AxisOptions &axes = figure.axes;
    std::string s;
    // The label is added only for a single filter whose title does not already equal it. With
    // several filters the title line and the legend tell them apart.
    if (drawn.size() == 1 && series_title(*drawn[0].series) != drawn[0].series->label)
        s += "message \u201c" + drawn[0].series->label + "\u201d \u00b7 ";
    s += axes.magnitude == MagnitudeScale::decibel ? "magnitude in dB (20\u00b7log10|H|)"
                                                   : "magnitude linear";
    s += ", phases in radians, delays in samples, ";
    if (axes.sample_rate)
        s += fmt("frequency in Hz and time in seconds (fs = %g Hz)", *axes.sample_rate);
    else
        s += "time in samples";
    return s;
}

} // namespace

// The match is exact and case-sensitive, so "dB" is refused. On false *scale keeps its earlier
// value.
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

// The index counts in figure.series, not among the drawn series. If series 0 has no drawable list
// and series 1 has one, the result is 1.
std::optional<size_t> first_drawn(const Figure &figure) {
    size_t left_out = 0;
    const std::vector<Drawn> drawn = drawn_series(figure, &left_out);
    if (drawn.empty())
        return std::nullopt;
    // The subtraction is valid because drawn_series hands out pointers into this same vector; with
    // copies in Drawn it would be meaningless.
    return static_cast<size_t>(drawn[0].series - figure.series.data());
}

std::string figure_title(const Figure &figure) {
    size_t left_out = 0;
    return title_of(drawn_series(figure, &left_out));
}

// Goes through the same drawn_series and page_panels calls as render_svg, so the ranges belong to
// the panels that a page of this figure shows. A change to the selection in one place must be made
// in the other.
std::vector<DrawnRanges> drawn_ranges(const Figure &figure) {
    size_t left_out = 0;
    const std::vector<Drawn> drawn = drawn_series(figure, &left_out);
    return view_ranges(page_panels(drawn, figure.axes), drawn, figure.axes);
}

std::string render_svg(const Figure &figure) {
    size_t left_out = 0;
    const std::vector<Drawn> drawn = drawn_series(figure, &left_out);
    const std::vector<PanelSpec> panels = page_panels(drawn, figure.axes);
    // The legend names the curves when there are several and also has to tell how many series were
    // left out.
    const bool legend = drawn.size() > 1 || left_out > 0;
    const int panel_count = static_cast<int>(panels.size());
    // Only a full grid of nine panels pushes the legend into the strip; with fewer it takes the
    // next free cell.
    const bool strip = legend && panel_count == kColumns * kMaxRows;
    const int cells = panel_count + (legend && !strip ? 1 : 0);
    // Division rounded up: seven panels and a legend are 8 cells, (8 + 2) / 3 = 3 rows. The
    // minimum of one row keeps space for the message shown when nothing is drawn.
    const int rows = std::max((cells + kColumns - 1) / kColumns, 1);
    const int top = kHeaderHeight + (strip ? kStripHeight : 0);
    const int height = top + rows * kPanelHeight;

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += fmt("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%d\" height=\"%d\" "
             "viewBox=\"0 0 %d %d\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n",
             kPageWidth, height, kPageWidth, height);
    const std::string title = title_of(drawn);
    s += "<title>respscope: " + xml_escape(title) + "</title>\n";
    // Where two rules of equal weight match an element, the later one wins. The grey of
    // .figure-name and .figure-unit must therefore stay after the monospace rule that gives them a
    // darker fill.
    s += "<style>\n"
         ".heading{font-size:13px;font-weight:bold;fill:#202020}\n"
         ".note{font-size:10px;fill:#555}\n"
         ".tick{font-size:10px;fill:#333}\n"
         ".label{font-size:11px;fill:#333}\n"
         ".legend-entry{font-size:11px;fill:#202020}\n"
         ".multiplicity{font-size:10px;fill:#202020}\n"
         ".grid{fill:none;stroke:#e4e4e4;stroke-width:1;shape-rendering:crispEdges}\n"
         ".axis0{stroke:#c8c8c8}\n"
         ".unit-circle{fill:none;stroke:#909090;stroke-width:1;stroke-dasharray:4 3}\n"
         ".legend-title{fill:#555}\n"
         ".mask-area{fill:#d62020;fill-opacity:0.09;stroke:none}\n"
         ".mask-level{fill:none;stroke:#d62020;stroke-opacity:0.55;stroke-width:1;"
         "stroke-dasharray:5 3}\n"
         ".figure-name,.figure-value,.figure-unit,.verdict-mark{font-family:'DejaVu Sans Mono',"
         "Menlo,Consolas,monospace;font-size:10px;fill:#202020}\n"
         ".figure-name,.figure-unit{fill:#555}\n"
         ".verdict{font-weight:bold}\n.verdict-met{fill:#2a9d4a;fill-opacity:0.15}\n"
         ".verdict-missed{fill:#d62020;fill-opacity:0.15}\n";
    s += fmt(".frame{fill:none;stroke:%s;stroke-width:1;shape-rendering:crispEdges}\n",
             kFrameColour);
    s += ".curve{fill:none;stroke-width:1.4;stroke-linejoin:round;stroke-linecap:round}\n"
         ".zero{fill:none;stroke-width:1.5}\n.pole{fill:none;stroke-width:1.8}\n";
    // One stroke class per colour slot. Curves and swatches refer to these by number as "s0", "s1"
    // and so on, so kSeriesColours needs at least kMaxSeries entries.
    for (size_t k = 0; k < kMaxSeries; ++k)
        s += fmt(".s%zu{stroke:%s}\n", k, kSeriesColours[k]);
    s += fmt(".nonfinite{fill:%s;stroke:%s;stroke-width:1.5}\n", kMarkerColour, kMarkerColour);
    s += fmt(".clipped{fill:%s;stroke:none}\n", kClippedColour);
    s += "</style>\n";
    // SVG paints in document order, so the white background has to come before everything visible.
    s += fmt("<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", kPageWidth, height);
    // The page shows as much of the title as fits its width; <title> keeps all of it.
    s += "<text class=\"title\" x=\"24\" y=\"30\" font-size=\"18\" font-weight=\"bold\" "
         "fill=\"#202020\">" +
         escape_limited(title, kTitleCharacters) + "</text>\n";
    // Twice as many characters as the title is allowed, because this line is set in 10 px type and
    // the title in bold 18 px.
    s += fmt("<text class=\"note\" x=\"24\" y=\"%d\">", kUnitsLineY) +
         escape_limited(units_line(figure, drawn), 2 * kTitleCharacters) + "</text>\n";
    if (drawn.empty())
        s +=
            fmt("<text class=\"note\" x=\"24\" y=\"%d\">no list received: nothing to draw</text>\n",
                kHeaderHeight + 30);
    for (size_t k = 0; k < panels.size(); ++k) {
        // The grid fills row by row: panel 7 lands in column 1 of row 2.
        const int column = static_cast<int>(k) % kColumns, row = static_cast<int>(k) / kColumns;
        s += render_panel(panels[k], drawn, figure.axes, column * kPanelWidth,
                          top + row * kPanelHeight);
    }
    if (strip)
        s += render_legend_strip(drawn, left_out, kPageWidth, kHeaderHeight, kUnitsLineY);
    else if (legend)
        s += render_legend(drawn, left_out, (panel_count % kColumns) * kPanelWidth,
                           top + (panel_count / kColumns) * kPanelHeight);
    s += "</svg>\n";
    return s;
}

// The page is complete in memory before the file is opened, so opening and writing are the only
// steps that can fail here. The error pointer may be null.
bool write_svg(const std::string &path, const Figure &figure, std::string *error) {
    const std::string page = render_svg(figure);
    // Binary mode keeps the newlines as they are on every platform; an existing file is emptied at
    // this point.
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error)
            *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    // Saved before fclose, which may overwrite errno with its own result.
    const int saved = errno;
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here although
    // fwrite reported success.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // A failed write is reported with the saved errno; if only the close failed, errno still
        // holds its reason.
        if (error)
            *error = "cannot write " + path + ": " + std::strerror(written ? errno : saved);
        return false;
    }
    return true;
}

} // namespace respscope::plot
