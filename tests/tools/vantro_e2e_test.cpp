// vantro end to end: the built program, run as a user runs it, against the real module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/command.h"
#include "respscope_description.h"
#include "support/reference_response.h"

namespace {

using json = nlohmann::json;
namespace reference = respscope::test::reference;

// Printed numbers are shortest round-trip forms of what the object computed; values computed
// here by other means agree up to accumulated rounding of short recurrences and products.
constexpr double kTolerance = 1e-12;

// One finished run: the exit status and the two streams kept apart, so that a test can require one
// of them to be empty while it reads the other.
struct RunResult {
    int status;
    std::string out;
    std::string err;
    // Splits the text anew at each call and returns by value. A reference to one element lasts
    // only to the end of the expression, so a test that needs the lines again stores the vector
    // first.
    std::vector<std::string> out_lines() const { return lines(out); }
    std::vector<std::string> err_lines() const { return lines(err); }
    // A final newline adds no empty last element, and empty text gives no lines at all: "a\n" and
    // "a" both give one line. An empty line in the middle is kept, which parse_table needs to tell
    // blocks apart. A carriage return stays part of its line.
    static std::vector<std::string> lines(const std::string &s) {
        std::vector<std::string> v;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        return v;
    }
};

const auto quote = respscope::test::shell_quote;

// A file that cannot be opened gives an empty string, not an error here. The callers notice it
// later: json::parse throws on empty text, and the plot test finds no path in it.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Per process: ctest runs the tests of this file in parallel processes.
std::string temp_path(const std::string &name) {
    // The process id keeps parallel processes apart; within one process only the name does. Two
    // files that must exist at the same time need different names, while cases that run one after
    // the other may reuse one, as the note cases do with note.json.
    return ::testing::TempDir() + "vantro_e2e_" + std::to_string(getpid()) + "_" + name;
}

std::string write_temp(const std::string &name, const std::string &text) {
    const std::string path = temp_path(name);
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file. The program can therefore read the whole text as soon as the path is returned.
    // Binary mode keeps the bytes as given, such as the CR LF in the script test.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Runs the program once and waits for its result; no state passes from one call to the next except
// through files. Each argument is quoted on its own, so a message with spaces such as "list 1 0 0
// -2 1", an empty string or a text with a line break arrives as one argument.
RunResult vantro(const std::vector<std::string> &args) {
    std::string cmd = quote(VANTRO_EXE);
    for (const std::string &a : args)
        cmd += " " + quote(a);
    const respscope::test::CommandResult r = respscope::test::run_command(cmd);
    return RunResult{r.status, r.out, r.err};
}

// A stream prints six significant digits by default: 48000 gives "48000", but 1234567 gives
// "1.23457e+06". The table test computes its expected frequencies from the unrounded number, so a
// rate in kTableCases must be exact in six digits.
std::string format_fs(double fs) {
    std::ostringstream s;
    s << fs;
    return s.str();
}

std::string example(const char *name) {
    return std::string(EXAMPLES_DIR) + "/" + name;
}

// One printed list, in the form that all formats are compared in: the JSON lines are parsed into
// it, and the csv and table tests hold their cells against it.
struct List {
    int outlet;
    std::string view;
    std::vector<double> values;
};

// Parses jsonl output; non-finite values arrive as strings.
std::vector<List> parse_jsonl(const RunResult &r) {
    std::vector<List> lists;
    for (const std::string &line : r.out_lines()) {
        // A line that is not JSON, or that lacks one of the three keys, throws, and the test that
        // called this fails with the exception's message. No line is skipped, so the number of
        // lists is the number of printed lines.
        const json j = json::parse(line);
        List l{j.at("outlet").get<int>(), j.at("view").get<std::string>(), {}};
        for (const json &v : j.at("values")) {
            if (v.is_string()) {
                const std::string s = v.get<std::string>();
                // Any string other than "inf" and "-inf" becomes NaN. NaN equals nothing, itself
                // included, so a list that holds one fails both the exact and the near
                // comparisons.
                l.values.push_back(s == "inf" ? INFINITY : s == "-inf" ? -INFINITY : NAN);
            } else {
                l.values.push_back(v.get<double>());
            }
        }
        lists.push_back(l);
    }
    return lists;
}

// Keeps the order of printing. The tests compare the result as a sequence, so a right set of
// outlets in the wrong order fails too.
std::vector<int> outlets_of(const std::vector<List> &lists) {
    std::vector<int> v;
    for (const List &l : lists)
        v.push_back(l.outlet);
    return v;
}

// Gives the first list from this outlet, or null when there is none. The pointer points into the
// vector passed in, so it is good only as long as that vector lives and is not changed; a
// temporary must not be passed.
const List *find(const std::vector<List> &lists, int outlet) {
    for (const List &l : lists)
        if (l.outlet == outlet)
            return &l;
    return nullptr;
}

// The filter's impulse response by its difference equation.
std::vector<double> impulse(const std::vector<double> &b, const std::vector<double> &a, int n) {
    return reference::time_response(reference::Filter::coefficients(b, a),
                                    reference::Input::impulse, n);
}

// |H| at omega = i * pi / n.
std::vector<double> magnitude(const std::vector<double> &b, const std::vector<double> &a, int n) {
    const reference::Filter f = reference::Filter::coefficients(b, a);
    std::vector<double> m;
    // The grid starts at 0 and stops one step short of pi. For n = 8 the last point is 7 pi / 8,
    // so the value at the Nyquist frequency itself is not among the results.
    for (int i = 0; i < n; ++i)
        m.push_back(std::abs(reference::frequency_response(f, M_PI * i / n)));
    return m;
}

// The size check comes first because the loop indexes both vectors by the length of the first. A
// failed ASSERT leaves only this function: the calling test goes on with its next statement.
void expect_near_all(const std::vector<double> &got, const std::vector<double> &want,
                     const char *what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    // The tolerance is absolute for wanted values up to 1 and relative above. A wanted 0.01 may be
    // off by 1e-12, a wanted 50 by 5e-11, so neither a value near zero nor a large one gets an
    // unfair bound.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], kTolerance * std::max(1.0, std::abs(want[i])))
            << what << " [" << i << "]";
}

// The same filter in two forms, which must change together: these vectors feed the reference
// computation and kBiquad feeds the program. The message has b0 b1 b2 a1 a2 and leaves out the
// leading 1 of kBiquadA, so its fourth number is -0.5 and not 1.
const std::vector<double> kBiquadB{0.5, 0.25, 0.125};
const std::vector<double> kBiquadA{1.0, -0.5, 0.25};
const char *kBiquad = "list 0.5 0.25 0.125 -0.5 0.25";
// A pole pair of modulus 1.095 (a2 = 1.2).
const char *kUnstable = "list 1 0 0 -1.5 1.2";
// A resonator, poles at 0.999 exp(+-0.3 pi j): a slow decay and a phase that turns fast at 0.3.
const char *kResonator = "list 0.001 0 0 -1.1744 0.998";

TEST(Vantro, HelpDocumentsTheOptions) {
    const RunResult r = vantro({"--help"});
    EXPECT_EQ(r.status, 0);
    // Only the presence of each word in the whole text is checked, so the help may be reworded or
    // rearranged freely as long as the options, formats and the exit status section keep their
    // names.
    for (const char *word :
         {"--module", "--args", "--connect", "--script", "--format", "jsonl", "csv", "table",
          "none", "--dict", "--quiet", "--version", "--fs", "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    EXPECT_TRUE(r.err.empty());
}

TEST(Vantro, VersionLine) {
    const RunResult r = vantro({"--version"});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.out_lines().size(), 1u) << r.out;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix. The rest of the line, the version itself, is left open and a new release does not
    // break the test. The same idiom serves the other prefix checks below.
    EXPECT_EQ(r.out_lines()[0].rfind("vantro ", 0), 0u) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(Vantro, NoMessageIsAUsageError) {
    // A script with nothing but a comment and an empty line sends no message, so it must end like
    // a command line without any.
    const std::string comments = write_temp("comments.txt", "# nothing to send\n\n");
    // The first element names its type because the loop has to deduce one from the list, and the
    // braces of the other two elements give it nothing to deduce from.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{}, {"--args", "@numpoints 8"}, {"--script", comments}}) {
        const RunResult r = vantro(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        // Prefix and usage text are both required within this one line: a usage text spread over
        // several lines would fail here.
        ASSERT_EQ(r.err_lines().size(), 1u) << r.err;
        EXPECT_EQ(r.err_lines()[0].rfind("vantro: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage: vantro"), std::string::npos) << r.err;
    }
}

TEST(Vantro, FormatNonePrintsNothingButComputes) {
    // Only the connected views of a dictionary are computed; none still connects them, so the
    // console line of a bad dictionary and the run's status are those of a printing run.
    const RunResult r = vantro(
        {"--format", "none", "--quiet", "--args", "@numpoints 8", kBiquad, "buttertest_double"});
    // The filter is sent twice, as a list and as a test filter, so the empty output covers more
    // than one kind of message.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // A numerator without a denominator is no complete filter, so the object refuses it with a
    // line of its own. That line is expected even under --quiet, which drops only the notes of
    // vantro, and the refusal leaves the exit status at 0.
    const std::string file =
        write_temp("none_numerator_only.json", R"({"schema": "tapsmith", "numerator": [1]})");
    const RunResult bad =
        vantro({"--format", "none", "--quiet", "--dict", "x=" + file, "dictionary x"});
    EXPECT_EQ(bad.status, 0);
    EXPECT_TRUE(bad.out.empty()) << bad.out;
    EXPECT_EQ(bad.err_lines(), (std::vector<std::string>{std::string("respscope: ") +
                                                         respscope::object::kRefusalLine}));
}

TEST(Vantro, AllSixListsRightToLeftWithTheirViews) {
    // --quiet: eight points are too few for the views to settle, which vantro would note.
    const RunResult r = vantro({"--quiet", "--args", "@numpoints 8", kBiquad});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const std::vector<List> lists = parse_jsonl(r);
    EXPECT_EQ(outlets_of(lists), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    // Indexed by outlet number, not by order of printing: the first list printed comes from outlet
    // 5 and is compared with the last name here.
    const char *views[6] = {"magnitude response", "phase response",   "phase delay",
                            "group delay",        "impulse response", "step response"};
    for (const List &l : lists) {
        EXPECT_EQ(l.view, views[l.outlet]);
        EXPECT_EQ(l.values.size(), 8u) << l.outlet;
    }
    // Three of the six lists are checked by value, against results computed here without the
    // program. The phase and the two delays are checked only by name and length.
    expect_near_all(find(lists, 4)->values, impulse(kBiquadB, kBiquadA, 8), "impulse");
    expect_near_all(find(lists, 0)->values, magnitude(kBiquadB, kBiquadA, 8), "magnitude");
    // The step response is the running sum of the impulse response.
    std::vector<double> step = impulse(kBiquadB, kBiquadA, 8);
    // Summing in place works because each element adds its already summed predecessor. For this
    // filter the impulse response starts 0.5, 0.5, 0.25, so the step response starts 0.5, 1, 1.25.
    for (size_t i = 1; i < step.size(); ++i)
        step[i] += step[i - 1];
    expect_near_all(find(lists, 5)->values, step, "step");
}

TEST(Vantro, NumberFirstMessageIsAList) {
    const RunResult a = vantro({"--args", "@numpoints 5", kBiquad});
    const RunResult b = vantro({"--args", "@numpoints 5", "0.5 0.25 0.125 -0.5 0.25"});
    ASSERT_EQ(b.status, 0) << b.err;
    // The outputs are compared as text, so both spellings must print the same digits. The check
    // after it is needed because two runs that printed nothing would also be equal.
    EXPECT_EQ(a.out, b.out);
    EXPECT_FALSE(a.out.empty());
}

struct ConnectCase {
    // Becomes the last part of the test's name, as in
    // Cases/VantroConnect.PrintsOnlyConnectedOutletsInLeavingOrder/ends. It must be unique within
    // its array and hold only letters, digits and underscores, which gtest requires. The same
    // holds for the name in the other case types.
    const char *name;
    std::string connect;
    // The expected outlets in the order of printing, so they run from the highest to the lowest
    // whatever order the connect text has.
    std::vector<int> outlets;
};

// gtest finds this overload through the namespace of the case type and uses it when it describes a
// parameter. Without it the struct would appear as a dump of its bytes.
void PrintTo(const ConnectCase &c, std::ostream *os) {
    *os << c.name;
}

class VantroConnect : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(VantroConnect, PrintsOnlyConnectedOutletsInLeavingOrder) {
    const ConnectCase &c = GetParam();
    // There is no --quiet and no check of stderr: with four points vantro may add notes about the
    // views, and those are not what is tested here.
    const RunResult r =
        vantro({"--connect", c.connect, "--args", "@numpoints 4", "buttertest_double"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(outlets_of(parse_jsonl(r)), c.outlets);
}

// An empty connect text means that no outlet is connected, and nothing is printed. That differs
// from leaving the option out, which prints all six lists.
const ConnectCase kConnectCases[] = {
    {"none", "", {}},
    {"ends", "0,5", {5, 0}},
    {"order_given_does_not_matter", "5,0", {5, 0}},
    {"phase_family", "3,1,2", {3, 2, 1}},
    {"one", "4", {4}},
    {"all", "0,1,2,3,4,5", {5, 4, 3, 2, 1, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, VantroConnect, ::testing::ValuesIn(kConnectCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Vantro, CsvRowsOutletFirst) {
    // The two formats come from two separate runs with the same input, so the comparison below
    // also relies on the program giving the same numbers each time.
    const RunResult csv = vantro({"--format", "csv", "--args", "@numpoints 3", kBiquad});
    const RunResult jsonl = vantro({"--format", "jsonl", "--args", "@numpoints 3", kBiquad});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> rows = csv.out_lines();
    const std::vector<List> lists = parse_jsonl(jsonl);
    ASSERT_EQ(rows.size(), 6u);
    ASSERT_EQ(lists.size(), 6u);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<double> cells;
        std::istringstream in(rows[i]);
        for (std::string cell; std::getline(in, cell, ',');)
            cells.push_back(std::strtod(cell.c_str(), nullptr));
        // One cell for the outlet and three for the values, as @numpoints 3 asks. The test has to
        // stop here when the count differs, since the lines below index the cells directly.
        ASSERT_EQ(cells.size(), 4u) << rows[i];
        EXPECT_EQ(cells[0], lists[i].outlet);
        // The same numbers, bit for bit: both forms print shortest round-trip texts.
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(cells[k + 1], lists[i].values[k]) << rows[i];
    }
}

// A table's blocks: each a header row and rows of cells, split at the empty lines.
using Block = std::vector<std::vector<std::string>>;

// One open block is there from the start, an empty line opens the next, and a last block that
// stayed empty is dropped. Empty output therefore gives no blocks, and an empty line at the end
// adds none. Two empty lines in a row would leave an empty block in the middle, which the table
// test rejects.
std::vector<Block> parse_table(const RunResult &r) {
    std::vector<Block> blocks(1);
    for (const std::string &line : r.out_lines()) {
        if (line.empty()) {
            blocks.emplace_back();
            continue;
        }
        std::vector<std::string> cells;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');)
            cells.push_back(cell);
        // getline reports no cell after a final comma. The line "3,0.5," yields "3" and "0.5", and
        // this adds the empty third cell, so that the length of a row can be compared with the
        // header's.
        if (!line.empty() && line.back() == ',')
            cells.emplace_back();
        blocks.back().push_back(cells);
    }
    if (blocks.back().empty())
        blocks.pop_back();
    return blocks;
}

// Reads inf and nan as such, which the test for finite axes depends on. Text that is no number, an
// empty cell included, reads as 0 and not as an error.
double cell_value(const std::string &cell) {
    return std::strtod(cell.c_str(), nullptr);
}

// Options and messages are separate because the test replays the messages in growing prefixes,
// while the options stay the same in each run.
struct TableCase {
    const char *name;
    std::vector<std::string> options; // besides --format
    std::vector<std::string> messages;
    double fs; // 0: frequency in x pi rad/sample
};

void PrintTo(const TableCase &c, std::ostream *os) {
    *os << c.name;
}

class VantroTable : public ::testing::TestWithParam<TableCase> {};

// Each message's block holds the lists that the same run prints as JSON lines, bit for bit,
// one column per outlet in outlet order, the magnitude also in dB, against the grid i/N.
TEST_P(VantroTable, BlocksHoldTheJsonLinesValues) {
    // The expected blocks are built from JSON runs, one pair of runs for each message; then a
    // single table run sends all the messages and is compared with them block by block.
    const TableCase &c = GetParam();
    std::vector<std::string> table_args{"--format", "table"}, jsonl_args{"--format", "jsonl"};
    for (const std::string &o : c.options)
        table_args.push_back(o), jsonl_args.push_back(o);
    // The rate goes to the table run only. The lists do not depend on it here, and the JSON runs
    // would have no axis to apply it to.
    if (c.fs > 0)
        table_args.insert(table_args.end(), {"--fs", format_fs(c.fs)});
    std::vector<std::vector<List>> per_message; // the JSON lines of each message, run alone in turn
    for (size_t m = 0; m < c.messages.size(); ++m) {
        std::vector<std::string> args = jsonl_args;
        // The earlier messages set the state the message runs in; its own lines are the last ones.
        args.insert(args.end(), c.messages.begin(), c.messages.begin() + static_cast<long>(m));
        // Counts the lists that the earlier messages print by themselves; as many are cut from the
        // front of the longer run. In two_messages_two_blocks the last message has 2 lists before
        // it and 4 with it, so the last 2 are its own, and they have 16 points because "numpoints
        // 16" ran before.
        const size_t before = parse_jsonl(vantro(args)).size();
        args.push_back(c.messages[m]);
        std::vector<List> lists = parse_jsonl(vantro(args));
        lists.erase(lists.begin(), lists.begin() + static_cast<long>(before));
        // A message that prints no list, such as "numpoints 16" or the unknown "foo", gets no
        // entry here, and the table must show no block for it either.
        if (!lists.empty())
            per_message.push_back(lists);
    }
    table_args.insert(table_args.end(), c.messages.begin(), c.messages.end());
    const RunResult r = vantro(table_args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Block> blocks = parse_table(r);
    ASSERT_EQ(blocks.size(), per_message.size()) << r.out;
    for (size_t b = 0; b < blocks.size(); ++b) {
        std::vector<List> lists = per_message[b];
        // JSON lines come from the highest outlet to the lowest, while the table's columns run
        // from the lowest up.
        std::sort(lists.begin(), lists.end(),
                  [](const List &x, const List &y) { return x.outlet < y.outlet; });
        // With outlets 0 and 4 connected the header is index, frequency, magnitude response,
        // magnitude response (dB), impulse response: the dB column directly follows the magnitude
        // it is derived from.
        std::vector<std::string> header{"index", c.fs > 0 ? "frequency (Hz)"
                                                          : "frequency (x pi rad/sample)"};
        for (const List &l : lists) {
            header.push_back(l.view);
            if (l.outlet == 0)
                header.push_back(l.view + " (dB)");
        }
        const Block &block = blocks[b];
        ASSERT_FALSE(block.empty());
        EXPECT_EQ(block[0], header);
        // The first list gives the length for the whole block. Each row takes one value from every
        // list at the same index, so all lists of one message need to have this length.
        const size_t n = lists[0].values.size();
        ASSERT_EQ(block.size(), n + 1) << "block " << b;
        for (size_t i = 0; i < n; ++i) {
            const std::vector<std::string> &row = block[i + 1];
            // Stops the test before the cells are indexed: a short row would otherwise be read
            // past its end.
            ASSERT_EQ(row.size(), header.size()) << "block " << b << " row " << i;
            EXPECT_EQ(row[0], std::to_string(i));
            const double grid = static_cast<double>(i) / static_cast<double>(n); // omega_i / pi
            // This is an exact comparison, so the order of operations counts: another order could
            // round differently in the last bit. At 48000 Hz with six points, row 2 is 2/6 * 48000
            // / 2 = 8000.
            EXPECT_EQ(cell_value(row[1]), c.fs > 0 ? grid * c.fs / 2 : grid) << "row " << i;
            // Starts behind the index and frequency cells. A list moves it by one column, and the
            // magnitude by two because of its dB column, so it stays in step with the header built
            // above.
            size_t col = 2;
            for (const List &l : lists) {
                EXPECT_EQ(cell_value(row[col]), l.values[i]) << l.view << " row " << i;
                ++col;
                if (l.outlet != 0)
                    continue;
                // The dB value is recomputed from the magnitude that the JSON run printed, 0.1
                // giving -20 for example. The logarithm may differ in its last digits, so this
                // comparison has a tolerance, unlike the others in the row.
                EXPECT_NEAR(cell_value(row[col]), 20 * std::log10(l.values[i]), kTolerance)
                    << "dB row " << i;
                ++col;
            }
        }
    }
}

// A rate of 0 leaves --fs out. The cases with a rate connect the time views or the phase family
// only, which shows that the frequency column is there without the magnitude. "5,4" is given in
// falling order, yet the columns must come in rising order.
const TableCase kTableCases[] = {
    {"biquad_all_views", {"--args", "@numpoints 8"}, {kBiquad}, 0},
    {"two_messages_two_blocks",
     {"--connect", "0,4", "--args", "@numpoints 4"},
     {kBiquad, "numpoints 16", "foo", "buttertest_double"},
     0},
    {"time_views_only_in_hertz", {"--connect", "5,4"}, {"numpoints 6", kBiquad}, 48000},
    {"phase_family_in_hertz", {"--connect", "1,2,3", "--args", "@numpoints 5"}, {kBiquad}, 1000},
};

INSTANTIATE_TEST_SUITE_P(Cases, VantroTable, ::testing::ValuesIn(kTableCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Vantro, TableOfNothingIsEmpty) {
    // No connected outlet means no block, not even a header row, although the filter message
    // itself is valid.
    const RunResult r = vantro({"--format", "table", "--connect", "", kBiquad, "numpoints 4"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// The rates at --fs's bounds: the table's frequencies (index times rate) and the plot's time axis
// (samples over rate) stay finite up to the longest grid.
TEST(Vantro, SampleRatesAtTheBoundsKeepTheAxesFinite) {
    // The longest grid at the highest rate. Even 32766 * 1e300, about 3.3e304, stays below the
    // largest double, about 1.8e308, so the product does not overflow if it is formed before the
    // division.
    const RunResult table = vantro({"--format", "table", "--fs", "1e300", "--connect", "0",
                                    "--args", "@numpoints 32767", kBiquad});
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<Block> blocks = parse_table(table);
    ASSERT_EQ(blocks.size(), 1u);
    // 32767 rows of values and the header. The loop below starts at 1 to pass over that header,
    // whose cell is no number.
    ASSERT_EQ(blocks[0].size(), 32768u);
    for (size_t i = 1; i < blocks[0].size(); ++i)
        ASSERT_TRUE(std::isfinite(cell_value(blocks[0][i][1]))) << "row " << i - 1;
    for (const char *fs : {"1e300", "1e-300"}) {
        const std::string svg = temp_path("bounds.svg");
        const RunResult r = vantro({"--plot", svg, "--fs", fs, "--format", "none", kBiquad});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string page = slurp(svg);
        size_t paths = 0;
        // Visits each path's d attribute in the svg text. The space in the search text matters:
        // without it an attribute such as id=" would match as well.
        for (size_t at = page.find(" d=\""); at != std::string::npos;
             at = page.find(" d=\"", at + 1), ++paths) {
            // The search text is four characters long, so the data begins at at + 4 and runs to
            // the next quotation mark. Only this part is searched, as the words of the page might
            // contain "inf" or "nan" by chance.
            const std::string d = page.substr(at + 4, page.find('"', at + 4) - at - 4);
            EXPECT_EQ(d.find("inf"), std::string::npos) << fs << ": " << d.substr(0, 80);
            EXPECT_EQ(d.find("nan"), std::string::npos) << fs << ": " << d.substr(0, 80);
        }
        // Guards the loop itself: if the file were empty or its attributes were written in another
        // way, no path would be looked at and the checks above would pass without testing
        // anything.
        EXPECT_GT(paths, 6u) << fs;
    }
}

TEST(Vantro, NonFiniteValuesAsStrings) {
    // A double pole at z = 1: the magnitude at frequency 0 is infinite.
    const RunResult r = vantro({"--connect", "0", "--args", "@numpoints 4", "list 1 0 0 -2 1"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out_lines().size(), 1u);
    EXPECT_NE(r.out.find("\"values\":[\"inf\","), std::string::npos) << r.out;
    // JSON has no number for infinity. A bare inf in the line would make it invalid, and accept
    // reports that without throwing.
    EXPECT_TRUE(json::accept(r.out_lines()[0]));
}

TEST(Vantro, ScriptLinesThenArguments) {
    // Holds the kinds of line that send nothing: a comment, an empty line, one of blanks only and
    // an indented comment. The filter line ends in CR LF, as in a file written on Windows, and has
    // to be read like the others.
    const std::string script = write_temp(
        "script.txt", "# set the size first\n\n   \nnumpoints 3\n" + std::string(kBiquad) +
                          "\r\n  # indented comment\nnumpoints 2\n");
    const RunResult r = vantro({"--connect", "4", "--script", script, kBiquad});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<List> lists = parse_jsonl(r);
    // Two lists in all: one filter message in the script and one as an argument. The ignored lines
    // and the two numpoints messages print none.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].values.size(), 3u); // from the script, after "numpoints 3"
    EXPECT_EQ(lists[1].values.size(), 2u); // the argument, after the script's "numpoints 2"
}

TEST(Vantro, UnknownSelectorGetsTheHostLine) {
    // The option stands between two messages and still takes effect: the one list expected below
    // shows that only outlet 0 is connected.
    const RunResult r = vantro({"foo 1 2", "--connect", "0", kBiquad});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err_lines(), (std::vector<std::string>{"respscope: no method for 'foo'"}));
    EXPECT_EQ(r.out_lines().size(), 1u); // the list after it still runs
}

struct DictCase {
    const char *name;
    const char *file;
};

void PrintTo(const DictCase &c, std::ostream *os) {
    *os << c.name;
}

class VantroDict : public ::testing::TestWithParam<DictCase> {};

// Every example describes the same order-4 Butterworth low-pass with cutoff at a quarter of
// the Nyquist frequency, in its own form; the views must agree with the coefficients.
TEST_P(VantroDict, ExampleFiltersGiveTheirResponses) {
    const DictCase &c = GetParam();
    const json described = json::parse(slurp(example(c.file)));
    // The numerator has the pattern 1 4 6 4 1, four zeros at z = -1. Both coefficient sets add up
    // to about 0.16335, so the gain at frequency 0 is 1.
    const std::vector<double> b{0.010209480791203138, 0.04083792316481255, 0.061256884747218826,
                                0.04083792316481255, 0.010209480791203138};
    const std::vector<double> a{1.0, -1.9684277869385185, 1.7358607092088867, -0.7244708295073626,
                                0.12038959989624451};
    // Must be the same as the @numpoints value below, and a multiple of 4, since the half-power
    // check reads the element n / 4.
    const int n = 16;
    // --quiet: sixteen samples are too few for the impulse response to settle, which vantro notes.
    const RunResult r = vantro({"--quiet", "--dict", "lp=" + example(c.file), "--connect", "0,4",
                                "--args", "@numpoints 16", "dictionary lp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const std::vector<List> lists = parse_jsonl(r);
    // This has to hold before the lists are used by position: outlet 4 leaves first, so lists[0]
    // is the impulse response and lists[1] the magnitude.
    ASSERT_EQ(outlets_of(lists), (std::vector<int>{4, 0}));
    expect_near_all(lists[0].values, impulse(b, a, n), "impulse");
    expect_near_all(lists[1].values, magnitude(b, a, n), "magnitude");
    // Element 4 of 16 is at 4 pi / 16 = pi / 4, a quarter of the Nyquist frequency and so the
    // cutoff, where a Butterworth filter has the magnitude 1 / sqrt(2) at any order.
    EXPECT_NEAR(lists[1].values[n / 4], std::sqrt(0.5), kTolerance); // the half-power point
    EXPECT_EQ(described.at("schema"), "tapsmith");
}

const DictCase kDictCases[] = {
    {"coefficients", "lowpass_coefficients.json"},
    {"zeros_poles_gain", "lowpass_zpk.json"},
    {"both_forms", "lowpass_both.json"},
    {"sections", "lowpass_sos.json"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VantroDict, ::testing::ValuesIn(kDictCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Vantro, SeveralDictionariesAndUnknownNames) {
    // Under --quiet because vantro would otherwise note the name that is not registered. The
    // dictionaries are used in another order than they are registered, so they must be found by
    // name.
    const RunResult r =
        vantro({"--quiet", "--dict", "a=" + example("lowpass_coefficients.json"), "--dict",
                "b=" + example("lowpass_zpk.json"), "--connect", "0", "--args", "@numpoints 4",
                "dictionary b", "dictionary nosuch", "dictionary a"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err; // the object itself ignores an unknown name silently
    // Three messages but two lists: the unknown name prints nothing, and it does not keep the
    // message after it from running.
    EXPECT_EQ(parse_jsonl(r).size(), 2u);
}

TEST(Vantro, InvalidFilterLineOnTheConsole) {
    const std::string file =
        write_temp("numerator_only.json", R"({"schema": "tapsmith", "numerator": [1, 2]})");
    // The quiet run leaves the object's own refusal as the only line on stderr. A refused
    // dictionary gives no list, but it is no error of the command line, so the status is 0.
    const RunResult r = vantro({"--quiet", "--dict", "x=" + file, "dictionary x"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err_lines(), (std::vector<std::string>{std::string("respscope: ") +
                                                       respscope::object::kRefusalLine}));
    EXPECT_TRUE(r.out.empty());
}

// One input that vantro comments on. The args mix options and messages as a user would type them,
// and a dictionary, if given, is written to a file first.
struct NoteCase {
    const char *name;
    std::vector<std::string> args; // options and messages
    std::string dictionary;        // JSON registered as "d" when not empty
    // Any part of the line will do, so most cases quote just the words that matter. A run may
    // print further notes besides this one.
    std::string note;              // part of one "vantro: note:" line
};

void PrintTo(const NoteCase &c, std::ostream *os) {
    *os << c.name;
}

class VantroNotes : public ::testing::TestWithParam<NoteCase> {};

// Tells the notes of vantro from the object's console lines, which begin with "respscope: ", and
// from vantro's error lines, which lack the word "note".
bool is_note(const std::string &line) {
    return line.rfind("vantro: note: ", 0) == 0;
}

// The note is there, on stderr; stdout, the exit status and the other console lines are those
// of the same run with --quiet, which prints no note.
TEST_P(VantroNotes, NoteOnStderrOnly) {
    const NoteCase &c = GetParam();
    // A small default size keeps the output short. With so few points a filter may also get a note
    // about views that have not settled, so the test looks for its note among all that are
    // printed.
    std::vector<std::string> args{"--args", "@numpoints 4"};
    if (!c.dictionary.empty())
        args.insert(args.end(), {"--dict", "d=" + write_temp("note.json", c.dictionary)});
    args.insert(args.end(), c.args.begin(), c.args.end()); // a later --args wins
    const RunResult loud = vantro(args);
    // Placed first, so the rest of the command line is identical in both runs and any other
    // difference in their output comes from this option.
    args.insert(args.begin(), "--quiet");
    const RunResult quiet = vantro(args);
    EXPECT_EQ(loud.status, 0) << loud.err;
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(loud.out, quiet.out);
    std::vector<std::string> others;
    bool found = false;
    for (const std::string &line : loud.err_lines()) {
        if (!is_note(line)) {
            others.push_back(line);
            continue;
        }
        found = found || line.find(c.note) != std::string::npos;
    }
    EXPECT_TRUE(found) << "want a note with: " << c.note << "\nstderr:\n" << loud.err;
    // Compared in order and in full: a note must neither replace nor add a line of the object's
    // own.
    EXPECT_EQ(others, quiet.err_lines());
    for (const std::string &line : quiet.err_lines())
        EXPECT_FALSE(is_note(line)) << line;
}

// A complete filter apart from the missing key, so the schema is the only reason for ignoring it.
const char *const kNoSchema = R"({"numerator": [1], "denominator": [1]})";

// Numbers in the texts follow from the inputs. The resonator turns at 0.3 of Nyquist, 0.3 * 512 =
// 153.6, hence grid points 153 and 154, and 153 / 512 = 0.298828. The notch has its zeros at cos w
// = 0.6, or 0.2952 of Nyquist; times 64 that is 18.9, hence 18 and 19. The unstable pole's modulus
// is sqrt(1.2) = 1.09545. When a filter or its size changes, these numbers have to be worked out
// again.
const NoteCase kNoteCases[] = {
    {"list_of_four", {"list 1 2 3 4"}, "", "'list 1 2 3 4': a list of 4 values is ignored"},
    {"list_of_six_number_first", {"1 0 0 1 0 0"}, "", "a list of 6 values is ignored"},
    {"symbol_in_list",
     {"list 1 0 0 foo 0"},
     "",
     "'list 1 0 0 foo 0': the symbol 'foo' is read as 0"},
    {"numpoints_above_the_most",
     {"--args", "@numpoints 40000", "--connect", "4", kBiquad},
     "",
     "'@numpoints 40000': the views have 32767 points"},
    {"numpoints_message_above_the_most",
     {"--connect", "4", "numpoints 99999", kBiquad},
     "",
     "32767 points"},
    {"numpoints_zero_at_creation",
     {"--args", "@numpoints 0", "--connect", "0", kBiquad},
     "",
     "the object takes 0 as 512 points"},
    {"numpoints_symbol_at_creation",
     {"--args", "@numpoints many", "--connect", "0", kBiquad},
     "",
     "the symbol 'many' is read as 0; the object takes 0 as 512"},
    {"numpoints_no_value_at_creation",
     {"--args", "@numpoints", "--connect", "0", kBiquad},
     "",
     "'@numpoints' has no value"},
    {"numpoints_two_values_at_creation",
     {"--args", "@numpoints 4 8", kBiquad},
     "",
     "only the first value counts"},
    {"creation_argument_skipped",
     {"--args", "8", kBiquad},
     "",
     "creation arguments '8' come before any @attribute"},
    {"numpoints_zero_message",
     {"numpoints 0", kBiquad},
     "",
     "'numpoints 0': the views are empty lists"},
    {"numpoints_negative",
     {"numpoints -5", kBiquad},
     "",
     "'numpoints -5': the views are empty lists"},
    {"numpoints_fraction", {"numpoints 6.5", kBiquad}, "", "'numpoints 6.5': read as 6"},
    {"numpoints_symbol", {"numpoints lots", kBiquad}, "", "the symbol 'lots' is read as 0"},
    {"numpoints_without_value", {"numpoints", kBiquad}, "", "no value: numpoints does not change"},
    {"numpoints_last",
     {kBiquad, "numpoints 8"},
     "",
     "numpoints applies from the next filter message on"},
    {"test_filter_arguments",
     {"--connect", "0", "buttertest_double 3"},
     "",
     "the test filters take no arguments"},
    {"dictionary_not_registered",
     {"dictionary nosuch"},
     "",
     "no dictionary named 'nosuch' is registered"},
    {"dictionary_without_name", {"dictionary"}, "", "no name"},
    {"dictionary_two_names",
     {"dictionary d other"},
     R"({"schema": "tapsmith", "numerator": [1], "denominator": [1]})",
     "only the first name counts"},
    {"schema_missing",
     {"dictionary d"},
     kNoSchema,
     "dictionary 'd': no \"schema\": the object ignores it"},
    {"schema_misspelt",
     {"dictionary d"},
     R"({"schema": "tapsmit", "numerator": [1], "denominator": [1]})",
     "\"schema\" is 'tapsmit', not \"tapsmith\""},
    {"schema_capitalised",
     {"dictionary d"},
     R"({"schema": "Tapsmith", "numerator": [1], "denominator": [1]})",
     "\"schema\" is 'Tapsmith', not \"tapsmith\": the object ignores the dictionary"},
    {"bang", {"bang"}, "", "the object has no bang method"},
    {"attribute_as_message",
     {"@numpoints 8", kBiquad},
     "",
     "as a message it is 'numpoints' without the @"},
    {"schema_not_a_symbol",
     {"dictionary d"},
     R"({"schema": 1, "numerator": [1], "denominator": [1]})",
     "\"schema\" is '1', not \"tapsmith\""},
    {"key_misspelt",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerater": [1, 2], "denominator": [1, 0]})",
     "does not read the key \"numerater\" (did you mean \"numerator\"?)"},
    {"key_misspelt_zeros",
     {"dictionary d"},
     R"({"schema": "tapsmith", "gain": 1, "zeros": [], "poles": []})",
     "(did you mean \"zeroes\"?)"},
    {"neither_form",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1, 2], "gain": 0.5})",
     "(missing: \"denominator\", \"zeroes\" and \"poles\"): the object refuses it on its console"},
    {"denominator_not_starting_with_one",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1, 0.5], "denominator": [2, -0.5]})",
     "\"denominator\" starts with 2, not 1: the time views take that value as 1 (the frequency "
     "views use it"},
    {"denominator_not_one_beside_zpk",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1, 0.5], "denominator": [0.5, 0], "gain": 1, "zeroes": [-0.5, 0],
         "poles": [0, 0]})",
     "\"denominator\" starts with 0.5, not 1: the time views take that value as 1"},
    {"denominator_empty",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1], "denominator": []})",
     "\"denominator\" is empty"},
    {"numerator_holds_a_symbol",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1, "x"], "denominator": [1]})",
     "\"numerator\" holds 'x' at index 1, not a number: the object reads it as absent"},
    {"numerator_not_an_array",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": 1, "denominator": [1]})",
     "\"numerator\" is a single value (1), not an array"},
    {"denominator_a_dictionary",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1], "denominator": {}})",
     "\"denominator\" is a dictionary, not an array"},
    {"lone_numerator_beside_zpk",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1, 2], "gain": 1, "zeroes": [-1, 0], "poles": [0.5, 0]})",
     "\"numerator\" without its pair is not used"},
    {"zpk_incomplete_beside_coefficients",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1], "denominator": [1], "gain": 1, "zeroes": [-1, 0]})",
     "gain, zeroes and poles are not complete (missing: \"poles\"): the object uses the numerator "
     "and denominator"},
    {"gain_a_symbol",
     {"dictionary d"},
     R"({"schema": "tapsmith", "gain": "unity", "zeroes": [-1, 0], "poles": [0.5, 0]})",
     "\"gain\" is the symbol 'unity', not a number"},
    {"poles_odd_count",
     {"dictionary d"},
     R"({"schema": "tapsmith", "gain": 1, "zeroes": [-1, 0], "poles": [0.5, 0, 0.2]})",
     "\"poles\" holds 3 numbers, an odd count: its last value is ignored"},
    {"zeroes_more_than_poles",
     {"dictionary d"},
     R"({"schema": "tapsmith", "gain": 1, "zeroes": [-1, 0, 1, 0], "poles": [0.5, 0]})",
     "\"zeroes\" holds 4 numbers: the object takes as many zeros as poles, 1 zero (2 numbers)"},
    {"zeroes_fewer_than_poles",
     {"dictionary d"},
     R"({"schema": "tapsmith", "gain": 1, "zeroes": [], "poles": [0.5, 0, 0.25, 0]})",
     "the object puts the missing zeros at the origin"},
    {"zeroes_hold_a_symbol",
     {"dictionary d"},
     R"({"schema": "tapsmith", "gain": 1, "zeroes": ["a", 0], "poles": [0.5, 0]})",
     "\"zeroes\" holds 'a' at index 0: the object reads it as 0"},
    {"sections_override_other_forms",
     {"dictionary d"},
     R"({"schema": "tapsmith", "sos": [1, 0, 0, -0.5, 0], "numerator": [1], "denominator": [1]})",
     "\"sos\" is the filter: \"numerator\" and \"denominator\" are not read"},
    {"sections_not_of_five",
     {"dictionary d"},
     R"({"schema": "tapsmith", "sos": [1, 0, 0, -0.5, 0, 1]})",
     "\"sos\" holds 6 numbers, not one or more sections of five"},
    {"sections_empty",
     {"dictionary d"},
     R"({"schema": "tapsmith", "sos": []})",
     "\"sos\" holds 0 numbers"},
    {"sections_hold_a_symbol",
     {"dictionary d"},
     R"({"schema": "tapsmith", "sos": [1, 0, 0, "b", 0]})",
     "\"sos\" holds 'b' at index 3, not a number"},
    {"sections_not_an_array",
     {"dictionary d"},
     R"({"schema": "tapsmith", "sos": 1})",
     "\"sos\" is a single value (1), not an array"},
    // The layouts other tools write, read by the intake.
    {"sections_as_rows_of_six",
     {"dictionary d"},
     R"({"schema": "tapsmith", "sos": [[2, 4, 2, 2, -1, 0.5]]})",
     "\"sos\" read as 1 row of six (b0 b1 b2 a0 a1 a2), passed to the object as the flat list "
     "of five per section; row 0 has a0 other than 1: divided by it"},
    {"poles_as_pairs",
     {"dictionary d"},
     R"({"schema": "tapsmith", "gain": 1, "zeroes": [[-1, 0]], "poles": [[0.5, 0]]})",
     "\"poles\" read as 1 [re, im] pair"},
    {"flat_sections_that_read_as_rows_of_six",
     {"dictionary d"},
     R"({"schema": "tapsmith", "sos": [1, 2, 1, 1, -0.5, 0.25, 1, 2, 1, 1, -0.5, 0.25, 1, 2, 1,
                                        1, -0.5, 0.25, 1, 2, 1, 1, -0.5, 0.25, 1, 2, 1, 1, -0.5,
                                        0.25]})",
     "\"sos\" holds 30 numbers that also read as 5 rows of six (b0 b1 b2 a0 a1 a2, every a0 1): "
     "the object reads 6 sections of five"},
    // Views a note says cannot be trusted.
    {"forms_of_different_responses",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1], "denominator": [1, -0.5],
         "gain": 1, "zeroes": [0, 0], "poles": [0.25, 0]})",
     "the magnitude, phase and delays come from \"gain\", \"zeroes\" and \"poles\", the "
     "impulse and step responses from \"numerator\" and \"denominator\", and the two describe "
     "different responses"},
    {"unstable_list", {kUnstable}, "", "a pole of modulus 1.09545: the time views grow"},
    {"unstable_denominator",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1], "denominator": [1, -2]})",
     "a pole of modulus 2: the time views grow"},
    // a0 is taken as 1 by the time views: 2 - 1.5 z^-1 is stable as written, 1 - 1.5 z^-1 not.
    {"denominator_a0_not_1_unstable",
     {"dictionary d"},
     R"({"schema": "tapsmith", "numerator": [1], "denominator": [2, -1.5]})",
     "a pole of modulus 1.5: the time views grow"},
    {"pole_on_the_circle", {"list 1 0 0 -1 0"}, "", "a pole of modulus 1: the time views do not"},
    {"pole_without_conjugate",
     {"dictionary d"},
     R"({"schema": "tapsmith", "gain": 1, "zeroes": [0, 0], "poles": [0.5, 0.1]})",
     "\"poles\" has 1 value without a conjugate partner: the frequency views take them as "
     "written (a response of complex coefficients), the time views on the real part of their "
     "product"},
    {"not_settled",
     {"--args", "@numpoints 64", kResonator},
     "",
     "the impulse and step responses have not settled by their last sample (64 samples)"},
    {"grid_too_coarse_for_the_phase",
     {"--args", "@numpoints 512", kResonator},
     "",
     "the phase steps by more than a quarter turn between grid points 153 and 154 (0.298828 to "
     "0.300781 of Nyquist), where the magnitude is not small: the grid is too coarse for the "
     "phase and the delays there; 2048 points resolve it"},
    // A notch on the unit circle: the grids twice, four times, ... as fine step across it
    // until one has points beside the zero small enough not to count.
    {"grid_too_coarse_for_a_notch",
     {"--args", "@numpoints 64", "list 1 -1.2 1 -1.14 0.9025"},
     "",
     "the phase steps by more than a quarter turn between grid points 18 and 19 (0.28125 to "
     "0.296875 of Nyquist), where the magnitude is not small: the grid is too coarse for the "
     "phase and the delays there; 4096 points resolve it"},
    {"log_freq_without_plot",
     {"--log-freq", kBiquad},
     "",
     "--log-freq sets the plot only: without --plot it changes nothing"},
    {"ranges_without_plot",
     {"--format", "table", "--db-range", "-80:0", "--time-span", "4", kBiquad},
     "",
     "--db-range and --time-span set the plot only"},
    {"fs_without_table_or_plot",
     {"--fs", "48000", kBiquad},
     "",
     "--fs sets the frequencies of --format table and of the plot: without either it changes "
     "nothing"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VantroNotes, ::testing::ValuesIn(kNoteCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Inputs that the object reads as written get no note.
TEST(Vantro, WellFormedInputsGetNoNote) {
    // The whole table is built before the first run, so all its files exist at once and need
    // different names. The resonator's runs are chosen by its decay: 0.999^2048 is still about
    // 0.13, so that run connects only the magnitude and phase, while 0.999^16384 is below 1e-7 and
    // all views can be connected.
    const std::vector<std::vector<std::string>> runs{
        // Enough points for the views to settle and the grid to follow the phase.
        {"--args", "@numpoints 512", kBiquad, "numpoints 1024", "buttertest_double", "1 0 0 0 0"},
        {"--dict", "a=" + example("lowpass_coefficients.json"), "--dict",
         "b=" + example("lowpass_zpk.json"), "--dict", "c=" + example("lowpass_both.json"),
         "dictionary a", "dictionary b", "dictionary c"},
        // Keys of the writer's own ("comment") and of the design tool ("order") are not misspellings.
        {"--dict",
         "s=" + write_temp("own_keys.json", R"({"schema": "tapsmith", "order": 2, "comment": "mine",
                                                         "numerator": [1, 2, 1], "denominator": [1, -0.5, 0.25]})"),
         "dictionary s"},
        {"--dict",
         "t=" +
             write_temp("sections.json",
                        R"({"schema": "tapsmith", "sos": [1, 2, 1, -0.5, 0.25, 1, 0, 0, 0, 0]})"),
         "dictionary t"},
        // Sections beside other forms of the same response, as the design tool writes them.
        {"--dict",
         "u=" + write_temp("sections_and_forms.json",
                           R"({"schema": "tapsmith", "sos": [1, 2, 1, -0.5, 0.25],
                               "numerator": [1, 2, 1], "denominator": [1, -0.5, 0.25],
                               "gain": 1, "zeroes": [-1, 0, -1, 0], "poles": [0.25, 0.4330127018922193, 0.25, -0.4330127018922193]})"),
         "dictionary u"},
        // Enough points for the resonator to settle and for its phase; forms of one response.
        {"--args", "@numpoints 16384", kResonator},
        // The grid the phase note names for 512 points: the object's own lists follow it there.
        {"--connect", "0,1", "--args", "@numpoints 2048", kResonator},
        {"--dict",
         "v=" + write_temp("same_response_forms.json",
                           R"({"schema": "tapsmith", "numerator": [1, 0], "denominator": [1, -0.5],
                               "gain": 1, "zeroes": [0, 0], "poles": [0.5, 0]})"),
         "dictionary v"},
        {"--dict",
         "w=" + write_temp("conjugate_poles.json",
                           R"({"schema": "tapsmith", "gain": 1, "zeroes": [0, 0, 0, 0],
                               "poles": [0.5, 0.25, 0.5, -0.25]})"),
         "dictionary w"},
        {"--plot", temp_path("well_formed.svg"), "--log-freq", "--fs", "100", kBiquad},
        {"--format", "table", "--fs", "100", kBiquad},
    };
    for (const std::vector<std::string> &args : runs) {
        // Without --quiet, so an empty stderr means that there was neither a note nor a console
        // line from the object.
        const RunResult r = vantro(args);
        EXPECT_EQ(r.status, 0);
        // The last argument is the message of the run, which tells the runs apart in a failure
        // report.
        EXPECT_TRUE(r.err.empty()) << args.back() << ": " << r.err;
    }
}

