#!/usr/bin/python3
# Generates measure_reference.h, the reference figures of the measure checks: designs of every
# IIR family and band and two FIR filters, each with its figures computed here by scipy on
# dense grids with refinement (brentq for the -3 dB edges, bounded minimisation at extremes,
# group_delay for the delays, the unwrapped phase for the passband's mean delay, sosfilt or
# lfilter over 2^20 samples for the step). Run with /usr/bin/python3:
#   /usr/bin/python3 tests/measure/measure_reference.py > tests/measure/measure_reference.h
#   clang-format-14 -i tests/measure/measure_reference.h
import numpy as np
import scipy
from scipy import signal
from scipy.optimize import brentq, minimize_scalar

DENSE = 1 << 18
STEP = 1 << 20
TAIL = 1 << 17

# name, design (sos or FIR taps), mask (pass, stop, gpass, gstop) or None.
DESIGNS = [
    ("butter4_lp0p2", lambda: signal.butter(4, 0.2, output="sos"), ([0.15], [0.4], 1.0, 20.0)),
    ("butter8_lp0p02", lambda: signal.butter(8, 0.02, output="sos"), ([0.015], [0.03], 1.0, 20.0)),
    ("butter6_hp0p6", lambda: signal.butter(6, 0.6, "highpass", output="sos"), None),
    ("butter5_bp", lambda: signal.butter(5, [0.2, 0.4], "bandpass", output="sos"),
     ([0.22, 0.38], [0.1, 0.5], 3.0, 40.0)),
    ("butter4_bs", lambda: signal.butter(4, [0.3, 0.5], "bandstop", output="sos"), None),
    ("cheby1_5_lp", lambda: signal.cheby1(5, 1, 0.3, output="sos"), ([0.3], [0.4], 1.0, 30.0)),
    ("cheby1_4_bp", lambda: signal.cheby1(4, 0.5, [0.2, 0.5], "bandpass", output="sos"), None),
    ("cheby1_6_hp", lambda: signal.cheby1(6, 2, 0.7, "highpass", output="sos"), None),
    ("cheby2_6_lp", lambda: signal.cheby2(6, 60, 0.3, output="sos"), ([0.1], [0.3], 1.0, 60.0)),
    ("cheby2_4_bs", lambda: signal.cheby2(4, 40, [0.3, 0.6], "bandstop", output="sos"), None),
    ("ellip6_lp", lambda: signal.ellip(6, 0.5, 60, 0.25, output="sos"), ([0.25], [0.3], 0.5, 60.0)),
    ("ellip4_bp", lambda: signal.ellip(4, 1, 50, [0.2, 0.4], "bandpass", output="sos"), None),
    ("ellip5_hp", lambda: signal.ellip(5, 0.1, 70, 0.5, "highpass", output="sos"), None),
    ("bessel6_lp", lambda: signal.bessel(6, 0.2, output="sos"), None),
    ("bessel4_hp", lambda: signal.bessel(4, 0.5, "highpass", output="sos"), None),
    ("fir63_lp", lambda: signal.firwin(63, 0.3), ([0.2], [0.4], 0.1, 40.0)),
    ("fir51_bp", lambda: signal.firwin(51, [0.2, 0.5], pass_zero=False), None),
]


def response(design, w):
    w = np.atleast_1d(w)
    if design.ndim == 1:
        return signal.freqz(design, 1, worN=w)[1]
    return signal.sosfreqz(design, worN=w)[1]


def magnitude(design, w):
    return float(np.abs(response(design, w))[0])


def delay(design, w):
    w = np.atleast_1d(w)
    if design.ndim == 1:
        return float(signal.group_delay((design, [1.0]), w=w)[1][0])
    return float(sum(signal.group_delay((s[:3], s[3:]), w=w)[1][0] for s in design))


def refine(f, grid, values, i, sign):
    lo, hi = grid[max(i - 1, 0)], grid[min(i + 1, len(grid) - 1)]
    r = minimize_scalar(lambda x: -sign * f(x), bounds=(lo, hi), method="bounded",
                        options={"xatol": 1e-14})
    return max(sign * values[i], sign * f(r.x)) * sign


def extreme(f, lo, hi, sign):
    grid = np.linspace(lo, hi, 1 << 14)
    values = np.array([f(x) for x in grid]) if f is not None else None
    i = int(np.argmax(sign * values))
    return refine(f, grid, values, i, sign)


def frequency_figures(design):
    grid = np.linspace(0, np.pi, DENSE + 1)
    mag = np.abs(response(design, grid))
    i = int(np.argmax(mag))
    lo, hi = grid[max(i - 1, 0)], grid[min(i + 1, DENSE)]
    r = minimize_scalar(lambda x: -magnitude(design, x), bounds=(lo, hi), method="bounded",
                        options={"xatol": 1e-14})
    peak_w, peak = (r.x, -r.fun) if -r.fun > mag[i] else (grid[i], mag[i])
    level = peak / np.sqrt(2)
    above = mag >= level
    edges, bands = [], []
    start = 0.0 if above[0] else None
    for k in np.nonzero(above[1:] != above[:-1])[0]:
        e = brentq(lambda x: magnitude(design, x) - level, grid[k], grid[k + 1], xtol=1e-15)
        edges.append(e)
        if above[k]:
            bands.append((start, e))
        else:
            start = e
    if above[-1]:
        bands.append((start, np.pi))
    fig = {"dc": 20 * np.log10(mag[0]), "nyquist": 20 * np.log10(mag[-1]),
           "peak": 20 * np.log10(peak), "peak_w": peak_w / np.pi,
           "edges": [e / np.pi for e in edges]}
    fig["gd_dc"] = delay(design, 0.0) if mag[0] >= 1e-9 * peak else None
    fig["gd"] = passband_delay(design, bands)
    return fig, peak


