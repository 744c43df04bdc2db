#!/usr/bin/env bash
# Sets up, builds and runs every test:
#  - the ASan/UBSan build runs the whole suite;
#  - the optimised build runs it too, with the studies of millions of throws,
#    and its Debian package is built, unpacked, run and validated;
#  - the ThreadSanitizer build runs what crosses threads (the window, the
#    program on its own thread, the headless study);
#  - the web page is built with emscripten and driven in chromium, against
#    the optimised build's headless snapshots;
#  - no layer includes a header of a layer above it, and the program's
#    layers keep their state in the one program state record;
#  - clang-format and clang-tidy find nothing;
#  - the fuzzers run for about 30 seconds each on their kept corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
echo "== layers"
scripts/check-layers.sh
scripts/check-globals.sh
for preset in asan release; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
echo "== web page"
tests/web/web-test.sh build/release/dicestudy-headless
echo "== package"
tests/package_test.sh build/release
echo "== tsan build"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -R 'Threads|window|headless_cli|Study|Again|BreakKey|TitleScreen|ThrowCount'
echo "== lint"
sources=$(git ls-files '*.cpp' '*.h')
# shellcheck disable=SC2086
clang-format --dry-run --Werror $sources
# clang does not know GCC's -fno-tree-loop-distribute-patterns; it only
# matters for code generation, so the lint build leaves it out.
mkdir -p build/tidy
sed 's/ -fno-tree-loop-distribute-patterns//g' build/release/compile_commands.json > build/tidy/compile_commands.json
run-clang-tidy -p build/tidy -quiet -j "$(nproc)" 'src/|tests/|bench/' > build/clang-tidy.log 2>&1 ||
  { grep -E 'warning:|error:' build/clang-tidy.log | head -40; exit 1; }
echo "clang-format and clang-tidy: clean"
echo "== fuzzers"
fuzz/run-fuzzers.sh build/fuzz 30
