#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, when missing.
# Usage: scripts/deps.sh [build|test|bench|all]   (default: build)
set -euo pipefail
what=${1:-build}
# build: the libraries, the tools (CLI11, Boost headers, JSON, cpp-httplib found through
# pkg-config) and the benchmark library (the benchmarks are part of a default build); test:
# sanitizer and fuzzer runtimes, valgrind, Chromium and python3 for the plot tests,
# clang-format for scripts/format; bench: the peers (FFTW, KISS FFT, scipy with numpy) and
# mpmath for the scripts that compute reference tables (prototype_reference.py, fht_tables.py).
pkgs=(cmake make g++ pkg-config libeigen3-dev nlohmann-json3-dev libcli11-dev libboost-dev libcpp-httplib-dev libgtest-dev libbenchmark-dev)
test_pkgs=(clang libclang-rt-14-dev clang-format-14 valgrind chromium python3)
bench_pkgs=(libfftw3-dev libkissfft-dev python3-scipy python3-numpy python3-mpmath)
case "$what" in
  build) ;;
  test) pkgs+=("${test_pkgs[@]}") ;;
  bench) pkgs+=("${bench_pkgs[@]}") ;;
  all) pkgs+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 [build|test|bench|all]" >&2; exit 2 ;;
esac
# The page of vantro --serve and its browser test take their npm packages from the lock file.
command -v npm >/dev/null 2>&1 || pkgs+=(npm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# uPlot for the page, puppeteer-core (no browser of its own) for the test; again when the lock
# file changed since the last install.
web="$(dirname "$0")/../tools/vantro/web"
if [ ! -f "$web/node_modules/.package-lock.json" ] || [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
  echo "installing the page's npm packages (npm ci in tools/vantro/web)" >&2
  (cd "$web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
