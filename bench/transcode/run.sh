#!/usr/bin/env bash
# Builds the vtdic tool and the codec modules and runs the side-by-side transcoding benchmark
# (see run_bench.py).
# Usage: bash bench/transcode/run.sh [work folder] [frames] [runs]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
dir=build/release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j 3 --target vtdic VFCMP14S VFJ2K14S
exec /usr/bin/python3 bench/transcode/run_bench.py "$dir/out/vtdic" "${1:-build/bench/transcode-work}" \
  "${2:-400}" "${3:-3}"
