#!/usr/bin/env bash
# Builds bench_insert and runs the side-by-side insertion benchmark (see run_bench.py).
# Usage: bash bench/insert/run.sh [work folder] [frames] [runs]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
dir=build/bench
cmake -S . -B "$dir" -G Ninja -DVTDIC_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j 3 --target bench_insert VFCMP14S VFJ2K14S REDIR14E
exec /usr/bin/python3 bench/insert/run_bench.py "$dir/out/bench_insert" "${1:-$dir/insert-work}" \
  "${2:-400}" "${3:-3}"
