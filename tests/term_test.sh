#!/usr/bin/env bash
# The terminal front end in tmux panes: its text screens against the
# headless runner's cells (24-bit and 16 colours) and as words in tmux's
# copy, a study of 36 throws to its end, the chart's bars in cells, the CPU
# use at each prompt, and the terminal given back as it was, its title
# too, after every way out (the end, Break, Ctrl+\, an error report, SIGINT,
# SIGTERM, SIGHUP, a crash, a terminal that can no longer be written);
# 80 by 24 and 80 by 20; a window too small, which holds the program; long
# sequences and mouse reports; TERM=dumb; the queries plain terminals are
# sent; GNU screen; sixel and kitty pictures in fake terminals; xterm with
# sixel, and in DejaVu Sans Mono at 80 by 24. Also, not in a terminal: one
# line.
# Usage: term_test.sh path/to/dicestudy-term path/to/dicestudy-headless
set -u
term=$(readlink -f "$1")
headless=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
socket="dicestudy-term-test-$$"
failures=0
# shellcheck source=term/panes.sh
source "$here/term/panes.sh"

xterm_pids=()
xvfb_pid=
cleanup() {
  tmux_ kill-server 2>/dev/null
  [ ${#xterm_pids[@]} -gt 0 ] && kill "${xterm_pids[@]}" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# --- Not a terminal: one line, status 1, a pointer to the headless runner.
for redirect in stdin stdout; do
  if [ $redirect = stdin ]; then
    timeout 10 "$term" </dev/null >"$work/not.out" 2>"$work/not.err"
  else
    timeout 10 "$term" >"$work/not.out" 2>"$work/not.err" </dev/null
  fi
  status=$?
  if [ "$status" -eq 1 ] && [ "$(wc -l <"$work/not.err")" -eq 1 ] && grep -q 'dicestudy-headless' "$work/not.err" &&
    [ ! -s "$work/not.out" ]; then
    pass "not a terminal ($redirect redirected): '$(cat "$work/not.err")', status 1"
  else
    fail "not a terminal ($redirect redirected): status $status, standard error:"
    cat "$work/not.err"
  fi
done

# --- Options: status, first line of standard output, first line of
# standard error (extended regexps).
version=$(sed -n 's/^project(dicestudy VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")
while IFS='|' read -r arguments want_status want_out want_err; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  timeout 10 "$term" $arguments >"$work/arguments.out" 2>"$work/arguments.err" </dev/null
  status=$?
  first_out=$(head -1 "$work/arguments.out")
  first_err=$(head -1 "$work/arguments.err")
  if [ "$status" -eq "$want_status" ] && [[ "$first_out" =~ $want_out ]] && [[ "$first_err" =~ $want_err ]]; then
    pass "dicestudy-term $arguments: status $status, '${first_out:-$first_err}'"
  else
    fail "dicestudy-term $arguments: status $status (want $want_status), '$first_out', '$first_err'"
  fi
done <<CASES
--help|0|^Usage: dicestudy-term |^$
--version|0|^dicestudy-term \(dicestudy\) ${version//./\\.}$|^$
--graphics=pixels|2|^$|^dicestudy-term: --graphics takes auto, sixel, kitty, symbols or text, not 'pixels'$
--arithmetic|2|^$|^dicestudy-term: --arithmetic needs a value$
--arithmetic soft|2|^$|^dicestudy-term: --arithmetic takes x87, software or detect, not 'soft'$
stray|2|^$|^dicestudy-term: unexpected argument 'stray' \\(see --help\\)$
--ticks 1573040|2|^$|^dicestudy-term: --ticks takes
--adapter mda --mode 3|2|^$|^dicestudy-term: --mode
--bogus|2|^$|^dicestudy-term: unknown option '--bogus' \\(see --help\\)$
--graphics|2|^$|^dicestudy-term: --graphics needs a value$
--help=1|2|^$|^dicestudy-term: --help takes no value$
--ticks 0 -- --ticks 1|2|^$|^dicestudy-term: unexpected argument '--ticks' \\(see --help\\)$
-- --help|2|^$|^dicestudy-term: unexpected argument '--help' \\(see --help\\)$
--graphics sixel --version|0|^dicestudy-term \(dicestudy\) ${version//./\\.}$|^$
--|1|^$|^dicestudy-term: standard input and output must be a terminal
-- --ticks|2|^$|^dicestudy-term: unexpected argument '--ticks' \\(see --help\\)$
CASES
# Bytes of an argument that a terminal would act on are quoted escaped.
while IFS='|' read -r label argument want_err; do
  timeout 10 "$term" --graphics "$argument" >"$work/arguments.out" 2>"$work/arguments.err" </dev/null
  status=$?
  if [ "$status" -eq 2 ] && [ "$(cat "$work/arguments.err")" = "dicestudy-term: $want_err" ]; then
    pass "dicestudy-term --graphics with $label: escaped"
  else
    fail "dicestudy-term --graphics with $label: status $status, '$(cat -v "$work/arguments.err")'"
  fi
done <<CASES
an escape sequence|$(printf '\033]0;title\a')|--graphics takes auto, sixel, kitty, symbols or text, not '\\x1b]0;title\\x07'
a byte that is not UTF-8|$(printf 'x\377')|--graphics takes auto, sixel, kitty, symbols or text, not 'x\\xff'
CASES
# --help and --version to a standard output that cannot take them.
for flag in --help --version; do
  timeout 10 "$term" "$flag" >/dev/full 2>"$work/arguments.err" </dev/null
  status=$?
  if [ "$status" -eq 1 ] && [ "$(cat "$work/arguments.err")" = "dicestudy-term: cannot write to standard output: No space left on device" ]; then
    pass "dicestudy-term $flag to a full standard output: status 1, '$(cat "$work/arguments.err")'"
  else
    fail "dicestudy-term $flag to a full standard output: status $status, '$(cat "$work/arguments.err")'"
  fi
  timeout 10 "$term" "$flag" >&- 2>"$work/arguments.err" </dev/null
  status=$?
  if [ "$status" -eq 1 ] && [ "$(cat "$work/arguments.err")" = "dicestudy-term: cannot write to standard output: Bad file descriptor" ]; then
    pass "dicestudy-term $flag to a closed standard output: status 1"
  else
    fail "dicestudy-term $flag to a closed standard output: status $status, '$(cat "$work/arguments.err")'"
  fi
done

if ! command -v tmux >/dev/null || ! command -v python3 >/dev/null; then
  fail "tmux and python3 are needed"
  exit 1
fi

# --- The reference: the same study run headless.
if ! "$headless" --ticks 0 --keys '36{Enter}n' --snapshots "$work/reference" >/dev/null 2>&1 ||
  [ ! -f "$work/reference/004.png" ]; then
  fail "the headless run of the study failed"
  exit 1
fi

# Each run is a window of one tmux server, 80 by 25; a wrapper keeps the
# terminal's modes before and after, and the exit status, and keeps the
# pane open afterwards so that its state can be read.
cat >"$work/run.sh" <<'EOF'
name=$1
shift
ulimit -c 0
stty -g >"$WORK/$name.before"
tty >"$WORK/$name.tty"
"$@"
status=$?
stty -g >"$WORK/$name.after"
# Last, as the test waits for it.
echo $status >"$WORK/$name.status"
exec sleep 600
EOF
# A sanitizer's own handler for a crash would report it and exit its own
# way; the crashes below are sent from outside, and must end the program
# by the signal, as in the optimised build.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
tmux_ new-session -d -s test -x 80 -y 25 -e "WORK=$work" "sleep 600"
tmux_ set -g default-size 80x25
tmux_ set -g remain-on-exit off

# start NAME COMMAND...: the pane's id into $pane.
start() {
  local name=$1
  shift
  pane=$(tmux_ new-window -d -P -F '#{pane_id}' -t test -e "WORK=$work" bash "$work/run.sh" "$name" "$@")
}
# The program's process: the wrapper's child.
program_pid() {
  local shell
  shell=$(tmux_ display -p -t "$1" '#{pane_pid}')
  pgrep -P "$shell" | head -1
}
# wait_for PANE REGEXP SECONDS: until the pane's text, as tmux copies it,
# holds it.
# The pane's terminal as it was: the same stty settings, the normal screen,
# the cursor shown, and the title every pane starts with (tmux takes a
# string it does not know, as the kitty graphics query is, as a title).
default_title=$(tmux_ display -p -t test '#{pane_title}')
restored() {
  local name=$1 state
  state=$(tmux_ display -p -t "$2" 'alternate #{alternate_on}, cursor #{cursor_flag}, title #{pane_title}')
  if cmp -s "$work/$name.before" "$work/$name.after" && [ "$state" = "alternate 0, cursor 1, title $default_title" ]; then
    return 0
  fi
  echo "  stty before: $(cat "$work/$name.before" 2>/dev/null)"
  echo "  stty after:  $(cat "$work/$name.after" 2>/dev/null)"
  echo "  $state"
  return 1
}

# The CPU time of all the process's threads (nanoseconds, from
# schedstat) over two seconds, in hundredths of a percent of a core: the
# scheduler's nanoseconds resolve far finer than 0.5% in that time.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { print sum + 0 }'; }
limit=50
# Instrumented builds run several times slower and say nothing of the CPU
# the program uses: there the behaviour is checked, not the CPU.
cpu_checks=1
if grep -qa -e __asan_init -e __tsan_init "$term"; then
  cpu_checks=0
  echo "SKIPPED: the CPU checks (a sanitizer build; the optimised build's terminal test makes them)"
fi
idle_check() {
  local pid=$1 what=$2 before after start elapsed share
  [ "$cpu_checks" = 1 ] || return 0
  before=$(cpu_ns "$pid")
  start=$(date +%s%N)
  sleep 2
  after=$(cpu_ns "$pid")
  elapsed=$(($(date +%s%N) - start))
  share=$(((after - before) * 10000 / elapsed))
  local text="$((share / 100)).$(printf '%02d' $((share % 100)))% of a core ($(((after - before) / 1000)) us in $((elapsed / 1000000)) ms)"
  if [ "$share" -lt "$limit" ]; then
    pass "CPU use $what: $text"
  else
    fail "CPU use $what: $text"
  fi
}

# --- The study by keys, in 24-bit colour: the entry screens cell for
# cell as the headless runner has them, the bars, the idle cost, 'n'.
start study env COLORTERM=truecolor "$term" --ticks 0
if wait_for "$pane" 'Quanti lanci\?' 10; then
  pid=$(program_pid "$pane")
  sleep 0.3
  tmux_ capture-pane -p -e -N -t "$pane" >"$work/screen-001.txt"
  idle_check "$pid" 'at "Quanti lanci?" (the cursor blinking)'
  tmux_ send-keys -t "$pane" 3
  sleep 0.5
  tmux_ capture-pane -p -e -N -t "$pane" >"$work/screen-002.txt"
  tmux_ send-keys -t "$pane" 6
  sleep 0.5
  tmux_ capture-pane -p -e -N -t "$pane" >"$work/screen-003.txt"
  for shot in 001 002 003; do
    if result=$(python3 "$here/term/cells.py" screen "$work/screen-$shot.txt" "$work/reference/$shot.txt" \
      "$work/reference/$shot.attr" "$work/reference/$shot.json"); then
      pass "24-bit colour, screen $shot: $result"
    else
      fail "24-bit colour, screen $shot: $result"
    fi
  done
  # 40 columns one terminal column a character: tmux's copy gives the words.
  if tmux_ capture-pane -p -t "$pane" | grep -qx ' \{20\}Simulazione di N lanci di due dadi:' &&
    tmux_ capture-pane -p -t "$pane" | grep -qx ' \{20\}studio delle uscite  (da 2 a 12)' &&
    tmux_ capture-pane -p -t "$pane" | grep -qx ' \{20\}Quanti lanci? 36'; then
    pass "the 40-column screen is words in tmux's copy of the pane"
  else
    fail "the 40-column screen is not words in tmux's copy of the pane:"
    tmux_ capture-pane -p -t "$pane" | grep -v '^$'
  fi
  tmux_ send-keys -t "$pane" Enter
  if wait_for "$pane" 'ancora' 10; then
    sleep 1
    tmux_ capture-pane -p -e -N -t "$pane" >"$work/chart.txt"
    if result=$(python3 "$here/term/cells.py" bars "$work/chart.txt" "$work/reference/004.png"); then
      pass "the chart in cells: $result"
    else
      fail "the chart in cells: $result"
      tmux_ capture-pane -p -t "$pane"
    fi
    if tmux_ capture-pane -p -t "$pane" | grep -q '^Distribuzione delle frequenze' &&
      tmux_ capture-pane -p -t "$pane" | grep -q '^ancora (s/n)? *$' &&
      tmux_ capture-pane -p -t "$pane" | grep -qE '^ +36 *$' &&
      tmux_ capture-pane -p -t "$pane" | grep -qE '^ +2 +3 +4 +5 +6 +7 +8 +9 +10 +11 +12 *$'; then
      pass "the chart's labels and counter are words in tmux's copy of the pane"
    else
      fail "the chart's labels or counter are not words in tmux's copy of the pane:"
      tmux_ capture-pane -p -t "$pane" | grep -v '^$'
    fi
    idle_check "$pid" "at the again prompt"
  else
    fail "the study never reached the again prompt"
  fi
  tmux_ send-keys -t "$pane" n
  wait_status study 10
  if [ "$status" = 0 ] && restored study "$pane"; then
    pass "'n' ended the program with status 0, the terminal as it was"
  else
    fail "after 'n': status $status, or the terminal not as it was"
  fi
else
  fail "the title screen never appeared"
  tmux_ capture-pane -p -t "$pane"
fi

# --- In 16 colours the title screen is the same cells.
start colours16 env -u COLORTERM TERM=xterm "$term" --ticks 0
if wait_for "$pane" 'Quanti lanci\?' 10; then
  sleep 0.3
  tmux_ capture-pane -p -e -N -t "$pane" >"$work/screen16.txt"
  if grep -q $'\e\[38;2' "$work/screen16.txt"; then
    fail "16 colours: the pane holds 24-bit colours"
  elif result=$(python3 "$here/term/cells.py" screen "$work/screen16.txt" "$work/reference/001.txt" \
    "$work/reference/001.attr" "$work/reference/001.json"); then
    pass "16 colours, screen 001: $result"
  else
    fail "16 colours, screen 001: $result"
  fi
  tmux_ send-keys -t "$pane" C-c
  wait_status colours16 10
  if [ "$status" = 0 ] && restored colours16 "$pane"; then
    pass "Ctrl+C (Break) ended the program with status 0, the terminal as it was"
  else
    fail "after Ctrl+C: status $status, or the terminal not as it was"
  fi
else
  fail "16 colours: the title screen never appeared"
fi

# --- While it waits it sends nothing but the cursor's blink; a window too
# small says so, and made large again shows the same screen.
start resize "$term" --ticks 0
if wait_for "$pane" 'Quanti lanci\?' 10; then
  sleep 0.5
  tmux_ pipe-pane -t "$pane" -o "cat >'$work/idle.bytes'"
  sleep 3
  tmux_ pipe-pane -t "$pane"
  if ! [ -s "$work/idle.bytes" ]; then
    fail "at the prompt: not even the cursor's blink was sent"
  elif others=$(python3 -c '
import re, sys
data = open(sys.argv[1], "rb").read()
# The blink: the cursor hidden, or moved, shaped as the PC has it (an underline,
# steady: the program blinks it) and shown, at least once.
shown = rb"\x1b\[[0-9]+;[0-9]+H\x1b\[4 q\x1b\[\?25h"
rest = re.sub(rb"\x1b\[\?25l|" + shown, b"", data)
print(len(data), "bytes,", repr(rest[:60]) if rest else "no underline shown")
sys.exit(1 if rest or not re.search(shown, data) else 0)' "$work/idle.bytes"); then
    pass "at the prompt for 3 s: only the cursor's blink sent, an underline ($(echo "$others" | cut -d' ' -f1) bytes)"
  else
    fail "at the prompt: more than the underline cursor's blink was sent, or none: $others"
  fi
  tmux_ resize-window -t "$pane" -x 36 -y 20
  if wait_for "$pane" 'too small' 5 && tmux_ capture-pane -p -t "$pane" | tr '\n' ' ' | grep -q 'needs 40 columns, it *has 36'; then
    pass "36 by 20: the window says it is too small"
  else
    fail "36 by 20: no word of the window being too small; the pane:"
    tmux_ capture-pane -p -t "$pane"
  fi
  tmux_ resize-window -t "$pane" -x 80 -y 25
  if wait_for "$pane" 'Quanti lanci\?' 5; then
    sleep 0.3
    tmux_ capture-pane -p -e -N -t "$pane" >"$work/resized.txt"
    if result=$(python3 "$here/term/cells.py" screen "$work/resized.txt" "$work/reference/001.txt" \
      "$work/reference/001.attr" "$work/reference/001.json"); then
      pass "80 by 25 again: $result"
    else
      fail "80 by 25 again: $result"
    fi
  else
    fail "80 by 25 again: the prompt did not come back"
  fi
  tmux_ send-keys -t "$pane" -H 1c
  wait_status resize 10
  [ "$status" = 0 ] || fail "after the resizes: status $status"
else
  fail "resize: the title screen never appeared"
fi

# --- The other ways out: each leaves the pane's terminal as it was.
# name | keys before (tmux send-keys words) | signal | status | pane text after (regexp)
while IFS='|' read -r name keys signal want_status after; do
  start "$name" "$term" --ticks 0
  if ! wait_for "$pane" 'Quanti lanci\?' 10; then
    fail "$name: the title screen never appeared"
    continue
  fi
  pid=$(program_pid "$pane")
  # shellcheck disable=SC2086 # the keys are words
  [ -n "$keys" ] && tmux_ send-keys -t "$pane" $keys
  [ -n "$signal" ] && sleep 0.3 && kill -s "$signal" "$pid"
  wait_status "$name" 10
  if [ "$status" = "$want_status" ] && restored "$name" "$pane" &&
    { [ -z "$after" ] || tmux_ capture-pane -p -t "$pane" | grep -qE "$after"; }; then
    pass "$name: status $status, the terminal as it was${after:+, the pane shows '$after'}"
  else
    fail "$name: status $status (want $want_status), or the terminal not as it was; the pane:"
    tmux_ capture-pane -p -t "$pane" | grep -v '^$'
  fi
done <<CASES
Ctrl+\\ at the prompt|-H 1c||0|
the error report of 1E39|1 e 3 9 Enter||0|^Error 6  at pgm-ctr: [0-9]+ ?$
SIGINT||INT|130|
SIGTERM during a long study|1 0 0 0 0 0 0 0 Enter|TERM|143|
SIGHUP||HUP|129|
a crash (SIGSEGV)||SEGV|139|
CASES

# --- 80 by 24, the usual default: the 25-row screen in a window of its
# rows. The title screen's last row is blank, so rows 1 to 24 show it whole
# and no status line is needed; so does the chart's. In 80 by 20 the chart
# cannot show every row that holds something: a status line says which.
# short_pane NAME COMMAND...: as start, in a session of its own whose window
# is $width by $height from the first byte.
short_pane() {
  pane=$(tmux_ new-session -d -P -F '#{pane_id}' -s "$1" -x "$width" -y "$height" -e "WORK=$work" \
    bash "$work/run.sh" "$@")
}
width=80 height=24 short_pane rows24 env COLORTERM=truecolor "$term" --ticks 0
if wait_for "$pane" 'Quanti lanci\?' 10 && [ "$(tmux_ display -p -t "$pane" '#{pane_height}')" = 24 ]; then
  sleep 0.3
  tmux_ capture-pane -p -e -N -t "$pane" >"$work/rows24.txt"
  if result=$(python3 "$here/term/cells.py" screen "$work/rows24.txt" "$work/reference/001.txt" \
    "$work/reference/001.attr" "$work/reference/001.json" 24); then
    pass "80 by 24, the title screen: $result"
  else
    fail "80 by 24, the title screen: $result"
  fi
  tmux_ send-keys -t "$pane" 3 6 Enter
  if wait_for "$pane" 'ancora' 10 && wait_for "$pane" '^ +2 +3 +4 .* 12 *$' 5; then
    sleep 0.5
    tmux_ capture-pane -p -e -N -t "$pane" >"$work/chart24.txt"
    tmux_ capture-pane -p -t "$pane" >"$work/chart24.plain"
    if result=$(python3 "$here/term/cells.py" bars "$work/chart24.txt" "$work/reference/004.png") &&
      [ "$(sed -n 24p "$work/chart24.plain" | tr -s ' ')" = " 2 3 4 5 6 7 8 9 10 11 12" ] &&
      head -1 "$work/chart24.plain" | grep -q '^Distribuzione delle frequenze'; then
      pass "80 by 24, the chart: $result, its labels on rows 1 and 24, no row of it hidden"
    else
      fail "80 by 24, the chart: ${result:-}; the pane:"
      cat "$work/chart24.plain"
    fi
  else
    fail "80 by 24: the chart never came"
  fi
  tmux_ send-keys -t "$pane" n
  wait_status rows24 10
  if [ "$status" = 0 ] && restored rows24 "$pane"; then
    pass "80 by 24: 'n' ended the program with status 0, the terminal as it was"
  else
    fail "80 by 24: status $status after 'n', or the terminal not as it was"
  fi
else
  fail "80 by 24: the title screen never appeared (or the pane is not 24 rows); the pane:"
  tmux_ capture-pane -p -t "$pane"
fi
width=80 height=20 short_pane rows20 "$term" --ticks 0
if wait_for "$pane" 'Quanti lanci\?' 10; then
  tmux_ send-keys -t "$pane" 3 6 Enter
  if wait_for "$pane" '^Rows 1-3 hidden \(19 of 25 rows fit\) *$' 10 && wait_for "$pane" '^ +36 *$' 5; then
    pass "80 by 20, the chart: the counter and the bars shown, 'Rows 1-3 hidden (19 of 25 rows fit)' on the last row"
  else
    fail "80 by 20, the chart: no status line naming the hidden rows; the pane:"
    tmux_ capture-pane -p -t "$pane"
  fi
  tmux_ send-keys -t "$pane" n
  wait_status rows20 10
  [ "$status" = 0 ] || fail "80 by 20: status $status after 'n'"
else
  fail "80 by 20: the title screen never appeared"
fi

# --- A window too small holds the program: its keys are ignored (the
# notice counts them) and a study under way stops using the processor;
# made larger, the prompt is as it was and the study goes on.
start small "$term" --ticks 0
if wait_for "$pane" 'Quanti lanci\?' 10; then
  pid=$(program_pid "$pane")
  tmux_ resize-window -t "$pane" -x 30 -y 10
  wait_for "$pane" 'too small' 5 || fail "30 by 10: no notice"
  tmux_ send-keys -t "$pane" 3 6 Enter n
  if wait_for "$pane" 'Ignored: 4 keys\.' 5; then
    pass "30 by 10: '36', Enter and 'n' were ignored, and the notice says so"
  else
    fail "30 by 10: the notice does not say the keys were ignored; the pane:"
    tmux_ capture-pane -p -t "$pane"
  fi
  tmux_ resize-window -t "$pane" -x 80 -y 25
  if wait_for "$pane" 'Quanti lanci\? *$' 5 && [ ! -s "$work/small.status" ]; then
    pass "80 by 25 again: the program still asks 'Quanti lanci?', nothing typed"
  else
    fail "80 by 25 again: the program did not hold (status '$(cat "$work/small.status" 2>/dev/null)'); the pane:"
    tmux_ capture-pane -p -t "$pane" | grep -v '^$'
  fi
  # A study slowed one step (about 90000 throws a second, far from its end).
  tmux_ send-keys -t "$pane" C-F11
  tmux_ send-keys -t "$pane" 1 e 9 Enter
  if wait_for "$pane" '^ +[0-9]+ *$' 10; then
    tmux_ resize-window -t "$pane" -x 30 -y 10
    wait_for "$pane" 'too small' 5 || fail "30 by 10 during the study: no notice"
    idle_check "$pid" "while the notice shows during a study (the program held)"
    tmux_ resize-window -t "$pane" -x 80 -y 25
    if wait_for "$pane" '^ +[0-9]+ *$' 5; then
      held=$(tmux_ capture-pane -p -t "$pane" | grep -E '^ +[0-9]+ *$' | tr -s ' \n' ' ')
      moved=0
      for _ in $(seq 50); do
        now=$(tmux_ capture-pane -p -t "$pane" | grep -E '^ +[0-9]+ *$' | tr -s ' \n' ' ')
        [ -n "$now" ] && [ "$now" != "$held" ] && moved=1 && break
        sleep 0.1
      done
      if [ $moved = 1 ]; then
        pass "80 by 25 again: the study goes on (the counter showed$held, then$now)"
      else
        fail "80 by 25 again: the study stood at throw $held"
      fi
    else
      fail "80 by 25 again: the chart did not come back"
    fi
  else
    fail "the slowed study's counter never showed"
  fi
  # Held again, Ctrl+\ still leaves.
  tmux_ resize-window -t "$pane" -x 30 -y 10
  wait_for "$pane" 'too small' 5 || fail "30 by 10 once more: no notice"
  tmux_ send-keys -t "$pane" -H 1c
  wait_status small 10
  if [ "$status" = 0 ] && restored small "$pane"; then
    pass "while the program is held: Ctrl+\\ status 0, the terminal as it was"
  else
    fail "while the program is held: status $status after Ctrl+\\, or the terminal not as it was"
  fi
else
  fail "too small: the title screen never appeared"
fi
# A signal ends a held study as any other.
start heldterm "$term" --ticks 0
if wait_for "$pane" 'Quanti lanci\?' 10; then
  tmux_ send-keys -t "$pane" C-F11
  tmux_ send-keys -t "$pane" 1 e 9 Enter
  wait_for "$pane" '^ +[0-9]+ *$' 10 || fail "held, then SIGTERM: the study's counter never showed"
  tmux_ resize-window -t "$pane" -x 30 -y 10
  wait_for "$pane" 'too small' 5 || fail "held, then SIGTERM: no notice"
  kill -s TERM "$(program_pid "$pane")"
  wait_status heldterm 10
  if [ "$status" = 143 ] && restored heldterm "$pane"; then
    pass "a study held by the notice, then SIGTERM: status 143, the terminal as it was"
  else
    fail "a study held by the notice, then SIGTERM: status $status, or the terminal not as it was"
  fi
else
  fail "held, then SIGTERM: the title screen never appeared"
fi

# --- Sequences are no keys however long: a CSI of a thousand digits and an
# X10 mouse report at the prompt, then 36 and Enter: a study of 36 throws.
start sequences "$term" --ticks 0
if wait_for "$pane" 'Quanti lanci\?' 10; then
  # shellcheck disable=SC2046 # one word a byte
  tmux_ send-keys -t "$pane" -H 1b 5b $(printf '31 %.0s' $(seq 1000)) 6d
  tmux_ send-keys -t "$pane" -H 1b 5b 4d 20 21 21
  tmux_ send-keys -t "$pane" 3 6 Enter
  if wait_for "$pane" 'ancora' 10 && wait_for "$pane" '^ +36 *$' 5; then
    pass "a CSI of 1000 digits and a mouse report typed nothing: the study of 36 throws ran"
  else
    fail "the long CSI or the mouse report reached the program as keys; the pane:"
    tmux_ capture-pane -p -t "$pane" | grep -v '^$'
  fi
  tmux_ send-keys -t "$pane" n
  wait_status sequences 10
  [ "$status" = 0 ] || fail "sequences: status $status after 'n'"
else
  fail "sequences: the title screen never appeared"
fi

# --- A terminal that cannot move its cursor: one line that points to the
# headless runner, status 1, and not a byte sent to the terminal.
while IFS='|' read -r name environment want; do
  # The program starts once every byte the pane is sent is kept.
  # shellcheck disable=SC2016 # expanded by the pane's shell
  start "$name" bash -c 'while [ ! -e "$WORK/$1.go" ]; do sleep 0.05; done
    exec env '"$environment"' "$0" --ticks 0 2>"$WORK/$1.err"' "$term" "$name"
  tmux_ pipe-pane -t "$pane" -o "cat >'$work/$name.bytes'"
  touch "$work/$name.go"
  wait_status "$name" 10
  tmux_ pipe-pane -t "$pane"
  shown=$(tmux_ capture-pane -p -t "$pane" | grep -cv '^$')
  if [ "$status" = 1 ] && [ "$(wc -l <"$work/$name.err")" = 1 ] && grep -q "$want" "$work/$name.err" &&
    grep -q 'dicestudy-headless runs the study without one' "$work/$name.err" && [ "$shown" = 0 ] &&
    [ ! -s "$work/$name.bytes" ] && restored "$name" "$pane"; then
    pass "$name: status 1, '$(cat "$work/$name.err")', nothing sent to the terminal"
  else
    fail "$name: status $status, $shown rows shown, $(wc -c <"$work/$name.bytes") bytes sent, standard error '$(cat "$work/$name.err" 2>/dev/null)'"
  fi
done <<CASES
TERM=dumb|TERM=dumb|^dicestudy-term: the terminal (TERM=dumb) cannot move its cursor
TERM unset|-u TERM|^dicestudy-term: TERM is not set
CASES

# --- What is asked of a terminal: the kitty graphics query is a string the
# Linux console prints and tmux and screen take as a title, so it goes only
# to a terminal whose device attributes say it reads such strings.
if result=$(python3 "$here/term/queries.py" /dev/stdin "$term" --ticks 0 <<'CASES'
the Linux console|linux|\x1b[?6c|no|no
a VT100's answer (tmux's or screen's, their variables gone)|xterm|\x1b[?1;2c|no|no
a terminal that answers nothing|xterm|||no
xterm|xterm-256color|\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c|no|yes
kitty|xterm-kitty|\x1b[?62;c|yes|yes
CASES
); then
  echo "$result"
else
  echo "$result"
  fail "the queries sent to plain terminals"
fi

# --- Inside GNU screen (in a tmux pane that shows screen's window status
# line): the kitty query would become that status; after the run it is as
# empty as before.
if ! command -v screen >/dev/null; then
  fail "GNU screen is needed (scripts/install-dependencies.sh)"
else
  printf 'startup_message off\nhardstatus alwayslastline "[%%h]"\n' >"$work/screenrc"
  # Without tmux's variable: screen alone is the multiplexer to be told.
  pane=$(tmux_ new-window -d -P -F '#{pane_id}' -t test -e "WORK=$work" env -u TMUX \
    screen -c "$work/screenrc" -S "dicestudy-term-test-$$" env WORK="$work" bash "$work/run.sh" screen "$term" --ticks 0)
  if wait_for "$pane" 'Quanti lanci\?' 10; then
    tmux_ send-keys -t "$pane" -H 1c
    wait_status screen 10
    status_line=$(tmux_ capture-pane -p -t "$pane" | sed -n 25p)
    if [ "$status" = 0 ] && [ "$status_line" = "[]" ] && cmp -s "$work/screen.before" "$work/screen.after"; then
      pass "inside screen: status 0, its window's status line empty as before ('$status_line'), the modes as they were"
    else
      fail "inside screen: status $status, the window's status line '$status_line'"
    fi
  else
    fail "inside screen: the title screen never appeared; the pane:"
    tmux_ capture-pane -p -t "$pane"
  fi
  screen -S "dicestudy-term-test-$$" -X quit >/dev/null 2>&1
fi

# --- Every signal whose default action would end the process gives the
# terminal back: those it ends in order (at the next key read, status
# 128+N; the real-time signals by their ends) and the crashes (at once, by
# the signal). All at the title screen, each in a window of its own.
endingSignals=(INT TERM HUP QUIT PIPE ALRM USR1 USR2 XCPU XFSZ VTALRM PROF PWR IO SYS TRAP STKFLT
  RTMIN RTMIN+1 RTMAX-1 RTMAX SEGV BUS FPE ILL ABRT)
declare -A signalPane
for sig in "${endingSignals[@]}"; do
  start "sig-$sig" "$term" --ticks 0
  signalPane[$sig]=$pane
done
for sig in "${endingSignals[@]}"; do
  if wait_for "${signalPane[$sig]}" 'Quanti lanci\?' 30; then
    kill -s "$sig" "$(program_pid "${signalPane[$sig]}")"
  else
    fail "SIG$sig: the title screen never appeared"
  fi
done
for sig in "${endingSignals[@]}"; do
  want=$((128 + $(kill -l "$sig")))
  wait_status "sig-$sig" 30
  if [ "$status" = "$want" ] && restored "sig-$sig" "${signalPane[$sig]}"; then
    pass "SIG$sig: status $status, the terminal as it was"
  else
    fail "SIG$sig: status $status (want $want), or the terminal not as it was"
  fi
done

# --- Suspended as a full-screen program is, under a shell with job
# control (tests/term/jobshell.py, which puts its own modes back at a stop
# as bash does): Ctrl+Z (the byte, as raw mode passes it) and SIGTSTP give
# the terminal back before the stop; SIGSTOP cannot be seen, so only the
# way back holds there. On `fg` (SIGCONT) raw mode, the alternate screen
# and the picture come back, twice over; Ctrl+\ ends it as it was.
# name | how | given back before the stop
while IFS='|' read -r name how given; do
  pane=$(tmux_ new-window -d -P -F '#{pane_id}' -t test -e "WORK=$work" python3 "$here/term/jobshell.py" "$name" \
    "$term" --ticks 0)
  shell=$(tmux_ display -p -t "$pane" '#{pane_pid}')
  tty=$(tmux_ display -p -t "$pane" '#{pane_tty}')
  if ! wait_for "$pane" 'Quanti lanci\?' 30; then
    fail "$name: the title screen never appeared"
    continue
  fi
  pid=$(pgrep -P "$shell" | head -1)
  raw=$(stty -g <"$tty")
  faults=
  for round in 1 2; do
    if [ "$how" = key ]; then tmux_ send-keys -t "$pane" -H 1a; else kill -s "$how" "$pid"; fi
    for _ in $(seq 300); do
      [ -e "$work/$name.stopped-$round" ] && break
      sleep 0.1
    done
    if [ ! -e "$work/$name.stopped-$round" ]; then
      faults+=" round $round: never stopped;"
      break
    fi
    state=$(tmux_ display -p -t "$pane" 'alternate #{alternate_on}, cursor #{cursor_flag}')
    if [ "$given" = yes ] && { ! cmp -s "$work/$name.before" "$work/$name.stopped-$round" ||
      [ "$state" != "alternate 0, cursor 1" ]; }; then
      faults+=" round $round: stopped with stty $(cat "$work/$name.stopped-$round"), $state;"
    fi
    kill -s USR1 "$shell"
    back=0
    for _ in $(seq 300); do
      tmux_ capture-pane -p -e -N -t "$pane" >"$work/$name-back.txt"
      if [ "$(tmux_ display -p -t "$pane" '#{alternate_on}')" = 1 ] &&
        python3 "$here/term/cells.py" screen "$work/$name-back.txt" "$work/reference/001.txt" \
          "$work/reference/001.attr" >/dev/null; then
        back=1
        break
      fi
      sleep 0.1
    done
    [ "$back" = 1 ] || faults+=" round $round: the title screen did not come back;"
    [ "$(stty -g <"$tty")" = "$raw" ] || faults+=" round $round: not raw again ($(stty -g <"$tty"));"
  done
  tmux_ send-keys -t "$pane" -H 1c
  wait_status "$name" 30
  if [ -z "$faults" ] && [ "$status" = 0 ] && restored "$name" "$pane"; then
    [ "$given" = yes ] && while_stopped="given back before the stop" || while_stopped="left to the shell (a stop no program sees)"
    pass "$name: the terminal $while_stopped, raw mode and the title screen again after fg, twice; Ctrl+\\ status 0, the terminal as it was"
  else
    fail "$name:$faults status $status"
  fi
done <<CASES
Ctrl+Z|key|yes
SIGTSTP|TSTP|yes
SIGSTOP|STOP|no
CASES

# --- Its terminal closed under it (the program's controlling terminal,
# its input and output: tests/term/hangup.py): status 1 and one line when
# SIGHUP was ignored from the start (as under nohup), 129 only for the
# SIGHUP that comes with the hang-up.
# SIGHUP | when | status | standard error (regexp)
while IFS='|' read -r hup moment want_status want_err; do
  got=$(timeout 120 python3 "$here/term/hangup.py" "$hup" "$moment" "$work/hangup.err" "$term" --ticks 0 --graphics symbols)
  if [ "$got" = "$want_status" ] && [[ "$(cat "$work/hangup.err")" =~ ^${want_err}$ ]]; then
    pass "terminal closed, SIGHUP $hup, $moment: status $got, '$(cat "$work/hangup.err")'"
  else
    fail "terminal closed, SIGHUP $hup, $moment: status $got (want $want_status), standard error '$(cat "$work/hangup.err")'"
  fi
done <<CASES
ignore|prompt|1|dicestudy-term: cannot write to the terminal: Input/output error
ignore|study|1|dicestudy-term: cannot write to the terminal: Input/output error
default|prompt|129|(dicestudy-term: cannot write to the terminal: Input/output error)?
default|study|129|(dicestudy-term: cannot write to the terminal: Input/output error)?
CASES

# --- A terminal that can no longer be written: the output goes to a
# pseudo-terminal whose other side closes a second in; the input stays the
# pane's, whose modes come back, and standard error says why.
cat >"$work/closing.py" <<'EOF'
import fcntl, os, pty, struct, subprocess, sys, termios, time
master, slave = pty.openpty()
# 80 by 25, so that the program draws its screen and keeps the cursor blinking.
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
child = subprocess.Popen(sys.argv[1:], stdout=slave, stderr=open(os.environ['WORK'] + '/closing.err', 'w'))
os.close(slave)
deadline = time.time() + 1
while time.time() < deadline:
    try:
        os.read(master, 65536)
    except OSError:
        break
os.close(master)
open(os.environ['WORK'] + '/closed', 'w').close()
try:
    sys.exit(child.wait(timeout=10))
except subprocess.TimeoutExpired:
    child.kill()
    sys.exit(99)
EOF
start closing python3 "$work/closing.py" "$term" --ticks 0 --graphics symbols
for i in $(seq 100); do
  [ -e "$work/closed" ] && break
  sleep 0.1
done
tmux_ send-keys -t "$pane" 1 0 0 0 0 Enter
wait_status closing 10
if [ "$status" = 1 ] && restored closing "$pane" && grep -q '^dicestudy-term: cannot write to the terminal' "$work/closing.err"; then
  pass "a terminal that went away: status 1, the input terminal as it was, '$(cat "$work/closing.err")'"
else
  fail "a terminal that went away: status $status, standard error '$(cat "$work/closing.err" 2>/dev/null)'"
fi

# --- The pictures as a terminal of graphics receives them: a pseudo-
# terminal that answers as a sixel or a kitty terminal, decodes what the
# program draws, and checks the chart of a slowed second study on its
# screen, the bands, the bytes and the pace of the pictures.
"$headless" --ticks 0 --keys '36{Enter}s500{Enter}' --snapshots "$work/second" >/dev/null 2>&1
last=$(find "$work/second" -name '[0-9]*.png' | sort | tail -1)
# Answers that come after the program's wait (a slow link) count as well.
for case in sixel:0 kitty:0 kitty:1.5; do
  kind=${case%:*}
  if result=$(FAKETERM_DELAY=${case#*:} timeout 120 python3 "$here/term/faketerm.py" "$kind" "$last" "$term" --ticks 0); then
    pass "$result"
  else
    fail "${result:-$kind: the fake terminal failed}"
  fi
done

# --- Sixel in xterm -ti vt340 on a virtual X server: the program asks the
# terminal, finds sixel and the cell size, and draws the chart as a
# picture scaled by a whole factor, which the screenshot must hold pixel
# for pixel.
# shellcheck source=support/xvfb.sh
source "$here/support/xvfb.sh"
# -noreset: the server stays up between one xterm's end and the next one's start.
start_xvfb 1024x768x24 -noreset
display=$started
xvfb_pid=$started_pid
if [ -z "$display" ] || ! command -v xterm >/dev/null || ! command -v xdotool >/dev/null ||
  ! command -v import >/dev/null; then
  fail "Xvfb, xterm, xdotool and ImageMagick's import are needed for the sixel picture"
else
  # Keys typed with xdotool come as sent events, which xterm ignores
  # unless told otherwise.
  DISPLAY=$display xterm -ti vt340 -geometry 120x40+0+0 -xrm 'XTerm*allowSendEvents: true' \
    -e env WORK="$work" bash "$work/run.sh" xterm "$term" --ticks 0 >"$work/xterm.log" 2>&1 &
  xterm_pids+=($!)
  window=
  for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --class xterm 2>/dev/null | head -1)
    [ -n "$window" ] && [ -e "$work/xterm.before" ] && break
    sleep 0.1
  done
  sleep 1
  DISPLAY=$display xdotool type --window "$window" 36 2>/dev/null
  DISPLAY=$display xdotool key --window "$window" Return 2>/dev/null
  found=0
  for _ in $(seq 20); do
    sleep 0.5
    DISPLAY=$display import -window root "$work/xterm.png" 2>/dev/null || continue
    if result=$(python3 "$here/term/cells.py" picture "$work/xterm.png" "$work/reference/004.png"); then
      found=1
      break
    fi
  done
  if [ $found -eq 1 ]; then
    pass "sixel in xterm -ti vt340: $result"
  else
    fail "sixel in xterm -ti vt340: $result"
  fi
  # A second study, slowed with Ctrl+F11 so that it runs over many frames,
  # each of which sends only the band of rows that changed: at its end the
  # picture is still whole and exact.
  for _ in 1 2 3 4 5; do DISPLAY=$display xdotool key --window "$window" ctrl+F11 2>/dev/null; done
  DISPLAY=$display xdotool type --window "$window" s500 2>/dev/null
  DISPLAY=$display xdotool key --window "$window" Return 2>/dev/null
  found=0
  for _ in $(seq 60); do
    sleep 1
    DISPLAY=$display import -window root "$work/xterm.png" 2>/dev/null || continue
    if result=$(python3 "$here/term/cells.py" picture "$work/xterm.png" "$last"); then
      found=1
      break
    fi
  done
  if [ $found -eq 1 ]; then
    pass "sixel, a slowed study of 500 throws drawn band by band: $result"
  else
    fail "sixel, a slowed study of 500 throws drawn band by band: $result"
  fi
  DISPLAY=$display xdotool type --window "$window" n 2>/dev/null
  wait_status xterm 10
  if [ "$status" = 0 ] && cmp -s "$work/xterm.before" "$work/xterm.after"; then
    pass "xterm: 'n' ended the program with status 0, the terminal's modes as they were"
  else
    fail "xterm: status $status, or the terminal's modes not as they were"
  fi
  kill "${xterm_pids[@]}" 2>/dev/null

  # An xterm of 80 by 24 in DejaVu Sans Mono, without sixel: the title
  # screen in double-width rows, the chart in plain coloured cells, each one
  # colour on the screenshot, and the text as words in xterm's own print of
  # its screen (written to a file as each ESC [ i asks).
  DISPLAY=$display xterm -fa 'DejaVu Sans Mono' -fs 12 -b 0 -geometry 80x24+0+0 -T 'dicestudy-term test' \
    -xrm 'XTerm*allowSendEvents: true' -xrm "XTerm*printerCommand: cat >>'$work/xterm24.print'" \
    -xrm 'XTerm*printAttributes: 1' -e env WORK="$work" bash "$work/run.sh" xterm24 "$term" --ticks 0 \
    >"$work/xterm24.log" 2>&1 &
  xterm_pids+=($!)
  xterm24=$!
  # xterm_print PATTERN: prints the screen until it holds PATTERN.
  xterm_print() {
    local lines _
    for _ in $(seq 50); do
      lines=$(cat "$work/xterm24.print" 2>/dev/null | wc -l)
      printf '\033[i' >"$(cat "$work/xterm24.tty")"
      for _ in $(seq 50); do
        [ "$(cat "$work/xterm24.print" 2>/dev/null | wc -l)" -ge $((lines + 24)) ] && break
        sleep 0.02
      done
      python3 "$here/term/cells.py" printed "$work/xterm24.print" 24 >"$work/xterm24.text"
      grep -qE "$1" "$work/xterm24.text" && return 0
      sleep 0.1
    done
    return 1
  }
  window=
  for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --pid "$xterm24" 2>/dev/null | head -1)
    [ -n "$window" ] && [ -s "$work/xterm24.tty" ] && break
    sleep 0.1
  done
  if [ -n "$window" ] && xterm_print 'Quanti lanci\?'; then
    if [ "$(grep -c '^#6 ' "$work/xterm24.text")" = 24 ] &&
      grep -qx '#6 Simulazione di N lanci di due dadi:' "$work/xterm24.text" &&
      grep -qx '#6 Quanti lanci?' "$work/xterm24.text"; then
      pass "xterm 80 by 24: the 40-column screen in 24 double-width rows, its text as words"
    else
      fail "xterm 80 by 24: the title screen as xterm prints it:"
      cat "$work/xterm24.text"
    fi
    DISPLAY=$display xdotool type --window "$window" 36 2>/dev/null
    DISPLAY=$display xdotool key --window "$window" Return 2>/dev/null
    if xterm_print '^ +ancora \(s/n\)\?'; then
      DISPLAY=$display import -window "$window" "$work/xterm24.png" 2>/dev/null
      # The print that goes with the screenshot.
      xterm_print 'ancora' >/dev/null
      if result=$(python3 "$here/term/cells.py" clean "$work/xterm24.png" "$work/xterm24.print" 80 24) &&
        grep -qx '   Distribuzione delle frequenze' "$work/xterm24.text" &&
        grep -qE '^ +36$' "$work/xterm24.text" && ! grep -q '^#6' "$work/xterm24.text"; then
        pass "xterm 80 by 24, DejaVu Sans Mono: $result; the labels as words"
      else
        fail "xterm 80 by 24, DejaVu Sans Mono: $result; the chart as xterm prints it:"
        cat "$work/xterm24.text"
      fi
    else
      fail "xterm 80 by 24: the chart never came"
    fi
    title=$(DISPLAY=$display xdotool getwindowname "$window" 2>/dev/null)
    DISPLAY=$display xdotool type --window "$window" n 2>/dev/null
    wait_status xterm24 10
    after=$(DISPLAY=$display xdotool getwindowname "$window" 2>/dev/null)
    if [ "$status" = 0 ] && cmp -s "$work/xterm24.before" "$work/xterm24.after" &&
      [ "$title" = 'dicestudy-term test' ] && [ "$after" = "$title" ]; then
      pass "xterm 80 by 24: 'n' ended the program with status 0, the modes and the title ('$after') as they were"
    else
      fail "xterm 80 by 24: status $status, the title '$title' then '$after', or the modes not as they were"
    fi
  else
    fail "xterm 80 by 24: the title screen never showed (window '$window'); xterm's log and last print:"
    cat "$work/xterm24.log" "$work/xterm24.text" 2>/dev/null
  fi
  kill "${xterm_pids[@]}" 2>/dev/null

  # TERM=dumb in an xterm: the one line and status 1.
  # shellcheck disable=SC2016 # expanded by xterm's shell
  DISPLAY=$display xterm -geometry 80x24+0+0 -e env WORK="$work" bash "$work/run.sh" xdumb \
    bash -c 'TERM=dumb "$0" 2>"$WORK/xdumb.err"' "$term" >/dev/null 2>&1 &
  xterm_pids+=($!)
  wait_status xdumb 10
  if [ "$status" = 1 ] && grep -qx "dicestudy-term: the terminal (TERM=dumb) cannot move its cursor; dicestudy-headless runs the study without one" "$work/xdumb.err"; then
    pass "xterm with TERM=dumb: status 1, '$(cat "$work/xdumb.err")'"
  else
    fail "xterm with TERM=dumb: status $status, '$(cat "$work/xdumb.err" 2>/dev/null)'"
  fi
fi

if [ "$failures" -eq 0 ]; then
  echo "PASS: terminal test"
  exit 0
fi
echo "FAIL: terminal test ($failures failure(s))"
exit 1
