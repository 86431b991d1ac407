#!/usr/bin/env bash
# Builds the benchmark driver and runs the side-by-side JPEG 2000 benchmark against gdcmconv.
# Usage: bash bench/j2k/run_bench.sh [work folder]  (default build/bench/j2k-work)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
dir=build/bench
cmake -S . -B "$dir" -G Ninja -DVTDIC_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j 4 --target bench_j2k_codec
exec /usr/bin/python3 bench/j2k/run_bench.py "$dir/out/bench_j2k_codec" "${1:-$dir/j2k-work}"
