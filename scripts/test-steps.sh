# The steps of scripts/test.sh's stages that take more than one command
# (sourced; exported, since each stage runs in a shell of its own).

# Every C++ file as clang-format leaves it.
check_format() {
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
  echo "clang-format: $(git ls-files '*.cpp' '*.h' | wc -l) files as formatted"
}

# build CONFIGURE_PRESET BUILD_PRESET. -Werror covers the compilers; a
# warning of another tool (emscripten's linker, say) fails the stage too.
# Up to four builds run at once beside clang-tidy on every core, so each
# takes half the cores (two at least) unless CMAKE_BUILD_PARALLEL_LEVEL
# says how many.
build() {
  local log jobs
  log=$(mktemp)
  jobs=$(($(nproc) / 2))
  [ "$jobs" -ge 2 ] || jobs=2
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$2" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}" 2>&1 | tee "$log"
  if grep -i 'warning:' "$log"; then
    rm -f "$log"
    echo "build $2: the warnings above"
    return 1
  fi
  rm -f "$log"
}

# run_ctest BUILD_PRESET TEST_PRESET: the tests, then each skip's reason.
run_ctest() {
  local status=0
  ctest --preset "$2" || status=$?
  scripts/ctest-skips.sh "build/$1"
  return "$status"
}

# clang-tidy over the sources, in a tree of its own that is configured but
# never built, so it runs beside the builds.
check_tidy() {
  cmake -S . -B build/tidy -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  # clang does not know GCC's -fno-tree-loop-distribute-patterns; it only
  # matters for code generation, so the lint leaves it out.
  sed -i 's/ -fno-tree-loop-distribute-patterns//g' build/tidy/compile_commands.json
  # The translation units of src/, tests/ and bench/, the largest first:
  # the long ones start at once instead of ending the stage alone.
  python3 -c 'import json, os, re, sys
files = {e["file"] for e in json.load(open(sys.argv[1]))
         if re.match("(src|tests|bench)/", os.path.relpath(e["file"]))}
print("\n".join(sorted(files, key=lambda f: (-os.path.getsize(f), f))))' build/tidy/compile_commands.json >build/tidy/files.txt
  rm -rf build/tidy/logs
  mkdir -p build/tidy/logs
  if ! xargs -d '\n' -P "$(nproc)" -I{} sh -c 'clang-tidy -p build/tidy --quiet "$1" >"build/tidy/logs/$(echo "$1" | tr / _).log" 2>&1' - {} <build/tidy/files.txt; then
    grep -h -E 'warning:|error:' build/tidy/logs/*.log | head -40
    return 1
  fi
  echo "clang-tidy: clean ($(wc -l <build/tidy/files.txt) translation units)"
}

# The web test's locked npm packages, once for every browser's stage;
# puppeteer-core never downloads a browser.
web_packages() {
  cd tests/web
  timeout 600 npm ci --no-audit --no-fund --loglevel=error
}

export -f check_format build run_ctest check_tidy web_packages
