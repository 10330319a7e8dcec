// Checks of respscope-design's FIR designs: windows and numerators against scipy's reference
// values (fir_reference.h, written by fir_reference.py), Kaiser requirement designs with their
// attenuation measured through the respscope object, and the refusals of bad arguments.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fir_design.h"
#include "fir_reference.h"
#include "support/command.h"
#include "support/reference_response.h"

namespace fir_reference {
// Runs the design tool as a command and compares the JSON, messages and exit status it gives with
// tabulated references; the window test alone calls the library directly. Table rows become
// command lines through firwin_args and requirement_args, design() starts the tool, and the parsed
// numerator goes to max_deviation and exactly_symmetric. Requirement designs take a further step:
// their JSON is saved to a file, loaded into a second program, and the magnitudes that program
// prints are compared with a sum evaluated here. Size assertions come before value comparisons
// because the reference arrays are read through bare pointers. The tests share constants and
// helpers but no mutable state.
void PrintTo(const Firwin &c, std::ostream *os) {
    *os << c.window << " " << c.band << " " << c.taps;
}
// gtest finds PrintTo by argument-dependent lookup, so these overloads have to stay in the
// namespace of their parameter types. Outside it gtest would fall back to its generic printing of
// the struct.
void PrintTo(const Requirement &c, std::ostream *os) {
    *os << c.band << " " << c.attenuation_db;
}
} // namespace fir_reference

