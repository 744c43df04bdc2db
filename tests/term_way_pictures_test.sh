#!/usr/bin/env bash
# The study's way over a chart drawn as a picture: at the again prompt of a
# study of 1E12 from tick 4242, v shows the table of its points (the rows
# the headless runner's --convergence gives), under the picture in a
# terminal of 64 rows, in its place in 80 by 25, no picture on the table's
# rows; v again gives the picture back exactly as it was. In fake sixel and
# kitty terminals (tests/term/waypictures.py), and in xterm -ti vt340 on a
# virtual X server, its screenshots against the headless snapshot of the
# chart and its print of the screen against the table.
# Usage: term_way_pictures_test.sh path/to/dicestudy-term path/to/dicestudy-headless
set -u
term=$(readlink -f "$1")
headless=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
failures=0
# shellcheck source=term/panes.sh
source "$here/term/panes.sh"

xterm_pids=()
xvfb_pid=
cleanup() {
  [ ${#xterm_pids[@]} -gt 0 ] && kill "${xterm_pids[@]}" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The reference: the study run headless, its way and the chart at its
# again prompt (the last snapshot before the answer).
if ! "$headless" --ticks 4242 --keys '1E12{Enter}n' --convergence "$work/way.csv" --snapshots "$work/reference" \
  >/dev/null 2>&1 || [ "$(grep -c '^1,' "$work/way.csv")" != 34 ]; then
  fail "the headless run of the study failed"
  exit 1
fi
chart=$(find "$work/reference" -name '[0-9]*.png' | sort | tail -1)

# --- Fake terminals of 8 by 16 pixel cells.
while read -r kind layout columns rows; do
  if result=$(timeout 300 python3 "$here/term/waypictures.py" "$kind" "$layout" "$columns" "$rows" "$chart" \
    "$work/fake-$kind-$layout" "$term" --ticks 4242 --graphics "$kind") &&
    table=$(python3 "$here/term/way.py" "$work/way.csv" 1 "$work/fake-$kind-$layout".*); then
    pass "$result; the table: $table"
  else
    fail "${result:-$kind $columns by $rows: the fake terminal failed}${table:+; the table: $table}"
  fi
  table=
done <<CASES
sixel below 80 64
sixel cover 80 25
kitty below 80 64
kitty cover 80 25
CASES

# --- xterm -ti vt340 (sixel) on a virtual X server, tall enough for the
# chart and the table (64 rows), and 80 by 25.
# shellcheck source=support/xvfb.sh
source "$here/support/xvfb.sh"
# -noreset: the server stays up between one xterm's end and the next one's start.
start_xvfb 1280x1600x24 -noreset
display=$started
xvfb_pid=$started_pid
if [ -z "$display" ] || ! command -v xterm >/dev/null || ! command -v xdotool >/dev/null ||
  ! command -v import >/dev/null || ! command -v compare >/dev/null; then
  fail "Xvfb, xterm, xdotool and ImageMagick's import and compare are needed"
  echo "FAIL: terminal way pictures test ($failures failure(s))"
  exit 1
fi

cat >"$work/run.sh" <<'EOF'
name=$1
shift
tty >"$WORK/$name.tty"
"$@"
echo $? >"$WORK/$name.status"
exec sleep 600
EOF

# print NAME ROWS PATTERN: xterm's print of its screen, as text, into
# $work/NAME.text until it holds PATTERN (extended regexp).
print() {
  local lines _
  for _ in $(seq 100); do
    lines=$(wc -l <"$work/$1.print" 2>/dev/null || echo 0)
    printf '\033[i' >"$(cat "$work/$1.tty")"
    for _ in $(seq 50); do
      [ "$(wc -l <"$work/$1.print" 2>/dev/null || echo 0)" -ge $((lines + $2)) ] && break
      sleep 0.02
    done
    python3 "$here/term/cells.py" printed "$work/$1.print" "$2" | cut -c4- >"$work/$1.text"
    grep -qE "$3" "$work/$1.text" && return 0
    sleep 0.1
  done
  return 1
}
# shot NAME: a screenshot of the window into $work/NAME.png.
shot() { DISPLAY=$display import -window "$window" "$work/$1.png" 2>/dev/null; }
# same A B: two screenshots pixel for pixel alike.
same() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" = 0 ]; }
keys() { DISPLAY=$display xdotool "$@" 2>/dev/null </dev/null; }

# name | rows | where the table goes
while read -r name rows layout; do
  DISPLAY=$display xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 12 -b 0 -geometry "80x$rows+0+0" \
    -xrm 'XTerm*allowSendEvents: true' -xrm "XTerm*printerCommand: cat >>'$work/$name.print'" \
    -xrm 'XTerm*printAttributes: 1' -e env WORK="$work" bash "$work/run.sh" "$name" "$term" --ticks 4242 \
    >"$work/$name.log" 2>&1 </dev/null &
  xterm_pids+=($!)
  pid=$!
  window=
  for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --pid "$pid" 2>/dev/null | head -1)
    [ -n "$window" ] && [ -s "$work/$name.tty" ] && break
    sleep 0.1
  done
  if [ -z "$window" ] || ! print "$name" "$rows" 'Quanti lanci\?'; then
    fail "xterm 80 by $rows: the title screen never showed; xterm's log:"
    cat "$work/$name.log"
    continue
  fi
  keys type --window "$window" 1E12
  keys key --window "$window" Return
  found=0
  for _ in $(seq 120); do
    sleep 0.5
    shot "$name-before" || continue
    if result=$(python3 "$here/term/cells.py" picture "$work/$name-before.png" "$chart"); then
      found=1
      break
    fi
  done
  if [ $found = 0 ]; then
    fail "xterm 80 by $rows: the chart at the again prompt: $result"
    continue
  fi
  pass "xterm 80 by $rows, the chart at the again prompt: $result"
  height=$(identify -format '%h' "$work/$name-before.png")
  keys type --window "$window" v
  if [ "$layout" = below ]; then
    hint='^v, Esc or q: hide the table *$'
  else
    hint='^Rows 1-21 of 34 '
  fi
  if ! print "$name" "$rows" "$hint"; then
    fail "xterm 80 by $rows: v showed no table; xterm's print:"
    cat "$work/$name.text"
    continue
  fi
  cp "$work/$name.text" "$work/$name-page.1"
  title=$(grep -n "^The study's way: " "$work/$name.text" | head -1 | cut -d: -f1)
  # The picture follows the table's cells in the frame: under the chart it
  # is waited for.
  for _ in $(seq 40); do
    shot "$name-table"
    picture=$(python3 "$here/term/cells.py" picture "$work/$name-table.png" "$chart")
    shown=$?
    [ "$shown" = 0 ] || [ "$layout" = cover ] && break
    sleep 0.25
  done
  clean=$(python3 "$here/term/cells.py" clean "$work/$name-table.png" "$work/$name.print" 80 "$rows" "$title")
  clean_status=$?
  if [ "$layout" = below ]; then
    # Where the picture ends, in pixel rows, against the table's first.
    read -r top factor < <(echo "$picture" | sed -n 's/.*scaled by \([0-9]*\) at ([0-9]*, \([0-9]*\)).*/\2 \1/p')
    if [ "$shown" = 0 ] && [ $((top + 200 * factor)) -le $(((title - 1) * height / rows)) ]; then
      where="the picture above it: $picture"
    else
      where=
      fail "xterm 80 by $rows: with the table from row $title the picture is not whole above it: $picture"
    fi
  else
    if [ "$shown" != 0 ]; then
      where="no picture"
    else
      where=
      fail "xterm 80 by $rows: the picture shows with the table in its place: $picture"
    fi
    keys key --window "$window" End
    if print "$name" "$rows" '^Rows 14-34 of 34 '; then
      cp "$work/$name.text" "$work/$name-page.2"
    else
      fail "xterm 80 by $rows: End did not scroll the table to its end"
    fi
  fi
  if table=$(python3 "$here/term/way.py" "$work/way.csv" 1 "$work/$name-page".*) && [ "$clean_status" = 0 ]; then
    [ -n "$where" ] && pass "xterm 80 by $rows, v: the table from row $title, $table; $where; $clean"
  else
    fail "xterm 80 by $rows, v: the table: $table; $clean; xterm's print:"
    cat "$work/$name-page".*
  fi
  keys type --window "$window" v
  back=0
  for _ in $(seq 40); do
    sleep 0.25
    shot "$name-after" || continue
    same "$name-before" "$name-after" && back=1 && break
  done
  if [ $back = 1 ]; then
    pass "xterm 80 by $rows, v again: the window pixel for pixel as before the table"
  else
    fail "xterm 80 by $rows, v again: the window not as before the table ($(compare -metric AE \
      "$work/$name-before.png" "$work/$name-after.png" null: 2>&1) pixels differ)"
  fi
  keys type --window "$window" n
  wait_status "$name" 20
  if [ "$status" = 0 ]; then
    pass "xterm 80 by $rows: 'n' ended the program, status 0"
  else
    fail "xterm 80 by $rows: status $status after 'n'"
  fi
  kill "$pid" 2>/dev/null
done <<CASES
tall 64 below
short 25 cover
CASES

if [ "$failures" -eq 0 ]; then
  echo "PASS: terminal way pictures test"
  exit 0
fi
echo "FAIL: terminal way pictures test ($failures failure(s))"
exit 1
