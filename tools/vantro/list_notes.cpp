// Notes on a message's lists: responses that have not settled, a grid too coarse for the phase.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "notes.h"
#include "notes_support.h"
#include "respscope/constants.h"
#include "respscope/filter_description.h"
#include "respscope/views.h"
#include "respscope_limits.h"
#include "vantro/host.h"

namespace vantro_cli {

using namespace notes_support;
namespace key = respscope::description;
using respscope::object::DescriptionEntries;

namespace {

using respscope::ViewId;

// An impulse response whose last tenth still reaches this much of its peak has not settled.
constexpr double kSettledRel = 1e-3;
// Phase steps count where the magnitude at both points is above this much of its peak.
constexpr double kPhaseMagnitudeRel = 1e-4;
constexpr double kQuarterTurn = respscope::kPi / 2;

const std::vector<double> &list_of(const std::vector<std::vector<double>> &lists, ViewId view) {
    static const std::vector<double> kNone;
    const size_t k = static_cast<size_t>(view);
    return k < lists.size() ? lists[k] : kNone;
}

// The filter whose frequency views a message computes, when vantro can evaluate it.
bool frequency_filter_of_message(const std::string &text, FormNumbers *f) {
    const std::vector<t_atom> all = atoms_of(text);
    if (all.empty())
        return false;
    const bool number_first = is_number(all[0]);
    if (number_first || is_symbol(all[0], "list")) {
        if (all.size() != key::kSectionNumbers + (number_first ? 0 : 1))
            return false;
        f->form = respscope::object::Form::sections;
        for (size_t k = number_first ? 0 : 1; k < all.size(); ++k)
            f->sos.push_back(is_number(all[k]) ? atom_getfloat(&all[k]) : 0.0);
        return true;
    }
    if (!is_symbol(all[0], "dictionary") || all.size() < 2 || all[1].type != VT_SYM)
        return false;
    t_dictionary *d = dictobj_findregistered_retain(all[1].value.s);
    if (!d)
        return false;
    const DescriptionEntries entries = respscope::object::description_entries(d);
    const respscope::object::DescriptionReading r = respscope::object::read_description(entries);
    const bool known =
        r.described && !r.refused && r.frequency_form != respscope::object::Form::none;
    if (known)
        *f = form_numbers(entries, r.frequency_form, false, r.zpk_count);
    dictobj_release(d);
    return known;
}

// The first grid point i where the phase steps by more than a quarter turn to i + 1, with the
// magnitude above kPhaseMagnitudeRel of its peak at both; -1 when there is none.
template <class Magnitude, class Phase>
long phase_step_at(size_t n, Magnitude magnitude, Phase phase) {
    double peak = 0.0;
    for (size_t i = 0; i < n; ++i)
        if (std::isfinite(magnitude(i)))
            peak = std::max(peak, std::abs(magnitude(i)));
    const double floor = kPhaseMagnitudeRel * peak;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (!(std::abs(magnitude(i)) > floor && std::abs(magnitude(i + 1)) > floor))
            continue;
        const double step = std::remainder(phase(i + 1) - phase(i), respscope::kTwoPi);
        if (std::abs(step) > kQuarterTurn)
            return static_cast<long>(i);
    }
    return -1;
}

// The response at pi i / points for i < points. The even points of a grid twice as fine as
// `coarser` are its points (pi 2i / 2n is pi i / n to the last bit), so only the odd ones are
// computed; they are computed apart from each other, a share on each of a few threads.
std::vector<cplx> grid_response(const FormNumbers &f, size_t points,
                                const std::vector<cplx> &coarser) {
    constexpr unsigned kMaxThreads = 8;
    constexpr size_t kPointsApart = 4096;
    std::vector<cplx> h(points);
    const bool finer = coarser.size() * 2 == points;
    const size_t step = finer ? 2 : 1;
    for (size_t i = 0; finer && i < coarser.size(); ++i)
        h[2 * i] = coarser[i];
    const size_t count = finer ? coarser.size() : points;
    // Small grids on the calling thread: threads would cost more than they save.
    const size_t threads =
        count < kPointsApart
            ? 1
            : std::min<size_t>(count,
                               std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads));
    const auto share = [&](size_t t) {
        for (size_t j = t * count / threads; j < (t + 1) * count / threads; ++j) {
            const size_t i = (finer ? 1 : 0) + step * j;
            h[i] = response_at(f, 3.141592653589793238L * i / static_cast<long>(points));
        }
    };
    std::vector<std::thread> others;
    for (size_t t = 1; t < threads; ++t)
        others.emplace_back(share, t);
    if (threads > 0)
        share(0);
    for (std::thread &t : others)
        t.join();
    return h;
}

