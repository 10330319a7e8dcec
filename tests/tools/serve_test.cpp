// vantro --serve end to end: the built program as a child process, its API against vantro's own
// output for the same arguments, bad requests, the Host check, its files and its signals.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <complex>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "respscope/views.h"
#include "respscope_description.h"
#include "serve_support.h"
#include "support/command.h"
#include "support/command.h"

namespace {

using json = nlohmann::json;
using respscope::test::ServeProcess;

// Roots found from the expanded polynomials agree with the designed ones to about this much:
// the polynomial of a fourth-order low-pass moves its roots by ~1e-12 per rounding of a
// coefficient (poles well inside the circle, no clusters tighter than 0.1).
constexpr double kRootTolerance = 1e-9;

// Reads in binary so that the bytes stay as written. A missing file gives an empty string, which
// the callers notice later, when the JSON does not parse or the expected text is not found.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Also called while the static case table below is being built, so the example files are read at
// program start, before any test runs.
std::string example(const char *name) {
    return slurp(std::string(EXAMPLES_DIR) + "/" + name);
}

const auto quote = respscope::test::shell_quote;

// The process id keeps test processes that run side by side from writing to each other's files.
// Within one process the same name gives the same path, so tests must remove or overwrite what
// they put there.
std::string temp_path(const std::string &name) {
    return ::testing::TempDir() + "vantro_serve_" + std::to_string(getpid()) + "_" + name;
}

// Output is kept as lines because the tests sort and count them: each line on stdout is one list,
// and stderr mixes notes with console lines.
struct CliRun {
    int status;
    std::vector<std::string> out_lines, err_lines;
};

using respscope::test::lines_of;

// Runs the program once without a server and waits for it. Each argument is quoted by itself, so
// spaces, quotes and even a line break arrive inside the one argument they belong to. The status
// is returned unchecked, since some tests expect a failure.
CliRun vantro(const std::vector<std::string> &args) {
    std::string cmd = quote(VANTRO_EXE);
    for (const std::string &a : args)
        cmd += " " + quote(a);
    const respscope::test::CommandResult r = respscope::test::run_command(cmd);
    return CliRun{r.status, lines_of(r.out), lines_of(r.err)};
}

// Passing itself as the template argument gives this fixture and those derived from it one shared
// server_ pointer. Each test suite still starts and stops its own process through the inherited
// SetUpTestSuite and TearDownTestSuite; one pointer is enough because gtest runs suites one after
// another.
class Serve : public respscope::test::SharedServe<Serve> {
protected:
    // Every call makes a new client, so no header, option or connection carries over from one
    // request to the next. The read timeout is long so that a slow run is not taken for a missing
    // answer.
    static httplib::Client client() {
        httplib::Client c("127.0.0.1", server_->port());
        c.set_read_timeout(60, 0);
        return c;
    }
    // The result is false when no HTTP answer came at all, so callers must assert it before using
    // the arrow operator. A refusal such as 400 is still an answer and has to be told apart by its
    // status.
    static httplib::Result post(const std::string &path, const std::string &body) {
        return client().Post(path.c_str(), body, "application/json");
    }
};

// One run given both ways: as vantro's arguments and as the API's request.
struct RunCase {
    // Becomes part of the gtest test name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *name;
    std::string args;
    // Tells "connect" left out from "connect" given as an empty list, which the vector alone
    // cannot do. Left out, all outlets answer; with an empty list the option is still passed, as
    // an empty string on one side and [] on the other.
    bool connect_given;
    std::vector<int> connect;
    // The order matters to the test: the file written for entry i is kept at index i, and that is
    // how a path in a note is turned back into the dictionary's name.
    std::vector<std::pair<std::string, std::string>> dicts; // name, JSON text
    std::vector<std::string> messages;
};

// gtest finds this by argument-dependent lookup when it describes a parameter. Without it a
// failing case would be shown as a dump of the struct's raw bytes.
void PrintTo(const RunCase &c, std::ostream *os) {
    *os << c.name;
}

class ServeRun : public Serve, public ::testing::WithParamInterface<RunCase> {};

// Builds the same run twice, as arguments and as a JSON request, then makes the expected answer
// out of the program's stdout and stderr. The command line is the reference, so no expected
// numbers are stored here.
TEST_P(ServeRun, AnswersExactlyWhatVantroPrints) {
    const RunCase &c = GetParam();
    std::vector<std::string> cli;
    json request = json::object();
    // Empty creation arguments are left out on both sides, so the biquad_default_points case also
    // covers a request without the "args" key.
    if (!c.args.empty()) {
        cli.insert(cli.end(), {"--args", c.args});
        request["args"] = c.args;
    }
    // The outlets go to the command line as one comma-joined string and to the API as an array:
    // {0, 3} becomes "0,3" and [0,3]. Repeats are kept, so {4, 4} reaches both sides as given.
    if (c.connect_given) {
        std::string list;
        for (int o : c.connect)
            list += (list.empty() ? "" : ",") + std::to_string(o);
        cli.insert(cli.end(), {"--connect", list});
        request["connect"] = c.connect;
    }
    std::vector<std::string> files;
    for (const auto &nd : c.dicts) {
        // The command line reads dictionaries from files, while the request carries their parsed
        // content. The name of the dictionary goes into the file name, so two dictionaries in one
        // case get two files.
        files.push_back(temp_path(nd.first + ".json"));
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the program is started.
        std::ofstream(files.back()) << nd.second;
        cli.insert(cli.end(), {"--dict", nd.first + "=" + files.back()});
        request["dicts"][nd.first] = json::parse(nd.second);
    }
    // Ends the options, so that no message can be read as one, whatever its first character is.
    cli.push_back("--");
    cli.insert(cli.end(), c.messages.begin(), c.messages.end());
    request["messages"] = c.messages;

    const CliRun want = vantro(cli);
    ASSERT_EQ(want.status, 0);
    std::vector<std::string> console, notes;
    const std::string note = "vantro: note: ";
    // Sorts stderr into three kinds: lines starting with "vantro: note: " become notes without
    // that prefix, other lines starting with "vantro: " are dropped, and the rest are console
    // lines. The note test has to come first because its prefix begins with the shorter one.
    for (const std::string &l : want.err_lines)
        if (l.rfind(note, 0) == 0) {
            // A file's intake notes name it; the server names the request's dictionary.
            std::string text = l.substr(note.size());
            // Only the path is replaced and the rest of the note stays: "PATH: text" for the
            // dictionary m becomes "dicts.m: text". Matching the path together with its colon and
            // space keeps a path that merely begins another one from being replaced.
            for (size_t i = 0; i < files.size(); ++i)
                if (text.rfind(files[i] + ": ", 0) == 0)
                    text = "dicts." + c.dicts[i].first + text.substr(files[i].size());
            notes.push_back(text);
        } else if (l.rfind("vantro: ", 0) != 0)
            console.push_back(l); // the host's lines, not the CLI's
    // Each stdout line is already the JSON of one list, so joining the lines with commas gives the
    // inside of the "lists" array without parsing or reformatting any number.
    std::string lists;
    for (const std::string &l : want.out_lines)
        lists += (lists.empty() ? "" : ",") + l;

    // The files can go before the server is asked, because the request holds the dictionaries'
    // content and not their paths.
    for (const std::string &f : files)
        std::remove(f.c_str());
    const auto got = post("/api/run", request.dump());
    ASSERT_TRUE(got);
    ASSERT_EQ(got->status, 200) << got->body;
    EXPECT_EQ(got->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(got->get_header_value("Content-Encoding"), "");
    // The comparison is on text, so the order of the keys, the spacing and the digits of each
    // number count, not just the values. It stops at "axes": because the command line does not
    // print the ranges, which are checked by their properties below.
    const std::string before_axes = "{\"lists\":[" + lists +
                                    "],\"console\":" + json(console).dump() +
                                    ",\"notes\":" + json(notes).dump() + ",\"axes\":";
    EXPECT_EQ(got->body.substr(0, before_axes.size()), before_axes);
    ASSERT_TRUE(json::accept(got->body));
    // The drawn ranges: one per view that sent lists, each a proper range.
    const json answer = json::parse(got->body);
    // The views come from the command line's lists and the ranged names from the server's axes.
    // With no outlet connected both sets must be empty, so a range without a list fails just as a
    // list without a range does.
    std::set<std::string> views, ranged;
    for (const std::string &l : want.out_lines)
        views.insert(json::parse(l)["view"].get<std::string>());
    for (const auto &entry : answer["axes"].items()) {
        ranged.insert(entry.key());
        for (const char *axis : {"x", "y"}) {
            // A range must be two numbers with the first strictly below the second; an axis of
            // zero width fails here.
            const json &r = entry.value()[axis];
            ASSERT_EQ(r.size(), 2u) << entry.key();
            EXPECT_LT(r[0].get<double>(), r[1].get<double>()) << entry.key() << " " << axis;
        }
    }
    EXPECT_EQ(ranged, views);
}

// The message used wherever a case needs valid input and the filter itself does not matter. The
// JSON text below it has a numerator but no denominator, which the object refuses with a console
// line.
const char kBiquad[] = "list 0.5 0.25 0.125 -0.5 0.25";
const char kNumeratorOnly[] = R"({"schema": "tapsmith", "numerator": [1, 0.5]})";

// Built before main runs, including the example files it reads. Fields in order: test name,
// creation arguments, whether connect is given, the outlets, the dictionaries and the messages.
// The messages are sent in that order to one object, so a case such as numpoints_message_between
// can change a setting between two lists.
const RunCase kRunCases[] = {
    {"biquad_all_outlets", "@numpoints 8", false, {}, {}, {kBiquad}},
    {"biquad_default_points", "", false, {}, {}, {kBiquad}},
    {"number_first_list", "@numpoints 5", false, {}, {}, {"0.5 0.25 0.125 -0.5 0.25"}},
    {"testfilter_outlets_0_3", "@numpoints 64", true, {0, 3}, {}, {"buttertest_double"}},
    {"testfilter_float", "@numpoints 32", false, {}, {}, {"buttertest_float"}},
    {"connect_none", "@numpoints 8", true, {}, {}, {kBiquad}},
    {"connect_twice_once", "@numpoints 8", true, {4, 4}, {}, {kBiquad}},
    {"non_finite_values", "@numpoints 4", true, {0, 3}, {}, {"list 1 0 0 -2 1"}},
    {"numpoints_message_between", "@numpoints 8", false, {}, {}, {kBiquad, "numpoints 3", kBiquad}},
    {"unknown_selector_console", "@numpoints 4", true, {5}, {}, {"frobnicate 1 2", kBiquad}},
    {"dict_zpk",
     "@numpoints 16",
     true,
     {0, 4},
     {{"lp", example("lowpass_zpk.json")}},
     {"dictionary lp"}},
    {"dict_both_all",
     "@numpoints 16",
     false,
     {},
     {{"lp", example("lowpass_both.json")}},
     {"dictionary lp"}},
    {"dict_coefficients",
     "@numpoints 8",
     true,
     {1, 2},
     {{"c", example("lowpass_coefficients.json")}},
     {"dictionary c"}},
    {"dicts_and_unknown_name",
     "@numpoints 8",
     true,
     {0},
     {{"a", example("lowpass_coefficients.json")}, {"b", example("lowpass_zpk.json")}},
     {"dictionary b", "dictionary nosuch", "dictionary a"}},
    {"dict_invalid_console", "", false, {}, {{"x", kNumeratorOnly}}, {"dictionary x", kBiquad}},
    // vantro's notes: a misspelt key with its "did you mean", a point count not served as given.
    {"notes_misspelt_key",
     "@numpoints 8",
     false,
     {},
     {{"m", R"({"schema": "tapsmith", "numerater": [1, 0.5], "denominator": [1]})"}},
     {"dictionary m"}},
    {"notes_numpoints_read_as_integer", "@numpoints 2.5", false, {}, {}, {kBiquad}},
    // The layouts other tools write, read by the intake the command line uses.
    {"dict_sections_rows_of_six",
     "@numpoints 8",
     false,
     {},
     {{"s", R"({"schema": "tapsmith", "sos": [[2, 4, 2, 2, -1, 0.5], [1, 0, 0, 1, 0.5, 0]]})"}},
     {"dictionary s"}},
    {"dict_roots_as_pairs",
     "@numpoints 8",
     false,
     {},
     {{"z", R"({"schema": "tapsmith", "gain": 0.5, "zeroes": [[-1, 0], [-1, 0]],
               "poles": [[0.5, 0.25], [0.5, -0.25]]})"}},
     {"dictionary z"}},
};

// The lambda uses the case's own name in place of gtest's running number, so adding a row in the
// middle does not rename the tests after it.
INSTANTIATE_TEST_SUITE_P(Cases, ServeRun, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase> &i) { return i.param.name; });

// Delay axes: every delay at a frequency within 20 dB of the magnitude's peak lies inside the
// drawn range, both in the plot's SVG and in the server's "axes", which agree.
struct DelayAxisCase {
    const char *name;
    json design; // the design tool's parameters, as /api/design takes them
};

// A "p" stands for the decimal point in these names, since a test name may not contain a dot: 0p02
// is the 0.02 given as "freq".
const DelayAxisCase kDelayAxisCases[] = {
    {"butterworth_8_at_0p02",
     {{"family", "butterworth"}, {"band", "lowpass"}, {"order", 8}, {"freq", 0.02}}},
    {"butterworth_20_at_0p01",
     {{"family", "butterworth"}, {"band", "lowpass"}, {"order", 20}, {"freq", 0.01}}},
    {"butterworth_4_at_0p001",
     {{"family", "butterworth"}, {"band", "lowpass"}, {"order", 4}, {"freq", 0.001}}},
    {"bessel_6_at_0p005",
     {{"family", "bessel"}, {"band", "lowpass"}, {"order", 6}, {"freq", 0.005}}},
    {"chebyshev1_bandstop",
     {{"family", "chebyshev-1"},
      {"band", "bandstop"},
      {"order", 6},
      {"ripple", 0.5},
      {"freq", {0.1, 0.3}}}},
    {"butterworth_bandpass_narrow",
     {{"family", "butterworth"}, {"band", "bandpass"}, {"order", 5}, {"freq", {0.02, 0.03}}}},
    {"butterworth_highpass_dc_zero",
     {{"family", "butterworth"}, {"band", "highpass"}, {"order", 6}, {"freq", 0.05}}},
    {"fir_lowpass_101", {{"family", "fir"}, {"band", "lowpass"}, {"taps", 101}, {"freq", 0.1}}},
};

void PrintTo(const DelayAxisCase &c, std::ostream *os) {
    *os << c.name;
}

// Shares the server like the other fixtures and also runs the command line, because the plot is
// written by the program and not by the server.
class DelayAxes : public Serve, public ::testing::WithParamInterface<DelayAxisCase> {};

// The "LOW,HIGH" of the attribute in the SVG's panel group with the attribute `panel_attr`
// (e.g. data-view="group delay").
std::vector<double> svg_range(const std::string &svg, const std::string &panel_attr,
                              const char *attr) {
    // The panel's attribute is looked up first and the search for the range starts there, so a
    // panel that comes earlier in the drawing cannot answer for this one. Whatever is missing
    // gives an empty vector, which the callers see as a wrong size or an unequal range.
    const size_t panel = svg.find(panel_attr);
    if (panel == std::string::npos)
        return {};
    const size_t at = svg.find(std::string(attr) + "=\"", panel);
    const size_t end = svg.find('>', panel);
    // A match beyond the closing bracket belongs to a later element. The range must therefore
    // stand in the same tag as the panel's attribute and after it.
    if (at == std::string::npos || at > end)
        return {};
    // The 2 skips the equals sign and the opening quote, so for data-y-range, 12 characters long,
    // the value begins 14 characters after the match. The text then runs to the next quote.
    const size_t from = at + std::string(attr).size() + 2;
    const std::string text = svg.substr(from, svg.find('"', from) - from);
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return {};
    // The first conversion stops at the comma by itself and the second starts one character after
    // it: "-1.5,20" has its comma at index 4 and gives -1.5 and 20.
    return {std::strtod(text.c_str(), nullptr), std::strtod(text.c_str() + comma + 1, nullptr)};
}

// Takes one design through three steps: /api/design makes the dictionary, /api/run gives its lists
// and axes, and the command line plots the same dictionary to an SVG. The plot and the server must
// agree on the ranges, and the ranges must hold the delays that matter.
TEST_P(DelayAxes, EveryDelayWithinTwentyDecibelsOfThePeakIsDrawn) {
    const DelayAxisCase &c = GetParam();
    const auto designed = post("/api/design", c.design.dump());
    ASSERT_TRUE(designed);
    ASSERT_EQ(designed->status, 200) << designed->body;
    // The same arguments go to the server and to the plot. Both then work from the same number of
    // points, without which the ranges could not be expected to match exactly.
    const std::string args = "@numpoints 4096";
    const json request = {{"args", args},
                          {"dicts", {{"d", json::parse(designed->body)}}},
                          {"messages", {"dictionary d"}}};
    const auto got = post("/api/run", request.dump());
    ASSERT_TRUE(got);
    ASSERT_EQ(got->status, 200) << got->body;
    const json answer = json::parse(got->body);
    std::map<std::string, std::vector<double>> lists;
    for (const json &l : answer["lists"]) {
        // Values are grouped by view name, since the lists are looked up by name below. A view
        // that did not answer turns into an empty vector on lookup and is caught by the size
        // checks.
        std::vector<double> &v = lists[l["view"].get<std::string>()];
        // JSON has no way to write an infinity or a NaN, so an entry that is not a number is
        // stored as NAN, not skipped. Skipping it would shift the later values, and index i would
        // no longer mean the same frequency in the magnitude and delay lists.
        for (const json &x : l["values"])
            v.push_back(x.is_number() ? x.get<double>() : NAN);
    }
    const std::vector<double> &magnitude = lists["magnitude response"];
    ASSERT_EQ(magnitude.size(), 4096u);
    double peak = 0;
    // Non-finite values are left out of the maximum: an infinite peak would put the threshold
    // below at infinity and shut out every finite magnitude.
    for (double m : magnitude)
        peak = std::isfinite(m) ? std::max(peak, std::fabs(m)) : peak;

    // The case's name goes into both paths, so the files of one design cannot be taken for those
    // of another.
    const std::string dict = temp_path(std::string(c.name) + ".json"),
                      svg_file = temp_path(std::string(c.name) + ".svg");
    // The answer's body is written unchanged, so the plot starts from the same digits as the
    // request above, which carries the same body parsed.
    std::ofstream(dict) << designed->body;
    const CliRun plotted = vantro({"--format", "none", "--args", args, "--dict", "d=" + dict,
                                   "--plot", svg_file, "dictionary d"});
    const std::string svg = slurp(svg_file);
    // Both files are removed before the status is asserted, so a failed plot leaves nothing in the
    // temporary directory.
    std::remove(dict.c_str());
    std::remove(svg_file.c_str());
    ASSERT_EQ(plotted.status, 0);

    // The passband detail (none when the band is narrower than the plot's least share): the same
    // ranges in both.
    const bool detailed = svg.find("data-detail=\"passband\"") != std::string::npos;
    // "passband" must be null exactly when the drawing has no detail panel, and set exactly when
    // it has one. The loop below compares the ranges only in the second case.
    EXPECT_EQ(answer["passband"].is_null(), !detailed);
    for (const char *axis : {"x", "y"}) {
        if (!detailed)
            break;
        const std::vector<double> range = svg_range(
            svg, "data-detail=\"passband\"", axis[0] == 'x' ? "data-x-range" : "data-y-range");
        // The range is turned into JSON and compared as a whole. An attribute that is missing
        // gives an empty array here, which differs from any pair of numbers.
        EXPECT_EQ(answer["passband"][axis], json(range)) << axis;
    }
    for (const char *view : {"group delay", "phase delay"}) {
        const std::vector<double> &delay = lists[view];
        ASSERT_EQ(delay.size(), magnitude.size()) << view;
        const json &y = answer["axes"][view]["y"];
        ASSERT_EQ(y.size(), 2u) << view;
        // The name is matched with its closing quote, so a view whose name only begins the same
        // way is not taken.
        const std::vector<double> drawn =
            svg_range(svg, "data-view=\"" + std::string(view) + "\"", "data-y-range");
        ASSERT_EQ(drawn.size(), 2u) << view;
        // Compared for exact equality, not within a tolerance: the drawing and the answer must
        // both write the ends so that they read back as the same double.
        EXPECT_EQ(drawn[0], y[0].get<double>()) << view;
        EXPECT_EQ(drawn[1], y[1].get<double>()) << view;
        size_t inside = 0, counted = 0;
        // These hold the smallest and largest delay among the counted points, for the message and
        // for the width limit at the end of the loop. That limit is three times the spread, taken
        // as at least 2, plus 10: a constant delay allows a width under 16, a spread of 100 one
        // under 310.
        double lo = INFINITY, hi = -INFINITY;
        for (size_t i = 0; i < delay.size(); ++i) {
            // A tenth of the peak is 20 dB down, as 20 log10(0.1) = -20. The comparison is written
            // as a negated "at least" so that a NaN magnitude is skipped too; a plain "less than"
            // would be false for NaN and let the point through.
            if (!(std::fabs(magnitude[i]) >= peak * 0.1) || !std::isfinite(delay[i]))
                continue; // 20 dB below the peak or further
            ++counted;
            lo = std::min(lo, delay[i]);
            hi = std::max(hi, delay[i]);
            inside += delay[i] >= drawn[0] && delay[i] <= drawn[1] ? 1 : 0;
        }
        // With no point counted, the comparison below would be 0 == 0 and pass without testing
        // anything.
        ASSERT_GT(counted, 0u) << view;
        EXPECT_EQ(inside, counted) << view << ": delays " << lo << " to " << hi << " drawn over "
                                   << drawn[0] << " to " << drawn[1];
        // ... and the range is about the band's, not the spikes' elsewhere.
        EXPECT_LT(drawn[1] - drawn[0], 3 * std::max(hi - lo, 2.0) + 10) << view;
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, DelayAxes, ::testing::ValuesIn(kDelayAxisCases),
                         [](const ::testing::TestParamInfo<DelayAxisCase> &i) {
                             return std::string(i.param.name);
                         });

// A request the server refuses: its status and part of its error line.
struct BadCase {
    // Used as the test name, so the same limits on its characters apply as for the other tables.
    const char *name;
    std::string path;
    std::string body;
    int status;
    // Only a part of the error line, so the rest of the wording can change without breaking the
    // case. It should still name what was wrong, or a refusal for another reason would pass too.
    const char *error_part;
};

void PrintTo(const BadCase &c, std::ostream *os) {
    *os << c.name;
}

class ServeBad : public Serve, public ::testing::WithParamInterface<BadCase> {};

// Checks the status and the form of a refusal: a JSON object with an "error" string on one line
// and nothing else, apart from an empty "console" array. Then a valid request shows that the
// refusal did not stop the server.
TEST_P(ServeBad, RefusedWithOneLine) {
    const BadCase &c = GetParam();
    const auto got = post(c.path, c.body);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, c.status) << got->body;
    // The last argument turns exceptions off. A body that is not JSON then gives a discarded
    // value, which is not an object, and the assertion below fails with the body shown.
    const json j = json::parse(got->body, nullptr, false);
    // /api/roots also gives the console lines of the object (none for these).
    const bool console = j.is_object() && j.contains("console") && j["console"] == json::array();
    ASSERT_TRUE(j.is_object() && j.size() == (console ? 2u : 1u) && j.contains("error"))
        << got->body;
    const std::string line = j["error"].get<std::string>();
    // The first check looks for the expected words, the second makes sure that text taken from the
    // request has not brought a line break into the error.
    EXPECT_NE(line.find(c.error_part), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The server lives on: a good request right after is answered.
    const auto next =
        post("/api/run", R"({"args":"@numpoints 2","connect":[4],"messages":["list 1 0 0 0 0"]})");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
}

// Every message is valid by itself, so with 101 of them the count is the one thing to refuse. The
// empty "connect" asks for no outlets.
std::string many_messages(size_t n) {
    json j;
    j["messages"] = std::vector<std::string>(n, "buttertest_double");
    j["connect"] = json::array();
    return j.dump();
}

// Most rows break one rule and keep the rest of the request valid, so that the expected error is
// the one that is reached. The sizes lie past their limits: 101 messages where 100 are allowed,
// 2^20 + 1 spaces inside a body limited to 1 MiB, and 1200 numerator coefficients, a polynomial of
// degree 1199. Rows sent to a design endpoint expect the design tool's own wording.
std::vector<BadCase> bad_cases() {
    return {
        {"malformed_json", "/api/run", "{\"messages\": [", 400, "malformed JSON"},
        {"empty_body", "/api/run", "", 400, "malformed JSON"},
        {"not_an_object", "/api/run", "[1, 2]", 400, "not a JSON object"},
        {"args_not_string", "/api/run", R"({"args": 5, "messages": ["bang"]})", 400, "\"args\""},
        {"connect_not_array", "/api/run", R"({"connect": "0,1", "messages": ["bang"]})", 400,
         "\"connect\""},
        {"connect_real", "/api/run", R"({"connect": [1.5], "messages": ["bang"]})", 400,
         "\"connect\""},
        {"connect_huge", "/api/run", R"({"connect": [18446744073709551615], "messages": ["bang"]})",
         400, "\"connect\""},
        {"connect_negative", "/api/run", R"({"connect": [-1], "messages": ["bang"]})", 400,
         "no outlet -1"},
        {"connect_no_such_outlet", "/api/run", R"({"connect": [6], "messages": ["bang"]})", 400,
         "no outlet 6 (the object has 6)"},
        {"messages_not_array", "/api/run", R"({"messages": "bang"})", 400, "\"messages\""},
        {"message_not_string", "/api/run", R"({"messages": [1]})", 400, "\"messages\""},
        {"message_unparsable", "/api/run", R"({"messages": ["list \"1 2"]})", 400,
         "cannot parse message 'list \"1 2' (messages[0])"},
        {"message_empty", "/api/run", R"({"messages": ["bang", "  "]})", 400,
         "empty message (messages[1])"},
        {"no_message", "/api/run", R"({"args": "@numpoints 4"})", 400, "no message to send"},
        {"too_many_messages", "/api/run", many_messages(101), 400, "more than 100 messages"},
        {"args_unparsable", "/api/run", R"({"args": "@numpoints \"4", "messages": ["bang"]})", 400,
         "cannot parse creation arguments"},
        {"unknown_key", "/api/run", R"({"mesages": ["bang"]})", 400, "unknown key \"mesages\""},
        {"dicts_not_object", "/api/run", R"({"dicts": [1], "messages": ["bang"]})", 400,
         "\"dicts\""},
        {"dict_not_object", "/api/run", R"({"dicts": {"lp": [1]}, "messages": ["bang"]})", 400,
         "dicts.lp: line 1, column 1: the top level is an array, not an object"},
        {"dict_null_value", "/api/run",
         R"({"dicts": {"lp": {"gain": null}}, "messages": ["bang"]})", 400, "dicts.lp: key 'gain'"},
        {"dict_empty_name", "/api/run", R"({"dicts": {"": {}}, "messages": ["bang"]})", 400,
         "name is empty"},
        {"nested_too_deep", "/api/run", std::string(100, '[') + std::string(100, ']'), 400,
         "nested deeper"},
        {"number_out_of_range", "/api/run", R"({"connect": [1e999]})", 400, "malformed JSON"},
        {"body_over_1_mib", "/api/run", "{\"args\": \"" + std::string((1 << 20) + 1, ' ') + "\"}",
         413, "1 MiB"},
        {"no_such_endpoint", "/api/nothing", "{}", 404, "no such endpoint"},
        {"design_unknown_parameter", "/api/design", R"({"famly": "butterworth"})", 400, "famly"},
        {"design_help_refused", "/api/design", R"({"help": true})", 400, "help"},
        {"design_bad_value", "/api/design", R"({"family": {"a": 1}})", 400, "\"family\""},
        {"design_empty_value", "/api/design",
         R"({"family": "butterworth", "band": "lowpass", "order": 2, "freq": [0.3], "form": ""})",
         400, "--form needs a value"},
        {"design_bad_band", "/api/design",
         R"({"family": "eq", "fs": 48000, "band": ["peaking:1000:0.7:6", "peaking:1000:0.7"]})",
         400, "--band 'peaking:1000:0.7': peaking needs a gain: TYPE:FREQ:Q:GAIN_DB"},
        {"design_mixed_array", "/api/design", R"({"family": "eq", "band": ["notch:0.2:2", 0.5]})",
         400, "\"band\" must be an array of strings"},
        {"roots_polynomial_too_long", "/api/roots",
         json({{"schema", "tapsmith"},
               {"numerator", std::vector<double>(1200, 1.0)},
               {"denominator", {1}}})
             .dump(),
         413, "found up to degree"},
    };
}

