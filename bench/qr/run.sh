#!/usr/bin/env bash
# The query and retrieve benchmark: builds the release configuration, generates 10,000 small
# DICOM files (once) into build/release/bench-inputs/qr, and in one run times indexing them
# (vtdic serve's start on a folder without an index, and again with its index, beside dcmqridx)
# and a study-level C-FIND with a wildcard on the patient's name (findscu against vtdic serve
# and against dcmqrscp holding the same files). Runs in a network namespace of its own, since
# dcmqrscp listens on every address.
# Usage: bash bench/qr/run.sh [REPEAT]  (default 5; the best query of REPEAT counts)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
source scripts/deps.sh
vtdic_install_deps
cmake -S . -B build/release -G Ninja >/dev/null
cmake --build build/release -j 3 --target vtdic
inputs=build/release/bench-inputs/qr
[ -f "$inputs/files/done" ] || /usr/bin/python3 bench/qr/make_files.py "$inputs/files" 10000
exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh \
  /usr/bin/python3 bench/qr/time_qr.py build/release/out "$inputs" "${1:-5}"