// The smallest power of two above n whose grid has no such step; 0 when no list carries one.
long resolving_points(const FormNumbers &f, size_t n) {
    std::vector<cplx> h;
    for (long points = 1; points <= RESPSCOPE_MAX_POINTS; points *= 2) {
        if (static_cast<size_t>(points) <= n)
            continue;
        h = grid_response(f, static_cast<size_t>(points), h);
        const auto magnitude = [&h](size_t i) { return static_cast<double>(std::abs(h[i])); };
        const auto phase = [&h](size_t i) { return static_cast<double>(std::arg(h[i])); };
        if (phase_step_at(h.size(), magnitude, phase) < 0)
            return points;
    }
    return 0;
}

std::string number_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

} // namespace

std::vector<std::string> list_notes(const std::string &message,
                                    const std::vector<std::vector<double>> &lists) {
    std::vector<std::string> notes;
    const std::string prefix = quoted(message) + ": ";
    const std::vector<double> &impulse = list_of(lists, ViewId::impulse);
    if (!impulse.empty()) {
        double peak = 0.0, tail = 0.0;
        const size_t tail_start = impulse.size() - std::max<size_t>(1, impulse.size() / 10);
        for (size_t i = 0; i < impulse.size(); ++i) {
            const double v = std::isfinite(impulse[i]) ? std::abs(impulse[i]) : INFINITY;
            if (std::isfinite(v))
                peak = std::max(peak, v);
            if (i >= tail_start)
                tail = std::max(tail, v);
        }
        if (peak > 0.0 && tail > kSettledRel * peak)
            notes.push_back(prefix +
                            "the impulse and step responses have not settled by their "
                            "last sample (" +
                            std::to_string(impulse.size()) +
                            " samples): the impulse response's last tenth reaches " +
                            (std::isfinite(tail) ? number_text(tail / peak) + " of its peak"
                                                 : std::string("non-finite values")) +
                            "; more points (numpoints) show more of them");
    }
    const std::vector<double> &magnitude = list_of(lists, ViewId::magnitude);
    const std::vector<double> &phase = list_of(lists, ViewId::phase);
    if (magnitude.size() == phase.size() && phase.size() > 1) {
        const long at = phase_step_at(
            phase.size(), [&magnitude](size_t i) { return magnitude[i]; },
            [&phase](size_t i) { return phase[i]; });
        if (at >= 0) {
            const double n = static_cast<double>(phase.size());
            std::string line = prefix +
                               "the phase steps by more than a quarter turn between grid " +
                               "points " + std::to_string(at) + " and " + std::to_string(at + 1) +
                               " (" + number_text(at / n) + " to " + number_text((at + 1) / n) +
                               " of Nyquist), where the magnitude is not small: the grid is " +
                               "too coarse for the phase and the delays there";
            FormNumbers f;
            if (frequency_filter_of_message(message, &f)) {
                const long points = resolving_points(f, phase.size());
                line += points > 0 ? "; " + std::to_string(points) + " points resolve it"
                                   : "; no grid of up to " + std::to_string(RESPSCOPE_MAX_POINTS) +
                                         " points resolves it (a zero on the unit circle turns "
                                         "the phase by a half-turn at once)";
            }
            notes.push_back(line);
        }
    }
    return notes;
}

} // namespace vantro_cli
