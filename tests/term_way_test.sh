#!/usr/bin/env bash
# The study's way in the terminal, in tmux panes: at the again prompt of a
# study of 1E12 from tick 4242, v shows the table of its points, the rows
# the headless runner's --convergence gives for the same ticks and keys;
# under the chart in a pane of 64 rows (the answers still the program's,
# the next study's table its own), in place of the chart in 80 by 25
# (scrolled to its end, the program held: its answers do not reach it),
# and v, Esc or q gives the chart back.
# Usage: term_way_test.sh path/to/dicestudy-term path/to/dicestudy-headless
set -u
term=$(readlink -f "$1")
headless=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
socket="dicestudy-term-way-test-$$"
failures=0
# shellcheck source=term/panes.sh
source "$here/term/panes.sh"

cleanup() {
  tmux_ kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if ! command -v tmux >/dev/null || ! command -v python3 >/dev/null; then
  fail "tmux and python3 are needed"
  exit 1
fi

# The reference: the same studies run headless.
if ! "$headless" --ticks 4242 --keys '1E12{Enter}s36{Enter}n' --convergence "$work/way.csv" >/dev/null 2>&1 ||
  [ "$(grep -c '^1,' "$work/way.csv")" != 34 ] || [ "$(grep -c '^2,' "$work/way.csv")" != 3 ]; then
  fail "the headless run of the studies failed"
  exit 1
fi

# The program in a session of its own, $width by $height from the first
# byte; the exit status kept, and the pane open afterwards.
cat >"$work/run.sh" <<'EOF'
name=$1
shift
"$@"
echo $? >"$WORK/$name.status"
exec sleep 600
EOF
pane_of() {
  pane=$(tmux_ new-session -d -P -F '#{pane_id}' -s "$1" -x "$width" -y "$height" -e "WORK=$work" \
    bash "$work/run.sh" "$@")
}
# wait_gone PANE REGEXP SECONDS: until it no longer does.
wait_gone() {
  local i
  for i in $(seq $(($3 * 10))); do
    tmux_ capture-pane -p -t "$1" | grep -qE "$2" || return 0
    sleep 0.1
  done
  return 1
}
show_pane() { tmux_ capture-pane -p -t "$1" | grep -v '^$'; }
title="^The study's way: "
prompt='^ancora \(s/n\)\? *$'
# The chart's counter, the study's last throw.
counter='^ +999999995904 *$'

# --- Under the chart: 64 rows hold the chart's 25 and the table's 38.
width=80 height=64 pane_of below "$term" --ticks 4242
if wait_for "$pane" 'Quanti lanci\?' 10; then
  tmux_ send-keys -t "$pane" 1 E 1 2 Enter
  if wait_for "$pane" "$prompt" 20 && wait_for "$pane" "$counter" 5; then
    tmux_ send-keys -t "$pane" v
    if wait_for "$pane" "$title" 10 && wait_for "$pane" '^v, Esc or q: hide the table *$' 5; then
      tmux_ capture-pane -p -t "$pane" >"$work/below.txt"
      if result=$(python3 "$here/term/way.py" "$work/way.csv" 1 "$work/below.txt") &&
        head -25 "$work/below.txt" | grep -qE "$prompt" && head -25 "$work/below.txt" | grep -qE "$counter" &&
        ! head -25 "$work/below.txt" | grep -qE "$title"; then
        pass "64 rows, v at the again prompt: the chart in its 25 rows, under it $result"
      else
        fail "64 rows, the table under the chart: ${result:-the chart not in the first 25 rows}; the pane:"
        cat "$work/below.txt"
      fi
      tmux_ send-keys -t "$pane" v
      if wait_gone "$pane" "$title" 5 && wait_for "$pane" "$prompt" 1; then
        pass "64 rows: v again takes the table away, the again prompt stays"
      else
        fail "64 rows: v again left the table, or the prompt went; the pane:"
        show_pane "$pane"
      fi
      # The answer is the program's, the table shown or not.
      tmux_ send-keys -t "$pane" v
      wait_for "$pane" "$title" 10 || fail "64 rows: the second v showed no table"
      tmux_ send-keys -t "$pane" s
      if wait_for "$pane" 'Quanti lanci\?' 10 && wait_gone "$pane" "$title" 5; then
        pass "64 rows: 's' under the table is the program's: the next study's title screen, no table"
      else
        fail "64 rows: after 's' no title screen, or the table stayed; the pane:"
        show_pane "$pane"
      fi
      tmux_ send-keys -t "$pane" 3 6 Enter
      if wait_for "$pane" "$prompt" 10 && wait_for "$pane" '^ +36 *$' 5; then
        tmux_ send-keys -t "$pane" v
        if wait_for "$pane" "$title" 10; then
          tmux_ capture-pane -p -t "$pane" >"$work/second.txt"
          if result=$(python3 "$here/term/way.py" "$work/way.csv" 2 "$work/second.txt"); then
            pass "64 rows, the next study: its own table, $result"
          else
            fail "64 rows, the next study's table: $result"
            cat "$work/second.txt"
          fi
        else
          fail "64 rows: v at the next study's prompt showed no table"
        fi
      else
        fail "64 rows: the study of 36 throws never reached its prompt"
      fi
    else
      fail "64 rows: v at the again prompt showed no table; the pane:"
      show_pane "$pane"
    fi
  else
    fail "64 rows: the study of 1E12 never reached the again prompt"
  fi
  tmux_ send-keys -t "$pane" n
  wait_status below 10
  if [ "$status" = 0 ]; then
    pass "64 rows: 'n' under the table ended the program, status 0"
  else
    fail "64 rows: status $status after 'n'"
  fi
else
  fail "64 rows: the title screen never appeared"
fi

# --- In place of the chart in 80 by 25: the program waits behind the table.
width=80 height=25 pane_of cover "$term" --ticks 4242
hint='^Rows '
if wait_for "$pane" 'Quanti lanci\?' 10; then
  tmux_ send-keys -t "$pane" 1 E 1 2 Enter
  if wait_for "$pane" "$prompt" 20 && wait_for "$pane" "$counter" 5; then
    tmux_ send-keys -t "$pane" v
    if wait_for "$pane" "${hint}1-21 of 34  v, Esc or q: back to the chart  \\(arrows, PageUp, PageDown\\) *$" 10; then
      tmux_ capture-pane -p -t "$pane" >"$work/first.txt"
      # The answers and other keys are not the program's while it waits.
      tmux_ send-keys -t "$pane" s n x End
      if wait_for "$pane" "${hint}14-34 of 34  v, Esc" 10; then
        tmux_ capture-pane -p -t "$pane" >"$work/last.txt"
        if result=$(python3 "$here/term/way.py" "$work/way.csv" 1 "$work/first.txt" "$work/last.txt") &&
          ! grep -qE "$prompt" "$work/first.txt" "$work/last.txt"; then
          pass "80 by 25, v: the table in place of the chart, Rows 1-21 then End 14-34: $result"
        else
          fail "80 by 25, the table in place of the chart: ${result:-the chart shows too}"
          cat "$work/first.txt" "$work/last.txt"
        fi
      else
        fail "80 by 25: End did not scroll the table to its last row; the pane:"
        show_pane "$pane"
      fi
      # Each key that gives the chart back, and v at the prompt again: the
      # prompt still asks, so neither 's' nor 'n' reached the program.
      for back in Escape q v; do
        tmux_ send-keys -t "$pane" "$back"
        if wait_gone "$pane" "$title" 5 && wait_for "$pane" "$prompt" 5 && wait_for "$pane" "$counter" 1; then
          pass "80 by 25: $back gives the chart and its prompt back"
        else
          fail "80 by 25: after $back the table stayed, or the prompt was answered; the pane:"
          show_pane "$pane"
        fi
        tmux_ send-keys -t "$pane" v
        wait_for "$pane" "$hint" 10 || fail "80 by 25: v after $back showed no table"
      done
      tmux_ send-keys -t "$pane" Escape
      wait_gone "$pane" "$title" 5 || fail "80 by 25: Esc left the table"
    else
      fail "80 by 25: v at the again prompt showed no table; the pane:"
      show_pane "$pane"
    fi
  else
    fail "80 by 25: the study of 1E12 never reached the again prompt"
  fi
  tmux_ send-keys -t "$pane" n
  wait_status cover 10
  if [ "$status" = 0 ]; then
    pass "80 by 25: 'n' at the prompt ended the program, status 0"
  else
    fail "80 by 25: status $status after 'n'"
  fi
else
  fail "80 by 25: the title screen never appeared"
fi

if [ "$failures" -eq 0 ]; then
  echo "PASS: terminal way test"
  exit 0
fi
echo "FAIL: terminal way test ($failures failure(s))"
exit 1
