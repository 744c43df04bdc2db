#!/usr/bin/env bash
# Sets up, builds and runs every test:
#  - the ASan/UBSan build runs the whole suite;
#  - the optimised build runs it too, with the studies of millions of throws;
#  - the ThreadSanitizer build runs what crosses threads (the window, the
#    program on its own thread, the headless study);
#  - the fuzzers run for about 30 seconds each on their kept corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
for preset in asan release; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
echo "== tsan build"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -R 'Threads|window|headless_cli|Study|Again|BreakKey|TitleScreen|ThrowCount'
echo "== fuzzers"
fuzz/run-fuzzers.sh build/fuzz 30
