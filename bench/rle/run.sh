#!/usr/bin/env bash
# Builds bench_rle and runs the side-by-side RLE benchmark: our codec in-process beside pydicom's
# decoding and encoding and the whole-program times of dcmdrle, dcmcrle and gdcmconv.
# Usage: bash bench/rle/run.sh [work folder]  (default build/bench/rle-work)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
dir=build/bench
cmake -S . -B "$dir" -G Ninja -DVTDIC_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j 4 --target bench_rle
exec /usr/bin/python3 bench/rle/run_bench.py "$dir/out/bench_rle" "${1:-$dir/rle-work}"