// The function returns a temporary vector; ValuesIn copies its elements, so the cases outlive the
// call.
INSTANTIATE_TEST_SUITE_P(Cases, ServeBad, ::testing::ValuesIn(bad_cases()),
                         [](const ::testing::TestParamInfo<BadCase> &i) { return i.param.name; });

// Bodies a page of another site could send without asking first are refused.
TEST_F(Serve, ApiTakesOnlyJsonBodies) {
    // The body is a valid request and stays the same through both loops, so the Content-Type alone
    // decides between 415 and 200.
    const std::string body =
        R"({"args":"@numpoints 2","connect":[4],"messages":["list 1 0 0 0 0"]})";
    for (const char *type :
         {"text/plain", "application/x-www-form-urlencoded", "text/plain; charset=utf-8"}) {
        const auto got = client().Post("/api/run", body, type);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 415) << type;
    }
    // The media type must be accepted in any letter case and with a parameter such as charset
    // after it.
    for (const char *type : {"application/json", "Application/JSON; charset=utf-8"}) {
        const auto got = client().Post("/api/run", body, type);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 200) << type << ": " << got->body;
    }
}

TEST_F(Serve, GetOnTheApiIsRefused) {
    // The path exists but takes only POST, so the answer must be 405, not the 404 given for an
    // unknown endpoint.
    const auto got = client().Get("/api/run");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 405);
}

