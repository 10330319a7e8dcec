// vantro --measure end to end: designs written by respscope-design, measured by vantro, against
// the figures computed here from the same description (its sections for the frequency and step
// figures, its written zeros and poles for the pole figures); masks from the requirements and
// from --mask, bad masks, an unstable filter, the table and the units with --fs.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "measure.h"
#include "report.h"
#include "support/command.h"
#include "tools/serve_support.h"

namespace {

namespace rm = respscope::measure;
using json = nlohmann::json;

// Runs the design tool and vantro as child processes and checks the figures vantro prints. In the
// usual path a description goes from the design tool's stdout to a temporary file, into vantro
// through --dict, and its JSON output is compared with figures_here, which runs the measure
// library in this process on the same description. The MeasureServe tests post descriptions to a
// shared server instead and compare its answers with the command line or with written values. Each
// stage asserts the exit status or reply of the one before, since the parsing that follows depends
// on it.
struct ToolRun {
    int status;
    std::string out, err;
};

// Builds one shell command line with each argument quoted on its own, so a message with spaces,
// such as "dictionary f", reaches the tool as a single argument.
ToolRun run(const std::string &exe, const std::vector<std::string> &args) {
    std::string cmd = respscope::test::shell_quote(exe);
    for (const std::string &a : args)
        cmd += " " + respscope::test::shell_quote(a);
    const respscope::test::CommandResult r = respscope::test::run_command(cmd);
    return {r.status, r.out, r.err};
}

std::string temp_path(const std::string &name) {
    // The process id keeps test processes running side by side from overwriting each other's
    // files; within one process the name has to be unique.
    return ::testing::TempDir() + "measure_e2e_" + std::to_string(getpid()) + "_" + name;
}

using respscope::test::lines_of;

// Turns re, im, re, im, ... into complex numbers, so [1, 2, 3, 4] gives 1+2i and 3+4i. Testing i +
// 1 against the size handles an empty array without underflow and leaves out an unpaired last
// number.
std::vector<rm::Complex> complexes(const json &interleaved) {
    std::vector<rm::Complex> out;
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2)
        out.emplace_back(interleaved[i].get<double>(), interleaved[i + 1].get<double>());
    return out;
}

// The figures of a description as computed here: an IIR design from its "sos" and its written
// zeros and poles, an FIR from its taps (zeros from the taps' roots are left to vantro: an FIR
// is compared without its minimum_phase).
json figures_here(const json &d, const std::optional<rm::Mask> &mask, double fs) {
    rm::Form form;
    std::vector<rm::Complex> zeros, poles;
    if (d.contains("sos")) {
        form.kind = rm::Form::Kind::sections;
        // Read as one flat list of numbers; an array of rows would make this conversion throw.
        form.sections = d["sos"].get<std::vector<double>>();
        zeros = complexes(d["zeroes"]);
        poles = complexes(d["poles"]);
    } else {
        // The zeros and poles stay empty on this path: the measurement gets the coefficients
        // alone.
        form.kind = rm::Form::Kind::coefficients;
        form.numerator = d["numerator"].get<std::vector<double>>();
        form.denominator = d["denominator"].get<std::vector<double>>();
    }
    // The same form is passed twice, for the frequency figures and for the step. An fs of 0 means
    // no sampling rate, which matches a vantro run without --fs.
    const json j =
        rm::report_json(rm::report_rows(rm::measure(form, form, zeros, poles, mask), fs));
    return j;
}

