// --method remez, firls and firwin2: which method, the checks of the least-squares and the
// frequency-sampling arguments, their designs and dictionaries.
#include "fir_method_cli.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "fir_design.h"
#include "fir_firls.h"
#include "fir_firwin2.h"
#include "fir_method_common.h"
#include "fir_remez.h"
#include "respscope/constants.h"
#include "respscope/filter_description.h"

namespace respscope::design {
namespace {

using namespace fir_method;

// Only exact, case-sensitive names match. A UsageError thrown here is caught in run_fir_method, so
// a bad name ends as a diagnostic with the usage exit status.
Method method_of(const FirOptions &options) {
    // Reached without --method when wants_fir_method was true for another reason, such as --bands
    // or --antisymmetric given alone.
    if (!given(options, "--method"))
        throw UsageError{"the options of the remez, firls and firwin2 methods need --method"};
    const std::string name = text_of(options, "--method");
    if (name == "remez")
        return Method::remez;
    if (name == "firls")
        return Method::firls;
    if (name == "firwin2")
        return Method::firwin2;
    // wants_fir_method ignores a plain --method window, so this message answers that name combined
    // with an option of the other methods, such as --method window with --bands.
    if (name == "window")
        throw UsageError{"--method window (the default) takes --band, --taps and --freq, or "
                         "--pass, --stop and --gstop; the other options belong to remez, firls "
                         "and firwin2"};
    throw UsageError{"--method must be one of window, remez, firls, firwin2 (got '" + name + "')"};
}

// Per band: the largest |desired - amplitude| on the dense grid, the desired response linear
// between the band's edge values.
std::vector<double> firls_deviations(const FirlsSpec &spec, const std::vector<double> &h) {
    std::vector<double> deviations;
    // One pass per edge pair. The condition stops before an unpaired last edge, so both edge reads
    // stay in range.
    for (size_t b = 0; 2 * b + 1 < spec.bands.size(); ++b) {
        const double f1 = spec.bands[2 * b], f2 = spec.bands[2 * b + 1];
        const double d1 = spec.desired[2 * b], d2 = spec.desired[2 * b + 1];
        const std::vector<double> f = dense_band_grid(f1, f2, spec.taps);
        const std::vector<double> a = linear_phase_amplitudes(h, false, f);
        // The weights play no part here: the result is the plain error. For a band 0.2 to 0.4 with
        // desired 1 to 0, the target at 0.3 is 1 - 0.1/0.2 = 0.5, so an amplitude of 0.47 there
        // counts as 0.03. The division needs f2 > f1. std::max keeps worst when compared with a
        // NaN, so h has to be checked as finite beforehand.
        double worst = 0;
        for (size_t i = 0; i < f.size(); ++i)
            worst = std::max(worst, std::fabs(d1 + (d2 - d1) * (f[i] - f1) / (f2 - f1) - a[i]));
        deviations.push_back(worst);
    }
    return deviations;
}

// Checks run from foreign options to the tap count, then bands, desired values and weights,
// because the later counts derive from the number of band edges. The design starts only after all
// of them pass.
FirOutcome firls(const FirOptions &options) {
    refuse_common(options, Method::firls, false);
    refuse({{"--band", !options.band.empty()},
            {"--freq", !options.freq.empty()},
            {"--window", options.window.has_value()},
            {"--beta", options.beta.has_value()},
            {"--pass", !options.pass.empty()},
            {"--stop", !options.stop.empty()},
            {"--gstop", options.gstop.has_value()},
            {"--gpass", given(options, "--gpass")},
            {"--type", given(options, "--type")},
            {"--grid-density", given(options, "--grid-density")},
            {"--freq-points", given(options, "--freq-points")},
            {"--gains", given(options, "--gains")},
            {"--antisymmetric", options.antisymmetric}},
           Method::firls);
    FirlsSpec spec;
    spec.taps = taps_of(options, Method::firls);
    // An odd count gives the symmetric filter a middle tap, which firls_design fills from the
    // cosine coefficient a(0). For an even count it returns an empty vector, which the finiteness
    // loop below would not notice.
    if (spec.taps % 2 == 0)
        throw UsageError{"--method firls needs an odd --taps (got " + std::to_string(spec.taps) +
                         ")"};
    spec.bands = bands_of(options, true);
    // Zero bands would satisfy the size checks in firls_design (0 edges, 0 desired values, 0
    // weights) and leave a system of zeros, so they are refused here.
    if (spec.bands.empty())
        throw UsageError{"--bands needs at least one band"};
    if (!given(options, "--desired"))
        throw UsageError{"--desired is missing"};
    spec.desired = list_of(options, "--desired");
    // There is one value per edge, not per band as for remez, since the response may slope within
    // a band. Bands 0,0.2,0.3,1 take four values, for example 1,1,0,0 for a low-pass.
    if (spec.desired.size() != spec.bands.size())
        throw UsageError{"--desired takes one value per band edge for firls: " +
                         std::to_string(spec.bands.size()) + " (got " +
                         std::to_string(spec.desired.size()) + ")"};
    for (double d : spec.desired)
        if (d < 0.0)
            throw UsageError{"--desired values must not be negative for firls (got " + number(d) +
                             ")"};
    // One weight per band: four edges ask for two weights.
    spec.weight = weights_of(options, spec.bands.size() / 2);
    const std::vector<double> h = firls_design(spec);
    // The arguments have passed their checks by now, so a numerical failure gets the not-converged
    // status rather than the usage one.
    for (double v : h)
        if (!std::isfinite(v))
            return {kExitNotConverged, "",
                    fir_diagnostic("the least-squares design failed: non-finite coefficients")};
    // Must follow the finiteness check, as a NaN amplitude would be skipped in the maximum and the
    // deviation would look small.
    const std::vector<double> deviations = firls_deviations(spec, h);
    nlohmann::ordered_json doc = dictionary("multiband", spec.taps, Method::firls, h);
    doc[description::kDeviations] = deviations;
    return written(doc, "");
}

// The frequency points and gains: 0 to 1, nondecreasing, no value more than twice, a repeated
// one (a step) apart from its neighbours.
void read_sampling(const FirOptions &options, Firwin2Spec *sampling) {
    Firwin2Spec &spec = *sampling;
    if (!given(options, "--freq-points"))
        throw UsageError{"--freq-points is missing"};
    if (!given(options, "--gains"))
        throw UsageError{"--gains is missing"};
    spec.freq = list_of(options, "--freq-points");
    spec.gains = list_of(options, "--gains");
    const std::vector<double> &f = spec.freq;
    // Checked before any position is used, so that gains[k] belongs to freq[k] in the later checks
    // and in the interpolation.
    if (spec.gains.size() != f.size())
        throw UsageError{
            "--gains takes one value per --freq-points value: " + std::to_string(f.size()) +
            " (got " + std::to_string(spec.gains.size()) + ")"};
    // The size test comes first because front and back need a non-empty list. The comparisons are
    // exact: the end points must be 0 and 1 themselves.
    if (f.size() < 2 || f.front() != 0.0 || f.back() != 1.0)
        throw UsageError{"--freq-points must start at 0 and end at 1 (the Nyquist frequency)"};
    for (size_t k = 1; k < f.size(); ++k) {
        // Written as a negated >= so that a NaN, which fails every comparison, is refused too.
        if (!(f[k] >= f[k - 1]) || f[k] > 1.0)
            throw UsageError{"--freq-points must be nondecreasing from 0 to 1 (got " +
                             number(f[k - 1]) + " then " + number(f[k]) + ")"};
        // The values up to k are already known to be nondecreasing, so equality with the one two
        // places back means three in a row: 0,0.5,0.5,0.5,1 fails at k = 3.
        if (k >= 2 && f[k] == f[k - 2])
            throw UsageError{"--freq-points must not hold a value more than twice (got " +
                             number(f[k]) + ")"};
    }
    // firwin2_design moves the two points of a repeated value apart by kEpsilon, which at an end
    // would push one of them outside 0 to 1.
    if (f[1] == 0.0 || f[f.size() - 2] == 1.0)
        throw UsageError{"--freq-points must not repeat 0 or 1"};
    // Tests the nudge firwin2_design will make: if a moved point reached its neighbour, the
    // breakpoints would no longer increase, and interpolate relies on that order and divides by
    // their spacing. 0,0.5,0.5,1 passes. The bounds keep k - 1 and k + 2 in range; pairs at the
    // ends were refused above.
    for (size_t k = 1; k + 2 < f.size(); ++k)
        if (f[k] == f[k + 1] && (f[k] - kEpsilon <= f[k - 1] || f[k + 1] + kEpsilon >= f[k + 2]))
            throw UsageError{"--freq-points has a repeated value too close to its neighbours "
                             "(within 1 epsilon): " +
                             number(f[k])};
}

// The window and Kaiser's beta.
void read_window(const FirOptions &options, Firwin2Spec *sampling) {
    Firwin2Spec &spec = *sampling;
    // Without --window the spec keeps its default, hamming.
    if (options.window && !fir_window_from_name(*options.window, &spec.window))
        throw UsageError{"--window must be one of boxcar, triang, hann, hamming, blackman, kaiser "
                         "(got '" +
                         *options.window + "')"};
    // Taken after the name is read, so --beta without --window is refused, the default not being
    // kaiser.
    const bool kaiser = spec.window == FirWindow::kaiser;
    if (kaiser && !options.beta)
        throw UsageError{"--window kaiser needs --beta B"};
    if (!kaiser && options.beta)
        throw UsageError{"--beta applies to --window kaiser only"};
    if (kaiser) {
        spec.beta = *options.beta;
        // The negated range test also refuses a NaN.
        if (!(spec.beta >= 0.0 && spec.beta <= kMaxBeta))
            throw UsageError{"--beta must be from 0 to 50 (got " + number(spec.beta) + ")"};
    }
}

// Gains the symmetry forces to zero, and a 2-point window that vanishes at both taps.
void check_sampling_realisable(const Firwin2Spec &spec) {
    // With both end points zero, two taps leave nothing of the filter. A single tap is fine
    // because the window of one point is {1}.
    if (spec.taps == 2 && fir_window_vanishes_at_ends(spec.window))
        throw UsageError{std::string("a ") + fir_window_name(spec.window) +
                         " window of 2 points is zero at both taps: give 1 or at least 3 --taps"};
    // The checks below follow from taps cancelling in pairs. At Nyquist the taps are summed with
    // alternating signs: symmetric a,b,b,a gives a - b + b - a = 0, and antisymmetric a,0,-a gives
    // a - 0 - a = 0. An antisymmetric even count has no such zero there, so its last gain is free.
    const bool odd = spec.taps % 2 == 1;
    const std::string taps = std::to_string(spec.taps);
    // The middle tap of an odd antisymmetric design is set to 0, so a single tap would be the
    // whole filter and zero.
    if (spec.antisymmetric && spec.taps < 2)
        throw UsageError{"--antisymmetric needs at least 2 --taps"};
    if (!spec.antisymmetric && !odd && spec.gains.back() != 0.0)
        throw UsageError{"a nonzero gain at the Nyquist frequency needs an odd --taps: a "
                         "symmetric even count has a zero there (got " +
                         taps + ")"};
    if (spec.antisymmetric && odd && spec.gains.back() != 0.0)
        throw UsageError{"a nonzero gain at the Nyquist frequency needs an even --taps: an "
                         "antisymmetric odd count has a zero there (got " +
                         taps + ")"};
    // At frequency 0 the taps are simply summed, and each cancels its mirror image whatever the
    // count.
    if (spec.antisymmetric && spec.gains.front() != 0.0)
        throw UsageError{"--antisymmetric needs gain 0 at frequency 0: an antisymmetric design "
                         "has a zero there"};
}

FirOutcome firwin2(const FirOptions &options) {
    // --window, --beta and --antisymmetric are missing from the refusals below because this method
    // reads them, while firls refuses all three.
    refuse_common(options, Method::firwin2, false);
    refuse({{"--band", !options.band.empty()},
            {"--freq", !options.freq.empty()},
            {"--pass", !options.pass.empty()},
            {"--stop", !options.stop.empty()},
            {"--gstop", options.gstop.has_value()},
            {"--gpass", given(options, "--gpass")},
            {"--bands", given(options, "--bands")},
            {"--desired", given(options, "--desired")},
            {"--weight", given(options, "--weight")},
            {"--type", given(options, "--type")},
            {"--grid-density", given(options, "--grid-density")}},
           Method::firwin2);
    Firwin2Spec spec;
    spec.taps = taps_of(options, Method::firwin2);
    spec.antisymmetric = options.antisymmetric;
    read_sampling(options, &spec);
    read_window(options, &spec);
    // Needs the tap count, symmetry, gains and window together, so it follows all the reads. It
    // relies on read_sampling having placed the first gain at 0 and the last at Nyquist.
    check_sampling_realisable(spec);
    const bool kaiser = spec.window == FirWindow::kaiser;
    // The grid grows with the tap count: 5 taps use 1 + 2^3 = 9 points, 4095 taps use 4097. Each
    // tap sums over the whole grid.
    const std::vector<double> h = firwin2_design(spec);
    nlohmann::ordered_json doc = dictionary("arbitrary", spec.taps, Method::firwin2, h);
    doc[description::kWindow] = fir_window_name(spec.window);
    // Beta is written for kaiser only, as the other windows do not read it.
    if (kaiser)
        doc[description::kBeta] = spec.beta;
    return written(doc, "");
}

} // namespace

const char *fir_method_usage() {
    // The literals join into one constant string, which the caller must not free. The 16 for
    // --grid-density is typed in the text, so a change to kDefaultGridDensity has to be carried
    // over by hand.
    return "\n"
           "FIR methods (--family fir --method M; window is the default). Lists take\n"
           "comma-separated values (--bands 0,0.2,0.3,1) or separate ones (--bands 0 0.2 0.3 1);\n"
           "frequencies are fractions of the Nyquist frequency, 0 to 1.\n"
           "  --method remez   equiripple (Parks-McClellan): --taps N --bands E1,E2,... (pairs)\n"
           "                   --desired D1,... (one per band) [--weight W1,...] (positive)\n"
           "                   [--type bandpass|differentiator|hilbert] [--grid-density 16];\n"
           "                   a differentiator's D is the gain D*f, f in cycles per sample.\n"
           "                   Or the fewest taps for a requirement: --pass WP [WP2] --stop WS\n"
           "                   [WS2] --gpass DB (peak-to-peak passband ripple) --gstop DB.\n"
           "                   Writes \"deviations\" (per band) and, for a requirement,\n"
           "                   \"margins_db\"; exit status 1 when the exchange does not converge.\n"
           "  --method firls   least squares: --taps N (odd) --bands ... --desired D (one per "
           "band\n"
           "                   edge, linear between) [--weight W1,...]\n"
           "  --method firwin2 frequency sampling: --taps N --freq-points 0,...,1 --gains G0,...\n"
           "                   [--window NAME] [--beta B] [--antisymmetric]\n";
}

// Tells whether the options call for one of the methods here. --antisymmetric is tested apart
// because it is a flag of its own and not an entry in method_values.
bool wants_fir_method(const FirOptions &options) {
    if (options.antisymmetric)
        return true;
    // --gpass alone does not count, nor does --method with the single value window. Any other
    // entry does, even beside --method window, which method_of then refuses with its own message.
    for (const auto &entry : options.method_values)
        if (entry.first != "--gpass" && !(entry.first == "--method" && entry.second.size() == 1 &&
                                          entry.second.front() == "window"))
            return true;
    return false;
}

FirOutcome run_fir_method(const FirOptions &options) {
    // The checks report bad arguments by throwing UsageError from any depth, and this is where
    // they become an outcome. Other exceptions pass through to the caller.
    try {
        switch (method_of(options)) {
        case Method::remez:
            return remez_method(options);
        case Method::firls:
            return firls(options);
        case Method::firwin2:
            return firwin2(options);
        }
    } catch (const UsageError &e) {
        return {kExitUsage, "", fir_diagnostic(e.message)};
    }
    // Each value method_of returns has a case that returns, so this line only keeps the function
    // from ending without a result if a method is added without its case.
    return {kExitUsage, "", fir_diagnostic("unknown method")};
}

} // namespace respscope::design