// The table the page builds its panels from: the one the tools are built with, naming each
// outlet as the object's assistance text does (the "view" of every list /api/run answers).
TEST_F(Serve, ViewsTableNamesTheObjectsOutlets) {
    // Compares the served table with the one compiled into the tests, then with the lists of a
    // real run, so the page, the tools and the object cannot drift apart in names or order.
    const auto got = client().Get("/api/views");
    ASSERT_TRUE(got);
    ASSERT_EQ(got->status, 200) << got->body;
    const json views = json::parse(got->body).at("views");
    ASSERT_EQ(views.size(), static_cast<size_t>(respscope::kViewCount));
    // The position in the table is the outlet's number. The run below depends on that when it uses
    // a list's outlet as an index.
    for (int k = 0; k < respscope::kViewCount; ++k) {
        const respscope::ViewInfo &v = respscope::kViews[k];
        const json &j = views[static_cast<size_t>(k)];
        EXPECT_EQ(j.at("outlet"), k);
        EXPECT_EQ(j.at("view"), v.text);
        EXPECT_EQ(j.at("key"), v.key);
        EXPECT_EQ(j.at("axis"), v.axis);
        EXPECT_EQ(j.at("unit"), v.unit);
        EXPECT_EQ(j.at("domain"), v.domain == respscope::ViewDomain::time ? "time" : "frequency");
    }
    // "connect" is left out so that every outlet answers, which is why the number of lists must
    // equal the number of views.
    const auto run =
        post("/api/run", R"({"args":"@numpoints 2","messages":["buttertest_double"]})");
    ASSERT_TRUE(run);
    ASSERT_EQ(run->status, 200) << run->body;
    const json lists = json::parse(run->body).at("lists");
    EXPECT_EQ(lists.size(), views.size());
    for (const json &l : lists) {
        // The number is checked against the table's size before it is used as an index, so a wrong
        // outlet fails the test instead of reading past the end of the array.
        const size_t outlet = l.at("outlet").get<size_t>();
        ASSERT_LT(outlet, views.size());
        EXPECT_EQ(l.at("view"), views[outlet].at("view")) << "outlet " << outlet;
    }
    // This table is read-only: a POST to it must give 405, the reverse of /api/run, which refuses
    // GET.
    const auto posted = post("/api/views", "{}");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
}

