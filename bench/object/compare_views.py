#!/usr/bin/env python3
"""Same-run ratio table of whole respscope messages against scipy computing the same six
views (freqz, unwrap, phase delay, group_delay, lfilter twice).

Filters: the 20th-order test filter ("buttertest_double"), the biquad ("list"), an 8th-order
Butterworth band-pass and FIR filters of 101 and 1023 taps (denominator [1]) through
"dictionary", each at 512, 4096 and 32767 points with all six outlets connected. The peer
(bench/peers/views_scipy.py, run with /usr/bin/python3) writes the filters' coefficients, so
both sides time the same ones. The runs alternate for --rounds rounds (peer, object, and the
object again on each --also-isa set); every figure is the median over the rounds of each run's
median. Also printed: the load average before and after, and with --sincos the nanoseconds
per sine/cosine pair of the FIR sums against the plain vector sine/cosine loop.

Usage: compare_views.py [--bench PATH] [--rounds N] [--isa SET] [--also-isa SET ...]
                        [--sincos PATH] [--json OUT]
  --bench     object_bench executable (default: build/bench/object/object_bench)
  --isa       run the object on at most this instruction set (RESPSCOPE_ISA)
  --also-isa  also time the object on these sets, in the same rounds (e.g. avx2)
  --sincos    sincos_bench executable (ns per pair)
When scipy is missing (Debian package python3-scipy) the peer columns are skipped with a
message and the object's figures are still printed.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PEER = os.path.join(ROOT, "bench", "peers", "views_scipy.py")
PEER_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
# filter -> (object benchmark, target ratio scipy / object)
FILTERS = {
    "testfilter": ("BM_buttertest_double", 6.0),
    "biquad": ("BM_list_biquad", 6.0),
    "butter8_bandpass": ("BM_filter_butter8_bandpass", 6.0),
    "fir101": ("BM_filter_fir101", 3.5),
    "fir1023": ("BM_filter_fir1023", 3.5),
}
SIZES = (512, 4096, 32767)
BENCH_FILTER = "^(BM_buttertest_double|BM_list_biquad|BM_filter_(butter8_bandpass|fir101|fir1023))/"


def run_object(bench, filters_json, isa):
    env = dict(os.environ, RESPSCOPE_BENCH_FILTERS=filters_json)
    if isa:
        env["RESPSCOPE_ISA"] = isa
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_filter=" + BENCH_FILTER],
                         check=True, capture_output=True, text=True, env=env).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name, arg = b["run_name"].split("/")[:2]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        times.setdefault((name, int(arg)), []).append(b["real_time"] * scale)
    return {k: statistics.median(v) for k, v in times.items()}


def run_peer():
    proc = subprocess.run([PEER_PYTHON, PEER, "--json"], capture_output=True, text=True)
    if proc.returncode == 3:
        return None, None, proc.stderr.strip()
    if proc.returncode != 0:
        return None, None, "views_scipy.py failed: " + proc.stderr.strip()
    data = json.loads(proc.stdout)
    return {(c["filter"], c["numpoints"]): c["ms"] for c in data["cases"]}, data["scipy"], None


def ns_per_pair(sincos):
    out = subprocess.run([sincos, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    rows = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            rows[b["run_name"]] = 1e9 / b["items_per_second"]
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bench", default=os.path.join(ROOT, "build", "bench", "object",
                                                    "object_bench"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--isa")
    ap.add_argument("--also-isa", nargs="*", default=[])
    ap.add_argument("--sincos")
    ap.add_argument("--json")
    args = ap.parse_args()
    if not os.path.exists(args.bench):
        print(f"compare_views: no benchmark at {args.bench} (build target object_bench)",
              file=sys.stderr)
        return 2

    load_before = os.getloadavg()
    with tempfile.TemporaryDirectory() as tmp:
        filters_json = os.path.join(tmp, "filters.json")
        proc = subprocess.run([PEER_PYTHON, PEER, "--filters-json", filters_json],
                              capture_output=True, text=True)
        if proc.returncode != 0:
            print(f"compare_views: the filters need scipy: {proc.stderr.strip()}",
                  file=sys.stderr)
            return 2
        runs = {"object": {}, "scipy": {}}
        runs.update({isa: {} for isa in args.also_isa})
        scipy_version, peer_note = None, None
        for _ in range(args.rounds):
            p, scipy_version, note = run_peer()
            if p is None:
                peer_note = note
            else:
                for k, v in p.items():
                    runs["scipy"].setdefault(k, []).append(v)
            for k, v in run_object(args.bench, filters_json, args.isa).items():
                runs["object"].setdefault(k, []).append(v)
            for isa in args.also_isa:
                for k, v in run_object(args.bench, filters_json, isa).items():
                    runs[isa].setdefault(k, []).append(v)
    load_after = os.getloadavg()
    med = {run: {k: statistics.median(v) for k, v in cases.items()} for run, cases in runs.items()}

    if peer_note:
        print(f"peer skipped: {peer_note}")
    print(f"load average before {load_before[0]:.2f}, after {load_after[0]:.2f}; "
          f"{args.rounds} rounds; scipy {scipy_version}; object on "
          f"{args.isa or 'the widest set'}")
    extra = "".join(f" {isa + ' ms':>11s} {'vs':>5s}" for isa in args.also_isa)
    print(f"{'filter':17s} {'points':>6s} {'object ms':>10s} {'scipy ms':>10s} {'ratio':>7s}"
          f" {'target':>6s}{extra}")
    rows, misses = [], 0
    for name, (bench_name, target) in FILTERS.items():
        for n in SIZES:
            o = med["object"].get((bench_name, n))
            if o is None:
                continue
            s = med["scipy"].get((name, n))
            ratio = s / o if s else None
            row = {"filter": name, "numpoints": n, "object_ms": o, "scipy_ms": s,
                   "ratio": ratio, "target": target}
            line = (f"{name:17s} {n:6d} {o:10.4f} " + (f"{s:10.4f} " if s else "       n/a ") +
                    (f"{ratio:7.2f}" if ratio else "    n/a") + f" {target:6.1f}")
            for isa in args.also_isa:
                other = med[isa].get((bench_name, n))
                row[isa + "_ms"] = other
                line += f" {other:11.4f} {other / o:5.2f}" if other else "         n/a"
            if ratio is not None and ratio < target:
                misses += 1
                line += "  below target"
            rows.append(row)
            print(line)
    print(f"{misses} cases below their target")
    pairs = ns_per_pair(args.sincos) if args.sincos else {}
    if pairs:
        print("\nnanoseconds per sine/cosine pair (median of 5):")
        for name, ns in pairs.items():
            print(f"  {name:28s} {ns:6.3f}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"load_average": [load_before[0], load_after[0]], "scipy": scipy_version,
                       "cases": rows, "ns_per_pair": pairs}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
