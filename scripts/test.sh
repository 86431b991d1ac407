#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds the normal and the
# AddressSanitizer+UndefinedBehaviorSanitizer configurations, runs every test of both.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
source scripts/deps.sh
vtdic_install_deps

jobs=$(nproc)
for config in release asan; do
  dir=build/$config
  extra=()
  [ "$config" = asan ] && extra=(-DVTDIC_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
done

# Every peer the tests compare with must be there: a missing one fails its tests here, whatever
# a developer's shell allows for partial runs. Recorded expectations are compared, never
# rewritten.
unset VTDIC_ALLOW_MISSING_PEERS VTDIC_UPDATE_EXPECTATIONS
# intercept_tls_get_addr=0: the leak checker of g++ 12 misreads the dynamic thread-local block
# that glibc 2.36 gives libjpeg-turbo (loaded with the JPEG module) and crashes at exit; the
# block holds no pointer, so leaving dynamic TLS untracked hides nothing.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for config in release asan; do
  echo "== tests: $config"
  ctest --test-dir "build/$config" -j "$jobs" --output-on-failure --timeout 600 || status=1
done

# The Debian package: built for /usr, installed with dpkg -i, used by the examples, removed and
# purged again (tests/install/check_package.py; it needs the root this command runs as).
echo "== package"
if bash scripts/package.sh "$jobs" >/dev/null; then
  PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 tests/install/check_package.py \
    build/package/package/vtdic_*.deb . build/package/check || status=1
else
  status=1
fi

# Short fuzzing runs of every harness, so a regression in hardening fails the suite.
echo "== fuzz (short runs)"
bash scripts/fuzz.sh || status=1
exit $status
