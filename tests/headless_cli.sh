#!/usr/bin/env bash
# The headless runner as scripts call it: start-up checks, exit codes, options.
set -u
headless="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # name, condition...
  local name="$1"
  shift
  if "$@"; then echo "PASS $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

"$headless" --dos 1.0 --snapshots "$work/dos" 2>"$work/err"
check "DOS 1 exits 0" test $? -eq 0
check "DOS 1 message at row 1" bash -c "head -1 '$work/dos/end.txt' | grep -q '^Requires DOS #2.XX/3.XX'"
check "DOS 1 message in 1F" bash -c "head -1 '$work/dos/end.attr' | grep -q '^1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F07'"
check "DOS 1 runs no study" test ! -e "$work/dos/001.png"

"$headless" --memory 1 --snapshots "$work/mem" 2>"$work/err"
check "memory 1 exits 0" test $? -eq 0
check "memory 1 message" bash -c "head -1 '$work/mem/end.txt' | grep -q '^Program too big to fit in memory'"
check "memory 1 message in 1F" bash -c "head -1 '$work/mem/end.attr' | cut -c1-64 | grep -qx '\(1F\)\{32\}'"

for bad in "--mode 9" "--adapter hercules" "--dos five" "--memory -1" "--ticks x" "--keys {Nope}" "--keys {Enter" "--frobnicate 1" "--mode" "stray"; do
  # shellcheck disable=SC2086
  "$headless" $bad >"$work/out" 2>"$work/err"
  code=$?
  check "bad option '$bad' exits 2" test $code -eq 2
  check "bad option '$bad' says one line" test "$(wc -l <"$work/err")" -eq 1
done
"$headless" --adapter mda --mode 3 2>"$work/err"
check "mode 3 on mda is refused" test $? -eq 2

# Keys run out at the title screen: the run ends like a closed window.
"$headless" --ticks 0 --keys '' --snapshots "$work/empty"
check "no keys ends with 0" test $? -eq 0
check "one wait snapshot" test -e "$work/empty/001.txt" -a ! -e "$work/empty/002.txt"
check "end snapshot" test -e "$work/empty/end.json"

# A whole study, with the report of an over-large count on standard error.
"$headless" --ticks 0 --keys '1E39{Enter}' --snapshots "$work/big" 2>"$work/err"
check "overflow exits 0" test $? -eq 0
check "overflow report on stderr" grep -q '^Error 6  at pgm-ctr: [0-9]* $' "$work/err"

echo "$failures failed"
test $failures -eq 0
