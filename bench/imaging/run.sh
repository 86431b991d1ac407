#!/usr/bin/env bash
# The LUT benchmark: modality + VOI of a 2048 x 2048 16-bit frame by the image-processing module
# beside pydicom's apply_modality_lut + apply_voi_lut (numpy) on the same frame, in one run.
# Usage: bash bench/imaging/run.sh [REPEAT]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
cmake -S . -B build/release -G Ninja -DVTDIC_BUILD_BENCH=ON >/dev/null
cmake --build build/release -j 4 --target bench_imaging REDIR14E
ours=$(build/release/out/bench_imaging --benchmark_format=json --benchmark_repetitions="${1:-10}" \
         --benchmark_report_aggregates_only=true 2>/dev/null |
       /usr/bin/python3 -c '
import json, sys
runs = json.load(sys.stdin)["benchmarks"]
for run in runs:
    if run["aggregate_name"] == "median":
        print(run["run_name"], run["real_time"])')
theirs=$(/usr/bin/python3 bench/imaging/pydicom_lut.py "${1:-10}")
echo "pydicom apply_modality_lut + apply_voi_lut: ${theirs} ms"
while read -r name ms; do
  ratio=$(/usr/bin/python3 -c "print(f'{$ms / $theirs:.3f}')")
  echo "${name}: ${ms} ms (${ratio} of pydicom's time)"
done <<< "$ours"