namespace {

using nlohmann::json;
using respscope::test::CommandResult;
using respscope::test::run_command;
using respscope::test::shell_quote;
namespace fs = std::filesystem;
namespace rd = respscope::design;
namespace reference = respscope::test::reference;

constexpr double kPi = 3.141592653589793;
// 2^-52, the gap between 1 and the next double. The tolerances below are multiples of it:
// kWindowTol, for instance, is about 3.6e-15.
constexpr double kEps = 2.220446049250313e-16;
// Windows: the library's cosine arguments are formed as (i/n)·2π + π, the reference's by
// linspace from -π, and I0 comes from another implementation: a few roundings of values <= 1.
constexpr double kWindowTol = 16 * kEps;
// Numerators against the reference: what was asked of the designs.
constexpr double kNumeratorTol = 1e-12;
// The object's magnitude against |Σ b_k e^{-jωk}| evaluated here on the same grid: two sums
// of taps terms of at most |b_k|, each off by at most taps·eps·Σ|b_k| (the a-priori bound).
constexpr double kObjectSums = 2;
// The stopband peak the object shows against the one the reference measured for its own
// design: the numerators agree to kNumeratorTol, which moves a peak of -120 dB by < 0.01 dB.
constexpr double kPeakTolDb = 0.01;
// Kaiser's formulas are empirical: the first stopband lobe can rise above the requested
// attenuation. The reference's own designs of this table fall short by up to 2.5 dB (a
// band-stop whose two transitions add their leakage); short filters and unequal transitions
// fall shorter, several dB (see fir_reference.py).
constexpr double kKaiserShortfallDb = 3.0;
// A power of two, so i / kObjectPoints is exact in double precision. The grid runs from 0 to
// 16383/16384 of Nyquist and leaves out Nyquist itself.
constexpr int kObjectPoints = 16384; // frequency points of the object's magnitude list

// Seventeen significant digits are enough for any double to survive the trip through text, so the
// tool can work from the same edges and beta as the reference table. The longest result has 24
// characters, such as -2.2250738585072014e-308, and fits the buffer with its terminator.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Only the tool's path is quoted. The arguments reach the shell as they stand, which lets callers
// append a redirection such as "> /dev/full" but leaves them to quote any file name themselves.
CommandResult design(const std::string &args) {
    return run_command(shell_quote(DESIGN_TOOL) + " " + args);
}

// Test names: numbers in %.6g, '.' as 'p', '-' as 'm', other signs as '_'.
std::string short_number(double value) {
    // Table rows that agree to six digits in every number of their name, and in its text parts,
    // would get the same test name, which gtest refuses within a suite.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// gtest accepts only letters, digits and underscores in parameter names.
// "kaiser_lowpass_taps31_f0.25" becomes "kaiser_lowpass_taps31_f0p25", and 1e-05 becomes 1em05.
std::string label(std::string text) {
    // The cast to unsigned char in the last test matters because isalnum is undefined for negative
    // values other than EOF, which a plain char can hold.
    for (char &c : text)
        if (c == '.')
            c = 'p';
        else if (c == '-')
            c = 'm';
        else if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

// Text positions of the keys: nlohmann's json sorts them, the written order is in the text.
std::vector<std::string> keys_in_written_order(const json &doc, const std::string &text) {
    // Pairs each top-level key with the position of its first quoted occurrence. The quotes keep a
    // key from matching inside a longer word, but the method relies on no key also appearing
    // earlier as a string value.
    std::vector<std::pair<size_t, std::string>> at;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        at.emplace_back(text.find("\"" + it.key() + "\""), it.key());
    // Pairs compare by position first, so sorting them restores the order in the text.
    std::sort(at.begin(), at.end());
    std::vector<std::string> keys;
    for (const auto &p : at)
        keys.push_back(p.second);
    return keys;
}

// The reference pointer carries no length: it must point to at least values.size() numbers, so
// callers assert the size first. An empty vector gives 0.
double max_deviation(const std::vector<double> &values, const double *reference) {
    double worst = 0;
    for (size_t i = 0; i < values.size(); ++i)
        worst = std::max(worst, std::fabs(values[i] - reference[i]));
    return worst;
}

// Compares with no tolerance, since exact linear phase needs mirrored taps to be the same double.
// With an odd count the middle tap is compared with itself, and an empty vector counts as
// symmetric.
bool exactly_symmetric(const std::vector<double> &values) {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != values[values.size() - 1 - i])
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Windows.

TEST(FirWindows, EqualTheReferenceSymmetricWindows) {
    double worst = 0;
    for (const fir_reference::Window &ref : fir_reference::kWindows) {
        SCOPED_TRACE(std::string(ref.name) + " n=" + std::to_string(ref.n) +
                     " beta=" + number(ref.beta));
        rd::FirWindow window = rd::FirWindow::boxcar;
        // The name is turned into the enum value here and back into a name on the next line, so
        // the two conversions are checked against each other. A failure ends the test before the
        // placeholder boxcar can be used for the wrong window.
        ASSERT_TRUE(rd::fir_window_from_name(ref.name, &window));
        EXPECT_STREQ(rd::fir_window_name(window), ref.name);
        const std::vector<double> w = rd::symmetric_window(window, ref.n, ref.beta);
        ASSERT_EQ(w.size(), static_cast<size_t>(ref.n));
        const double deviation = max_deviation(w, ref.values);
        worst = std::max(worst, deviation);
        EXPECT_LE(deviation, kWindowTol);
        EXPECT_TRUE(exactly_symmetric(w));
    }
    // The largest deviation over all windows goes into the test report, which shows how much of
    // the tolerance is used even when the test passes.
    RecordProperty("max_deviation", number(worst));
    // A length of zero is accepted and yields an empty window.
    EXPECT_TRUE(rd::symmetric_window(rd::FirWindow::hann, 0, 0).empty());
}

// ---------------------------------------------------------------------------------------
// Window-method numerators against firwin, through the tool.

std::string firwin_args(const fir_reference::Firwin &c) {
    std::string args = std::string("--family fir --band ") + c.band + " --taps " +
                       std::to_string(c.taps) + " --freq " + number(c.f1);
    // A second edge of 0 marks a one-edge band in the table. Zero can serve as the marker because
    // the tool refuses it as an edge anyway.
    if (c.f2 != 0)
        args += " " + number(c.f2);
    args += std::string(" --window ") + c.window;
    // Beta is passed for the Kaiser window alone, because the tool refuses --beta with other
    // windows (see beta_for_hamming below).
    if (std::string(c.window) == "kaiser")
        args += " --beta " + number(c.beta);
    return args;
}

class FirwinNumerators : public ::testing::TestWithParam<fir_reference::Firwin> {};

TEST_P(FirwinNumerators, EqualTheReference) {
    const fir_reference::Firwin &c = GetParam();
    const CommandResult r = design(firwin_args(c));
    ASSERT_EQ(r.status, 0) << r.err;
    // A design with a given tap count has no choice to report, so stderr must stay empty, unlike
    // the requirement designs further down.
    EXPECT_TRUE(r.err.empty()) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["response"], "fir");
    EXPECT_EQ(doc["topology"], c.band);
    EXPECT_EQ(doc["taps"], c.taps);
    EXPECT_EQ(doc["window"], c.window);
    EXPECT_EQ(doc["denominator"], json::array({1.0}));
    const std::vector<double> h = doc["numerator"].get<std::vector<double>>();
    // Has to be fatal: max_deviation reads as many reference values as h has elements.
    ASSERT_EQ(h.size(), static_cast<size_t>(c.taps));
    const double deviation = max_deviation(h, c.numerator);
    RecordProperty("max_deviation", number(deviation));
    EXPECT_LE(deviation, kNumeratorTol);
    EXPECT_TRUE(exactly_symmetric(h));
}

INSTANTIATE_TEST_SUITE_P(Fir, FirwinNumerators, ::testing::ValuesIn(fir_reference::kFirwins),
                         [](const auto &info) {
                             const fir_reference::Firwin &c = info.param;
                             std::string name = std::string(c.window) + "_" + c.band + "_taps" +
                                                std::to_string(c.taps) + "_f" + short_number(c.f1);
                             // The second edge and beta enter the name only where they apply,
                             // matching the arguments that firwin_args passes.
                             if (c.f2 != 0)
                                 name += "_" + short_number(c.f2);
                             if (std::string(c.window) == "kaiser")
                                 name += "_beta" + short_number(c.beta);
                             return label(name);
                         });

// ---------------------------------------------------------------------------------------
// Requirement designs: kaiserord's taps and beta, firwin's numerator, and the attenuation
// the object's magnitude reaches beyond the stopband edges.

std::string requirement_args(const fir_reference::Requirement &c) {
    // No --band is given, so the tool has to derive the band type from the order of the edges:
    // pass 0.2 with stop 0.3 is a low-pass, pass 0.3 with stop 0.2 a high-pass. The test then
    // compares the reported topology with the table.
    const bool two = c.pass2 != 0;
    return "--family fir --pass " + number(c.pass1) + (two ? " " + number(c.pass2) : "") +
           " --stop " + number(c.stop1) + (two ? " " + number(c.stop2) : "") + " --gstop " +
           number(c.attenuation_db);
}

// Whether f (fraction of Nyquist) lies in the requirement's stopband, edges included.
bool in_stopband(const fir_reference::Requirement &c, double f) {
    // The copy into a std::string makes the comparisons below compare text; between two char
    // pointers, == would compare addresses.
    const std::string band = c.band;
    if (band == "lowpass")
        return f >= c.stop1;
    if (band == "highpass")
        return f <= c.stop1;
    if (band == "bandpass")
        return f <= c.stop1 || f >= c.stop2;
    // Reached for band-stop, whose stopband is the single interval between its two stop edges. For
    // band-pass it is the two outer ranges: with stop edges 0.1 and 0.5, both 0.05 and 0.6 lie in
    // it.
    return f >= c.stop1 && f <= c.stop2;
}

class RequirementDesigns : public ::testing::TestWithParam<fir_reference::Requirement> {};

TEST_P(RequirementDesigns, MatchTheReferenceAndReachTheAttenuation) {
    const fir_reference::Requirement &c = GetParam();
    // The process id keeps test processes running at the same time from writing to the same file.
    // Cases within one process reuse the name, and the redirection overwrites the earlier content.
    const fs::path file =
        fs::temp_directory_path() / ("fir-requirement-" + std::to_string(::getpid()) + ".json");
    // Only stdout is redirected. The JSON is needed as a file for the second program, while stderr
    // still arrives in r.err for the checks of the reported choice.
    const CommandResult r = design(requirement_args(c) + " > " + shell_quote(file.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(file);
    const json doc = json::parse(in);
    EXPECT_EQ(doc["topology"], c.band);
    EXPECT_EQ(doc["window"], "kaiser");
    EXPECT_EQ(doc["taps"], c.taps);
    // The tolerance is relative to beta, so a reference beta of 0 has to be met exactly.
    EXPECT_NEAR(doc["beta"].get<double>(), c.beta, 4 * kEps * c.beta);
    const std::vector<double> h = doc["numerator"].get<std::vector<double>>();
    ASSERT_EQ(h.size(), static_cast<size_t>(c.taps));
    EXPECT_LE(max_deviation(h, c.numerator), kNumeratorTol);
    // The choice on stderr: one line, and one more when the count was raised.
    EXPECT_NE(r.err.find(std::to_string(c.taps) + " taps, beta "), std::string::npos) << r.err;
    // The comparison works in both directions: a raised count must be reported in a second line,
    // and an unchanged one must not be mentioned.
    const bool raised = c.taps != c.estimated_taps;
    EXPECT_EQ(r.err.find("raised") != std::string::npos, raised) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), raised ? 2 : 1) << r.err;

    // GTEST_SKIP returns from the test. The checks above need only the design tool and have
    // already run, so what is dropped is the measurement through the object.
    if (std::string(VANTRO_TOOL).empty())
        GTEST_SKIP() << "vantro is not built";
    const CommandResult v = run_command(
        shell_quote(VANTRO_TOOL) + " --args '@numpoints " + std::to_string(kObjectPoints) +
        "' --connect 0 --dict f=" + shell_quote(file.string()) + " 'dictionary f'");
    // The error_code overload keeps a failed removal from throwing. Removal comes before the
    // status assertion because a failing ASSERT returns at once and would leave the file behind.
    std::error_code ignored;
    fs::remove(file, ignored);
    ASSERT_EQ(v.status, 0) << v.err;
    // The magnitude list is taken from the first line of output. Without a newline, find returns
    // npos and substr yields the whole text.
    const json line = json::parse(v.out.substr(0, v.out.find('\n')));
    const std::vector<double> magnitude = line["values"].get<std::vector<double>>();
    ASSERT_EQ(magnitude.size(), static_cast<size_t>(kObjectPoints));

    // The sum of |b_k| is the largest magnitude the filter could reach at any frequency, since
    // each exponential has modulus 1. It therefore sets the scale of the rounding bound.
    double sum_b = 0;
    for (double b : h)
        sum_b += std::fabs(b);
    double worst_gap = 0, stopband_peak = 0;
    const reference::Filter fir = reference::Filter::coefficients(h, {1.0});
    for (int i = 0; i < kObjectPoints; ++i) {
        // The object's grid: i·(0.5/N) cycles per sample, times 2π.
        const double f = static_cast<double>(i) / kObjectPoints;
        // f and w are the same point in two units: for i = 8192, f is 0.5 of Nyquist and w is 0.25
        // cycles times 2π, which is π/2.
        const double w = (static_cast<double>(i) * 0.5 * (1.0 / kObjectPoints)) * (2 * kPi);
        const std::complex<double> sum = reference::frequency_response(fir, w);
        worst_gap = std::max(worst_gap, std::fabs(magnitude[i] - std::abs(sum)));
        // The peak is taken from the object's magnitudes and not from the sum computed here, so
        // the attenuation checked below is the one the object shows.
        if (in_stopband(c, f))
            stopband_peak = std::max(stopband_peak, magnitude[i]);
    }
    const double taps = static_cast<double>(h.size());
    // For example, 101 taps with a coefficient sum of 1.5 allow a gap of 2 · 101 · 2.2e-16 · 1.5,
    // about 6.7e-14.
    EXPECT_LE(worst_gap, kObjectSums * taps * kEps * sum_b);
    RecordProperty("object_gap_per_bound", number(worst_gap / (kObjectSums * taps * kEps * sum_b)));
    const double peak_db = 20 * std::log10(stopband_peak);
    EXPECT_NEAR(peak_db, c.stopband_peak_db, kPeakTolDb);
    // The peak is negative and the attenuation positive, so the sum is how far the design falls
    // short. A peak of -58.5 dB for a requested 60 dB gives 1.5 and passes; -56 dB gives 4 and
    // fails. A negative result means the request was exceeded.
    const double shortfall_db = peak_db + c.attenuation_db;
    RecordProperty("shortfall_db", number(shortfall_db));
    EXPECT_LE(shortfall_db, kKaiserShortfallDb) << "stopband peak " << peak_db << " dB";
}

INSTANTIATE_TEST_SUITE_P(Fir, RequirementDesigns, ::testing::ValuesIn(fir_reference::kRequirements),
                         [](const auto &info) {
                             const fir_reference::Requirement &c = info.param;
                             std::string name =
                                 std::string(c.band) + "_pass" + short_number(c.pass1);
                             // One-edge requirements hold 0 in pass2 and stop2, and their names
                             // leave those parts out.
                             if (c.pass2 != 0)
                                 name += "_" + short_number(c.pass2);
                             name += "_stop" + short_number(c.stop1);
                             if (c.stop2 != 0)
                                 name += "_" + short_number(c.stop2);
                             return label(name + "_gstop" + short_number(c.attenuation_db));
                         });

// ---------------------------------------------------------------------------------------
// The dictionary and the accepted edge cases.

TEST(FirOutput, KeysInTheirOrder) {
    // The two rows differ in "beta", which is expected only for the Kaiser window and between
    // "window" and "numerator". Asking for the coefficients form explicitly adds no key.
    const struct {
        const char *args;
        std::vector<std::string> keys;
    } cases[] = {
        {"--family fir --band bandpass --taps 31 --freq 0.2 0.4",
         {"schema", "response", "topology", "taps", "window", "numerator", "denominator"}},
        {"--family fir --band lowpass --taps 31 --freq 0.2 --window kaiser --beta 4 --form "
         "coefficients",
         {"schema", "response", "topology", "taps", "window", "beta", "numerator", "denominator"}},
    };
    for (const auto &c : cases) {
        const CommandResult r = design(c.args);
        ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
        const json doc = json::parse(r.out);
        EXPECT_EQ(keys_in_written_order(doc, r.out), c.keys) << c.args;
        EXPECT_EQ(doc["schema"], "tapsmith");
    }
}

// Gain 1 where the design scales it, and exact linear phase, at the ends of the tap range.
TEST(FirOutput, ExtremeTapCountsAreDesigned) {
    // The gain is 1 at DC for low-pass, at Nyquist for high-pass and at the band's centre for
    // band-pass: edges 0.4 and 0.6 give 0.5. The band-pass row uses 4094 taps, the largest even
    // count in range, which high-pass would not accept.
    const struct {
        const char *args;
        size_t taps;
        double scale_at; // fraction of Nyquist
    } cases[] = {
        {"--family fir --band lowpass --taps 1 --freq 0.3", 1, 0.0},
        {"--family fir --band highpass --taps 1 --freq 0.3 --window hann", 1, 1.0},
        {"--family fir --band lowpass --taps 4095 --freq 0.01", 4095, 0.0},
        {"--family fir --band bandpass --taps 4094 --freq 0.4 0.6 --window blackman", 4094, 0.5},
        {"--family fir --band highpass --taps 3 --freq 0.5 --window blackman", 3, 1.0},
    };
    for (const auto &c : cases) {
        const CommandResult r = design(c.args);
        ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
        const std::vector<double> h = json::parse(r.out)["numerator"].get<std::vector<double>>();
        ASSERT_EQ(h.size(), c.taps) << c.args;
        EXPECT_TRUE(exactly_symmetric(h)) << c.args;
        // Multiplying by π turns the fraction of Nyquist into radians per sample, the unit
        // frequency_response takes.
        const std::complex<double> gain = reference::frequency_response(
            reference::Filter::coefficients(h, {1.0}), kPi * c.scale_at);
        double sum_b = 0;
        for (double b : h)
            sum_b += std::fabs(b);
        // The allowed error grows with the number of terms and their size, so one bound serves
        // both 1 tap and 4095.
        EXPECT_NEAR(std::abs(gain), 1.0, c.taps * kEps * sum_b) << c.args;
    }
}

TEST(FirOutput, UnwritableOutputIsStatusOne) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Opening /dev/full succeeds but writing to it fails with "no space left", so the shell starts
    // the tool normally and the error appears only when output is written. The status is 1 here,
    // as against 2 for bad arguments.
    const CommandResult r = design("--family fir --band lowpass --taps 31 --freq 0.3 > /dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

// --band is optional with a requirement but accepted when it agrees with the edges: here the stop
// edges 0.3 and 0.5 lie inside the pass edges 0.2 and 0.6, a band-stop. The contradictory case is
// band_disagrees below.
TEST(FirOutput, RequirementBandMayBeNamed) {
    const CommandResult r =
        design("--family fir --band bandstop --pass 0.2 0.6 --stop 0.3 0.5 --gstop 40");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["topology"], "bandstop");
}

// ---------------------------------------------------------------------------------------
// Bad arguments: exit status 2, nothing on stdout, one line on stderr saying what is wrong.

struct BadCase {
    // Becomes the gtest name without going through label(), so it has to be unique and made of
    // letters, digits and underscores.
    const char *name;
    const char *args;
    const char *says; // part of the message
};

// The rows leave out --family fir, which the test prepends. Limits are probed just outside the
// range, such as 0 and 4096 taps or 7.9 dB. Even counts are refused for high-pass and band-stop
// because a symmetric filter of even length has a zero at Nyquist, where both must pass. In
// too_many_taps, Kaiser's estimate for 100 dB over a transition of 0.0001 is about 128,000 taps.
const BadCase kBadCases[] = {
    {"taps_zero", "--band lowpass --taps 0 --freq 0.2", "--taps must be from 1 to 4095"},
    {"taps_4096", "--band lowpass --taps 4096 --freq 0.2", "--taps must be from 1 to 4095"},
    {"taps_negative", "--band lowpass --taps -5 --freq 0.2", "--taps must be from 1 to 4095"},
    {"taps_huge", "--band lowpass --taps 99999999999999999999 --freq 0.2", "--taps must be"},
    {"taps_fraction", "--band lowpass --taps 2.5 --freq 0.2", "--taps must be an integer"},
    {"taps_missing_value", "--band lowpass --freq 0.2 --taps", "needs a value"},
    {"highpass_even_taps", "--band highpass --taps 20 --freq 0.2", "needs an odd --taps"},
    {"bandstop_even_taps", "--band bandstop --taps 2 --freq 0.2 0.4", "needs an odd --taps"},
    {"edge_zero", "--band lowpass --taps 5 --freq 0", "0 < F < 1"},
    {"edge_one", "--band highpass --taps 5 --freq 1", "0 < F < 1"},
    {"edge_nan", "--band highpass --taps 5 --freq nan", "0 < F < 1"},
    {"edges_not_increasing", "--band bandpass --taps 5 --freq 0.4 0.2", "increasing"},
    {"edges_equal", "--band bandstop --taps 5 --freq 0.3 0.3", "increasing"},
    {"bandpass_one_edge", "--band bandpass --taps 5 --freq 0.3", "two edges"},
    {"lowpass_two_edges", "--band lowpass --taps 5 --freq 0.1 0.3", "one edge"},
    {"band_missing", "--taps 5 --freq 0.3", "--band is missing"},
    {"freq_missing", "--band lowpass --taps 5", "--freq is missing"},
    {"unknown_window", "--band lowpass --taps 5 --freq 0.3 --window bartlett",
     "--window must be one of boxcar, triang, hann, hamming, blackman, kaiser"},
    {"kaiser_without_beta", "--band lowpass --taps 5 --freq 0.3 --window kaiser", "needs --beta"},
    {"beta_negative", "--band lowpass --taps 5 --freq 0.3 --window kaiser --beta -1",
     "--beta must be from 0 to 50"},
    {"beta_above_50", "--band lowpass --taps 5 --freq 0.3 --window kaiser --beta 50.5",
     "--beta must be from 0 to 50"},
    {"beta_nan", "--band lowpass --taps 5 --freq 0.3 --window kaiser --beta nan", "--beta must be"},
    {"beta_for_hamming", "--band lowpass --taps 5 --freq 0.3 --beta 3", "--window kaiser only"},
    {"hann_two_taps", "--band lowpass --taps 2 --freq 0.3 --window hann", "zero at both taps"},
    {"blackman_two_taps", "--band bandpass --taps 2 --freq 0.3 0.5 --window blackman",
     "zero at both taps"},
    {"ripple", "--band lowpass --taps 5 --freq 0.3 --ripple 1", "--ripple does not apply"},
    {"attenuation", "--band lowpass --taps 5 --freq 0.3 --attenuation 40",
     "--attenuation does not apply"},
    {"order", "--band lowpass --order 4 --freq 0.3", "--order does not apply"},
    {"form_zpk", "--band lowpass --taps 5 --freq 0.3 --form zpk", "only coefficients"},
    {"form_both", "--band lowpass --taps 5 --freq 0.3 --form both", "only coefficients"},
    {"sos", "--band lowpass --taps 5 --freq 0.3 --sos", "only coefficients"},
    {"no_design_form", "--band lowpass --freq 0.3", "fir needs --taps N"},
    {"taps_and_requirement", "--taps 5 --pass 0.2 --stop 0.3 --gstop 40", "--taps excludes"},
    {"pass_missing", "--stop 0.3 --gstop 40", "--pass is missing"},
    {"stop_missing", "--pass 0.3 --gstop 40", "--stop is missing"},
    {"gstop_missing", "--pass 0.2 --stop 0.3", "--gstop is missing"},
    {"gstop_below_8", "--pass 0.2 --stop 0.3 --gstop 7.9", "--gstop must be from 8 to 300"},
    {"gstop_above_300", "--pass 0.2 --stop 0.3 --gstop 301", "--gstop must be from 8 to 300"},
    {"gstop_text", "--pass 0.2 --stop 0.3 --gstop loud", "--gstop must be a number"},
    {"pass_equals_stop", "--pass 0.3 --stop 0.3 --gstop 40", "must differ"},
    {"pass_outside", "--pass 1.2 --stop 0.3 --gstop 40", "0 < F < 1"},
    {"stop_not_increasing", "--pass 0.3 0.5 --stop 0.6 0.2 --gstop 40", "increasing"},
    {"edge_counts_differ", "--pass 0.3 0.5 --stop 0.6 --gstop 40", "one edge each"},
    {"bands_overlap", "--pass 0.2 0.4 --stop 0.3 0.5 --gstop 40", "--stop edges must lie"},
    {"band_disagrees", "--band lowpass --pass 0.3 --stop 0.2 --gstop 40", "which make a highpass"},
    {"freq_with_requirement", "--pass 0.2 --stop 0.3 --gstop 40 --freq 0.25",
     "--freq does not apply"},
    {"window_with_requirement", "--pass 0.2 --stop 0.3 --gstop 40 --window hann",
     "do not apply to a requirement"},
    {"too_many_taps", "--pass 0.2 --stop 0.2001 --gstop 100", "more than 4095"},
};

void PrintTo(const BadCase &c, std::ostream *os) {
    *os << c.name;
}

class FirBadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(FirBadArguments, ExitStatusTwoAndOneLine) {
    const BadCase &c = GetParam();
    const CommandResult r = design(std::string("--family fir ") + c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    // Fatal because calling back() on an empty string below would be undefined.
    ASSERT_FALSE(r.err.empty());
    // One newline in total, together with a newline as the last character, means exactly one
    // complete line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    // Only a characteristic part of the message is compared, so the wording around it can change
    // without touching the table.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Fir, FirBadArguments, ::testing::ValuesIn(kBadCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The FIR options are refused for the IIR families.
TEST(FirCli, FirOptionsAreRefusedForIirFamilies) {
    // Without --window this would be a complete Butterworth design, so the refusal can be put down
    // to that option alone.
    const CommandResult r = design("--family butterworth --band lowpass --order 2 --freq 0.3 "
                                   "--window hann");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--window applies to --family fir only"), std::string::npos) << r.err;
}

} // namespace
