#!/usr/bin/env bash
# Builds bench_decode and runs the side-by-side decoding benchmark (see run_bench.py).
# Usage: bash bench/decode/run.sh [work folder] [frames] [runs]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
dir=build/bench
cmake -S . -B "$dir" -G Ninja -DVTDIC_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j 4 --target bench_decode VFCMP14S VFJ2K14S
exec /usr/bin/python3 bench/decode/run_bench.py "$dir/out/bench_decode" "${1:-$dir/decode-work}" \
  "${2:-400}" "${3:-3}"