// A command line that must stop the program with status 2, as opposed to a NoteCase, where the run
// succeeds and only comments on its input.
struct FailCase {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::string> parts; // all in the one error line
};

void PrintTo(const FailCase &c, std::ostream *os) {
    *os << c.name;
}

class VantroFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(VantroFails, ExitTwoWithOneLine) {
    const FailCase &c = GetParam();
    const RunResult r = vantro(c.args);
    EXPECT_EQ(r.status, 2);
    // Nothing may be printed before the error is found, even where the command line also holds a
    // valid filter message.
    EXPECT_TRUE(r.out.empty()) << r.out;
    const std::vector<std::string> lines = r.err_lines();
    // Exactly one line, also when the error quotes a value that contains a line break. The cases
    // for this expect a blank in its place, as in 'x y' for "x\ny".
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("vantro: ", 0), 0u) << lines[0];
    for (const std::string &p : c.parts)
        EXPECT_NE(lines[0].find(p), std::string::npos) << p << " in: " << lines[0];
}

// Called when gtest registers the cases, not from within a test. Each process that starts this
// program writes these files, whichever tests it then runs, and the process id in the paths keeps
// them from overwriting each other.
std::vector<FailCase> fail_cases() {
    // The second comma after 0.5 is the error, and it stands on the third line, which the case
    // below expects in the message. A line added above it would change that number.
    const std::string bad =
        write_temp("bad.json", "{\n  \"schema\": \"tapsmith\",\n  \"gain\": 0.5,,\n}\n");
    // Valid JSON in both this file and the next, but of the wrong kind: an array where an object
    // is needed, and a null as a value. The errors must name the place or the key, not report a
    // syntax error.
    const std::string top = write_temp("top.json", "[1, 2, 3]\n");
    const std::string nul = write_temp("null.json", "{\"gain\": null}\n");
    // The file holds the escape \n inside the key, so the line break appears only once the JSON is
    // parsed. The error line must then show the key as 'a b'.
    const std::string broken_key = write_temp("broken_key.json", "{\"a\\nb\": null}\n");
    // One row of six in the order b0 b1 b2 a0 a1 a2. Its fourth number is a0, by which the row
    // would have to be divided, and it is 0.
    const std::string a0_zero =
        write_temp("a0_zero.json", R"({"schema": "tapsmith", "sos": [[1, 0, 0, 0, 0.5, 0]]})");
    // Several cases hold no message at all, such as the one with "0,a". They still expect the
    // error about their option, so that fault must be reported ahead of the missing message. The
    // rates 1e301 and 1e-301 lie just outside the bounds that the test for finite axes accepts.
    return {
        {"bad_option", {"--frobnicate"}, {"unknown option '--frobnicate'"}},
        {"bad_format", {"--format", "xml", "buttertest_double"}, {"xml"}},
        {"bad_connect_item", {"--connect", "0,a"}, {"bad outlet 'a'"}},
        {"outlet_out_of_range", {"--connect", "0,6", "buttertest_double"}, {"no outlet 6"}},
        {"missing_script", {"--script", "/nonexistent/s.txt"}, {"/nonexistent/s.txt"}},
        {"missing_module",
         {"--module", "/nonexistent/m.so"},
         {"cannot load module", "/nonexistent/m.so"}},
        {"not_a_module", {"--module", example("lowpass_zpk.json")}, {"cannot load module"}},
        {"module_without_entry", {"--module", NO_ENTRY_MODULE}, {"no ext_main"}},
        {"class_not_there", {"--module", OTHER_CLASS_MODULE}, {"class 'respscope'"}},
        {"unparsable_message", {"set \"open"}, {"cannot parse message"}},
        {"empty_message", {""}, {"empty message"}},
        {"unparsable_args", {"--args", "\"open", "buttertest_double"}, {"creation arguments"}},
        {"dict_spec", {"--dict", "lp"}, {"NAME=FILE.json"}},
        {"dict_missing_file",
         {"--dict", "lp=/nonexistent/f.json"},
         {"cannot read /nonexistent/f.json"}},
        {"dict_invalid_json", {"--dict", "lp=" + bad}, {bad, "line 3, column"}},
        {"dict_top_level_not_object",
         {"--dict", "lp=" + top},
         {top, "line 1, column 1", "not an object"}},
        {"dict_null_value", {"--dict", "lp=" + nul}, {nul, "key 'gain'"}},
        // Line breaks in what the line quotes: a value, a dictionary key, a file name.
        {"line_break_in_value", {"--format", "x\ny", kBiquad}, {"'x y'"}},
        {"line_break_in_dict_key", {"--dict", "lp=" + broken_key}, {"key 'a b'"}},
        {"line_break_in_file_name",
         {"--dict", "lp=/nonexistent/a\rb.json"},
         {"/nonexistent/a b.json"}},
        // Index times rate overflows in the table; samples over rate in the plot's time axis.
        {"fs_above_bound", {"--fs", "1e301", "--format", "table", kBiquad}, {"--fs", "1e301"}},
        {"fs_below_bound",
         {"--fs", "1e-301", "--plot", temp_path("fs.svg"), kBiquad},
         {"--fs", "1e-301"}},
        // Found before any message runs: nothing on stdout.
        {"plot_folder_missing",
         {"--plot", "/nonexistent/dir/p.svg", kBiquad},
         {"cannot open /nonexistent/dir/p.svg", "No such file or directory"}},
        {"plot_a_folder", {"--plot", "/tmp", kBiquad}, {"cannot open /tmp", "Is a directory"}},
        {"sections_row_a0_zero",
         {"--dict", "lp=" + a0_zero, "dictionary lp"},
         {a0_zero, "key 'sos', row 0", "a0 is 0"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, VantroFails, ::testing::ValuesIn(fail_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
