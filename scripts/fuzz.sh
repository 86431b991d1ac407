#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each of them for FUZZ_SECONDS (default 60)
# on its seed corpus. Usage: scripts/fuzz.sh [harness-name ...]  (default: all harnesses)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
seconds=${FUZZ_SECONDS:-60}
dir=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DVTDIC_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)"

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for bin in "$dir"/out/fuzz_*; do
    [ -x "$bin" ] && harnesses+=("$(basename "$bin" | sed 's/^fuzz_//')")
  done
fi

# One harness: its seeds, regressions and dictionary, a fixed time, the memory limits.
run_harness() {
  local name=$1
  local bin="$dir/out/fuzz_$name"
  local src
  src=$(dirname "$(grep -l "fuzz_$name" fuzz/*/CMakeLists.txt | head -1)")
  local work="$dir/corpus/$name"
  mkdir -p "$work" "$dir/artifacts/$name"
  local seeds=() dict=()
  [ -d "$src/corpus/$name" ] && seeds+=("$src/corpus/$name")
  [ -d "$src/regressions/$name" ] && seeds+=("$src/regressions/$name")
  [ -f "$src/$name.dict" ] && dict=(-dict="$src/$name.dict")
  "$bin" "$work" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=512 \
    -malloc_limit_mb=512 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$name/" >"$dir/fuzz_$name.log" 2>&1
}

# Harnesses run side by side, half the processors at a time (at least one).
parallel=$(( $(nproc) / 2 ))
[ "$parallel" -ge 1 ] || parallel=1
echo "== fuzz ${#harnesses[@]} harnesses for ${seconds}s each, $parallel at a time"
declare -A pids
for name in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  run_harness "$name" &
  pids[$name]=$!
done

status=0
for name in "${harnesses[@]}"; do
  if wait "${pids[$name]}"; then
    echo "fuzz $name: $(grep -E 'stat::number_of_executed_units' "$dir/fuzz_$name.log" | tail -1)"
  else
    echo "fuzz $name FAILED; see $dir/fuzz_$name.log and $dir/artifacts/$name/"
    tail -40 "$dir/fuzz_$name.log"
    status=1
  fi
done
exit $status
