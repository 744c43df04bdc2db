# Shared by the self-tests of the source checks: `expect pass|fail NAME TREE
# [ARG]` runs $checker on TREE (and ARG) and counts a result other than the
# one wanted.
# The caller sets `checker` and `work` and ends with [ "$failures" -eq 0 ].
failures=0

expect() {
  local want=$1 name=$2 tree=$3
  "$checker" "$tree" ${4:+"$4"} > "$work/out" 2>&1
  local got=$?
  if { [ "$want" = pass ] && [ "$got" -ne 0 ]; } || { [ "$want" = fail ] && [ "$got" -eq 0 ]; }; then
    echo "FAIL: $name (expected to $want, exit $got)"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}
