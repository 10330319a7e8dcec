// Automatic ranges: decibel floor, passband, settled span, robust delays.
#include "scales.h"

#include <algorithm>
#include <cmath>

namespace respscope::plot {
namespace {

// Derives axis ranges and spans from lists of samples, keeping non-finite values out of the
// limits. decibel_range pools all lists through sorted_finite and reads its limits from the
// ascending result, while find_passband and settling judge each list alone and then merge.
// delay_range keeps delays near each list's magnitude peak and turns to robust_range for lists
// without a magnitude, or for everything when no delay qualifies. List pointers are dereferenced
// unchecked, so they must not be null; only magnitude entries may be.
std::vector<double> sorted_finite(const Lists &lists) {
    std::vector<double> values;
    for (const std::vector<double> *list : lists)
        for (double v : *list)
            if (std::isfinite(v))
                values.push_back(v);
    std::sort(values.begin(), values.end());
    return values;
}

// A flat delay is drawn flat: at least kMinimumDelaySpan around the range's middle.
void widen_to_minimum(RobustRange *range) {
    // Example: 5 to 5.5 has its middle at 5.25 and becomes 4.25 to 6.25.
    if (range->hi - range->lo < kMinimumDelaySpan) {
        const double middle = 0.5 * (range->lo + range->hi);
        range->lo = middle - kMinimumDelaySpan / 2;
        range->hi = middle + kMinimumDelaySpan / 2;
    }
}

// The k-th magnitude list when there is one as long as the delays, else null.
const std::vector<double> *magnitude_beside(const std::vector<double> &delays,
                                            const Lists &magnitudes, size_t k) {
    // Equal sizes let the callers use a delay's index on the magnitude list without a further
    // check.
    return k < magnitudes.size() && magnitudes[k] && magnitudes[k]->size() == delays.size()
               ? magnitudes[k]
               : nullptr;
}

} // namespace

double quantile(const std::vector<double> &sorted, double p) {
    if (sorted.empty())
        return 0;
    // Example: four values and p = 0.25 give position 0.75, three quarters of the way from the
    // first value to the second.
    const double position = std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(position));
    // At p = 1 the position is the last index; the min keeps the upper neighbour from reading past
    // the end.
    const size_t above = std::min(below + 1, sorted.size() - 1);
    const double t = position - static_cast<double>(below);
    return sorted[below] + t * (sorted[above] - sorted[below]);
}

DecibelRange decibel_range(const Lists &decibels) {
    DecibelRange range;
    const std::vector<double> values = sorted_finite(decibels);
    if (values.empty())
        return range;
    range.found = true;
    range.hi = values.back();
    range.lo = quantile(values, 0.01) - kDecibelMargin;
    // Example: a top of 0 dB and a 1st percentile of -250 dB give a floor of -260, which is raised
    // to -200 and marked as capped.
    if (range.lo < range.hi - kDecibelMaxSpan) {
        range.lo = range.hi - kDecibelMaxSpan;
        range.capped = true;
    }
    return range;
}

Passband find_passband(const Lists &decibels) {
    Passband band;
    for (const std::vector<double> *list : decibels) {
        double peak = -INFINITY;
        for (double v : *list)
            if (std::isfinite(v))
                peak = std::max(peak, v);
        // The peak is still minus infinity when the list is empty or has no finite value.
        if (!std::isfinite(peak))
            continue;
        size_t inside = 0, first = list->size(), last = 0;
        for (size_t i = 0; i < list->size(); ++i) {
            const double v = (*list)[i];
            // The finite test is needed because a NaN compares false with the threshold and would
            // otherwise count as inside.
            if (!std::isfinite(v) || v < peak - kPassbandDepth)
                continue;
            ++inside;
            first = std::min(first, i);
            last = i;
        }
        // Example: a list of 1000 points needs about 20 inside; for 100 points the minimum of
        // three decides.
        if (inside < 3 || static_cast<double>(inside) < kPassbandShare * list->size())
            continue;
        if (!band.found) {
            // The first qualifying list replaces the defaults, whose zeros would otherwise win the
            // min and max below.
            band = Passband{true, first, last, peak, peak};
            continue;
        }
        // Indices are merged across lists, which is meaningful only if the lists share one
        // frequency grid.
        band.first = std::min(band.first, first);
        band.last = std::max(band.last, last);
        band.peak_lo = std::min(band.peak_lo, peak);
        band.peak_hi = std::max(band.peak_hi, peak);
    }
    return band;
}

size_t settled_span(const Lists &responses) {
    return settling(responses).span;
}

