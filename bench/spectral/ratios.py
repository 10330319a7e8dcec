#!/usr/bin/env python3
"""Runs spectral_bench once (or reads its JSON output) and prints, per n, the speed ratio
time(ours) / time(peer) of each pair: below 1 means ours is faster. The ratios come from the
benchmarks "ratio:<ours>:<peer>/<n>", which alternate bursts of both contenders in one run
(FFTW planned with FFTW_MEASURE); with --benchmark_repetitions=R the median of the R ratios
is shown. The load average before and after the run is printed; RESPSCOPE_ISA lowers the
instruction set of our kernels (the bench reports the set on stderr).

usage: ratios.py BENCH_BINARY [extra benchmark args]   or   ratios.py --json FILE
"""
import json
import os
import statistics
import subprocess
import sys

# (ours, peer, target: the ratio must not exceed it; a dict gives targets by n, with the
# entry None for every other n)
PAIRS = [
    ('fht64', 'fftw_dht', {64: 1.0, 128: 1.0, None: 0.6}),
    ('fft64', 'fftw_split', {64: 1.2, 128: 1.2, None: 0.9}),
    ('realfft64', 'fftw_r2c', {64: 1.5, 128: 1.5, None: 1.2}),
    ('fft', 'fftwf_split', 2.0),
    ('fht64', 'kiss_real', 0.5),
    ('realfft64', 'kiss_real', 0.5),
    ('fft64', 'kiss_complex', 0.5),
    ('fft', 'kiss_complex', 0.5),
]


def target_at(target, n):
    return target.get(n, target[None]) if isinstance(target, dict) else target


def describe(target):
    if not isinstance(target, dict):
        return '%g' % target
    small = ', '.join('%g at %d' % (v, n) for n, v in target.items() if n is not None)
    return '%g; %s' % (target[None], small)


def load(argv):
    if argv[1] == '--json':
        with open(argv[2]) as f:
            return json.load(f)
    out = subprocess.run([argv[1], '--benchmark_format=json', '--benchmark_filter=^ratio:'] + argv[2:],
                         check=True, stdout=subprocess.PIPE).stdout
    return json.loads(out)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    load_before = os.getloadavg()[0]
    data = load(argv)
    print('load average before %.2f, after %.2f' % (load_before, os.getloadavg()[0]))
    ratios = {}
    for b in data['benchmarks']:
        if b.get('run_type', 'iteration') != 'iteration' or not b['name'].startswith('ratio:'):
            continue
        pair, n = b['name'][len('ratio:'):].split('/')[:2]
        ours, peer = pair.split(':')
        ratios.setdefault((ours, peer, int(n)), []).append(b['ratio'])
    sizes = sorted({n for (_, _, n) in ratios})
    pairs = [p for p in PAIRS if any((p[0], p[1], n) in ratios for n in sizes)]
    skipped = ['%s/%s' % p[:2] for p in PAIRS if p not in pairs]
    if skipped:
        print('skipped (peer not built): ' + ', '.join(skipped))
    print('| n | ' + ' | '.join('%s/%s (<= %s)' % (p[0], p[1], describe(p[2])) for p in pairs) + ' |')
    print('|---' * (len(pairs) + 1) + '|')
    misses = 0
    for n in sizes:
        cells = []
        for ours, peer, target in pairs:
            values = ratios.get((ours, peer, n))
            if not values:
                cells.append('-')
                continue
            r = statistics.median(values)
            flag = '' if r <= target_at(target, n) else ' !'
            misses += flag != ''
            cells.append('%.2f%s' % (r, flag))
        print('| %d | %s |' % (n, ' | '.join(cells)))
    print('%d cells miss their target (marked !)' % misses)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