// The families as the page reads them: a design request made from the table alone (the
// method's choice, its required options, a conditional one with its condition) is designed.
TEST_F(Serve, FamiliesTableDescribesDesignsTheServerMakes) {
    // Goes through every family and method in the table and sends a request made from what the
    // table says, with no list of families kept here. A family added to the table is thus tested
    // without a change to the loop.
    const auto got = client().Get("/api/families");
    ASSERT_TRUE(got);
    ASSERT_EQ(got->status, 200) << got->body;
    const json table = json::parse(got->body);
    // One usable value for each option name. Values are taken with at(), which throws for an
    // unknown name, so a new required option in the table stops the test until it is given a value
    // here.
    const json values = {{"band", "lowpass"},
                         {"order", 3},
                         {"freq", {0.3}},
                         {"ripple", 1},
                         {"attenuation", 40},
                         {"pass", 0.2},
                         {"stop", 0.3},
                         {"gpass", 1},
                         {"gstop", 40},
                         {"taps", 31},
                         {"window", "kaiser"},
                         {"beta", 5},
                         {"type", "peaking"},
                         {"q", 2},
                         {"gain", 6},
                         {"bands", {0, 0.2, 0.3, 1}},
                         {"desired", {1, 0}},
                         {"freq-points", {0, 0.2, 0.3, 1}},
                         {"gains", {1, 1, 0, 0}}};
    // A comb's frequency divides the rate; an equaliser's band is a band string; a
    // least-squares design's gains go per band edge (by family, or family/method).
    const json own = {{"comb", {{"freq", {0.25}}}},
                      {"eq", {{"band", "peaking:0.3:1:6"}}},
                      {"fir/firls", {{"desired", {1, 1, 0, 0}}}}};
    // Guards against an empty or shortened table, with which the loops below would pass while
    // testing little.
    ASSERT_GE(table.at("families").size(), 6u);
    for (const json &family : table["families"]) {
        for (const json &method : family.at("methods")) {
            // "method" is sent only where the table gives a choice for it; for the others the
            // family alone must be enough.
            json request = {{"family", family.at("name")}};
            if (method.contains("choice"))
                request["method"] = method["choice"];
            for (const json &option : method.at("options")) {
                // Optional parameters are left out on purpose: the options marked as required must
                // be enough for a design, or the table is wrong.
                if (option.at("role") != "required")
                    continue;
                const std::string name = option.at("name");
                const std::string family_name = family.at("name");
                const std::string method_name =
                    family_name + "/" + method.at("name").get<std::string>();
                // The most specific value wins: first family/method, then family, then the general
                // one. For "desired", fir/firls takes [1, 1, 0, 0], a value per band edge, while
                // another fir method takes [1, 0], a value per band. Each contains() must come
                // first, because reading a missing key of a constant object is not allowed.
                request[name] = own.contains(method_name) && own[method_name].contains(name)
                                    ? own[method_name][name]
                                : own.contains(family_name) && own[family_name].contains(name)
                                    ? own[family_name][name]
                                    : values.at(name);
                // An option that is required only under a condition comes with that condition's
                // keys and values. They are copied into the request, so that the option is sent
                // together with the choice that calls for it.
                if (option.contains("when")) {
                    for (const auto &when : option["when"].items())
                        request[when.key()] = when.value();
                }
            }
            const auto designed = post("/api/design", request.dump());
            ASSERT_TRUE(designed);
            EXPECT_EQ(designed->status, 200) << request.dump() << ": " << designed->body;
            // A refusal is recorded and the loop goes on, so one run shows every method that
            // fails. The design is parsed only on 200, since an error body has no "response" to
            // compare.
            if (designed->status == 200) {
                EXPECT_EQ(json::parse(designed->body).at("response"), family.at("name"));
            }
        }
    }
    // The section types: an equaliser band of each is designed with a gain exactly when the
    // table says that the type takes one, and refused the other way.
    ASSERT_FALSE(table.at("biquad_types").empty());
    // Each type is tried both with and without a gain, as TYPE:FREQ:Q:GAIN_DB or without its last
    // part. For a type that takes a gain, such as peaking, "peaking:0.3:1:6" must give 200 and
    // "peaking:0.3:1" must give 400; for a type without one it is the other way round.
    for (const json &type : table["biquad_types"]) {
        const std::string name = type.at("name");
        for (const bool with_gain : {true, false}) {
            const json request = {{"family", "eq"},
                                  {"band", {name + ":0.3:1" + (with_gain ? ":6" : "")}}};
            const auto designed = post("/api/design", request.dump());
            ASSERT_TRUE(designed);
            EXPECT_EQ(designed->status, with_gain == type.at("gain").get<bool>() ? 200 : 400)
                << request.dump() << ": " << designed->body;
        }
    }
    const auto posted = post("/api/families", "{}");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
}

