// Helpers of the plot tests: scratch folders, shell commands, the page checker, Chromium.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

struct CommandResult {
    int status = -1;
    std::string out;
};

// Runs a shell command and collects its standard output.
CommandResult run(const std::string &command);
// The text as one single-quoted shell word.
std::string quote(const std::string &text);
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

    std::string chromium_;
    fs::path profile_;
};

} // namespace respscope::test
