#!/usr/bin/python3
# Generates audio_reference.h, the reference sections of the audio filter checks: the
# equaliser biquads written out from their defining formulas here (bilinear transform with
# prewarping, unnormalised, then divided by a0), and scipy's iirnotch, iirpeak and iircomb.
# Run with /usr/bin/python3 (scipy):
#   /usr/bin/python3 tests/design/audio_reference.py > tests/design/audio_reference.h
#   clang-format-14 -i tests/design/audio_reference.h
import math

import numpy
import scipy
from scipy.signal import iircomb, iirnotch, iirpeak

RATES = [44100.0, 48000.0, 96000.0]
QS = [0.1, 0.7071067811865476, 3.0, 100.0]
GAINS = [-24.0, -3.0, 6.0, 24.0]
OCTAVES = [0.1, 1.0, 3.0]
SLOPES = [0.25, 1.0]
TYPES = ["lowpass", "highpass", "bandpass", "bandpass-peak", "notch", "allpass", "peaking",
         "lowshelf", "highshelf"]
GAIN_TYPES = {"peaking", "lowshelf", "highshelf"}
OCTAVE_TYPES = {"bandpass", "bandpass-peak", "notch", "peaking"}
SLOPE_TYPES = {"lowshelf", "highshelf"}


def frequencies(fs):
    return [20.0, 1000.0, 5000.0, 0.45 * fs]


def alpha(kind, value, w0, amp):
    s = math.sin(w0)
    if kind == "q":
        return s / (2 * value)
    if kind == "octaves":
        return s * math.sinh(math.log(2) / 2 * value * w0 / s)
    return s / 2 * math.sqrt((amp + 1 / amp) * (1 / value - 1) + 2)


def biquad(kind_of_type, f0, fs, width_kind, width, gain_db):
    w0 = 2 * math.pi * f0 / fs
    c = math.cos(w0)
    amp = 10 ** (gain_db / 40) if kind_of_type in GAIN_TYPES else 1.0
    al = alpha(width_kind, width, w0, amp)
    sq = 2 * math.sqrt(amp) * al
    t = kind_of_type
    if t == "lowpass":
        b, a = [(1 - c) / 2, 1 - c, (1 - c) / 2], [1 + al, -2 * c, 1 - al]
    elif t == "highpass":
        b, a = [(1 + c) / 2, -(1 + c), (1 + c) / 2], [1 + al, -2 * c, 1 - al]
    elif t == "bandpass":
        b, a = [al, 0, -al], [1 + al, -2 * c, 1 - al]
    elif t == "bandpass-peak":
        b, a = [math.sin(w0) / 2, 0, -math.sin(w0) / 2], [1 + al, -2 * c, 1 - al]
    elif t == "notch":
        b, a = [1, -2 * c, 1], [1 + al, -2 * c, 1 - al]
    elif t == "allpass":
        b, a = [1 - al, -2 * c, 1 + al], [1 + al, -2 * c, 1 - al]
    elif t == "peaking":
        b, a = [1 + al * amp, -2 * c, 1 - al * amp], [1 + al / amp, -2 * c, 1 - al / amp]
    elif t == "lowshelf":
        b = [amp * ((amp + 1) - (amp - 1) * c + sq), 2 * amp * ((amp - 1) - (amp + 1) * c),
             amp * ((amp + 1) - (amp - 1) * c - sq)]
        a = [(amp + 1) + (amp - 1) * c + sq, -2 * ((amp - 1) + (amp + 1) * c),
             (amp + 1) + (amp - 1) * c - sq]
    else:
        b = [amp * ((amp + 1) + (amp - 1) * c + sq), -2 * amp * ((amp - 1) + (amp + 1) * c),
             amp * ((amp + 1) + (amp - 1) * c - sq)]
        a = [(amp + 1) - (amp - 1) * c + sq, 2 * ((amp - 1) - (amp + 1) * c),
             (amp + 1) - (amp - 1) * c - sq]
    return [v / a[0] for v in b] + [a[1] / a[0], a[2] / a[0]]


