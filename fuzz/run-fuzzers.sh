#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) in BUILD_DIR when
# needed, runs each for SECONDS on its corpus (0: each kept input once, as
# the test command does), then prints and reads back a wide sample of
# binary32 patterns. Exits 1 if anything failed.
#   fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]
# FUZZ_CXX picks the compiler; FUZZ_UPDATE_CORPUS=1 merges what the runs
# found into fuzz/corpus/ (otherwise the source tree is left alone).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=${1:?usage: fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]}
seconds=${2:-30}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# The first clang that links a libFuzzer program.
pick_compiler() {
  local probe
  probe=$(mktemp -d)
  printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' \
    > "$probe/probe.cpp"
  for cxx in ${FUZZ_CXX:-} clang++ clang++-14 clang++-16; do
    if command -v "$cxx" > /dev/null &&
       "$cxx" -std=c++20 -fsanitize=fuzzer,address "$probe/probe.cpp" -o "$probe/probe" 2> /dev/null; then
      echo "$cxx"
      rm -rf "$probe"
      return 0
    fi
  done
  rm -rf "$probe"
  return 1
}

if ! grep -qs '^DICESTUDY_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  if ! cxx=$(pick_compiler); then
    echo "run-fuzzers: no clang with libFuzzer found (install clang and libclang-rt-14-dev)" >&2
    exit 1
  fi
  cc=${cxx/clang++/clang}
  generator=()
  command -v ninja > /dev/null && generator=(-G Ninja)
  echo "== configuring $build with $cxx"
  CC=$cc CXX=$cxx cmake -S "$source_dir" -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDICESTUDY_FUZZ=ON -DDICESTUDY_WERROR=ON > "$build/configure.log"
fi
fuzzers=(parse_number_fuzzer line_editor_fuzzer format_roundtrip_fuzzer key_script_fuzzer)
echo "== building"
cmake --build "$build" --target "${fuzzers[@]}" format_roundtrip_all > "$build/build-fuzz.log" ||
  { tail -40 "$build/build-fuzz.log" >&2; exit 1; }

declare -A max_len=([parse_number_fuzzer]=256 [line_editor_fuzzer]=1200 [format_roundtrip_fuzzer]=4 [key_script_fuzzer]=512)
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for name in "${fuzzers[@]}"; do
  kept="$here/corpus/$name"
  work="$build/fuzz-work/$name"
  artifacts="$build/fuzz-artifacts"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$kept" "$work" "$artifacts" "$(dirname "$log")"
  options=(-max_len="${max_len[$name]}" -timeout=20 -rss_limit_mb=4096
           -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
  [ -f "$here/$name.dict" ] && options+=(-dict="$here/$name.dict")
  if [ "$seconds" = 0 ]; then
    # Only the kept inputs, each once: the faults they once found stay found.
    echo "== $name on its $(find "$kept" -type f | wc -l) kept inputs"
    options+=(-runs=0)
    corpora=("$kept")
  else
    echo "== $name for ${seconds}s"
    options+=(-max_total_time="$seconds")
    # New inputs go to the work directory, the first one named.
    corpora=("$work" "$kept")
  fi
  if "$build/fuzz/$name" "${options[@]}" "${corpora[@]}" > "$log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::new_units_added)|^#[0-9]+[[:space:]]+DONE' "$log" || true
  else
    failed+=("$name")
    echo "!! $name failed; log $log" >&2
    grep -E '^(line editor|key script|parse|round trip|the reference)|ERROR:|SUMMARY|Test unit written' "$log" | head -20 >&2 || true
  fi
  if [ "${FUZZ_UPDATE_CORPUS:-0}" = 1 ]; then
    merged=$(mktemp -d)
    "$build/fuzz/$name" -merge=1 -max_len="${max_len[$name]}" "$merged" "$kept" "$work" > "$log.merge" 2>&1 &&
      [ "$(find "$merged" -type f | wc -l)" -le 200 ] &&
      { rm -f "$kept"/*; cp "$merged"/* "$kept"/; echo "   corpus now $(find "$kept" -type f | wc -l) files"; }
    rm -rf "$merged"
  fi
done

echo "== round trip of every 4099th binary32 pattern and the edge cases"
if ! "$build/fuzz/format_roundtrip_all" --step 4099; then
  failed+=(format_roundtrip_all)
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "run-fuzzers: failed: ${failed[*]}" >&2
  exit 1
fi
echo "run-fuzzers: all passed"
