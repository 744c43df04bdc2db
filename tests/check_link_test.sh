#!/usr/bin/env bash
# The layers' link check itself: two small layers build and link with it, and
# when the lower calls up, its link check fails where a program with both
# layers still links.
set -u
sources=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $1"
  status=1
}

build() {  # folder, CALL_UP, targets...
  local dir=$work/$1 callUp=$2
  shift 2
  cmake -S "$sources/tests/link_check" -B "$dir" -G Ninja -DDICESTUDY_SOURCE="$sources" -DCALL_UP="$callUp" \
    > "$dir.configure" 2>&1 || { cat "$dir.configure"; return 2; }
  cmake --build "$dir" --target "$@" > "$dir.log" 2>&1
}

build clean OFF program link_check_lower link_check_upper || fail "the layers that only look down do not link"

build up ON program || fail "a program with both layers should link even when the lower calls up"
if build up ON link_check_lower; then
  fail "the lower layer's link check linked although it calls up"
elif ! grep -q "undefined reference to .upper()" "$work/up.log"; then
  cat "$work/up.log"
  fail "the lower layer's link check failed, but not on the call up"
fi

[ "$status" -eq 0 ] && echo "link check: a call up a layer fails to link, calls down link"
exit "$status"
