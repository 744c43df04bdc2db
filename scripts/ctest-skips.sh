#!/usr/bin/env bash
# Prints, for the last ctest run in BUILD, every test that skipped or left
# a part out, with its reason: the message of a GTEST_SKIP, or the lines a
# script test begins with "SKIPPED:" (ctest itself names skips without one).
#   scripts/ctest-skips.sh BUILD
set -euo pipefail
log=${1:?usage: scripts/ctest-skips.sh BUILD}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '
  / Testing: / { name = $0; sub(/^.* Testing: /, "", name); inskip = 0; next }
  /: Skipped$/ { inskip = 1; reason = ""; next }
  inskip && /^\[  SKIPPED \]/ { printf "skipped %s: %s\n", name, reason; inskip = 0; count++; next }
  inskip { reason = reason (reason == "" ? "" : " ") $0; next }
  /^SKIPPED: / { sub(/^SKIPPED: /, ""); printf "skipped in %s: %s\n", name, $0; count++ }
  END { if (count) printf "(%d skip(s) above)\n", count }
' "$log"
