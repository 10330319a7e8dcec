// Helpers of the plot tests: scratch folders, shell commands, the page checker, Chromium.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "support/command.h"
#include "svg_plot.h"

namespace respscope::test {

using nlohmann::json;
namespace fs = std::filesystem;

// The object's assistance texts of its outlets: the data-view of their panels.
inline const char *const kViewNames[6] = {"magnitude response", "phase response",
                                          "phase delay",        "group delay",
                                          "impulse response",   "step response"};

// A scratch folder removed with everything in it when the test ends.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "plot-test-XXXXXX").string();
        if (::mkdtemp(&pattern[0]))
            path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// The shared runner and shell quoting (support/command.h) under the names these tests use.
inline constexpr auto run = &run_command;
inline constexpr auto quote = &shell_quote;
bool have_python();
// check_svg.py's summary of an SVG file; a page that is not well-formed fails the test.
json parse_file(const fs::path &file);
// Writes the page to dir/page.svg and parses it.
json parse_figure(const plot::Figure &figure, const TempDir &dir);
// data-view of the panels in page order, passband detail left out.
std::vector<std::string> panel_views(const json &page);
// The panel with this data-view (not the passband detail); a failure when there is none.
const json &panel(const json &page, const std::string &view);
// The passband detail panel; a failure when there is none.
const json &detail_panel(const json &page);
// chromium's path, or empty when it is not installed.
std::string find_chromium();

class SvgPage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_python())
            GTEST_SKIP() << "python3 not found at configure time: cannot parse pages";
        ASSERT_FALSE(dir_.path().empty());
    }
    TempDir dir_;
};

class VantroPlot : public SvgPage {
protected:
    void SetUp() override {
        SvgPage::SetUp();
        if (IsSkipped())
            return;
        if (std::string(PLOT_VANTRO).empty())
            GTEST_SKIP() << "vantro is not part of this build";
    }
    CommandResult vantro(const std::string &args) const {
        return run(quote(PLOT_VANTRO) + " " + args + " 2>" +
                   quote((dir_.path() / "err.txt").string()));
    }
    std::string stderr_text() const {
        std::ifstream in(dir_.path() / "err.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

class HeadlessChromium : public SvgPage {
protected:
    void SetUp() override {
        SvgPage::SetUp();
        if (IsSkipped())
            return;
        chromium_ = find_chromium();
        if (chromium_.empty())
            GTEST_SKIP() << "chromium is not installed (Debian package 'chromium'): "
                            "the page is not rendered in a browser";
        profile_ = dir_.path() / "profile";
        fs::create_directories(profile_);
    }

    // Chromium with a fresh profile and no network chatter; no sandbox only as root, where
    // Chromium refuses to start with it.
    std::string command(const std::string &action, const fs::path &page) const {
        std::string c = "timeout 120 " + quote(chromium_) +
                        " --headless --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update --disable-sync"
                        " --hide-scrollbars --user-data-dir=" +
                        quote(profile_.string());
        if (::geteuid() == 0)
            c += " --no-sandbox";
        return c + " " + action + " " + quote("file://" + page.string()) + " 2>/dev/null";
    }

    // Screenshots the SVG file at its own size (page pixels are screen pixels) into png.
    bool screenshot(const fs::path &svg, const json &page, const fs::path &png) const {
        const int width = static_cast<int>(page["width"].get<double>());
        const int height = static_cast<int>(page["height"].get<double>());
        const CommandResult r = run(command("--screenshot=" + quote(png.string()) +
                                                " --window-size=" + std::to_string(width) + "," +
                                                std::to_string(height),
                                            svg));
        return r.status == 0 && fs::exists(png);
    }

    // Columns of the screenshot's pixels near `colour` (RRGGBB) inside the page rectangle
    // [left, right] x [top, bottom]: column -> [first row, last row].
    std::map<int, std::pair<int, int>> curve_pixels(const fs::path &png, const std::string &colour,
                                                    int left, int top, int right,
                                                    int bottom) const {
        const CommandResult r =
            run(quote(PLOT_PYTHON3) + " " + quote(PLOT_PNG_REGION) + " " + quote(png.string()) +
                " " + colour + " " + std::to_string(left) + " " + std::to_string(top) + " " +
                std::to_string(right) + " " + std::to_string(bottom));
        std::map<int, std::pair<int, int>> columns;
        EXPECT_EQ(r.status, 0) << "png_region.py failed: " << r.err;
        if (r.status != 0)
            return columns;
        const json found = json::parse(r.out); // kept: items() refers into it
        for (const auto &entry : found["columns"].items())
            columns[std::stoi(entry.key())] = {entry.value()[0], entry.value()[1]};
        return columns;
    }

    // Loads the SVG text into a page of the browser, runs `script` (JavaScript that sets the
    // variable `out`) and returns `out` as JSON; null when the browser gives nothing.
    json in_browser(const std::string &svg_text, const std::string &script) const {
        std::string literal = "\"";
        for (unsigned char ch : svg_text) {
            if (ch == '"' || ch == '\\')
                literal += '\\', literal += static_cast<char>(ch);
            else if (ch == '\n')
                literal += "\\n";
            else if (ch == '<')
                literal += "\\u003c"; // keeps "</script>" out of the script
            else
                literal += static_cast<char>(ch);
        }
        literal += "\"";
        const fs::path html = dir_.path() / "in_browser.html";
        std::ofstream(html) << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                               "<pre id=\"result\">pending</pre><script>\n"
                               "const doc = new DOMParser().parseFromString("
                            << literal
                            << ", 'image/svg+xml');\n"
                               "document.body.appendChild(document.importNode(doc.documentElement, "
                               "true));\nlet out = null;\n"
                            << script
                            << "\ndocument.getElementById('result').textContent = 'RESULT' + "
                               "JSON.stringify(out) + 'END';\n</script></body></html>\n";
        const CommandResult r = run(command("--dump-dom", html));
        const size_t begin = r.out.find("RESULT"), end = r.out.find("END", begin);
        if (r.status != 0 || begin == std::string::npos || end == std::string::npos)
            return json();
        return json::parse(r.out.substr(begin + 6, end - begin - 6));
    }

    std::string chromium_;
    fs::path profile_;
};

} // namespace respscope::test