def passband_delay(design, bands):
    lows, highs, drop, width = [], [], 0.0, 0.0
    for lo, hi in bands:
        f = lambda x: delay(design, x)
        lows.append(extreme(f, lo, hi, -1))
        highs.append(extreme(f, lo, hi, 1))
        w = np.linspace(lo, hi, 1 << 16)
        phase = np.unwrap(np.angle(response(design, w)))
        drop += phase[0] - phase[-1]
        width += hi - lo
    return (min(lows), max(highs), drop / width)


def step_figures(design, peak, stable):
    x = np.ones(STEP)
    y = signal.lfilter(design, [1.0], x) if design.ndim == 1 else signal.sosfilt(design, x)
    final = float(np.real(response(design, 0.0)[0]))
    if not stable or abs(final) < 1e-9 * peak:
        return None
    sign = -1.0 if final < 0 else 1.0
    y, target = y * sign, final * sign
    outside = np.nonzero(~(np.abs(y - target) <= 0.02 * target))[0]
    settling = int(outside[-1]) + 1 if len(outside) else 0
    if settling > STEP - TAIL:
        return None
    overshoot = max(0.0, (y.max() - target) / target * 100)
    rise = int(np.argmax(y >= 0.9 * target)) - int(np.argmax(y >= 0.1 * target))
    return (final, overshoot, rise, settling)


def mask_figures(design, mask):
    passes, stops, gpass, gstop = mask
    p = [x * np.pi for x in passes]
    s = [x * np.pi for x in stops]
    if len(p) == 1:
        low = p[0] < s[0]
        pass_bands = [(0, p[0])] if low else [(p[0], np.pi)]
        stop_bands = [(s[0], np.pi)] if low else [(0, s[0])]
    elif s[0] < p[0]:
        pass_bands, stop_bands = [(p[0], p[1])], [(0, s[0]), (s[1], np.pi)]
    else:
        pass_bands, stop_bands = [(0, p[0]), (p[1], np.pi)], [(s[0], s[1])]
    f = lambda x: magnitude(design, x)
    least = min(extreme(f, lo, hi, -1) for lo, hi in pass_bands)
    most = max(extreme(f, lo, hi, 1) for lo, hi in stop_bands)
    loss, att = -20 * np.log10(least), -20 * np.log10(most)
    return (loss, att, loss <= gpass + 1e-6 and att >= gstop - 1e-6)


def roots_of(design):
    if design.ndim == 1:
        return np.roots(design), np.array([])
    z, p, k = signal.sos2zpk(design)
    return z, p


def number(v):
    v = float(v)
    return ("-" if v < 0 else "") + "kInf" if np.isinf(v) else repr(v)


def numbers(values):
    return "{" + ", ".join(repr(float(v)) for v in values) + "}" if len(values) else "{0.0}"


def optional(v):
    return "{}" if v is None else repr(float(v))


def main():
    print("// Reference figures of the measure checks, generated by measure_reference.py with")
    print(f"// scipy {scipy.__version__} and numpy {np.__version__}.")
    print("#pragma once\n\n#include <limits>\n#include <optional>\n#include <vector>\n\nnamespace measure_reference {")
    print("\ninline constexpr double kInf = std::numeric_limits<double>::infinity();")
    print("""
struct Case {
    const char *name;
    bool fir; // coefficients (taps, denominator 1) rather than sections
    std::vector<double> values; // sections (5 per section) or taps
    std::vector<double> zeros, poles; // interleaved re, im
    double dc_db, nyquist_db, peak_db, peak_frequency;
    std::vector<double> edges;
    std::optional<double> group_delay_dc;
    double delay_min, delay_max, delay_mean;
    double max_pole_radius;
    bool has_step;
    double step_final, overshoot_percent;
    long rise_time, settling_time;
    bool has_mask;
    std::vector<double> mask_pass, mask_stop;
    double gpass, gstop, worst_loss_db, min_attenuation_db;
    bool meets;
};
""")
    print("inline const Case kCases[] = {")
    for name, make, mask in DESIGNS:
        d = np.asarray(make())
        values = d if d.ndim == 1 else np.concatenate([np.r_[s[:3], s[4:]] for s in d])
        z, p = roots_of(d)
        inter = lambda r: np.ravel(np.column_stack([np.real(r), np.imag(r)])) if len(r) else []
        fig, peak = frequency_figures(d)
        radius = float(np.max(np.abs(p))) if len(p) else 0.0
        step = step_figures(d, peak, radius < 1)
        m = mask_figures(d, mask) if mask else None
        gd = fig["gd"]
        print(f'    {{"{name}", {str(d.ndim == 1).lower()}, {numbers(values)},')
        print(f"     {numbers(inter(z))}, {numbers(inter(p)) if len(p) else '{}'},")
        print(f"     {number(fig['dc'])}, {number(fig['nyquist'])}, {fig['peak']!r}, {fig['peak_w']!r},")
        print(f"     {numbers(fig['edges'])}, {optional(fig['gd_dc'])}, {gd[0]!r}, {gd[1]!r},"
              f" {gd[2]!r}, {radius!r},")
        s = step or (0.0, 0.0, 0, 0)
        print(f"     {str(step is not None).lower()}, {s[0]!r}, {s[1]!r}, {s[2]}, {s[3]},")
        if m:
            print(f"     true, {numbers(mask[0])}, {numbers(mask[1])}, {mask[2]!r}, {mask[3]!r},"
                  f" {m[0]!r}, {m[1]!r}, {str(bool(m[2])).lower()}}},")
        else:
            print("     false, {}, {}, 0.0, 0.0, 0.0, 0.0, false},")
    print("};\n\n} // namespace measure_reference")


if __name__ == "__main__":
    main()
