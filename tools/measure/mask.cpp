// Requirement masks: the text of --mask, the checks of a mask's layout and its bands.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "measure.h"

namespace respscope::measure {

namespace {

// Turns the text of a mask into a checked Mask, and a checked Mask into its bands. parse_mask
// reads the fields, scales edges given in Hz to fractions of Nyquist and only then calls
// mask_problem. Its tests build on each other: the counts come first, so that the indexing further
// down stays in range. mask_bands repeats none of the tests and tells the layout from which edge
// comes first, so it needs a mask that mask_problem accepts.
bool increasing(const std::vector<double> &v) {
    for (size_t i = 1; i < v.size(); ++i) {
        if (!(v[i - 1] < v[i])) {
            return false;
        }
    }
    return true;
}

bool parse_numbers(const std::string &text, std::vector<double> *out) {
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        char *end = nullptr;
        const double v = std::strtod(item.c_str(), &end);
        if (item.empty() || *end != '\0' || !std::isfinite(v)) {
            return false;
        }
        out->push_back(v);
    }
    // getline gives no empty item after a final comma, so "0.2," would otherwise pass as one
    // number. Empty text leaves out empty, and back() is then not reached.
    return !out->empty() && text.back() != ',';
}

} // namespace

std::string mask_problem(const Mask &m) {
    if (m.pass.empty() || m.pass.size() > 2 || m.pass.size() != m.stop.size()) {
        return "the mask needs one or two pass edges and as many stop edges";
    }
    for (const auto *edges : {&m.pass, &m.stop}) {
        for (double f : *edges) {
            // Written as a negation so that a NaN edge is refused too.
            if (!(f > 0 && f < 1)) {
                return "the mask's edges must lie strictly between 0 and the Nyquist frequency";
            }
        }
        if (!increasing(*edges)) {
            return "the mask's edges must be increasing";
        }
    }
    // With two edges each, one pair must enclose the other: pass 0.2,0.5 with stop 0.1,0.6 is a
    // band-pass, while stop 0.3,0.6 overlaps the passband's upper edge and fits neither case.
    const bool layout = m.pass.size() == 1 ? m.pass[0] != m.stop[0]
                                           : (m.stop[0] < m.pass[0] && m.pass[1] < m.stop[1]) ||
                                                 (m.pass[0] < m.stop[0] && m.stop[1] < m.pass[1]);
    if (!layout) {
        return "the mask's stop edges must lie outside the pass edges (band-pass) or inside them "
               "(band-stop)";
    }
    if (!(m.gpass_db > 0 && std::isfinite(m.gpass_db))) {
        return "the mask's gpass must be a positive number of dB";
    }
    if (!(m.gstop_db > m.gpass_db && std::isfinite(m.gstop_db))) {
        return "the mask's gstop must be above its gpass";
    }
    return "";
}

MaskBands mask_bands(const Mask &m) {
    if (m.pass.size() == 1) {
        const bool low = m.pass[0] < m.stop[0];
        return low ? MaskBands{{{0, m.pass[0]}}, {{m.stop[0], 1}}}
                   : MaskBands{{{m.pass[0], 1}}, {{0, m.stop[0]}}};
    }
    if (m.stop[0] < m.pass[0]) { // band-pass
        return MaskBands{{{m.pass[0], m.pass[1]}}, {{0, m.stop[0]}, {m.stop[1], 1}}};
    }
    return MaskBands{{{0, m.pass[0]}, {m.pass[1], 1}}, {{m.stop[0], m.stop[1]}}};
}

std::optional<Mask> parse_mask(const std::string &text, double fs, std::string *problem) {
    Mask m;
    bool seen[4] = {false, false, false, false};
    const char *names[4] = {"pass", "stop", "gpass", "gstop"};
    std::stringstream in(text);
    std::string field;
    while (std::getline(in, field, ':')) {
        const size_t eq = field.find('=');
        const std::string name = field.substr(0, eq);
        int which = -1;
        for (int i = 0; i < 4; ++i) {
            which = name == names[i] ? i : which;
        }
        std::vector<double> values;
        // The test which < 0 must stay ahead of seen[which], as an unknown name leaves which at
        // -1. A repeated field is refused, not overwritten.
        if (eq == std::string::npos || which < 0 || seen[which] ||
            !parse_numbers(field.substr(eq + 1), &values) || (which >= 2 && values.size() != 1)) {
            *problem = "--mask: cannot read '" + field +
                       "' (expected pass=WP[,WP2]:stop=WS[,WS2]:gpass=DB:gstop=DB)";
            return std::nullopt;
        }
        seen[which] = true;
        std::vector<double> *edges[2] = {&m.pass, &m.stop};
        if (which < 2) {
            *edges[which] = values;
        } else {
            (which == 2 ? m.gpass_db : m.gstop_db) = values[0];
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (!seen[i]) {
            *problem = std::string("--mask: ") + names[i] + "= is missing";
            return std::nullopt;
        }
    }
    if (fs > 0) {
        // Must run before mask_problem, whose range is (0, 1): with fs = 48000, an edge at 12000
        // Hz becomes 12000 / 24000 = 0.5.
        for (auto *edges : {&m.pass, &m.stop}) {
            for (double &f : *edges) {
                f /= fs / 2;
            }
        }
    }
    *problem = mask_problem(m);
    if (!problem->empty()) {
        *problem = "--mask: " + *problem;
        return std::nullopt;
    }
    return m;
}

} // namespace respscope::measure
