#!/usr/bin/env bash
# The study's statements name their place: a call that leaves the place out
# compiles outside the study's library and not with the definitions the build
# gives that library; a call that names it compiles in both.
# Usage: site_guard_test.sh COMPILER SOURCE_DIR/src "STUDY_DEFINITIONS"
set -uo pipefail
compiler=$1
src=$2
study=()
for definition in ${3:-}; do study+=("-D$definition"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/statement.cpp" <<'CPP'
#include "screen/Printing.h"
#include "screen/TextScreen.h"
void statement() {
  printText(Text::make("x") PLACE);
  moveCursor(1, 1 PLACE);
}
CPP

# Clang evaluates the default where it is declared, so it has no check.
if "$compiler" -dM -E -x c++ /dev/null | grep -q '__clang__'; then
  echo "skipped: the check is made by GCC builds"
  exit 77
fi

status=0
# compile EXPECT NAME FLAGS...: EXPECT is pass or fail.
compile() {
  local expect=$1 name=$2
  shift 2
  if "$compiler" -std=c++20 -fsyntax-only -I "$src" "$@" "$work/statement.cpp" 2>"$work/errors"; then
    got=pass
  else
    got=fail
  fi
  if [ "$got" != "$expect" ]; then
    echo "FAIL: $name: expected to $expect, did $got"
    cat "$work/errors"
    status=1
  elif [ "$got" = fail ] && ! grep -q "aStudyStatementNamesItsPlace" "$work/errors"; then
    # Failing for another reason would prove nothing.
    echo "FAIL: $name: failed, but not at the check of the place"
    cat "$work/errors"
    status=1
  else
    echo "ok: $name ($got)"
  fi
}
compile pass "outside the study, no place" -DPLACE=
compile fail "in the study, no place" "${study[@]}" -DPLACE=
compile pass "in the study, the place named" "${study[@]}" "-DPLACE=,Site(uint16_t{5})"
exit "$status"
