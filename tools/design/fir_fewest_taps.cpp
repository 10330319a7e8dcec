// The fewest taps of an equiripple design for a requirement: an estimate from the ripples and
// the narrowest transition, then designs up or down from it, each checked on the dense grid.
#include "fir_fewest_taps.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "fir_design.h"

namespace respscope::design {
namespace {

// The smallest count the search tries.
constexpr int64_t kFewestTaps = 3;
// The search widens its bracket by this factor.
constexpr double kBracketGrowth = 1.25;

struct Layout {
    std::string band;
    std::vector<double> bands;
    std::vector<bool> passes; // per band
    bool reaches_nyquist = false;
    double width = 0; // the narrowest transition
};

Layout layout_of(const EquirippleRequirement &r) {
    Layout l;
    const std::vector<double> &p = r.pass, &s = r.stop;
    if (p.size() == 1) {
        if (p[0] < s[0]) {
            l.band = "lowpass";
            l.bands = {0.0, p[0], s[0], 1.0};
            l.passes = {true, false};
        } else {
            l.band = "highpass";
            l.bands = {0.0, s[0], p[0], 1.0};
            l.passes = {false, true};
        }
        l.width = std::fabs(p[0] - s[0]);
    } else {
        if (s[0] < p[0]) {
            l.band = "bandpass";
            l.bands = {0.0, s[0], p[0], p[1], s[1], 1.0};
            l.passes = {false, true, false};
        } else {
            l.band = "bandstop";
            l.bands = {0.0, p[0], s[0], s[1], p[1], 1.0};
            l.passes = {true, false, true};
        }
        l.width = std::min(std::fabs(p[0] - s[0]), std::fabs(p[1] - s[1]));
    }
    l.reaches_nyquist = l.passes.back();
    return l;
}

struct Trial {
    bool meets = false;
    RemezResult result;
    std::vector<double> deviations;
};

// Counts a search may try: odd ones only where the passband reaches Nyquist (step 2).
int64_t allowed(int64_t step, int64_t taps) {
    return step == 1 || taps % 2 == 1 ? taps : taps + 1;
}

// The designs of one requirement by tap count, each made once and checked on the dense grid.
class TapSearch {
public:
    TapSearch(const RemezSpec &spec, const Layout &layout, double dp, double ds, int *designs)
        : spec_(spec), layout_(layout), dp_(dp), ds_(ds), designs_(designs) {}

    const Trial &meets(int64_t taps) {
        const auto found = trials_.find(taps);
        if (found != trials_.end())
            return found->second;
        Trial &t = trials_[taps];
        RemezSpec trial_spec = spec_;
        trial_spec.taps = taps;
        t.result = remez_design(trial_spec);
        ++*designs_;
        if (!t.result.converged)
            return t;
        t.deviations = remez_dense_deviations(trial_spec, t.result.coefficients);
        t.meets = true;
        for (size_t b = 0; b < layout_.passes.size(); ++b)
            t.meets = t.meets && t.deviations[b] <= (layout_.passes[b] ? dp_ : ds_);
        return t;
    }

private:
    const RemezSpec &spec_;
    const Layout &layout_;
    double dp_, ds_;
    int *designs_;
    std::map<int64_t, Trial> trials_;
};

// A bracket from `start`: *low fails (or lies below the smallest count), *high meets; false
// when no count up to kMaxTaps meets.
bool bracket(TapSearch &search, int64_t step, int64_t start, int64_t *low, int64_t *high) {
    *high = start;
    *low = 0;
    while (!search.meets(*high).meets) {
        *low = *high;
        if (*high >= kMaxTaps)
            return false;
        *high =
            std::min(kMaxTaps, allowed(step, static_cast<int64_t>(std::ceil(
                                                 static_cast<double>(*high) * kBracketGrowth))));
    }
    if (*low == 0) {
        *low = *high;
        while (*low > kFewestTaps && search.meets(*low).meets)
            *low = std::max(
                kFewestTaps,
                allowed(step, static_cast<int64_t>(static_cast<double>(*low) / kBracketGrowth)));
        if (search.meets(*low).meets) {
            *high = *low;
            *low = *high - step;
        }
    }
    return true;
}

// The fewest that meet in a bracket: halving it, then stepping down while a smaller count
// still meets.
int64_t fewest_in(TapSearch &search, int64_t step, int64_t low, int64_t high) {
    while (high - low > step) {
        int64_t middle = low + (high - low) / 2;
        if (step == 2 && middle % 2 == 0)
            ++middle;
        if (middle >= high)
            break;
        (search.meets(middle).meets ? high : low) = middle;
    }
    for (;;) {
        int64_t lower = 0;
        for (int64_t below = high - step; below >= std::max<int64_t>(kFewestTaps, high - 2);
             below -= step)
            if (search.meets(below).meets) {
                lower = below;
                break;
            }
        if (lower == 0)
            break;
        high = lower;
    }
    return high;
}

} // namespace

double passband_deviation(double gpass_db) {
    const double ratio = std::pow(10.0, gpass_db / 20.0);
    return (ratio - 1.0) / (ratio + 1.0);
}

double stopband_deviation(double gstop_db) {
    return std::pow(10.0, -gstop_db / 20.0);
}

EquirippleRequirementDesign fewest_taps(const EquirippleRequirement &requirement) {
    EquirippleRequirementDesign design;
    const Layout layout = layout_of(requirement);
    design.band = layout.band;
    const double dp = passband_deviation(requirement.gpass_db);
    const double ds = stopband_deviation(requirement.gstop_db);
    RemezSpec &spec = design.spec;
    spec.bands = layout.bands;
    spec.grid_density = requirement.grid_density;
    for (bool pass : layout.passes) {
        spec.desired.push_back(pass ? 1.0 : 0.0);
        spec.weight.push_back(pass ? 1.0 : dp / ds);
    }

    // The equiripple estimate: (-20·log10 √(δp·δs) - 13) / (14.6 Δf) + 1, Δf in cycles per
    // sample.
    const double level = -10.0 * std::log10(dp * ds);
    design.estimated_taps = std::ceil((level - 13.0) / (14.6 * 0.5 * layout.width) + 1.0);
    const int64_t step = layout.reaches_nyquist ? 2 : 1;
    if (!(design.estimated_taps <= static_cast<double>(kMaxTaps))) {
        design.status = EquirippleRequirementDesign::Status::too_many_taps;
        return design;
    }

    TapSearch search(spec, layout, dp, ds, &design.designs);
    int64_t low = 0, high = 0;
    const int64_t start =
        allowed(step, std::max<int64_t>(kFewestTaps, static_cast<int64_t>(design.estimated_taps)));
    if (!bracket(search, step, start, &low, &high)) {
        design.status = EquirippleRequirementDesign::Status::too_many_taps;
        design.estimated_taps = std::max(design.estimated_taps, static_cast<double>(kMaxTaps + 1));
        return design;
    }
    high = fewest_in(search, step, low, high);

    const Trial &best = search.meets(high);
    spec.taps = high;
    design.result = best.result;
    design.deviations = best.deviations;
    double pass = 0, stop = 0;
    for (size_t b = 0; b < layout.passes.size(); ++b)
        (layout.passes[b] ? pass : stop) =
            std::max(layout.passes[b] ? pass : stop, best.deviations[b]);
    design.pass_margin_db = requirement.gpass_db - 20.0 * std::log10((1.0 + pass) / (1.0 - pass));
    design.stop_margin_db = -20.0 * std::log10(stop) - requirement.gstop_db;
    design.status = EquirippleRequirementDesign::Status::designed;
    return design;
}

} // namespace respscope::design
