#!/usr/bin/env bash
# Builds the Debian package of the installed tree: a release build for the prefix /usr
# (libraries and modules in /usr/lib/<multiarch>) without the tests, packed by CPack's DEB
# generator into build/package/package/vtdic_<version>_<architecture>.deb. Usage:
# scripts/package.sh [JOBS]  (default: the number of processors)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
source scripts/deps.sh
vtdic_install_deps

dir=build/package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVTDIC_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j "${1:-$(nproc)}"
rm -f "$dir"/package/*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
echo "wrote $(ls "$dir"/package/*.deb)"
