// The audio families and --fs on the command line: every family designed in Hz writes what it
// writes in fractions of the Nyquist frequency, plus "fs"; bad arguments exit 2 with one line;
// and through the object (vantro), each biquad type keeps its defining level and an equaliser
// is the product of its bands.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/command.h"
#include "design_cli.h"

namespace {

using nlohmann::json;
using respscope::design::CliOutcome;
namespace fs = std::filesystem;

// Splits at runs of whitespace and knows no quoting, so an argument in the tables below cannot
// itself contain a space.
std::vector<std::string> words(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Runs the command line inside the test process; the words are the arguments alone, with no
// program name in front.
CliOutcome design(const std::string &line) {
    return respscope::design::run_cli(words(line));
}

// Counts newline characters, so a last line without one is not counted: an error message must end
// its line to count as one.
size_t lines(const std::string &text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The same design given in Hz at 48 kHz and in fractions of the Nyquist frequency (the Hz
// values divide by 24000 to the fractions exactly).
struct RateCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *name;
    // Written without --fs, which the test appends as 48000.
    const char *hz;
    const char *fraction;
};

// Only frequencies differ between the two columns: 4800, 6000 and 7200 Hz become 0.2, 0.25 and
// 0.3, while orders, ripples, Q and gains are the same. In the equaliser row the frequency is the
// second field of each band.
const RateCase kRateCases[] = {
    {"butterworth", "--family butterworth --band lowpass --order 4 --freq 4800",
     "--family butterworth --band lowpass --order 4 --freq 0.2"},
    {"elliptic_bandstop",
     "--family elliptic --band bandstop --order 3 --freq 4800 7200 --ripple 1 --attenuation 40",
     "--family elliptic --band bandstop --order 3 --freq 0.2 0.3 --ripple 1 --attenuation 40"},
    {"chebyshev1_requirement", "--family chebyshev-1 --pass 4800 --stop 7200 --gpass 1 --gstop 40",
     "--family chebyshev-1 --pass 0.2 --stop 0.3 --gpass 1 --gstop 40"},
    {"fir_window", "--family fir --band bandpass --taps 31 --freq 4800 7200",
     "--family fir --band bandpass --taps 31 --freq 0.2 0.3"},
    {"fir_requirement", "--family fir --pass 4800 --stop 7200 --gstop 50",
     "--family fir --pass 0.2 --stop 0.3 --gstop 50"},
    {"biquad", "--family biquad --type peaking --freq 4800 --q 2 --gain 6",
     "--family biquad --type peaking --freq 0.2 --q 2 --gain 6"},
    {"notch", "--family notch --freq 7200 --q 30", "--family notch --freq 0.3 --q 30"},
    {"comb", "--family comb --freq 6000 --q 10 --comb-kind peak",
     "--family comb --freq 0.25 --q 10 --comb-kind peak"},
    {"eq", "--family eq --band lowshelf:4800:0.7:-3 --band peaking:7200:4:5",
     "--family eq --band lowshelf:0.2:0.7:-3 --band peaking:0.3:4:5"},
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside it.
// Without it a failing case would be shown as the raw bytes of its pointers.
void PrintTo(const RateCase &c, std::ostream *os) {
    *os << c.name;
}

class Rate : public ::testing::TestWithParam<RateCase> {};

TEST_P(Rate, HzAtTheRateDesignTheFractionsAndWriteTheRate) {
    const RateCase &c = GetParam();
    const CliOutcome hz = design(std::string(c.hz) + " --fs 48000");
    const CliOutcome fraction = design(c.fraction);
    // Both runs must succeed before their output is parsed, since json::parse throws on text that
    // is not JSON.
    ASSERT_EQ(hz.exit_status, 0) << hz.err;
    ASSERT_EQ(fraction.exit_status, 0) << fraction.err;
    json written = json::parse(hz.out);
    // The rate is checked and then removed, so that the comparison at the end can cover the whole
    // description, whatever keys a family writes.
    EXPECT_EQ(written.at("fs"), 48000.0);
    written.erase("fs");
    const json expected = json::parse(fraction.out);
    EXPECT_FALSE(expected.contains("fs"));
    // The bands are written as given: in Hz.
    if (written.contains("bands")) {
        // The texts must differ first, "lowshelf:4800:0.7:-3" against "lowshelf:0.2:0.7:-3", which
        // shows that the Hz were not rewritten as fractions. Only then are they made equal for the
        // comparison below.
        EXPECT_NE(written["bands"], expected["bands"]);
        written["bands"] = expected["bands"];
    }
    // Numbers are compared without a tolerance: dividing by half the rate has to give the same
    // doubles as the fractions typed in.
    EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Audio, Rate, ::testing::ValuesIn(kRateCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A command line refused with exit status 2 and one line naming the problem.
struct BadCase {
    const char *name;
    const char *args;
    // A piece of the expected message, not the whole line, so the wording around it may change.
    const char *says;
};

// Frequency limits are strict at both ends: 24000 Hz at a rate of 48000 is refused just as 0 is,
// and without --fs the upper limit reads 1. The other rows cover options that are malformed,
// missing, repeated or foreign to the family, and each must be refused for its own reason, which
// is why a row names the message it expects.
const BadCase kBadCases[] = {
    {"freq_at_nyquist", "--family biquad --type lowpass --freq 24000 --fs 48000",
     "0 < F < fs/2 = 24000"},
    {"freq_beyond_nyquist", "--family notch --freq 30000 --q 2 --fs 48000", "--freq must be"},
    {"freq_zero", "--family biquad --type lowpass --freq 0", "--freq edges must be"},
    {"freq_negative_hz", "--family peak --freq -100 --q 2 --fs 48000", "--freq must be"},
    {"freq_fraction_one", "--family peak --freq 1 --q 2", "0 < F < 1"},
    {"iir_edge_at_nyquist", "--family butterworth --band lowpass --order 2 --freq 24000 --fs 48000",
     "0 < F < fs/2"},
    {"fir_edge_beyond", "--family fir --band lowpass --taps 11 --freq 25000 --fs 48000",
     "0 < F < fs/2"},
    {"requirement_edge_beyond",
     "--family butterworth --pass 100 --stop 30000 --gpass 1 "
     "--gstop 40 --fs 48000",
     "--stop must be"},
    {"rate_zero", "--family biquad --type lowpass --freq 100 --fs 0", "--fs must be"},
    {"rate_text", "--family butterworth --band lowpass --order 2 --freq 100 --fs fast",
     "--fs must be"},
    {"q_zero", "--family biquad --type lowpass --freq 0.2 --q 0", "--q must be"},
    {"q_negative", "--family notch --freq 0.2 --q -1", "--q must be"},
    {"bw_zero", "--family biquad --type peaking --freq 0.2 --bw 0 --gain 3", "--bw must be"},
    {"bw_on_a_shelf", "--family biquad --type lowshelf --freq 0.2 --bw 1 --gain 3",
     "--bw applies to"},
    {"two_widths", "--family biquad --type peaking --freq 0.2 --q 1 --bw 1 --gain 3", "one width"},
    {"slope_above_one", "--family biquad --type highshelf --freq 0.2 --slope 1.5 --gain 3",
     "0 < S <= 1"},
    {"slope_zero", "--family biquad --type lowshelf --freq 0.2 --slope 0 --gain 3", "0 < S <= 1"},
    {"slope_on_peaking", "--family biquad --type peaking --freq 0.2 --slope 1 --gain 3",
     "--slope applies to"},
    {"gain_missing", "--family biquad --type peaking --freq 0.2 --q 1", "needs --gain"},
    {"gain_on_lowpass", "--family biquad --type lowpass --freq 0.2 --gain 3", "--gain applies to"},
    {"gain_text", "--family biquad --type lowshelf --freq 0.2 --gain loud", "--gain must be"},
    {"gain_on_notch_family", "--family notch --freq 0.2 --q 2 --gain 3", "does not apply"},
    {"type_unknown", "--family biquad --type bell --freq 0.2", "--type must be one of"},
    {"type_missing", "--family biquad --freq 0.2", "--type is missing"},
    {"q_on_butterworth", "--family butterworth --band lowpass --order 2 --freq 0.2 --q 2",
     "--q applies to the audio families"},
    {"type_on_fir", "--family fir --band lowpass --taps 11 --freq 0.2 --type lowpass",
     "need --method"},
    {"band_no_q", "--family eq --band peaking:0.2", "TYPE:FREQ:Q"},
    {"band_too_many", "--family eq --band peaking:0.2:1:3:4", "TYPE:FREQ:Q"},
    {"band_type", "--family eq --band bell:0.2:1:3", "the type must be one of"},
    {"band_freq", "--family eq --band peaking:zero:1:3", "the frequency"},
    {"band_freq_hz", "--family eq --band peaking:30000:1:3 --fs 48000", "0 < F < fs/2"},
    {"band_q", "--family eq --band peaking:0.2:0:3", "Q must be"},
    {"band_gain_missing", "--family eq --band lowshelf:0.2:1", "needs a gain"},
    {"band_gain_refused", "--family eq --band notch:0.2:1:3", "a gain applies to"},
    {"band_empty", "--family eq --band peaking:0.1:1:3 --band :::", "the type must be one of"},
    {"comb_not_dividing", "--family comb --freq 7000 --q 10 --fs 48000", "does not divide"},
    {"comb_kind", "--family comb --freq 0.25 --q 10 --comb-kind bump", "--comb-kind must be"},
    {"comb_as_sections", "--family comb --freq 0.25 --q 10 --form sos", "not as sections"},
    {"comb_sos_flag", "--family comb --freq 0.25 --q 10 --sos", "not as sections"},
    {"freq_twice", "--family biquad --type lowpass --freq 0.2 --freq 0.3", "--freq is given twice"},
    {"two_frequencies", "--family notch --freq 0.2 0.3 --q 2", "one frequency"},
    {"band_on_biquad", "--family biquad --type lowpass --freq 0.2 --band lowpass",
     "--band does not apply"},
};

void PrintTo(const BadCase &c, std::ostream *os) {
    *os << c.name;
}

class BadAudioArguments : public ::testing::TestWithParam<BadCase> {};

// A refusal leaves standard output empty, so that a redirected file never holds part of a
// description. The message is searched for its fragment because an exit status of 2 alone would
// also be met by a refusal for some other reason.
TEST_P(BadAudioArguments, ExitTwoWithOneLine) {
    const BadCase &c = GetParam();
    const CliOutcome r = design(c.args);
    EXPECT_EQ(r.exit_status, 2) << c.args << ": " << r.out;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
}

INSTANTIATE_TEST_SUITE_P(Audio, BadAudioArguments, ::testing::ValuesIn(kBadCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Through the object: the magnitude view of the description, at kPoints points i·π/kPoints.

constexpr int kPoints = 1024;

// Designs the filter, hands the description to the tool as a dictionary in a temporary file, and
// returns the values of the first line printed. When the tool fails the result is empty, so
// callers check the size before indexing.
std::vector<double> object_magnitude(const std::string &args) {
    const CliOutcome d = design(args);
    EXPECT_EQ(d.exit_status, 0) << args << ": " << d.err;
    // The process id keeps test programs running side by side apart. Calls within one process
    // share the name, which works because each removes its file before the next begins.
    const fs::path file =
        fs::temp_directory_path() / ("audio-object-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before the command below reads it.
    std::ofstream(file) << d.out;
    const respscope::test::CommandResult v = respscope::test::run_command(
        respscope::test::shell_quote(VANTRO_TOOL) + " --args '@numpoints " +
        std::to_string(kPoints) + "' --connect 0 --dict f=" +
        respscope::test::shell_quote(file.string()) + " 'dictionary f'");
    // The overload with an error code does not throw, and removing the file ahead of the checks
    // leaves none behind when the tool fails.
    std::error_code ignored;
    fs::remove(file, ignored);
    // The fatal ASSERT macros need a function returning void, so failures here are recorded and
    // the function goes on to its early return.
    EXPECT_EQ(v.status, 0) << args << ": " << v.err;
    // The keys the tool writes are known to the notes: nothing on stderr.
    EXPECT_EQ(v.err, "") << args;
    std::vector<double> mag;
    if (v.status != 0)
        return mag;
    // Only the first line is parsed. If there is no newline, find gives npos and substr takes the
    // whole output.
    const json line = json::parse(v.out.substr(0, v.out.find('\n')));
    // An entry that is not a number, such as null, becomes NaN instead of making get throw, so the
    // values after it keep their grid positions.
    for (const json &x : line.at("values"))
        mag.push_back(x.is_number() ? x.get<double>() : NAN);
    EXPECT_EQ(mag.size(), static_cast<size_t>(kPoints));
    return mag;
}

// A type's level at its frequency, 6000 Hz at 48 kHz: grid point kPoints / 4.
struct LevelCase {
    const char *name;
    const char *args; // --fs 48000 --freq 6000 are added
    // A linear magnitude, not decibels.
    double level;     // |H| at the frequency
    bool all_pass;    // |H| = 1 everywhere
};

// About 1.995, the linear form of 6 dB.
const double kSixDb = std::pow(10.0, 6.0 / 20.0);

// A peaking filter has its whole gain at its frequency, so -24 dB gives about 0.063. A shelf has
// half its decibels there: 12 dB gives 10^(6/20), about 1.995, and -12 dB about 0.501. Lowpass and
// highpass stand at Q itself, hence 4 and 0.1.
const LevelCase kLevelCases[] = {
    {"peaking_gain", "--family biquad --type peaking --q 3 --gain 6", kSixDb, false},
    {"peaking_cut_bw", "--family biquad --type peaking --bw 0.5 --gain -24",
     std::pow(10.0, -24.0 / 20.0), false},
    {"lowshelf_midpoint", "--family biquad --type lowshelf --slope 1 --gain 12",
     std::pow(10.0, 6.0 / 20.0), false},
    {"highshelf_midpoint", "--family biquad --type highshelf --q 0.5 --gain -12",
     std::pow(10.0, -6.0 / 20.0), false},
    {"lowpass_q", "--family biquad --type lowpass --q 4", 4.0, false},
    {"highpass_q", "--family biquad --type highpass --q 0.1", 0.1, false},
    {"bandpass_unit_peak", "--family biquad --type bandpass --q 10", 1.0, false},
    {"bandpass_peak_q", "--family biquad --type bandpass-peak --q 5", 5.0, false},
    {"notch_depth", "--family biquad --type notch --bw 1", 0.0, false},
    {"allpass", "--family biquad --type allpass --q 100", 1.0, true},
    {"second_order_notch", "--family notch --q 30", 0.0, false},
    {"second_order_peak", "--family peak --q 30", 1.0, false},
    {"comb_notch", "--family comb --q 5", 0.0, false},
    // As scipy's comb: without --pass-zero the teeth (multiples of F, DC included) are nulls
    // for either kind, with it they pass at unit gain.
    {"comb_peak_pass_zero", "--family comb --q 5 --comb-kind peak --pass-zero", 1.0, false},
    {"comb_peak", "--family comb --q 5 --comb-kind peak", 0.0, false},
    {"comb_notch_pass_zero", "--family comb --q 5 --pass-zero", 1.0, false},
};

void PrintTo(const LevelCase &c, std::ostream *os) {
    *os << c.name;
}

class AudioThroughTheObject : public ::testing::TestWithParam<LevelCase> {};

TEST_P(AudioThroughTheObject, KeepsItsDefiningLevel) {
    const LevelCase &c = GetParam();
    // The grid runs from 0 towards 24000 Hz in 1024 steps, so 6000 Hz falls exactly on index 256
    // and no interpolation is needed. Another frequency or rate here would need another index
    // below.
    const std::vector<double> mag =
        object_magnitude(std::string(c.args) + " --fs 48000 --freq 6000");
    ASSERT_EQ(mag.size(), static_cast<size_t>(kPoints));
    // The sign of the value is dropped before comparing. A null is held to 1e-9 absolutely, a
    // level of 5 to 5e-9.
    EXPECT_NEAR(std::fabs(mag[kPoints / 4]), c.level, 1e-9 * std::max(1.0, c.level)) << c.args;
    // An allpass could have the right level at one frequency by chance, so the whole grid is
    // checked, and more tightly.
    if (c.all_pass) {
        for (int i = 0; i < kPoints; ++i)
            EXPECT_NEAR(std::fabs(mag[i]), 1.0, 1e-12) << c.args << " at point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Audio, AudioThroughTheObject, ::testing::ValuesIn(kLevelCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An equaliser of several bands is the product of its bands designed one by one.
TEST(AudioThroughTheObject, EqualiserIsTheProductOfItsBands) {
    // Fields are TYPE:FREQ:Q and, for the types that take one, a gain in dB. The notch takes none
    // and so has three fields.
    const std::vector<std::string> bands = {"lowshelf:120:0.7:4.5", "peaking:1000:1.4:-6",
                                            "notch:3000:8", "peaking:8000:0.5:3",
                                            "highshelf:12000:0.7:-9"};
    std::string eq = "--family eq --fs 48000";
    std::vector<double> product(kPoints, 1.0);
    for (const std::string &band : bands) {
        // The band's text is passed on unchanged and in order, which the last check of this test
        // relies on.
        eq += " --band " + band;
        std::vector<std::string> parts;
        std::istringstream in(band);
        for (std::string part; std::getline(in, part, ':');)
            parts.push_back(part);
        // The same fields spelled as options of the single-filter family: "peaking:1000:1.4:-6"
        // becomes --type peaking --freq 1000 --q 1.4 --gain -6.
        std::string single = "--family biquad --fs 48000 --type " + parts[0] + " --freq " +
                             parts[1] + " --q " + parts[2];
        // Added only when the band has a fourth field, since a gain on a type without one is
        // refused.
        if (parts.size() == 4)
            single += " --gain " + parts[3];
        // Filters in series multiply their linear magnitudes, so the product is built up point by
        // point from 1.
        const std::vector<double> one = object_magnitude(single);
        ASSERT_EQ(one.size(), static_cast<size_t>(kPoints));
        for (int i = 0; i < kPoints; ++i)
            product[i] *= std::fabs(one[i]);
    }
    const std::vector<double> all = object_magnitude(eq);
    ASSERT_EQ(all.size(), static_cast<size_t>(kPoints));
    // The error is relative where the product exceeds 1 and absolute below it. At 3000 Hz, index
    // 128, the notch brings the product close to zero, and dividing by that would magnify mere
    // rounding.
    double worst = 0;
    for (int i = 0; i < kPoints; ++i)
        worst =
            std::max(worst, std::fabs(std::fabs(all[i]) - product[i]) / std::max(1.0, product[i]));
    EXPECT_LT(worst, 1e-10);
    // The bands come back as given, so that the description designs again.
    const json written = json::parse(design(eq).out);
    // Compares strings, so order, number of bands and spelling must all survive. The design is run
    // again because object_magnitude returns only the magnitudes.
    EXPECT_EQ(written.at("bands"), json(bands));
}

} // namespace
