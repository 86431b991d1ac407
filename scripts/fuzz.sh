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

status=0
for name in "${harnesses[@]}"; do
  bin="$dir/out/fuzz_$name"
  src=$(dirname "$(grep -l "fuzz_$name" fuzz/*/CMakeLists.txt | head -1)")
  work="$dir/corpus/$name"
  mkdir -p "$work" "$dir/artifacts/$name"
  seeds=()
  [ -d "$src/corpus/$name" ] && seeds+=("$src/corpus/$name")
  [ -d "$src/regressions/$name" ] && seeds+=("$src/regressions/$name")
  dict=()
  [ -f "$src/$name.dict" ] && dict=(-dict="$src/$name.dict")
  echo "== fuzz $name for ${seconds}s"
  if ! "$bin" "$work" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=512 \
      -malloc_limit_mb=512 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/$name/" >"$dir/fuzz_$name.log" 2>&1; then
    echo "fuzz $name FAILED; see $dir/fuzz_$name.log and $dir/artifacts/$name/"
    tail -40 "$dir/fuzz_$name.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|cov:' "$dir/fuzz_$name.log" | tail -2
  fi
done
exit $status
