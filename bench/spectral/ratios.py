#!/usr/bin/env python3
"""Runs spectral_bench once (or reads its JSON output) and prints the speed ratios of our
transforms to their peers, per n: time(ours) / time(peer), so below 1 means we are faster.
With --benchmark_repetitions=R the fastest of the R repetitions of each benchmark is used.

usage: ratios.py BENCH_BINARY [extra benchmark args]   or   ratios.py --json FILE
"""
import json
import subprocess
import sys

# (column label, ours, peer, target ratio ours/peer)
PAIRS = [
    ('fht64/fftw_dht', 'fht64', 'fftw_dht', 1.0),
    ('fft64/fftw_split', 'fft64', 'fftw_split', 1.5),
    ('realfft64/fftw_r2c', 'realfft64', 'fftw_r2c', 2.0),
    ('fft/fftwf_split', 'fft', 'fftwf_split', 2.0),
    ('fht64/kiss_real', 'fht64', 'kiss_real', 0.5),
    ('realfft64/kiss_real', 'realfft64', 'kiss_real', 0.5),
    ('fft64/kiss_complex', 'fft64', 'kiss_complex', 0.5),
    ('fft/kiss_complex', 'fft', 'kiss_complex', 0.5),
]


def load(argv):
    if argv[1] == '--json':
        with open(argv[2]) as f:
            return json.load(f)
    out = subprocess.run([argv[1], '--benchmark_format=json'] + argv[2:], check=True,
                         stdout=subprocess.PIPE).stdout
    return json.loads(out)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    data = load(argv)
    times = {}
    for b in data['benchmarks']:
        if b.get('run_type', 'iteration') != 'iteration':
            continue
        name, n = b['name'].split('/')[:2]
        key = (name, int(n))
        # The fastest repetition: the least disturbed by other load on the machine.
        times[key] = min(times.get(key, b['real_time']), b['real_time'])
    sizes = sorted({n for (_, n) in times})
    pairs = [p for p in PAIRS if any((p[2], n) in times for n in sizes)]
    missing = [p[0] for p in PAIRS if p not in pairs]
    if missing:
        print('skipped (peer not built): ' + ', '.join(missing))
    print('| n | ' + ' | '.join('%s (target <= %g)' % (p[0], p[3]) for p in pairs) + ' |')
    print('|---' * (len(pairs) + 1) + '|')
    misses = 0
    for n in sizes:
        cells = []
        for label, ours, peer, target in pairs:
            if (ours, n) not in times or (peer, n) not in times:
                cells.append('-')
                continue
            r = times[(ours, n)] / times[(peer, n)]
            flag = '' if r <= target else ' !'
            misses += flag != ''
            cells.append('%.2f%s' % (r, flag))
        print('| %d | %s |' % (n, ' | '.join(cells)))
    print('%d cells miss their target (marked !)' % misses)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