Settling settling(const Lists &responses) {
    size_t longest = 0, unsettled = 0; // unsettled: one past the last unsettled sample
    bool never = false;                // a final value that is not finite
    for (const std::vector<double> *list : responses) {
        const size_t n = list->size();
        longest = std::max(longest, n);
        if (n == 0)
            continue;
        const double final_value = list->back();
        // Without a finite final value there is nothing to measure against, so the whole list
        // counts as unsettled.
        if (!std::isfinite(final_value)) {
            unsettled = std::max(unsettled, n);
            never = true;
            continue;
        }
        double peak = 0;
        for (double v : *list)
            if (std::isfinite(v))
                peak = std::max(peak, std::fabs(v));
        const double tolerance = kSettledFraction * peak;
        // Scans backwards, so the first sample out of tolerance is the last unsettled one. An
        // all-zero list has tolerance 0 and still passes, since the comparison includes equality.
        for (size_t i = n; i-- > 0;) {
            const double v = (*list)[i];
            if (!(std::fabs(v - final_value) <= tolerance)) { // NaN counts as unsettled
                unsettled = std::max(unsettled, i + 1);
                break;
            }
        }
    }
    // Example: a last unsettled index of 99 makes unsettled 100 and the margin 115. With a longest
    // list of 500 the span is 115; with 110 it is 110 and not settled.
    const double with_margin = std::ceil(static_cast<double>(unsettled) * (1 + kSpanMargin));
    const size_t span = std::max(static_cast<size_t>(with_margin), kSpanMinimum);
    // The cap comes after the minimum, so short lists are never overrun. The settled flag ignores
    // kSpanMinimum.
    return Settling{std::min(span, longest), !never && with_margin <= static_cast<double>(longest)};
}

RobustRange robust_range(const Lists &delays, const Lists &magnitudes) {
    RobustRange range;
    std::vector<double> values;
    for (size_t k = 0; k < delays.size(); ++k) {
        const std::vector<double> &list = *delays[k];
        const std::vector<double> *magnitude = magnitude_beside(list, magnitudes, k);
        // Counted: magnitudes in decibels at or above `floor`.
        double peak = -INFINITY, lowest = INFINITY;
        if (magnitude)
            for (double v : *magnitude) {
                // A zero magnitude becomes minus infinity and is skipped, so it cannot set the
                // lowest level.
                const double db = 20 * std::log10(std::fabs(v));
                if (!std::isfinite(db))
                    continue;
                peak = std::max(peak, db);
                lowest = std::min(lowest, db);
            }
        // Example: peak 0 dB and lowest -300 dB give min(-120, -240) = -240, so points below that
        // are dropped. With lowest -80 the floor is -120 and no finite level is dropped.
        const double floor = magnitude && std::isfinite(peak)
                                 ? std::min(peak - kTrustedDepth, lowest + kNoiseFloorMargin)
                                 : -INFINITY;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!std::isfinite(list[i]))
                continue;
            // The negated comparison also drops points whose magnitude is NaN.
            if (magnitude && !(20 * std::log10(std::fabs((*magnitude)[i])) >= floor))
                continue;
            values.push_back(list[i]);
        }
    }
    // Keeps the rejected delays too, since clips must report every finite value outside the range.
    const std::vector<double> all = sorted_finite(delays);
    if (values.empty())
        values = all; // no point with a usable magnitude
    if (values.empty())
        return range;
    std::sort(values.begin(), values.end());
    range.found = true;
    const double q1 = quantile(values, 0.25), q3 = quantile(values, 0.75);
    const double spread = q3 - q1;
    // The extent of the values inside the fences.
    const double fence_lo = q1 - kFenceWidth * spread, fence_hi = q3 + kFenceWidth * spread;
    // Both lookups find an element: the largest value is at least q1 and the smallest at most q3,
    // and the fences lie at or beyond the quartiles.
    range.lo = *std::lower_bound(values.begin(), values.end(), fence_lo);
    range.hi = *(std::upper_bound(values.begin(), values.end(), fence_hi) - 1);
    widen_to_minimum(&range);
    range.clips = all.front() < range.lo || all.back() > range.hi;
    return range;
}

RobustRange delay_range(const Lists &delays, const Lists &magnitudes) {
    RobustRange range;
    // Reversed limits mark "nothing found yet" and are tested by lo <= hi below.
    double lo = INFINITY, hi = -INFINITY;
    Lists without; // delays with no magnitude beside them
    for (size_t k = 0; k < delays.size(); ++k) {
        const std::vector<double> &list = *delays[k];
        const std::vector<double> *magnitude = magnitude_beside(list, magnitudes, k);
        if (!magnitude) {
            without.push_back(&list);
            continue;
        }
        double peak = -INFINITY;
        for (double v : *magnitude)
            if (std::isfinite(v))
                peak = std::max(peak, std::fabs(v));
        // Within kDelayBandDepth dB of the peak, compared linearly (no logarithm per point).
        const double least = peak * std::pow(10.0, -kDelayBandDepth / 20);
        for (size_t i = 0; i < list.size(); ++i)
            if (std::isfinite(list[i]) && peak > 0 && std::fabs((*magnitude)[i]) >= least) {
                lo = std::min(lo, list[i]);
                hi = std::max(hi, list[i]);
            }
    }
    if (!without.empty()) {
        // These lists are pooled, so their quartiles and fences are common to all of them.
        const RobustRange r = robust_range(without);
        if (r.found) {
            lo = std::min(lo, r.lo);
            hi = std::max(hi, r.hi);
        }
    }
    if (!(lo <= hi))
        return robust_range(delays, magnitudes); // no delay within the band: as before
    range.found = true;
    range.lo = lo;
    range.hi = hi;
    widen_to_minimum(&range);
    const std::vector<double> all = sorted_finite(delays);
    // Tested after widening, and against all delays, including those outside the magnitude band.
    range.clips = !all.empty() && (all.front() < range.lo || all.back() > range.hi);
    return range;
}

} // namespace respscope::plot