// The port is picked by the system at each start, so the accepted Host values have to be built
// from the running server's port.
TEST_F(Serve, HostHeaderMustNameTheServer) {
    const std::string port = std::to_string(server_->port());
    struct HostCase {
        std::string host;
        int status;
    };
    // The accepted names are the loopback address and localhost in any letter case, each with the
    // right port. The refused ones cover a foreign name, a missing port, a port with an extra
    // digit in front, and a name that merely begins with localhost, so comparing only the
    // beginning or the end of the header would not pass.
    const HostCase cases[] = {
        {"127.0.0.1:" + port, 200},
        {"localhost:" + port, 200},
        {"LocalHost:" + port, 200},
        {"attacker.example:" + port, 403},
        {"127.0.0.1", 403},
        {"127.0.0.1:1" + port, 403},
        {"localhost.attacker.example:" + port, 403},
    };
    for (const HostCase &c : cases) {
        for (const char *path : {"/", "/api/run"}) {
            httplib::Client cl = client();
            const httplib::Headers headers{{"Host", c.host}};
            const auto got =
                std::string(path) == "/"
                    ? cl.Get(path, headers)
                    : cl.Post(path, headers, R"({"messages":["bang"]})", "application/json");
            ASSERT_TRUE(got) << c.host;
            // Only whether the answer is 403 is compared, so the 200 in the table means "not
            // refused for its host". The check must hold for the page as well as for the API.
            EXPECT_EQ(got->status == 403, c.status == 403)
                << c.host << " " << path << " " << got->status;
        }
    }
}

