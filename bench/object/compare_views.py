#!/usr/bin/env python3
"""Ratio table of whole respscope messages against scipy computing the same six views.

Runs object_bench (Google Benchmark) and bench/peers/views_scipy.py in alternation, keeps
each case's best time over the rounds (both sides see the same machine load), and prints
the scipy/object ratio per filter and size, the linearity of the cost in numpoints
(4096 -> 32767), the cost of "dictionary" with only some outlets connected, and the host
allocations per message.

Usage: compare_views.py [--bench PATH] [--rounds N] [--json OUT]
  --bench   object_bench executable (default: build/bench/object/object_bench)
  --rounds  alternations of the two runs (default 3)
  --json    also write the table as JSON
When scipy is missing (Debian package python3-scipy) the peer columns are skipped with a
message and the object's figures are still printed.
"""
import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PEER = os.path.join(ROOT, "bench", "peers", "views_scipy.py")
PEER_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
TARGET_RATIO = 5.0


def run_object(bench):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=false"],
                         check=True, capture_output=True, text=True).stdout
    cases = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name, arg = b["run_name"].split("/")[:2]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        key = (name, int(arg))
        ms = b["real_time"] * scale
        allocs = b.get("allocs_per_msg")
        if key not in cases or ms < cases[key]["ms"]:
            cases[key] = {"ms": ms, "allocs": allocs}
    return cases


def run_peer():
    proc = subprocess.run([PEER_PYTHON, PEER, "--json"], capture_output=True, text=True)
    if proc.returncode == 3:
        return None, proc.stderr.strip()
    if proc.returncode != 0:
        return None, "views_scipy.py failed: " + proc.stderr.strip()
    return {(c["filter"], c["numpoints"]): c["ms"] for c in json.loads(proc.stdout)}, None


def best(into, new):
    for k, v in new.items():
        if isinstance(v, dict):
            if k not in into or v["ms"] < into[k]["ms"]:
                into[k] = v
        elif k not in into or v < into[k]:
            into[k] = v


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bench", default=os.path.join(ROOT, "build", "bench", "object",
                                                    "object_bench"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--json")
    args = ap.parse_args()
    if not os.path.exists(args.bench):
        print(f"compare_views: no benchmark at {args.bench} (build target object_bench)",
              file=sys.stderr)
        return 2

    obj, peer, peer_note = {}, {}, None
    for _ in range(args.rounds):
        p, note = run_peer()
        if p is None:
            peer, peer_note = None, note
        elif peer is not None:
            best(peer, p)
        best(obj, run_object(args.bench))
    if peer_note:
        print(f"peer skipped: {peer_note}")

    bench_name = {"buttertest_double": "BM_buttertest_double", "list": "BM_list_biquad"}
    rows = []
    print(f"{'message':18s} {'points':>6s} {'object ms':>10s} {'scipy ms':>10s} {'ratio':>7s}"
          f" {'allocs':>6s}")
    for msg in ("buttertest_double", "list"):
        for n in (512, 4096, 32767):
            o = obj.get((bench_name[msg], n))
            if o is None:
                continue
            s = peer.get((msg, n)) if peer else None
            ratio = s / o["ms"] if s else None
            rows.append({"message": msg, "numpoints": n, "object_ms": o["ms"], "scipy_ms": s,
                         "ratio": ratio, "allocs_per_msg": o["allocs"]})
            flag = "" if ratio is None or ratio >= TARGET_RATIO else "  below target"
            print(f"{msg:18s} {n:6d} {o['ms']:10.4f} "
                  f"{(f'{s:10.4f}' if s else '       n/a')} "
                  f"{(f'{ratio:7.2f}' if ratio else '    n/a')} {o['allocs']:6.1f}{flag}")

    print("\nlinearity in numpoints (cost per point, 4096 -> 32767; ideal ratio 1.00):")
    for msg in ("buttertest_double", "list"):
        a, b = obj.get((bench_name[msg], 4096)), obj.get((bench_name[msg], 32767))
        if a and b:
            pa, pb = a["ms"] / 4096 * 1e6, b["ms"] / 32767 * 1e6
            print(f"  {msg:18s} {pa:8.1f} ns/point -> {pb:8.1f} ns/point  ratio {pb / pa:5.2f}")

    print("\n\"dictionary\" with the test filter at 4096 points, by connected outlets:")
    dict_rows = []
    for name, label in (("BM_dictionary_all", "all six"), ("BM_dictionary_freq", "0-3"),
                        ("BM_dictionary_time", "4, 5"), ("BM_dictionary_magnitude", "0"),
                        ("BM_dictionary_step", "5")):
        o = obj.get((name, 4096))
        if o:
            dict_rows.append({"outlets": label, "ms": o["ms"], "allocs_per_msg": o["allocs"]})
            print(f"  outlets {label:8s} {o['ms']:8.4f} ms  allocs {o['allocs']:.1f}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"messages": rows, "dictionary": dict_rows}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
