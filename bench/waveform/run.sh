#!/usr/bin/env bash
# Builds bench_waveform and runs the side-by-side waveform benchmark (see run_bench.py).
# Usage: bash bench/waveform/run.sh [work folder] [runs]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
dir=build/bench
cmake -S . -B "$dir" -G Ninja -DVTDIC_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j 3 --target bench_waveform
exec /usr/bin/python3 bench/waveform/run_bench.py "$dir/out/bench_waveform" \
  "${1:-$dir/waveform-work}" "${2:-3}"