TEST_F(Serve, OnlyItsOwnFilesWithoutCorsHeaders) {
    const auto page = client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    // The files the page needs must be served by these exact names; a script that is added or
    // renamed has to be changed here as well.
    for (const char *file : {"/index.html", "/style.css", "/page.js", "/design.js", "/plots.js",
                             "/roots.js", "/figures.js", "/eq.js", "/setup.js"}) {
        const auto got = client().Get(file);
        ASSERT_TRUE(got) << file;
        EXPECT_EQ(got->status, 200) << file;
    }
    // Paths that try to leave the served files in different spellings: plain dots, percent-encoded
    // dots and slashes, doubled slashes, a zero byte before a harmless ending, and dots encoded
    // twice, where decoding %252e once gives %2e. Two more ask for paths that exist as folders of
    // the sources, not as pages.
    const char *const outside[] = {
        "/../CMakeLists.txt",
        "/%2e%2e/%2e%2e/etc/passwd",
        "/..%2f..%2f..%2fetc%2fpasswd",
        "//etc/passwd",
        "/index.html/../../../etc/passwd",
        "/%2fetc%2fpasswd",
        "/page.js%00.html",
        "/....//....//etc/passwd",
        "/web/index.html",
        "/node_modules/uplot/package.json",
        "/.%2e/.%2e/etc/passwd",
        "/%252e%252e/etc/passwd",
    };
    for (const char *path : outside) {
        httplib::Client cl = client();
        cl.set_url_encode(false); // the path goes out as written
        const auto got = cl.Get(path);
        ASSERT_TRUE(got) << path;
        // Either status is fine, since a path may be rejected as malformed or just not found. The
        // body is searched as well, for text typical of the two kinds of file asked for, so that
        // content sent along with an error status is noticed.
        EXPECT_TRUE(got->status == 404 || got->status == 400) << path << " " << got->status;
        EXPECT_EQ(got->body.find("root:"), std::string::npos) << path;
        EXPECT_EQ(got->body.find("cmake_minimum_required"), std::string::npos) << path;
    }
    // A page, an API answer and the answer to an OPTIONS request are checked for the same headers.
    // The status of the OPTIONS request is left open; what counts is that none of the three grants
    // access to other origins.
    const auto run = post("/api/run", R"({"messages":["bang"]})");
    const auto options = client().Options("/api/run");
    for (const httplib::Result *got : {&page, &run, &options}) {
        ASSERT_TRUE(*got);
        for (const auto &h : (*got)->headers)
            EXPECT_EQ(h.first.rfind("Access-Control-", 0), std::string::npos) << h.first;
    }
}

TEST_F(Serve, RootsOfTheExampleFilterInEachForm) {
    const json zpk = json::parse(example("lowpass_zpk.json"));
    // The dictionary stores roots as a flat list of real and imaginary parts in turn: [0.5, 0.25,
    // 0.5, -0.25] gives 0.5+0.25j and 0.5-0.25j. The loop condition leaves out a last value
    // without a partner.
    const auto as_roots = [](const json &interleaved) {
        std::vector<std::complex<double>> v;
        for (size_t k = 0; k + 1 < interleaved.size(); k += 2)
            v.emplace_back(interleaved[k].get<double>(), interleaved[k + 1].get<double>());
        return v;
    };
    // Complex numbers have no order of their own, so they are sorted by real part and then by
    // imaginary part. The poles can then be compared index by index, whatever order the server
    // lists them in.
    const auto sorted = [](std::vector<std::complex<double>> v) {
        std::sort(v.begin(), v.end(), [](auto a, auto b) {
            return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag();
        });
        return v;
    };
    // The poles written in the zpk file are the reference for all three forms.
    const std::vector<std::complex<double>> poles = sorted(as_roots(zpk["poles"]));
    // The coefficient form alone and the sections: roots by the companion matrix, found
    // independently of the zpk.
    json coefficients = json::parse(example("lowpass_both.json"));
    // Removing the three root keys leaves just the coefficients, so the server has to find the
    // roots from the polynomials and cannot read them from the file.
    for (const char *k : {"gain", "zeroes", "poles"})
        coefficients.erase(k);
    const json sections = json::parse(example("lowpass_sos.json"));
    const json inputs[] = {zpk, coefficients, sections};
    const char *const forms[] = {"zpk", "coefficients", "sos"};
    // The reported form is checked first, as it shows which of the keys the server worked from.
    for (int i = 0; i < 3; ++i) {
        const auto got = post("/api/roots", inputs[i].dump());
        ASSERT_TRUE(got);
        ASSERT_EQ(got->status, 200) << got->body;
        const json j = json::parse(got->body);
        EXPECT_EQ(j["form"], forms[i]);
        std::vector<std::complex<double>> found;
        // The API gives each root as a [real, imaginary] pair, unlike the flat list in the
        // dictionary, so this needs its own conversion.
        for (const json &p : j["poles"])
            found.emplace_back(p[0].get<double>(), p[1].get<double>());
        found = sorted(found);
        // The sizes must match before the loop below uses one index for both lists.
        ASSERT_EQ(found.size(), poles.size()) << forms[i];
        for (size_t k = 0; k < poles.size(); ++k)
            EXPECT_LT(std::abs(found[k] - poles[k]), kRootTolerance) << forms[i] << " pole " << k;
        // Only the number of zeros is compared, not where they lie.
        EXPECT_EQ(j["zeros"].size(), 4u) << forms[i];
    }
    // One section b = (1, 0, -0.25), a = (1, 0, 0.25): zeros at +-0.5, poles at +-0.5j.
    const auto got = post("/api/roots", R"({"schema": "tapsmith", "sos": [1, 0, -0.25, 0, 0.25]})");
    ASSERT_TRUE(got);
    const json j = json::parse(got->body);
    EXPECT_EQ(j["form"], "sos");
    ASSERT_EQ(j["zeros"].size(), 2u);
    ASSERT_EQ(j["poles"].size(), 2u);
    // The signs are dropped, so the two roots may come in either order. The zeros are compared by
    // their real parts, as z^2 = 0.25 gives +-0.5, and the poles by their imaginary parts, as z^2
    // = -0.25 gives +-0.5j.
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(std::abs(j["zeros"][k][0].get<double>()), 0.5, kRootTolerance);
        EXPECT_NEAR(std::abs(j["poles"][k][1].get<double>()), 0.5, kRootTolerance);
    }
}

// Descriptions the object takes, refuses or ignores, and what each endpoint makes of them.
enum class Reading { accepted, refused, ignored };

// One description with the reading expected of the object. Refused means a console line and no
// lists; ignored means neither of them, as for a dictionary with a missing or different schema.
struct AgreementCase {
    const char *name;
    const char *description;
    Reading reading;
    // Left empty in the refused and ignored rows, where it is never compared.
    const char *form; // the roots' form when accepted
};

