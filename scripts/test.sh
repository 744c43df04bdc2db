#!/usr/bin/env bash
# Sets up, builds and runs every test: the ASan/UBSan build runs the whole
# suite; the optimised build checks that it builds and runs its suite too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
for preset in asan release; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