// Numbers agree to `tolerance` relative to their size (at least 1), everything else exactly.
void expect_same(const json &got, const json &want, double tolerance, const std::string &where) {
    if (want.is_number() && got.is_number()) {
        const double a = got.get<double>(), b = want.get<double>();
        // A wanted value of 0.001 may be off by the plain tolerance, while -80 may be off by 80
        // times as much: 8e-8 at 1e-9.
        EXPECT_NEAR(a, b, tolerance * std::max(1.0, std::fabs(b))) << where;
    } else if (want.is_object() || want.is_array()) {
        // Equal sizes together with the key check below mean that got holds no additional keys
        // either. A failed assertion leaves just this level of the recursion, so the sibling
        // values are still compared.
        ASSERT_EQ(got.size(), want.size()) << where << ": " << got.dump() << " vs " << want.dump();
        if (want.is_object()) {
            for (const auto &item : want.items()) {
                // Must come before the lookup: got is const, and indexing a const json with a
                // missing key is not allowed.
                ASSERT_TRUE(got.contains(item.key())) << where << "." << item.key();
                // The path grows with the depth, so a failure names its place, for example
                // "elliptic_bandpass.edges_3db[1]".
                expect_same(got[item.key()], item.value(), tolerance, where + "." + item.key());
            }
        } else {
            for (size_t i = 0; i < want.size(); ++i)
                expect_same(got[i], want[i], tolerance, where + "[" + std::to_string(i) + "]");
        }
    } else {
        // Strings, booleans and nulls end here, and so does a number on one side against a null on
        // the other, which then fails.
        EXPECT_EQ(got, want) << where;
    }
}

struct Design {
    const char *name;
    std::vector<std::string> args; // respscope-design's
    bool requirement;              // from requirements: the description carries a mask
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const Design &d, std::ostream *os) {
    *os << d.name;
}

class MeasureDesign : public ::testing::TestWithParam<Design> {};