// Several rows fix which keys win when more than one form is present: broken sections are refused
// even beside good coefficients, while a complete zpk is accepted even beside a bad numerator.
// Others fix how single values are read: a lone number is accepted for "poles" but refused for
// "numerator".
const AgreementCase kAgreementCases[] = {
    {"coefficients", R"({"schema":"tapsmith","numerator":[1,0.5],"denominator":[1,-0.25]})",
     Reading::accepted, "coefficients"},
    {"coefficient_not_a_number",
     R"({"schema":"tapsmith","numerator":[1,"x"],"denominator":[1,0.5]})", Reading::refused, ""},
    {"coefficient_single_value", R"({"schema":"tapsmith","numerator":1,"denominator":[1,0.5]})",
     Reading::refused, ""},
    {"numerator_alone", R"({"schema":"tapsmith","numerator":[1,0.5]})", Reading::refused, ""},
    {"no_form", R"({"schema":"tapsmith"})", Reading::refused, ""},
    {"no_schema", R"({"numerator":[1,0.5],"denominator":[1,0.5]})", Reading::ignored, ""},
    {"other_schema", R"({"schema":"other","numerator":[1,0.5],"denominator":[1,0.5]})",
     Reading::ignored, ""},
    {"sections", R"({"schema":"tapsmith","sos":[1,0.2,0.1,-0.3,0.2]})", Reading::accepted, "sos"},
    {"sections_of_four", R"({"schema":"tapsmith","sos":[1,0.2,0.1,-0.3]})", Reading::refused, ""},
    {"sections_not_numbers", R"({"schema":"tapsmith","sos":[1,0.2,"q",-0.3,0.2]})",
     Reading::refused, ""},
    {"sections_over_good_coefficients",
     R"({"schema":"tapsmith","sos":[1,0.2],"numerator":[1],"denominator":[1]})", Reading::refused,
     ""},
    {"zpk", R"({"schema":"tapsmith","gain":0.5,"zeroes":[-1,0],"poles":[0.5,0.5]})",
     Reading::accepted, "zpk"},
    {"zpk_symbol_zero_reads_as_0",
     R"({"schema":"tapsmith","gain":0.5,"zeroes":["a",0],"poles":[0.5,0.1]})", Reading::accepted,
     "zpk"},
    {"zpk_single_pole_value", R"({"schema":"tapsmith","gain":1,"zeroes":[-1,0],"poles":0.5})",
     Reading::accepted, "zpk"},
    {"zpk_gain_symbol", R"({"schema":"tapsmith","gain":"g","zeroes":[-1,0],"poles":[0.5,0]})",
     Reading::refused, ""},
    {"zpk_without_poles", R"({"schema":"tapsmith","gain":1,"zeroes":[-1,0]})", Reading::refused,
     ""},
    {"zpk_beside_bad_coefficients",
     R"({"schema":"tapsmith","gain":1,"zeroes":[-1,0],"poles":[0.5,0],"numerator":[1,"x"]})",
     Reading::accepted, "zpk"},
};

void PrintTo(const AgreementCase &c, std::ostream *os) {
    *os << c.name;
}

class ServeAgreement : public Serve, public ::testing::WithParamInterface<AgreementCase> {};

