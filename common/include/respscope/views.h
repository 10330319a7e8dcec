// The respscope object's views, one per outlet: the one table that the object's assistance
// texts and send order, the plotter, vantro's writers, the server and its page read.
#pragma once

namespace respscope {

// The views in outlet order: the enumerator is the outlet index (0 the leftmost).
enum class ViewId : int { magnitude, phase, phase_delay, group_delay, impulse, step };

// Where a view's index i of n points sits: at the frequency i/n (x pi rad/sample) or at the
// sample i.
enum class ViewDomain { frequency, time };

// What a view's values are, which decides how readers scale and label them: the magnitude
// |H| (also shown in dB), an angle, a delay in samples (spikes at the response's rounding-noise
// floor are clipped), or the amplitude of a time response.
enum class ViewQuantity { magnitude, phase, delay, amplitude };

struct ViewInfo {
    ViewId id;
    // The object's assistance text for the outlet: the view's name for every reader (vantro's
    // "view", the table's column, the page's data-view).
    const char *text;
    const char *key;  // short name for element ids: letters and hyphens
    const char *axis; // the value axis' label before its unit
    const char *unit; // "" when the values have none or the scale decides it (magnitude)
    ViewDomain domain;
    ViewQuantity quantity;
};

inline constexpr ViewInfo kViews[] = {
    {ViewId::magnitude, "magnitude response", "magnitude", "magnitude", "", ViewDomain::frequency,
     ViewQuantity::magnitude},
    {ViewId::phase, "phase response", "phase", "phase", "rad", ViewDomain::frequency,
     ViewQuantity::phase},
    {ViewId::phase_delay, "phase delay", "phase-delay", "phase delay", "samples",
     ViewDomain::frequency, ViewQuantity::delay},
    {ViewId::group_delay, "group delay", "group-delay", "group delay", "samples",
     ViewDomain::frequency, ViewQuantity::delay},
    {ViewId::impulse, "impulse response", "impulse", "amplitude", "", ViewDomain::time,
     ViewQuantity::amplitude},
    {ViewId::step, "step response", "step", "amplitude", "", ViewDomain::time,
     ViewQuantity::amplitude},
};

// The number of views, which is the object's number of outlets.
inline constexpr int kViewCount = static_cast<int>(sizeof kViews / sizeof kViews[0]);

constexpr int outlet_of(ViewId id) {
    return static_cast<int>(id);
}

// The view leaving the outlet, or null for an index the object does not have.
constexpr const ViewInfo *view_at(long outlet) {
    return outlet >= 0 && outlet < kViewCount ? &kViews[outlet] : nullptr;
}

// The outlet of the k-th list a run sends: the object sends right to left, the last outlet's
// list first and outlet 0's last.
constexpr int outlet_sent(int k) {
    return kViewCount - 1 - k;
}

static_assert(
    [] {
        for (int k = 0; k < kViewCount; ++k)
            if (outlet_of(kViews[k].id) != k)
                return false;
        return true;
    }(),
    "kViews lists the views in outlet order");

} // namespace respscope