TEST_P(MeasureDesign, FiguresAgreeWithTheInProcessOnes) {
    const Design &c = GetParam();
    const ToolRun design = run(DESIGN_TOOL, c.args);
    ASSERT_EQ(design.status, 0) << design.err;
    const std::string file = temp_path(std::string(c.name) + ".json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before vantro opens it. Binary mode keeps the bytes as the tool wrote them.
    std::ofstream(file, std::ios::binary) << design.out;
    const json description = json::parse(design.out);
    // Guards the table's flag in both directions: a design made from an order and a frequency must
    // not carry requirements.
    EXPECT_EQ(description.contains("requirements"), c.requirement);

    // --dict binds the name f to the file, and the message "dictionary f" then refers to it by
    // that name.
    const ToolRun measured = run(VANTRO_TOOL, {"--measure", "--dict", "f=" + file, "dictionary f"});
    ASSERT_EQ(measured.status, 0) << measured.err;
    const std::vector<std::string> out = lines_of(measured.out);
    ASSERT_EQ(out.size(), 1u) << measured.out;
    const json line = json::parse(out[0]);
    EXPECT_EQ(line["message"], "dictionary f");
    json got = line["measure"];

    // Stays empty for designs without requirements. The comparison below then also fails if vantro
    // adds mask figures of its own, because the number of keys would differ.
    std::optional<rm::Mask> mask;
    if (c.requirement) {
        const json &r = description["requirements"];
        // With gstop 40 and no gpass the deviation is 10^(-40/20) = 0.01, and the loss allowed is
        // -20 log10(0.99), about 0.087 dB.
        const double gstop = r["gstop"].get<double>();
        // A window design is asked no passband loss: vantro allows what a passband
        // deviation equal to the stopband's loses.
        const double gpass = r.contains("gpass")
                                 ? r["gpass"].get<double>()
                                 : -20.0 * std::log10(1.0 - std::pow(10.0, -gstop / 20.0));
        mask = rm::Mask{r["pass"].get<std::vector<double>>(), r["stop"].get<std::vector<double>>(),
                        gpass, gstop};
        EXPECT_EQ(got["meets"], true) << "a design from requirements meets them";
        EXPECT_NE(measured.err.find("mask from the description's requirements"), std::string::npos)
            << measured.err;
    }
    json want = figures_here(description, mask, 0);
    // The key is removed on both sides, since expect_same compares the number of keys first.
    if (!description.contains("sos")) {
        got.erase("minimum_phase");
        want.erase("minimum_phase");
    }
    // Same forms on both sides: only the roots differ (vantro's from the sections' quadratics).
    expect_same(got, want, 1e-9, c.name);
}

// The names become test names, so they have to be unique and made of letters, digits and
// underscores. Where two edges are given, their nesting sets the band: pass 0.1 and 0.6 around
// stop 0.2 and 0.5 is a bandstop, pass 0.2 and 0.4 inside stop 0.1 and 0.5 a bandpass.
const Design kDesigns[] = {
    {"butterworth_lowpass",
     {"--family", "butterworth", "--band", "lowpass", "--order", "5", "--freq", "0.3"},
     false},
    {"chebyshev2_highpass",
     {"--family", "chebyshev-2", "--band", "highpass", "--order", "6", "--freq", "0.4",
      "--attenuation", "50"},
     false},
    {"elliptic_bandpass",
     {"--family", "elliptic", "--band", "bandpass", "--order", "4", "--freq", "0.2", "0.4",
      "--ripple", "1", "--attenuation", "60"},
     false},
    {"bessel_bandstop",
     {"--family", "bessel", "--band", "bandstop", "--order", "3", "--freq", "0.25", "0.5"},
     false},
    {"chebyshev1_requirements",
     {"--family", "chebyshev-1", "--pass", "0.2", "--stop", "0.3", "--gpass", "1", "--gstop", "40"},
     true},
    {"elliptic_bandstop_requirements",
     {"--family", "elliptic", "--pass", "0.1", "0.6", "--stop", "0.2", "0.5", "--gpass", "0.5",
      "--gstop", "50"},
     true},
    {"fir_requirements",
     {"--family", "fir", "--pass", "0.2", "--stop", "0.3", "--gstop", "40"},
     true},
    {"fir_equiripple_requirements",
     {"--family", "fir", "--method", "remez", "--pass", "0.2", "0.4", "--stop", "0.1", "0.5",
      "--gpass", "1", "--gstop", "40"},
     true},
    {"fir_window",
     {"--family", "fir", "--band", "highpass", "--taps", "31", "--freq", "0.5"},
     false},
};

INSTANTIATE_TEST_SUITE_P(Designs, MeasureDesign, ::testing::ValuesIn(kDesigns),
                         [](const auto &info) { return std::string(info.param.name); });

// A zeros-poles-gain description without coefficients: vantro measures the frequency figures
// on the zeros and poles and the step on the sections paired from them, as the object's time
// views run; the same design with its sections written gives the same figures here.
class MeasureZpkOnly : public ::testing::TestWithParam<Design> {};

TEST_P(MeasureZpkOnly, StepFromThePairedSections) {
    const Design &c = GetParam();
    std::vector<std::string> zpk_args = c.args;
    // The rest of the arguments are the same, so both runs describe one filter and differ just in
    // how it is written.
    zpk_args.insert(zpk_args.end(), {"--form", "zpk"});
    const ToolRun whole = run(DESIGN_TOOL, c.args), zpk = run(DESIGN_TOOL, zpk_args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(zpk.status, 0) << zpk.err;
    // With sections in the description vantro could measure those, and the test would not reach
    // the pairing it is about.
    ASSERT_FALSE(json::parse(zpk.out).contains("sos"));
    const std::string file = temp_path(std::string(c.name) + "_zpk.json");
    std::ofstream(file, std::ios::binary) << zpk.out;
    const ToolRun measured = run(VANTRO_TOOL, {"--measure", "--dict", "f=" + file, "dictionary f"});
    ASSERT_EQ(measured.status, 0) << measured.err;
    // The figures should agree whichever form was used, so the note on stderr is what shows that
    // the zeros and poles were measured and the sections paired from them.
    EXPECT_NE(measured.err.find("frequency figures from the zeros, poles and gain, step and pole "
                                "figures from the sections paired from the zeros and poles"),
              std::string::npos)
        << measured.err;
    json got = json::parse(measured.out)["measure"];
    // The reference comes from the description with sections; the zeros-poles-gain one has neither
    // "sos" nor the coefficients figures_here would fall back to.
    json want = figures_here(json::parse(whole.out), std::nullopt, 0);
    // A maximally flat passband peaks wherever rounding puts it: the peak gain agrees, its
    // frequency between two forms of the filter need not.
    got.erase("peak_frequency");
    // Removed from both sides to keep the key counts equal.
    want.erase("peak_frequency");
    expect_same(got, want, 1e-9, c.name);
}

// The order 4 bandpass has 8 poles, as the band transformation doubles the order. The order 7
// lowpass has an odd number of poles, so a real one is left without a conjugate partner when the
// sections are paired.
const Design kZpkDesigns[] = {
    {"elliptic_bandpass",
     {"--family", "elliptic", "--band", "bandpass", "--order", "4", "--freq", "0.2", "0.4",
      "--ripple", "1", "--attenuation", "60"},
     false},
    {"chebyshev2_lowpass",
     {"--family", "chebyshev-2", "--band", "lowpass", "--order", "7", "--freq", "0.3",
      "--attenuation", "40"},
     false},
    {"butterworth_highpass",
     {"--family", "butterworth", "--band", "highpass", "--order", "8", "--freq", "0.1"},
     false},
};

INSTANTIATE_TEST_SUITE_P(ZpkOnly, MeasureZpkOnly, ::testing::ValuesIn(kZpkDesigns),
                         [](const auto &info) { return std::string(info.param.name); });

// A requirement design measured against a mask of its own edges: met at the levels it was
// designed for, missed when asked more than it gives, and --mask wins over the requirements.
struct MaskCase {
    const char *name;
    const char *mask;
    // The verdict expected in the "meets" figure.
    bool meets;
};

void PrintTo(const MaskCase &c, std::ostream *os) {
    *os << c.name;
}

class MeasureMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MeasureMask, MetOrMissed) {
    const MaskCase &c = GetParam();
    // One design serves all the cases; the mask alone changes between them.
    const ToolRun design = run(DESIGN_TOOL, {"--family", "butterworth", "--pass", "0.2", "--stop",
                                             "0.4", "--gpass", "3", "--gstop", "30"});
    ASSERT_EQ(design.status, 0) << design.err;
    const std::string file = temp_path(std::string(c.name) + ".json");
    std::ofstream(file, std::ios::binary) << design.out;
    const ToolRun measured =
        run(VANTRO_TOOL, {"--measure", "--mask", c.mask, "--dict", "f=" + file, "dictionary f"});
    ASSERT_EQ(measured.status, 0) << measured.err;
    const json got = json::parse(measured.out)["measure"];
    EXPECT_EQ(got["meets"], c.meets) << got.dump();
    // The description carries requirements of its own, so this note is the proof that --mask took
    // precedence over them.
    EXPECT_NE(measured.err.find("mask from --mask"), std::string::npos) << measured.err;
    // The losses are those of the mask's own edges, computed here.
    std::string problem;
    // A rate of 0 leaves the edges as fractions of Nyquist. On a malformed mask the result is
    // empty and problem holds the reason, which the assertion below prints.
    const std::optional<rm::Mask> mask = rm::parse_mask(c.mask, 0, &problem);
    ASSERT_TRUE(mask) << problem;
    const json want = figures_here(json::parse(design.out), mask, 0);
    // Just the two losses are compared here, as they are the figures that depend on where the mask
    // puts its edges.
    expect_same(got["worst_passband_loss_db"], want["worst_passband_loss_db"], 1e-9, c.name);
    expect_same(got["min_stopband_attenuation_db"], want["min_stopband_attenuation_db"], 1e-9,
                c.name);
}

const MaskCase kMasks[] = {
    {"as_designed", "pass=0.2:stop=0.4:gpass=3:gstop=30", true},
    {"looser", "pass=0.15:stop=0.5:gpass=3.5:gstop=20", true},
    {"stopband_too_near", "pass=0.2:stop=0.25:gpass=3:gstop=30", false},
    {"passband_too_wide", "pass=0.35:stop=0.4:gpass=3:gstop=30", false},
    {"too_deep", "pass=0.2:stop=0.4:gpass=3:gstop=120", false},
};

INSTANTIATE_TEST_SUITE_P(Masks, MeasureMask, ::testing::ValuesIn(kMasks),
                         [](const auto &info) { return std::string(info.param.name); });

// A mask that is not well formed: exit 2, one line on stderr, nothing on stdout.
struct BadMask {
    const char *name;
    std::vector<std::string> args;
    // Text that the error line has to contain, so a case cannot pass on an unrelated error.
    const char *says;
};

void PrintTo(const BadMask &c, std::ostream *os) {
    *os << c.name;
}

class MeasureBadMask : public ::testing::TestWithParam<BadMask> {};

TEST_P(MeasureBadMask, ExitTwoWithOneLine) {
    const BadMask &c = GetParam();
    std::vector<std::string> args = c.args;
    // A valid filter message completes the command line, which leaves the mask options as the
    // reason for the refusal.
    args.push_back("buttertest_double");
    const ToolRun r = run(VANTRO_TOOL, args);
    EXPECT_EQ(r.status, 2);
    // The mask has to be refused before any figures are printed.
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> err = lines_of(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(err[0].rfind("vantro: ", 0), 0u) << err[0];
    EXPECT_NE(err[0].find(c.says), std::string::npos) << err[0];
}

// Both ends of the frequency range are excluded: 0 and 1 (Nyquist) are refused as edges. At --fs
// 48000 Nyquist is 24000 Hz, so a stop edge of 30000 lies at 1.25. gstop equal to gpass is refused
// too, as the 3 and 3 case shows.
const BadMask kBadMasks[] = {
    {"no_number", {"--measure", "--mask", "pass=x:stop=0.3:gpass=1:gstop=40"}, "--mask"},
    {"field_missing", {"--measure", "--mask", "pass=0.2:stop=0.3:gpass=1"}, "--mask"},
    {"edge_at_nyquist", {"--measure", "--mask", "pass=0.2:stop=1:gpass=1:gstop=40"}, "between"},
    {"edge_at_zero", {"--measure", "--mask", "pass=0:stop=0.3:gpass=1:gstop=40"}, "between"},
    {"edges_out_of_order",
     {"--measure", "--mask", "pass=0.4,0.2:stop=0.1,0.5:gpass=1:gstop=40"},
     "increasing"},
    {"gstop_not_above_gpass",
     {"--measure", "--mask", "pass=0.2:stop=0.3:gpass=3:gstop=3"},
     "gstop"},
    {"hz_above_nyquist",
     {"--measure", "--fs", "48000", "--mask", "pass=1000:stop=30000:gpass=1:gstop=40"},
     "between"},
    {"without_measure", {"--mask", "pass=0.2:stop=0.3:gpass=1:gstop=40"}, "--measure"},
};

INSTANTIATE_TEST_SUITE_P(Refused, MeasureBadMask, ::testing::ValuesIn(kBadMasks),
                         [](const auto &info) { return std::string(info.param.name); });

// The single-precision test filter's rounded denominator has poles outside the unit circle:
// its figures come, the step ones null.
TEST(Measure, UnstableFilterGetsItsFiguresWithoutTheStep) {
    const ToolRun r = run(VANTRO_TOOL, {"--measure", "--quiet", "buttertest_float"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --quiet even the notes about forms and masks must stay off stderr.
    EXPECT_EQ(r.err, "");
    const json m = json::parse(r.out)["measure"];
    EXPECT_EQ(m["stable"], false);
    // A pole outside the unit circle makes the step response grow without bound, so there is no
    // final value from which to take overshoot, rise or settling.
    EXPECT_GT(m["max_pole_radius"].get<double>(), 1.0);
    // Indexing a const json does not add a missing key as null, so a null found here was really in
    // the output.
    for (const char *k : {"step_final", "overshoot_percent", "rise_time", "settling_time"})
        EXPECT_TRUE(m[k].is_null()) << k;
    // The frequency figures need just the response on the unit circle, which exists even when
    // poles lie outside it.
    EXPECT_TRUE(m["dc_gain_db"].is_number());
    EXPECT_TRUE(m["edges_3db"].is_array());
}

// --format table: one block per filter message, name,value,unit rows holding the JSON line's
// values; with --fs frequencies in Hz and times in seconds.
TEST(Measure, TableHoldsTheJsonValuesAndFsGivesHzAndSeconds) {
    // Has to match the "48000" passed to the tool below.
    const double fs = 48000;
    const std::vector<std::string> messages = {"list 0.2 0.4 0.2 -0.3 0.1", "buttertest_double"};
    // The declarators are initialised from left to right, so hz and table start as copies of the
    // flags already in plain.
    std::vector<std::string> plain = {"--measure", "--quiet"}, hz = plain, table = plain;
    hz.insert(hz.end(), {"--fs", "48000"});
    table.insert(table.end(), {"--fs", "48000", "--format", "table"});
    // The messages go last in all three runs and in the same order, so line or block i belongs to
    // messages[i].
    for (const std::string &m : messages) {
        plain.push_back(m);
        hz.push_back(m);
        table.push_back(m);
    }
    const ToolRun a = run(VANTRO_TOOL, plain), b = run(VANTRO_TOOL, hz),
                  t = run(VANTRO_TOOL, table);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    ASSERT_EQ(t.status, 0);
    const std::vector<std::string> la = lines_of(a.out), lb = lines_of(b.out);
    ASSERT_EQ(la.size(), 2u);
    ASSERT_EQ(lb.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const json x = json::parse(la[i])["measure"], y = json::parse(lb[i])["measure"];
        // Without --fs, frequencies are fractions of Nyquist, so 0.5 becomes 0.5 * 48000 / 2 =
        // 12000 Hz.
        EXPECT_DOUBLE_EQ(y["peak_frequency"].get<double>(),
                         x["peak_frequency"].get<double>() * fs / 2);
        // Asserted before the loop, which indexes both arrays by the size of one.
        ASSERT_EQ(x["edges_3db"].size(), y["edges_3db"].size());
        for (size_t e = 0; e < x["edges_3db"].size(); ++e)
            EXPECT_DOUBLE_EQ(y["edges_3db"][e].get<double>(),
                             x["edges_3db"][e].get<double>() * fs / 2);
        // Times are in samples without a rate: 480 samples become 480 / 48000 = 0.01 s.
        EXPECT_DOUBLE_EQ(y["settling_time"].get<double>(), x["settling_time"].get<double>() / fs);
        EXPECT_EQ(y["group_delay_dc"], x["group_delay_dc"]); // delays stay in samples
    }
    // The table: two blocks split by an empty line, each "name,value,unit", then the message.
    const std::vector<std::string> rows = lines_of(t.out);
    // Starts with one block because the first table has no empty line before it. Each empty line
    // opens another, so two in a row would break the count asserted below.
    std::vector<std::vector<std::string>> blocks(1);
    for (const std::string &row : rows) {
        if (row.empty())
            blocks.emplace_back();
        else
            blocks.back().push_back(row);
    }
    ASSERT_EQ(blocks.size(), 2u) << t.out;
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_GE(blocks[i].size(), 3u);
        EXPECT_EQ(blocks[i][0], "name,value,unit");
        // The message row has no unit, hence the comma at the end.
        EXPECT_EQ(blocks[i][1], "message," + messages[i] + ",");
        const json y = json::parse(lb[i])["measure"];
        // The checks in the loop run only for rows that are there; these flags make a missing row
        // fail as well.
        bool saw_peak = false, saw_settling = false;
        for (const std::string &row : blocks[i]) {
            // Splitting at the first and the last comma leaves everything between them to the
            // value, even if it contains commas.
            const size_t c1 = row.find(','), c2 = row.rfind(',');
            const std::string name = row.substr(0, c1), value = row.substr(c1 + 1, c2 - c1 - 1),
                              unit = row.substr(c2 + 1);
            if (name == "peak_frequency") {
                saw_peak = true;
                EXPECT_EQ(unit, "Hz");
                // Compared with the run that had the same --fs, so the table must hold the
                // converted value and not the fraction.
                EXPECT_DOUBLE_EQ(std::stod(value), y["peak_frequency"].get<double>());
            } else if (name == "settling_time") {
                saw_settling = true;
                EXPECT_EQ(unit, "s");
                EXPECT_DOUBLE_EQ(std::stod(value), y["settling_time"].get<double>());
            } else if (name == "dc_gain_db") {
                EXPECT_EQ(unit, "dB");
                EXPECT_DOUBLE_EQ(std::stod(value), y["dc_gain_db"].get<double>());
            }
        }
        EXPECT_TRUE(saw_peak && saw_settling) << i;
    }
}

// Only filter messages are measured; a description the object ignores gets no figures.
TEST(Measure, OtherMessagesGetNoFigures) {
    const std::string file = temp_path("not_described.json");
    // Valid JSON with usable coefficients but no "schema" field, unlike the descriptions that are
    // accepted in the tests below.
    std::ofstream(file, std::ios::binary) << R"({"numerator": [1, 0.5], "denominator": [1]})";
    const ToolRun r = run(VANTRO_TOOL, {"--measure", "--dict", "d=" + file, "numpoints 64",
                                        "dictionary d", "list 1 0 0 0 0"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines_of(r.out);
    // Three messages give one line: numpoints is not a filter message and the dictionary is
    // ignored.
    ASSERT_EQ(out.size(), 1u) << r.out;
    EXPECT_EQ(json::parse(out[0])["message"], "list 1 0 0 0 0");
}

// POST /api/measure: the figures of a description, its requirements as the mask, as vantro
// --measure prints them; a description the object does not read and a polynomial longer than
// the root finder takes are refused.
class MeasureServe : public respscope::test::SharedServe<MeasureServe> {
protected:
    // Opens a client for each request to the shared server. The result is empty when no reply
    // arrived, for example after the 60 second read timeout, so callers assert it before they look
    // at the status.
    static httplib::Result post(const std::string &body, const std::string &query = "") {
        httplib::Client c("127.0.0.1", server_->port());
        c.set_read_timeout(60, 0);
        return c.Post(("/api/measure" + query).c_str(), body, "application/json");
    }
};

TEST_F(MeasureServe, AnswersTheFiguresVantroPrints) {
    // Edges of 0.3 and 0.35 with 50 dB make a narrow transition band, and the requirements in the
    // description become the mask.
    const ToolRun design = run(DESIGN_TOOL, {"--family", "elliptic", "--pass", "0.3", "--stop",
                                             "0.35", "--gpass", "0.5", "--gstop", "50"});
    ASSERT_EQ(design.status, 0) << design.err;
    const auto got = post(design.out);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->status, 200) << got->body;
    const json answer = json::parse(got->body);
    // The answer names the form it measured, so this confirms that the sections were used and not
    // the coefficients.
    EXPECT_EQ(answer["frequency_form"], "the sections (\"sos\")");
    EXPECT_EQ(answer["measure"]["meets"], true);
    const std::string file = temp_path("serve.json");
    std::ofstream(file, std::ios::binary) << design.out;
    // Both outputs are parsed as ordered_json, which keeps keys in the order written, so comparing
    // the dumps covers the order and the values exactly, without a tolerance. Plain json would
    // sort the keys and hide a difference in order.
    const ToolRun cli =
        run(VANTRO_TOOL, {"--measure", "--quiet", "--dict", "f=" + file, "dictionary f"});
    ASSERT_EQ(cli.status, 0) << cli.err;
    // The same figures in the same order.
    EXPECT_EQ(nlohmann::ordered_json::parse(got->body)["measure"].dump(),
              nlohmann::ordered_json::parse(cli.out)["measure"].dump());
    // At a sampling rate, as vantro --measure --fs gives them (frequencies in Hz, times in s).
    const auto at_rate = post(design.out, "?fs=44100");
    const ToolRun cli_at_rate = run(VANTRO_TOOL, {"--measure", "--quiet", "--fs", "44100", "--dict",
                                                  "f=" + file, "dictionary f"});
    ASSERT_TRUE(at_rate);
    ASSERT_EQ(at_rate->status, 200) << at_rate->body;
    EXPECT_EQ(nlohmann::ordered_json::parse(at_rate->body)["measure"].dump(),
              nlohmann::ordered_json::parse(cli_at_rate.out)["measure"].dump());
    EXPECT_EQ(json::parse(at_rate->body)["units"]["peak_frequency"], "Hz");
    // An empty value is refused, not taken as a missing fs, and 1e999 is beyond the range of a
    // double.
    for (const char *bad : {"?fs=0", "?fs=-1", "?fs=abc", "?fs=", "?fs=1e999"}) {
        const auto refused = post(design.out, bad);
        ASSERT_TRUE(refused) << bad;
        EXPECT_EQ(refused->status, 400) << bad << ": " << refused->body;
        // The message has to name the parameter at fault.
        EXPECT_NE(json::parse(refused->body)["error"].get<std::string>().find("fs"),
                  std::string::npos)
            << refused->body;
    }
}

// The mask the page shades: the requirements' bands in fractions of Nyquist (in Hz with the
// description's rate), for each band layout; none without requirements.
TEST_F(MeasureServe, AnswersTheRequirementsAsTheAreasToStayOutOf) {
    using Bands = std::vector<std::pair<double, double>>;
    // The cases are a lowpass, a highpass, a bandpass and a bandstop. A band without an edge on
    // one side runs to 0 or 1. The bandpass is given in Hz at 48000, so its edges are divided by
    // 24000: 6000 gives 0.25, 12000 gives 0.5, 4800 gives 0.2 and 14400 gives 0.6.
    const struct {
        std::vector<std::string> args;
        Bands pass, stop;
    } cases[] = {
        {{"--family", "butterworth", "--pass", "0.2", "--stop", "0.3", "--gpass", "1", "--gstop",
          "40"},
         {{0, 0.2}},
         {{0.3, 1}}},
        {{"--family", "chebyshev-1", "--pass", "0.5", "--stop", "0.4", "--gpass", "1", "--gstop",
          "30"},
         {{0.5, 1}},
         {{0, 0.4}}},
        {{"--family", "elliptic", "--fs", "48000", "--pass", "6000", "12000", "--stop", "4800",
          "14400", "--gpass", "0.5", "--gstop", "50"},
         {{0.25, 0.5}},
         {{0, 0.2}, {0.6, 1}}},
        {{"--family", "chebyshev-2", "--pass", "0.2", "0.6", "--stop", "0.3", "0.5", "--gpass", "1",
          "--gstop", "45"},
         {{0, 0.2}, {0.6, 1}},
         {{0.3, 0.5}}},
    };
    for (const auto &c : cases) {
        const ToolRun design = run(DESIGN_TOOL, c.args);
        ASSERT_EQ(design.status, 0) << design.err;
        const auto got = post(design.out);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->status, 200) << got->body;
        const json mask = json::parse(got->body)["mask"];
        const json requirements = json::parse(design.out)["requirements"];
        // Compares the bands pair by pair in order, after the sizes so that no index runs past the
        // end. The 1e-15 leaves room for the rounding of a division by the rate.
        const auto same_bands = [](const json &got_bands, const Bands &want) {
            if (got_bands.size() != want.size())
                return false;
            for (size_t i = 0; i < want.size(); ++i)
                if (std::fabs(got_bands[i][0].get<double>() - want[i].first) > 1e-15 ||
                    std::fabs(got_bands[i][1].get<double>() - want[i].second) > 1e-15)
                    return false;
            return true;
        };
        EXPECT_TRUE(same_bands(mask["pass"], c.pass)) << mask.dump();
        EXPECT_TRUE(same_bands(mask["stop"], c.stop)) << mask.dump();
        // The levels are in dB and do not depend on the rate, so they are passed on unchanged.
        EXPECT_EQ(mask["gpass"], requirements["gpass"]);
        EXPECT_EQ(mask["gstop"], requirements["gstop"]);
    }
    // A two-tap average that carries no requirements is still measured, but there is nothing to
    // shade.
    const auto plain = post(R"({"schema": "tapsmith", "numerator": [1, 1], "denominator": [2]})");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(json::parse(plain->body)["mask"].is_null()) << plain->body;
}

TEST_F(MeasureServe, RefusesWhatItCannotMeasure) {
    const struct {
        const char *name;
        std::string body;
        int status;
    } cases[] = {
        {"no_schema", R"({"numerator": [1, 0.5], "denominator": [1]})", 400},
        {"not_json", "{", 400},
        {"refused_by_the_object", R"({"schema": "tapsmith", "numerator": "x"})", 400},
    };
    // The cases fail at different stages: no schema, no valid JSON, and a description with the
    // right schema whose numerator is a string.
    for (const auto &c : cases) {
        const auto got = post(c.body);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->status, c.status) << c.name << ": " << got->body;
        // Refusals are JSON too, so a client can parse the body whatever the status.
        EXPECT_TRUE(json::parse(got->body).contains("error")) << c.name;
    }
    // Builds a numerator of 601 ones, a well-formed description that is refused for its length
    // alone.
    std::string taps = "[1";
    for (int k = 0; k < 600; ++k)
        taps += ",1";
    taps += "]";
    const auto long_one =
        post(R"({"schema": "tapsmith", "numerator": )" + taps + R"(, "denominator": [1]})");
    ASSERT_TRUE(long_one);
    // 413 and not 400: the description can be read, but its polynomial is longer than the root
    // finder takes.
    EXPECT_EQ(long_one->status, 413) << long_one->body;
}

} // namespace
