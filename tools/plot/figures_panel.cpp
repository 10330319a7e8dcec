// The figures panel: the first filter's figures as vantro --measure prints them, a row each
// (name, value, unit), whether the mask is met shown in colour.
#include <algorithm>

#include "panel_parts.h"

namespace respscope::plot {
namespace {

// Monospaced columns (10 px text, 6.02 px a character): the longest name, a number in its
// longest form and the longest unit each fit their column.
constexpr int kNameX = 24;
constexpr int kValueX = 196;
constexpr int kUnitX = 348;
constexpr size_t kValueCharacters = 24;
constexpr int kFirstLine = kPlotTop + 10;
constexpr int kLineHeight = 12;
constexpr int kLastLine = kPanelHeight - 6;
constexpr size_t kHeadingCharacters = 50;

// The value's numbers (separated by spaces) on lines of at most kValueCharacters.
std::vector<std::string> value_lines(const std::string &value) {
    std::vector<std::string> lines(1);
    size_t start = 0;
    while (start <= value.size()) {
        const size_t end = std::min(value.find(' ', start), value.size());
        const std::string piece = value.substr(start, end - start);
        if (!lines.back().empty() && lines.back().size() + 1 + piece.size() > kValueCharacters)
            lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : " ") + piece;
        start = end + 1;
    }
    return lines;
}

// The row's group at baseline y; *y moves past its lines.
std::string figure_row(const measure::TextRow &row, int *y) {
    std::string s = "<g class=\"figure\" data-figure=\"" + xml_escape(row.name) +
                    "\" data-value=\"" + xml_escape(row.json) + "\">";
    // Whether the mask is met: the row on green or red, its value in bold, a word beside it.
    const bool verdict = row.name == "meets" && (row.json == "true" || row.json == "false");
    const bool met = row.json == "true";
    if (verdict)
        s += fmt("<rect class=\"%s\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>",
                 met ? "verdict-met" : "verdict-missed", kNameX - 4, *y - 10,
                 kPlotLeft + kPlotAreaWidth - kNameX + 4, kLineHeight + 1);
    s += fmt("<text class=\"figure-name\" x=\"%d\" y=\"%d\">", kNameX, *y) + xml_escape(row.name) +
         "</text>";
    s += fmt("<text class=\"figure-unit\" x=\"%d\" y=\"%d\">", kUnitX, *y) + xml_escape(row.unit) +
         "</text>";
    if (verdict)
        s += fmt("<text class=\"verdict-mark\" x=\"%d\" y=\"%d\">%s</text>", kUnitX, *y,
                 met ? "\u2713 met" : "\u2717 missed");
    for (const std::string &line : value_lines(row.value)) {
        s += fmt("<text class=\"figure-value%s\" x=\"%d\" y=\"%d\">", verdict ? " verdict" : "",
                 kValueX, *y) +
             xml_escape(line) + "</text>";
        *y += kLineHeight;
    }
    return s + "</g>\n";
}

} // namespace

std::string figures_panel(const std::vector<Drawn> &drawn, int x, int y) {
    const SeriesFigures *figures = first_figures(drawn);
    if (!figures)
        return "";
    std::string s = fmt("<g class=\"panel figures\" id=\"panel-figures\" data-view=\"figures\" "
                        "transform=\"translate(%d,%d)\">\n",
                        x, y);
    // With several series, whose figures these are: the first one's colour and message.
    std::string heading = "Figures";
    if (drawn.size() > 1) {
        s += swatch(drawn[0].colour, kPlotLeft - 30, kPlotTop - 14);
        heading += " of " + drawn[0].series->label;
    }
    s += fmt("<text class=\"heading\" x=\"%d\" y=\"%d\">", kPlotLeft, kPlotTop - 10) +
         escape_limited(heading, kHeadingCharacters) + "</text>\n";
    // The rows that fit; when some do not, a line in place of the rest.
    const std::vector<measure::TextRow> &rows = figures->rows;
    constexpr size_t kLines = (kLastLine - kFirstLine) / kLineHeight + 1;
    std::vector<size_t> ends; // lines taken by the first k + 1 rows
    for (const measure::TextRow &row : rows)
        ends.push_back((ends.empty() ? 0 : ends.back()) + value_lines(row.value).size());
    size_t shown = rows.size();
    if (!ends.empty() && ends.back() > kLines)
        for (shown = 0; shown < rows.size() && ends[shown] + 1 <= kLines;)
            ++shown;
    int line_y = kFirstLine;
    for (size_t k = 0; k < shown; ++k)
        s += figure_row(rows[k], &line_y);
    if (shown < rows.size())
        s +=
            fmt("<text class=\"note\" x=\"%d\" y=\"%d\">\u2026 %zu more: vantro --measure</text>\n",
                kNameX, line_y, rows.size() - shown);
    return s + "</g>\n";
}

} // namespace respscope::plot
