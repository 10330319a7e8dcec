// Helpers of the plot tests.
#include "page_support.h"

#include <cstdlib>

namespace respscope::test {

bool have_python() {
    // Only tests that the configured path is non-empty; the interpreter is not run here.
    return std::string(PLOT_PYTHON3).size() > 0;
}

json parse_file(const fs::path &file) {
    const CommandResult r =
        run(quote(PLOT_PYTHON3) + " " + quote(PLOT_CHECKER) + " " + quote(file.string()));
    EXPECT_EQ(r.status, 0) << "check_svg.py rejected " << file << ": " << r.err;
    // Output of a failed run is never parsed, since json::parse would throw on text that is not
    // JSON; the caller gets an empty object instead.
    return r.status == 0 ? json::parse(r.out) : json::object();
}

json parse_figure(const plot::Figure &figure, const TempDir &dir) {
    // The name is fixed, so a second call with the same folder overwrites the first page; JSON
    // already returned is unaffected.
    const fs::path file = dir.path() / "page.svg";
    std::string error;
    EXPECT_TRUE(plot::write_svg(file.string(), figure, &error)) << error;
    return parse_file(file);
}

std::vector<std::string> panel_views(const json &page) {
    std::vector<std::string> views;
    for (const json &panel : page["panels"])
        if (panel["detail"].is_null())
            views.push_back(panel["view"]);
    return views;
}

const json &panel(const json &page, const std::string &view) {
    // Static because the function returns a reference, which must outlive the call; a found panel
    // refers into page, so the caller keeps page alive.
    static const json none = json::object();
    for (const json &p : page["panels"])
        if (p["view"] == view && p["detail"].is_null())
            return p;
    ADD_FAILURE() << "no panel " << view;
    return none;
}

const json &detail_panel(const json &page) {
    static const json none = json::object();
    for (const json &p : page["panels"])
        if (p["detail"] == "passband")
            return p;
    ADD_FAILURE() << "no passband detail";
    return none;
}

std::string find_chromium() {
    if (::access("/usr/bin/chromium", X_OK) == 0)
        return "/usr/bin/chromium";
    const char *path = std::getenv("PATH");
    // getenv gives null when PATH is unset, and a string cannot be built from null.
    std::stringstream dirs(path ? path : "");
    std::string dir;
    // Empty entries are skipped: "/a::/b" tries /a/chromium, then /b/chromium.
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/chromium").c_str(), X_OK) == 0)
            return dir + "/chromium";
    return "";
}

} // namespace respscope::test
