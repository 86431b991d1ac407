#!/usr/bin/env bash
# The load benchmark: builds the release configuration with the benchmarks, writes the inputs
# (once) into build/release/bench-inputs and times our load against dcmdump and pydicom, the
# walk over every value (vtdic dump) against dcmdump -q and pydicom, our save (vtdic convert)
# against dcmconv, and loads in any element order and reads of many values (linear_cost.py).
# Exits 1 when a goal is missed.
# Usage: bash bench/load/run.sh [REPEAT]  (runs per program and input, default 10)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
source scripts/deps.sh
vtdic_install_deps
cmake -S . -B build/release -G Ninja -DVTDIC_BUILD_BENCH=ON >/dev/null
cmake --build build/release -j 4 --target load_walk value_reads vtdic
/usr/bin/python3 bench/load/make_inputs.py build/release/bench-inputs
/usr/bin/python3 bench/load/linear_inputs.py build/release/bench-inputs
status=0
/usr/bin/python3 bench/load/compare.py build/release/out/load_walk build/release/bench-inputs "${1:-10}" || status=1
/usr/bin/python3 bench/load/linear_cost.py build/release/out build/release/bench-inputs "${1:-10}" || status=1
exit $status