def biquad_cases():
    cases = []
    for t in TYPES:
        widths = [("q", q) for q in QS]
        if t in OCTAVE_TYPES:
            widths += [("octaves", o) for o in OCTAVES]
        if t in SLOPE_TYPES:
            widths += [("slope", s) for s in SLOPES]
        gains = GAINS if t in GAIN_TYPES else [0.0]
        for fs in RATES:
            for f0 in frequencies(fs):
                for kind, width in widths:
                    if kind == "octaves" and f0 > 0.3 * fs:
                        continue  # the band's upper edge would pass Nyquist
                    for gain in gains:
                        cases.append((t, fs, f0, kind, width, gain,
                                      biquad(t, f0, fs, kind, width, gain)))
    return cases


def second_order_cases():
    cases = []
    for fs in RATES:
        for f0 in frequencies(fs):
            for q in QS:
                for name, design in (("notch", iirnotch), ("peak", iirpeak)):
                    b, a = design(f0, q, fs=fs)
                    cases.append((name, fs, f0, q, list(b) + list(a[1:])))
    return cases


COMBS = [(1000.0, 48000.0), (4800.0, 48000.0), (441.0, 44100.0), (12000.0, 96000.0),
         (20.0, 48000.0), (0.1, 2.0)]


def comb_cases():
    cases = []
    for f0, fs in COMBS:
        for q in [0.5, 30.0]:
            for kind in ["notch", "peak"]:
                for pass_zero in [False, True]:
                    b, a = iircomb(f0, q, ftype=kind, fs=fs, pass_zero=pass_zero)
                    n = len(b) - 1
                    assert all(v == 0 for v in b[1:n]) and all(v == 0 for v in a[1:n])
                    cases.append((kind, fs, f0, q, pass_zero, n, [b[0], b[n], a[n]]))
    return cases


def refused_combs():
    refused = []
    for f0, fs in [(1001.0, 48000.0), (7000.0, 48000.0), (0.3, 2.0)]:
        try:
            iircomb(f0, 30.0, fs=fs)
        except ValueError:
            refused.append((f0, fs))
    assert len(refused) == 3
    return refused


def numbers(values):
    return ", ".join(repr(float(v)) for v in values)


def main():
    print("// Reference sections of the audio filter checks, generated by audio_reference.py")
    print(f"// with scipy {scipy.__version__} and numpy {numpy.__version__}: the equaliser "
          "formulas written out there, and scipy.signal iirnotch, iirpeak, iircomb.")
    print("#pragma once\n\nnamespace audio_reference {\n")
    print("struct Biquad { const char *type; double fs, f0; const char *width; double value;"
          " double gain_db; double b0, b1, b2, a1, a2; };")
    print("struct SecondOrder { const char *type; double fs, f0, q;"
          " double b0, b1, b2, a1, a2; };")
    print("struct Comb { const char *type; double fs, f0, q; bool pass_zero; int n;"
          " double b0, bn, an; };")
    print("struct RefusedComb { double f0, fs; };\n")
    print("inline const Biquad kBiquads[] = {")
    for t, fs, f0, kind, width, gain, s in biquad_cases():
        print(f'    {{"{t}", {fs!r}, {f0!r}, "{kind}", {width!r}, {gain!r}, {numbers(s)}}},')
    print("};\n\ninline const SecondOrder kSecondOrders[] = {")
    for t, fs, f0, q, s in second_order_cases():
        print(f'    {{"{t}", {fs!r}, {f0!r}, {q!r}, {numbers(s)}}},')
    print("};\n\ninline const Comb kCombs[] = {")
    for t, fs, f0, q, pz, n, s in comb_cases():
        print(f'    {{"{t}", {fs!r}, {f0!r}, {q!r}, {str(pz).lower()}, {n}, {numbers(s)}}},')
    print("};\n\ninline const RefusedComb kRefusedCombs[] = {")
    for f0, fs in refused_combs():
        print(f"    {{{f0!r}, {fs!r}}},")
    print("};\n\n} // namespace audio_reference")


if __name__ == "__main__":
    main()