// /api/roots refuses exactly what the object refuses in /api/run, with its console line.
TEST_P(ServeAgreement, RootsAndRunReadTheDescriptionAsTheObjectDoes) {
    const AgreementCase &c = GetParam();
    // The description is pasted in as text, not parsed and written again, so both endpoints get
    // the same characters.
    const std::string run_body = std::string(R"({"args":"@numpoints 4","dicts":{"d":)") +
                                 c.description + R"(},"messages":["dictionary d"]})";
    const auto run = post("/api/run", run_body);
    const auto roots = post("/api/roots", c.description);
    ASSERT_TRUE(run && roots);
    // The run answers 200 even when the object refuses the dictionary: the request itself was
    // fine, and the refusal shows in the console lines.
    ASSERT_EQ(run->status, 200) << run->body;
    const json ran = json::parse(run->body), found = json::parse(roots->body);
    // The expected line is put together from the constant in the object's own description, so a
    // change of its wording does not have to be repeated here.
    const std::vector<std::string> refusal{std::string("respscope: ") +
                                           respscope::object::kRefusalLine};
    const std::vector<std::string> console = ran["console"];
    // An accepted description gives a list from each of the six outlets, since "connect" is left
    // out. The other two readings give none and are told apart by the console on the next line.
    EXPECT_EQ(ran["lists"].size(), c.reading == Reading::accepted ? 6u : 0u) << run->body;
    EXPECT_EQ(console, c.reading == Reading::refused ? refusal : std::vector<std::string>{});
    if (c.reading == Reading::accepted) {
        ASSERT_EQ(roots->status, 200) << roots->body;
        EXPECT_EQ(found["form"], c.form);
        return;
    }
    // A refused and an ignored description both give 400 here, since without a filter there are no
    // roots to return. The console lines must equal those of the run, which for an ignored
    // description means an empty array.
    ASSERT_EQ(roots->status, 400) << roots->body;
    EXPECT_EQ(found["console"].get<std::vector<std::string>>(), console);
    // A refusal repeats the object's console line as its error. An ignored description has no such
    // line, so the error must at least mention the schema, the reason it was passed over.
    if (c.reading == Reading::refused)
        EXPECT_EQ(found["error"], refusal[0]);
    else
        EXPECT_NE(found["error"].get<std::string>().find("schema"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServeAgreement, ::testing::ValuesIn(kAgreementCases),
                         [](const ::testing::TestParamInfo<AgreementCase> &i) {
                             return i.param.name;
                         });

// Design parameters as the API takes them and as the design tool's arguments.
struct DesignCase {
    const char *name;
    std::string request;
    // Written out by hand and not derived from the request, so that the server's own translation
    // from JSON to arguments is what gets tested.
    std::vector<std::string> args;
};

void PrintTo(const DesignCase &c, std::ostream *os) {
    *os << c.name;
}

class ServeDesign : public Serve, public ::testing::WithParamInterface<DesignCase> {};

// Runs the design tool directly and compares everything it produced with the server's answer:
// stdout with the body, byte for byte, and stderr with a header or with the error.
TEST_P(ServeDesign, AnswersExactlyWhatTheToolWrites) {
    const DesignCase &c = GetParam();
    std::string cmd = quote(DESIGN_EXE);
    for (const std::string &a : c.args)
        cmd += " " + quote(a);
    const respscope::test::CommandResult run = respscope::test::run_command(cmd);
    const std::string &want = run.out;
    const int status = run.status;
    const auto got = post("/api/design", c.request);
    ASSERT_TRUE(got);
    // The tool's exit status decides what is expected; the table does not say whether a case
    // should succeed. A case therefore checks that the tool and the server agree, whichever way it
    // goes.
    if (status == 0) {
        ASSERT_EQ(got->status, 200) << got->body;
        EXPECT_EQ(got->body, want);
        // What the tool said on stderr, a string per line.
        std::string said;
        // On success the tool's stderr lines travel in a header as a JSON array of strings. Each
        // gets its line break back here, so that the result can be compared with the raw text, an
        // empty one included.
        for (const json &line : json::parse(got->get_header_value("X-Design-Lines")))
            said += line.get<std::string>() + "\n";
        EXPECT_EQ(said, run.err);
    } else {
        EXPECT_EQ(got->status, 400) << got->body;
        // The tool's one line, without its name.
        const std::string prefix = "respscope-design: ";
        // The prefix, the error and one line break must make up the whole of stderr. That also
        // fails when the tool writes a second line, which the server's single error would not
        // show.
        EXPECT_EQ(prefix + json::parse(got->body).value("error", "") + "\n", run.err) << got->body;
    }
}

// The rows cover how JSON values become arguments: true becomes a bare flag and false is left out,
// as with "sos"; an array of numbers matches values given separately or joined by commas; an array
// of bands becomes a repeated --band in the same order. A negative number is joined to its option,
// as in --freq=-0.5, so that it is not read as an option itself. Two rows are meant to be refused:
// the three-value "bands" and the order of 40.
const DesignCase kDesignCases[] = {
    {"cheby1_bandpass_order4",
     R"({"family": "chebyshev-1", "band": "bandpass", "order": 4, "ripple": 1, "freq": [0.2, 0.4],
         "form": "both", "sos": true})",
     {"--family", "chebyshev-1", "--band", "bandpass", "--order", "4", "--ripple", "1", "--freq",
      "0.2", "0.4", "--form", "both", "--sos"}},
    {"butter_lowpass_one_edge",
     R"({"family": "butterworth", "band": "lowpass", "order": 5, "freq": 0.25})",
     {"--family", "butterworth", "--band", "lowpass", "--order", "5", "--freq", "0.25"}},
    {"cheby2_highpass_sos_false",
     R"({"family": "chebyshev-2", "band": "highpass", "order": 3, "attenuation": 40.5, "freq": [0.3],
         "sos": false, "form": "zpk"})",
     {"--family", "chebyshev-2", "--band", "highpass", "--order", "3", "--attenuation", "40.5",
      "--freq", "0.3", "--form", "zpk"}},
    {"fir_requirement",
     R"({"family": "fir", "pass": 0.2, "stop": 0.3, "gstop": 50})",
     {"--family", "fir", "--pass", "0.2", "--stop", "0.3", "--gstop", "50"}},
    {"elliptic_bandstop",
     R"({"family": "elliptic", "band": "bandstop", "order": 3, "ripple": 0.5, "attenuation": 50,
         "freq": [0.3, 0.5]})",
     {"--family", "elliptic", "--band", "bandstop", "--order", "3", "--ripple", "0.5",
      "--attenuation", "50", "--freq", "0.3", "0.5"}},
    {"bessel_delay_norm",
     R"({"family": "bessel", "band": "lowpass", "order": 4, "freq": 0.2, "norm": "delay"})",
     {"--family", "bessel", "--band", "lowpass", "--order", "4", "--freq", "0.2", "--norm",
      "delay"}},
    {"iir_requirement_bandpass",
     R"({"family": "chebyshev-2", "pass": [0.3, 0.5], "stop": [0.2, 0.6], "gpass": 1, "gstop": 45})",
     {"--family", "chebyshev-2", "--pass", "0.3", "0.5", "--stop", "0.2", "0.6", "--gpass", "1",
      "--gstop", "45"}},
    {"remez_lists_as_arrays",
     R"({"family": "fir", "method": "remez", "taps": 31, "bands": [0, 0.2, 0.3, 1],
         "desired": [1, 0], "weight": [1, 10], "grid-density": 20})",
     {"--family", "fir", "--method", "remez", "--taps", "31", "--bands", "0,0.2,0.3,1", "--desired",
      "1,0", "--weight", "1,10", "--grid-density", "20"}},
    {"remez_requirement",
     R"({"family": "fir", "method": "remez", "pass": 0.2, "stop": 0.3, "gpass": 1, "gstop": 40})",
     {"--family", "fir", "--method", "remez", "--pass", "0.2", "--stop", "0.3", "--gpass", "1",
      "--gstop", "40"}},
    {"firls_weighted",
     R"({"family": "fir", "method": "firls", "taps": 31, "bands": [0, 0.2, 0.3, 1],
         "desired": [1, 1, 0, 0], "weight": [1, 5]})",
     {"--family", "fir", "--method", "firls", "--taps", "31", "--bands", "0", "0.2", "0.3", "1",
      "--desired", "1", "1", "0", "0", "--weight", "1", "5"}},
    {"firwin2_antisymmetric_kaiser",
     R"({"family": "fir", "method": "firwin2", "taps": 30, "freq-points": [0, 0.5, 1],
         "gains": [0, 1, 1], "window": "kaiser", "beta": 4, "antisymmetric": true})",
     {"--family", "fir", "--method", "firwin2", "--taps", "30", "--freq-points", "0,0.5,1",
      "--gains", "0,1,1", "--window", "kaiser", "--beta", "4", "--antisymmetric"}},
    {"remez_malformed_list_refused",
     R"({"family": "fir", "method": "remez", "taps": 31, "bands": [0, 0.2, 0.3],
         "desired": [1, 0]})",
     {"--family", "fir", "--method", "remez", "--taps", "31", "--bands", "0,0.2,0.3", "--desired",
      "1,0"}},
    {"order_out_of_range",
     R"({"family": "butterworth", "band": "lowpass", "order": 40, "freq": 0.25})",
     {"--family", "butterworth", "--band", "lowpass", "--order", "40", "--freq", "0.25"}},
    {"eq_bands_repeated",
     R"({"family": "eq", "fs": 48000, "band": ["peaking:1000:0.7:6", "lowshelf:100:0.7:-3"]})",
     {"--family", "eq", "--fs", "48000", "--band", "peaking:1000:0.7:6", "--band",
      "lowshelf:100:0.7:-3"}},
    {"eq_bands_in_order",
     R"({"family": "eq", "fs": 44100, "band": ["lowshelf:80:0.7:4", "peaking:2500:1.4:-6.5",
         "highpass:30:0.71"]})",
     {"--family", "eq", "--fs", "44100", "--band", "lowshelf:80:0.7:4", "--band",
      "peaking:2500:1.4:-6.5", "--band", "highpass:30:0.71"}},
    {"negative_edge_not_an_option",
     R"({"family": "butterworth", "band": "lowpass", "order": 2, "freq": -0.5})",
     {"--family", "butterworth", "--band", "lowpass", "--order", "2", "--freq=-0.5"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ServeDesign, ::testing::ValuesIn(kDesignCases),
                         [](const ::testing::TestParamInfo<DesignCase> &i) {
                             return i.param.name;
                         });

// Each signal gets a process of its own, as the first one ends it. The exit status shows that the
// signal was handled: a process killed by the signal has not exited normally, and stop() would
// return -1.
TEST(ServeSignals, StopsWithExitZero) {
    for (int signal_number : {SIGINT, SIGTERM}) {
        ServeProcess p(VANTRO_EXE);
        ASSERT_GT(p.port(), 0) << p.first_line();
        EXPECT_NE(p.first_line().find("vantro: serving http://127.0.0.1:"), std::string::npos);
        EXPECT_EQ(p.stop(signal_number), 0) << signal_number;
    }
}

// The first server must stay alive while the second tries its port; it is a local object, so it is
// stopped when the test ends. The second run is expected to end by itself, with status 2 and a
// single line on stderr.
TEST(ServeSignals, PortInUseFailsWithOneLine) {
    ServeProcess first(VANTRO_EXE);
    ASSERT_GT(first.port(), 0);
    const CliRun second = vantro({"--serve", "--port", std::to_string(first.port())});
    EXPECT_EQ(second.status, 2);
    ASSERT_EQ(second.err_lines.size(), 1u);
    EXPECT_NE(second.err_lines[0].find("cannot listen on 127.0.0.1 port"), std::string::npos);
}

// The address is quoted in the line; a break inside it stays inside the one line.
TEST(ServeSignals, BadAddressFailsWithOneLine) {
    // The address holds a real line break, which reaches the program because the argument is
    // quoted. The expected message has a space in its place, and the count of one line shows that
    // the break was not printed.
    const CliRun r = vantro({"--serve", "--port", "0", "--bind", "127.0.0.1\nx"});
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(r.err_lines.size(), 1u) << r.err_lines.size();
    EXPECT_NE(r.err_lines[0].find("vantro: cannot listen on 127.0.0.1 x port 0"), std::string::npos)
        << r.err_lines[0];
}

} // namespace
