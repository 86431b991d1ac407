#!/usr/bin/env bash
# Associations per second with one C-ECHO each, a fresh process per association: `vtdic echo`
# beside dcmtk's echoscu, both against storescp and against `vtdic serve`, in one run (dcmtk
# with TCP_NODELAY=1, its own switch, so Nagle's delay does not count). Runs in a network
# namespace of its own when it may (root), else on 127.0.0.1 ports 21170 and 21171.
# Usage: bash bench/net/echo_associations.sh [ASSOCIATIONS]  (default 200)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
if [ "$(id -u)" = 0 ] && [ -z "${VTDIC_OWN_NETWORK:-}" ] && unshare -n true 2>/dev/null; then
  exec env VTDIC_OWN_NETWORK=1 unshare -n sh -c 'ip link set lo up && exec bash "$0" "$@"' \
    "${BASH_SOURCE[0]}" "$@"
fi
count=${1:-200}
vtdic=build/release/out/vtdic
[ -x "$vtdic" ] || { echo "build the release configuration first" >&2; exit 2; }
work=$(mktemp -d /tmp/nserv-echo-bench-XXXXXX)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
export TCP_NODELAY=1
storescp --ignore 21170 >"$work/storescp.log" 2>&1 &
pids+=($!)
mkdir "$work/served"
"$vtdic" serve 21171 --out "$work/served" >"$work/serve.log" 2>&1 &
pids+=($!)
sleep 0.5

rate() { # label command...: associations per second over count runs
  local label=$1 start end
  shift
  start=$(date +%s.%N)
  for _ in $(seq "$count"); do "$@" >/dev/null 2>&1 || { echo "$label failed" >&2; exit 1; }; done
  end=$(date +%s.%N)
  awk -v n="$count" -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", n / (b - a) }'
}
for peer in "storescp 21170" "vtdic-serve 21171"; do
  set -- $peer
  ours=$(rate "vtdic echo to $1" "$vtdic" echo 127.0.0.1 "$2")
  theirs=$(rate "echoscu to $1" echoscu 127.0.0.1 "$2")
  awk -v p="$1" -v a="$ours" -v b="$theirs" 'BEGIN {
    printf "to %-12s vtdic echo %8.1f/s  echoscu %8.1f/s  ours/echoscu %.2f\n", p, a, b, a / b }'
done
