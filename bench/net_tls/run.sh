#!/usr/bin/env bash
# TLS side by side with dcmtk on 127.0.0.1 (see run_bench.py): C-STORE MB/s of one 200 MB file
# and associations per second, ours and storescu +tls -> storescp +tls, in one run.
# Usage: bash bench/net_tls/run.sh [vtdic binary] [work folder] [megabytes] [associations]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
vtdic=${1:-build/release/out/vtdic}
if [ "$#" -lt 1 ]; then
  cmake -S . -B build/release -G Ninja >/dev/null
  cmake --build build/release -j 3 --target vtdic
fi
exec /usr/bin/python3 bench/net_tls/run_bench.py "$vtdic" "${2:-build/bench/net-tls-work}" \
  "${3:-200}" "${4:-50}"
