// --method remez: equiripple designs by tap count (bands, desired gains, weights, symmetry) or
// as the fewest taps that meet a requirement.
#include <cmath>

#include "design_output.h"
#include "fir_fewest_taps.h"
#include "fir_method_common.h"
#include "fir_remez.h"
#include "respscope/filter_description.h"

namespace respscope::design::fir_method {
namespace {

// The gain a band asks for at one of its edges.
double gain_at_edge(const RemezSpec &spec, size_t band, double f) {
    // f is a fraction of the Nyquist frequency, as in --bands; remez_desired halves it to cycles
    // per sample.
    return remez_desired(spec, band, f);
}

// Gains the symmetry forces to zero: at Nyquist for symmetric even counts and antisymmetric
// odd ones, at 0 for antisymmetric ones.
void check_realisable(const RemezSpec &spec) {
    // The amplitude is a sum of cos((k - ½)ω) for symmetric even counts, of sin(kω) for
    // antisymmetric odd ones and of sin((k - ½)ω) for antisymmetric even ones. The first two
    // vanish at ω = π and both sines at ω = 0, whatever the taps, so no exchange can reach a
    // nonzero gain there.
    const bool negative = spec.type != RemezType::bandpass;
    const bool odd = spec.taps % 2 == 1;
    // Needs at least one band; remez_by_taps has refused an empty --bands by then.
    const size_t last = spec.desired.size() - 1;
    // Exact comparison suffices, as the edges are the numbers typed. A band 0.5 to 1 with gain 1
    // is refused with 50 symmetric taps and accepted with 51; one ending at 0.99 passes with
    // either count.
    const bool nyquist_gain = spec.bands.back() == 1.0 && gain_at_edge(spec, last, 1.0) != 0.0;
    const bool zero_gain = spec.bands.front() == 0.0 && gain_at_edge(spec, 0, 0.0) != 0.0;
    const std::string taps = std::to_string(spec.taps);
    // A single antisymmetric tap would have to equal its own negative, so it could only be zero.
    if (negative && spec.taps < 2)
        throw UsageError{"an antisymmetric design (--type differentiator or hilbert) needs at "
                         "least 2 --taps"};
    if (!negative && !odd && nyquist_gain)
        throw UsageError{"a band that reaches the Nyquist frequency with a nonzero gain needs "
                         "an odd --taps: a symmetric even count has a zero there (got " +
                         taps + ")"};
    if (negative && odd && nyquist_gain)
        throw UsageError{"a band that reaches the Nyquist frequency with a nonzero gain needs "
                         "an even --taps: an antisymmetric odd count has a zero there (got " +
                         taps + ")"};
    if (negative && zero_gain)
        throw UsageError{"a band that starts at 0 with a nonzero gain cannot be met: an "
                         "antisymmetric design has a zero at 0"};
}

FirOutcome not_converged(const RemezResult &r, int64_t taps) {
    // The output text stays empty and only the diagnostic is filled. At an equiripple optimum the
    // largest weighted error equals the deviation, so quoting both shows how far apart the
    // exchange left them.
    return {kExitNotConverged, "",
            fir_diagnostic("the equiripple exchange for " + std::to_string(taps) +
                           " taps did not converge (" + std::to_string(r.iterations) +
                           " iterations, largest weighted error on the grid " +
                           number(r.grid_error) + " against the deviation " + number(r.deviation) +
                           "): nothing written; try another grid density, wider transitions or "
                           "other weights")};
}

// Fills the spec in dependency order: the band count comes from --bands, and --desired and
// --weight are checked against it. The sizes must agree before remez_design, which answers a
// mismatched spec with an unfilled result and no message.
FirOutcome remez_by_taps(const FirOptions &options) {
    refuse({{"--band", !options.band.empty()}}, Method::remez);
    RemezSpec spec;
    spec.taps = taps_of(options, Method::remez);
    // Bands may not touch here: 0,0.3,0.3,1 is refused, since a transition must separate
    // neighbouring bands.
    spec.bands = bands_of(options, false);
    if (spec.bands.empty())
        throw UsageError{"--bands needs at least one band"};
    const size_t bands = spec.bands.size() / 2;
    if (!given(options, "--desired"))
        throw UsageError{"--desired is missing"};
    spec.desired = list_of(options, "--desired");
    // One gain per band, not per edge: the edges 0,0.3,0.4,1 make two bands and take two values.
    if (spec.desired.size() != bands)
        throw UsageError{"--desired takes one value per band for remez: " + std::to_string(bands) +
                         " (got " + std::to_string(spec.desired.size()) + ")"};
    spec.weight = weights_of(options, bands);
    if (given(options, "--type")) {
        const std::string type = text_of(options, "--type");
        if (type == "bandpass")
            spec.type = RemezType::bandpass;
        else if (type == "differentiator")
            spec.type = RemezType::differentiator;
        else if (type == "hilbert")
            spec.type = RemezType::hilbert;
        else
            throw UsageError{"--type must be one of bandpass, differentiator, hilbert (got '" +
                             type + "')"};
    }
    spec.grid_density = grid_density_of(options);
    // Reads the taps, type, bands and gains together, so it runs once all of them are set.
    check_realisable(spec);

    const RemezResult r = remez_design(spec);
    // Comes before the convergence test because remez_design returns without running the exchange
    // when the grid is too sparse; that is a bad argument, not a failed exchange. The need is one
    // point more than the cosine terms: 21 symmetric taps have 11 terms and need 12 points.
    if (r.grid_points < r.needed_points)
        throw UsageError{"--grid-density " + std::to_string(spec.grid_density) + " puts " +
                         std::to_string(r.grid_points) + " points on the bands, fewer than the " +
                         std::to_string(r.needed_points) +
                         " the exchange needs: raise it or widen the bands"};
    if (!r.converged)
        return not_converged(r, spec.taps);
    // Measured on a grid denser than the design's and without the weights, so these differ from
    // r.deviation. For a bandpass design with weight 10 on a band, a weighted deviation of 0.01
    // leaves about 0.001 in that band.
    const std::vector<double> deviations = remez_dense_deviations(spec, r.coefficients);
    const char *topology = spec.type == RemezType::differentiator ? "differentiator"
                           : spec.type == RemezType::hilbert      ? "hilbert"
                                                                  : "multiband";
    nlohmann::ordered_json doc = dictionary(topology, spec.taps, Method::remez, r.coefficients);
    doc[description::kDeviations] = deviations;
    return written(doc, fir_diagnostic("equiripple, " + std::to_string(spec.taps) +
                                       " taps: " + std::to_string(r.iterations) +
                                       " iterations, deviation " + number(r.deviation) +
                                       " (band deviations " + figures(deviations) + ")"));
}

FirOutcome remez_by_requirement(const FirOptions &options) {
    // The requirement's own edges and levels take the place of these three.
    refuse({{"--bands", given(options, "--bands")},
            {"--desired", given(options, "--desired")},
            {"--weight", given(options, "--weight")}},
           Method::remez);
    // Naming bandpass is harmless, as a requirement is designed with symmetric taps anyway.
    if (given(options, "--type") && text_of(options, "--type") != "bandpass")
        throw UsageError{"--type " + text_of(options, "--type") +
                         " does not go with a requirement (--pass, --stop), only bandpass"};
    if (options.pass.empty())
        throw UsageError{"--pass is missing"};
    if (options.stop.empty())
        throw UsageError{"--stop is missing"};
    if (!given(options, "--gpass"))
        throw UsageError{"--gpass is missing"};
    if (!options.gstop)
        throw UsageError{"--gstop is missing"};
    std::string problem;
    // The band kind follows from the edges; an empty return means they make none, with the reason
    // in problem.
    const std::string band = fir_requirement_band(options.pass, options.stop, &problem);
    if (band.empty())
        throw UsageError{problem};
    // --band chooses nothing here; it is only compared with the kind the edges give.
    if (!options.band.empty() && options.band != band)
        throw UsageError{"--band " + options.band +
                         " disagrees with the --pass and --stop edges, which make a " + band};
    EquirippleRequirement requirement;
    requirement.pass = options.pass;
    requirement.stop = options.stop;
    // --gpass arrives as text and is parsed here, whereas --gstop is already a number; both then
    // go through the same range check.
    const std::string gpass = text_of(options, "--gpass");
    double gpass_db = 0;
    if (!parse_number(gpass, &gpass_db))
        throw UsageError{"--gpass must be a number (got '" + gpass + "')"};
    requirement.gpass_db = level_of("--gpass", gpass_db);
    requirement.gstop_db = level_of("--gstop", *options.gstop);
    requirement.grid_density = grid_density_of(options);

    const EquirippleRequirementDesign d = fewest_taps(requirement);
    // Answered as a usage error, status 2, because the requirement itself has to change.
    if (d.status == EquirippleRequirementDesign::Status::too_many_taps)
        throw UsageError{"the requirement needs about " + number(d.estimated_taps) +
                         " taps, more than 4095: widen the transition or relax --gpass or "
                         "--gstop"};
    // Passband first, then stopband, the order in which the diagnostic below quotes them too.
    const std::vector<double> margins = {d.pass_margin_db, d.stop_margin_db};
    nlohmann::ordered_json doc =
        dictionary(d.band, d.spec.taps, Method::remez, d.result.coefficients);
    doc[description::kDeviations] = d.deviations;
    doc[description::kMarginsDb] = margins;
    add_requirements(&doc, options.pass, options.stop, requirement.gpass_db, requirement.gstop_db);
    return written(doc,
                   fir_diagnostic("equiripple " + d.band + ", " + std::to_string(d.spec.taps) +
                                  " taps, the fewest that meet the requirement (estimate " +
                                  number(d.estimated_taps) + ", " + std::to_string(d.designs) +
                                  " designs): " + std::to_string(d.result.iterations) +
                                  " iterations, band deviations " + figures(d.deviations) +
                                  ", margins " + number(d.pass_margin_db) + " dB (passband) and " +
                                  number(d.stop_margin_db) + " dB (stopband)"));
}

} // namespace

FirOutcome remez_method(const FirOptions &options) {
    // Any one of the four counts as a requirement, so an incomplete one, say --pass alone, reaches
    // remez_by_requirement and is told which option is missing.
    const bool requirement = !options.pass.empty() || !options.stop.empty() || options.gstop ||
                             given(options, "--gpass");
    refuse_common(options, Method::remez, requirement);
    refuse({{"--freq", !options.freq.empty()},
            {"--window", options.window.has_value()},
            {"--beta", options.beta.has_value()},
            {"--freq-points", given(options, "--freq-points")},
            {"--gains", given(options, "--gains")},
            {"--antisymmetric", options.antisymmetric}},
           Method::remez);
    // With the next check, this leaves exactly one of --taps and a requirement, so the final
    // choice is unambiguous: --taps 51 with --gpass 1 stops here.
    if (requirement && options.taps)
        throw UsageError{"--taps excludes --pass, --stop, --gpass and --gstop: give the taps "
                         "with --bands and --desired, or the requirement"};
    if (!requirement && !options.taps)
        throw UsageError{"--method remez needs --taps N with --bands and --desired, or --pass, "
                         "--stop, --gpass and --gstop"};
    return requirement ? remez_by_requirement(options) : remez_by_taps(options);
}

} // namespace respscope::design::fir_method
