#!/usr/bin/env bash
# The character set benchmark: builds the release configuration with the benchmarks, writes a
# file of 10,000 Japanese names (once) into build/release/bench-inputs, and times decoding every
# text value to UTF-8, ours (charset_decode) beside pydicom's (pydicom_decode.py), on all of
# pydicom's charset files together and on the names file. Both load their inputs first and time
# only the decoding; the best of REPEAT passes counts.
# Usage: bash bench/charset/run.sh [REPEAT]  (default 20)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
source scripts/deps.sh
vtdic_install_deps
repeat=${1:-20}
cmake -S . -B build/release -G Ninja -DVTDIC_BUILD_BENCH=ON >/dev/null
cmake --build build/release -j 4 --target charset_decode
inputs=build/release/bench-inputs
names=$inputs/names_10000.dcm
mkdir -p "$inputs"
[ -f "$names" ] || build/release/out/charset_decode make "$names" 10000
charsets=(/usr/lib/python3/dist-packages/pydicom/data/charset_files/*.dcm)

seconds() { sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'; }
values() { sed -n 's/.*values=\([0-9]*\).*/\1/p'; }
compare() {
  local label=$1
  shift
  local ours theirs
  ours=$(build/release/out/charset_decode time "$repeat" "$@")
  theirs=$(/usr/bin/python3 bench/charset/pydicom_decode.py "$repeat" "$@")
  awk -v label="$label" -v n="$(values <<<"$ours")" -v pn="$(values <<<"$theirs")" \
      -v a="$(seconds <<<"$ours")" -v b="$(seconds <<<"$theirs")" 'BEGIN {
    printf "%-22s %7d values  ours %9.3f ms  pydicom (%d values) %9.3f ms  ours/pydicom %.3f\n",
           label, n, a * 1000, pn, b * 1000, a / b }'
}
compare "charset files (17)" "${charsets[@]}"
compare "10,000 names" "$names"
