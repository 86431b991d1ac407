#!/usr/bin/env bash
# Builds vtdic and association_load and runs the side-by-side network benchmark (see
# run_bench.py), inside a network namespace of its own when the machine allows one, so that
# nothing but loopback is reachable and no port can clash with another run.
# Usage: bash bench/net/run.sh [work folder] [runs] [associations]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
dir=build/bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVTDIC_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j 3 --target vtdic association_load
work=$(realpath -m "${1:-$dir/net-work}")
mkdir -p "$work"
run=(/usr/bin/python3 bench/net/run_bench.py "$dir/out" "$work" "${2:-5}" "${3:-1000}")
# One descriptor per association on each side.
ulimit -n "$(ulimit -Hn)"
if unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "${run[@]}"
fi
exec "${run[@]}"
