#!/usr/bin/env bash
# The window front end on a virtual X server: typing a study, the chart as
# the headless runner draws it (scaled to the monitor), the screen saved
# with PrintScreen (one picture however long it is held), the speed keys,
# Alt+Enter twice, the CPU use while idle at each prompt and on the error
# screen and at the slowest speed, a quiet standard error and an orderly
# end; --counts and --convergence as the headless runner writes them; the
# display lost mid-study (the window destroyed, the client killed, the
# server gone). Also, without a display: the options and, for the study,
# one line and no file written.
# Usage: window_test.sh path/to/dicestudy path/to/dicestudy-headless path/to/lose_window
set -u
window=$(readlink -f "$1")
headless=$(readlink -f "$2")
lose_window=$(readlink -f "$3")
work=$(mktemp -d)
failures=0
xvfb_pid=
lost_xvfb_pid=
app_pid=
xev_pid=

cleanup() {
  [ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$lost_xvfb_pid" ] && kill "$lost_xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "PASS: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# --- Without a display: one line, status 1, quickly.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$window" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
lines=$(wc -l <"$work/nodisplay.err")
if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] &&
  grep -q '^dicestudy: cannot open a window (.*); dicestudy-headless runs without a display$' "$work/nodisplay.err"; then
  pass "without a display: '$(cat "$work/nodisplay.err")', status 1"
else
  fail "without a display: status $status, $lines line(s) on standard error:"
  cat "$work/nodisplay.err"
fi

# --- Arguments, without a display: what each prints, where, and the status.
version=$(sed -n 's/^project(dicestudy VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
# arguments | status | first line of standard output, first line of standard
# error (extended regexps) | lines on standard error
while IFS='|' read -r arguments want_status want_out want_err want_err_lines; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$window" $arguments \
    >"$work/arguments.out" 2>"$work/arguments.err"
  status=$?
  first_out=$(head -1 "$work/arguments.out")
  first_err=$(head -1 "$work/arguments.err")
  err_lines=$(wc -l <"$work/arguments.err")
  if [ "$status" -eq "$want_status" ] && [[ "$first_out" =~ $want_out ]] && [[ "$first_err" =~ $want_err ]] &&
    [ "$err_lines" -eq "$want_err_lines" ]; then
    pass "dicestudy $arguments: status $status, '${first_out:-$first_err}'"
  else
    fail "dicestudy $arguments: status $status (want $want_status), standard output '$first_out', $err_lines line(s) on standard error '$first_err'"
  fi
done <<CASES
--help|0|^Usage: dicestudy |^$|0
-h|0|^Usage: dicestudy |^$|0
--version|0|^dicestudy ${version//./\\.}$|^$|0
--bogus|2|^$|^dicestudy: unknown option '--bogus' \(see --help\)$|1
--help extra|0|^Usage: dicestudy |^$|0
extra --help|2|^$|^dicestudy: unexpected argument 'extra' \(see --help\)$|1
--arithmetic|2|^$|^dicestudy: --arithmetic needs a value$|1
--arithmetic soft|2|^$|^dicestudy: --arithmetic takes x87, software or detect, not 'soft'$|1
--arithmetic=x87 --bogus|2|^$|^dicestudy: unknown option '--bogus' \(see --help\)$|1
--help=1|2|^$|^dicestudy: --help takes no value$|1
--ticks 0|2|^$|^dicestudy: unknown option '--ticks' \(see --help\)$|1
-- --help|2|^$|^dicestudy: unexpected argument '--help' \(see --help\)$|1
--counts|2|^$|^dicestudy: --counts needs a value$|1
--counts=|2|^$|^dicestudy: --counts needs a file \(- for standard output\)$|1
--convergence|2|^$|^dicestudy: --convergence needs a value$|1
--convergence=|2|^$|^dicestudy: --convergence needs a file \(- for standard output\)$|1
--counts - --convergence -|2|^$|^dicestudy: --convergence: - is the file of --counts; give each its own$|1
--counts=$work/one.csv --convergence $work/./one.csv|2|^$|^dicestudy: --convergence: $work/\./one\.csv is the file of --counts; give each its own$|1
CASES
if [ -e "$work/one.csv" ]; then
  fail "a --convergence refused as the file of --counts left $work/one.csv behind"
fi
# Bytes of an argument that a terminal would act on are quoted escaped.
while IFS='|' read -r label argument option want_err; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$window" $option "$argument" \
    >"$work/arguments.out" 2>"$work/arguments.err"
  status=$?
  if [ "$status" -eq 2 ] && [ "$(cat "$work/arguments.err")" = "dicestudy: $want_err" ]; then
    pass "dicestudy with $label: escaped"
  else
    fail "dicestudy with $label: status $status, '$(cat -v "$work/arguments.err")'"
  fi
done <<CASES
an escape sequence as an option|$(printf -- '--\033]0;title\a')||unknown option '--\\x1b]0;title\\x07' (see --help)
a byte that is not UTF-8 in a value|$(printf 'x\377')|--arithmetic|--arithmetic takes x87, software or detect, not 'x\\xff'
CASES
# Refused for want of a display, the window writes nothing: no counts or
# convergence file in the folder it was started from, and no header on
# standard output.
for option in --counts --convergence; do
  for target in mine.csv -; do
    rm -rf "$work/refused"
    mkdir "$work/refused"
    (cd "$work/refused" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$window" "$option" "$target" \
      >"$work/refused.out" 2>"$work/refused.err")
    status=$?
    left=$(ls -A "$work/refused")
    if [ "$status" -eq 1 ] && [ -z "$left" ] && [ ! -s "$work/refused.out" ] && [ "$(wc -l <"$work/refused.err")" -eq 1 ] &&
      grep -q '^dicestudy: cannot open a window' "$work/refused.err"; then
      pass "without a display, $option $target: status 1, one line, nothing written"
    else
      fail "without a display, $option $target: status $status, files '$left', standard output '$(head -c 200 "$work/refused.out")', standard error '$(cat "$work/refused.err")'"
    fi
  done
done
# --help and --version to a standard output that cannot take them.
for flag in --help --version; do
  for target in full closed; do
    if [ $target = full ]; then
      env -u DISPLAY timeout 10 "$window" $flag >/dev/full 2>"$work/arguments.err"
      status=$?
      reason="No space left on device"
    else
      env -u DISPLAY timeout 10 "$window" $flag >&- 2>"$work/arguments.err"
      status=$?
      reason="Bad file descriptor"
    fi
    if [ "$status" -eq 1 ] && [ "$(cat "$work/arguments.err")" = "dicestudy: cannot write to standard output: $reason" ]; then
      pass "dicestudy $flag to a $target standard output: status 1, '$(cat "$work/arguments.err")'"
    else
      fail "dicestudy $flag to a $target standard output: status $status, standard error '$(cat "$work/arguments.err")'"
    fi
  done
done
if [ -z "$version" ] || [ "$(env -u DISPLAY "$window" --help | grep -c -e '--version' -e '87=' -e '--convergence FILE')" -lt 3 ]; then
  fail "no project version found ('$version'), or the usage names not --version, --convergence and the values of 87"
fi

# --- A virtual X server (its name into $started, its process into
# $started_pid).
# shellcheck source=support/xvfb.sh
source "$(dirname "$0")/support/xvfb.sh"
start_xvfb 1280x1024x24
display=$started
xvfb_pid=$started_pid
if [ -z "$display" ]; then
  echo "SKIPPED: no X server could start"
  [ "$failures" -eq 0 ]
  exit $?
fi
export DISPLAY=$display
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
for tool in xdotool import convert identify compare; do
  if ! command -v "$tool" >/dev/null; then
    fail "$tool is not installed"
    exit 1
  fi
done

# --- A --counts or --convergence file that cannot be written, with a
# display: one line, status 2, before the program starts, and the other
# file as it was: an earlier one with its bytes, a new one not made.
# (Sanitizer builds: SDL's D-Bus connection leaks at exit, which would turn
# the status into the leak checker's; its report is left out of the one
# line asked for.)
# options | standard error | what must not be there | what must still hold "kept"
while IFS='|' read -r arguments want_err gone kept; do
  eval "set -- $arguments"
  eval "want_err=\"$want_err\" gone=\"$gone\" kept=\"$kept\""
  echo kept >"$work/good.csv"
  rm -f "$work/new.csv"
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0:log_path=$work/counts-leaks" \
    timeout 20 "$window" "$@" >"$work/counts.out" 2>"$work/counts.err"
  status=$?
  if [ "$status" -eq 2 ] && [ "$(cat "$work/counts.err")" = "$want_err" ] && [ ! -s "$work/counts.out" ]; then
    pass "dicestudy $arguments: status 2, '$want_err'"
  else
    fail "dicestudy $arguments: status $status (want 2), standard error '$(cat "$work/counts.err")'"
  fi
  if [ -n "$gone" ] && [ -e "$gone" ]; then fail "dicestudy $arguments: refused, but left $gone behind"; fi
  if [ -n "$kept" ] && [ "$(cat "$kept" 2>/dev/null)" != kept ]; then
    fail "dicestudy $arguments: refused, but $kept holds '$(head -c 100 "$kept" 2>/dev/null)', not what it held"
  fi
done <<'CASES'
--counts /dev/full|dicestudy: --counts: cannot write /dev/full: No space left on device||
--counts /nonexistent/counts.csv|dicestudy: --counts: cannot write /nonexistent/counts.csv: No such file or directory||
--convergence /dev/full|dicestudy: --convergence: cannot write /dev/full: No space left on device||
--convergence /nonexistent/way.csv|dicestudy: --convergence: cannot write /nonexistent/way.csv: No such file or directory||
--counts $work/good.csv --convergence /dev/full|dicestudy: --convergence: cannot write /dev/full: No space left on device||$work/good.csv
--counts $work/good.csv --convergence $work/missing/way.csv|dicestudy: --convergence: cannot write $work/missing/way.csv: No such file or directory|$work/missing|$work/good.csv
--counts $work/good.csv --convergence $work|dicestudy: --convergence: cannot write $work: Is a directory||$work/good.csv
--convergence $work/good.csv --counts /dev/full|dicestudy: --counts: cannot write /dev/full: No space left on device||$work/good.csv
--convergence $work/good.csv --counts $work/missing/counts.csv|dicestudy: --counts: cannot write $work/missing/counts.csv: No such file or directory|$work/missing|$work/good.csv
--counts $work/new.csv --convergence /dev/full|dicestudy: --convergence: cannot write /dev/full: No space left on device|$work/new.csv|
--counts $work/new.csv --convergence $work|dicestudy: --convergence: cannot write $work: Is a directory|$work/new.csv|
--convergence $work/new.csv --counts $work/missing/counts.csv|dicestudy: --counts: cannot write $work/missing/counts.csv: No such file or directory|$work/new.csv|
CASES

# --- The reference: the same study run headless.
if ! "$headless" --keys '36{Enter}' --snapshots "$work/reference" >/dev/null 2>&1; then
  fail "the headless run of the same study failed"
  exit 1
fi
chart=
for json in "$work"/reference/[0-9]*.json; do
  grep -qE '"mode": (4|5)' "$json" && chart=${json%.json}.png
done
if [ -z "$chart" ]; then
  fail "the headless run never showed the chart"
  exit 1
fi
title_border=$(sed -n 's/.*"border": \([0-9]*\).*/\1/p' "$work/reference/001.json")

# The classes of a 320x200 picture, one line per row: c cyan, m magenta,
# . anything else.
classes() {
  convert "$1" -compress none ppm:- | awk '
    { for (i = 1; i <= NF; i++) if ($i !~ /^#/) v[n++] = $i }
    END {
      w = v[1]; h = v[2]; at = 4
      for (y = 0; y < h; y++) {
        row = ""
        for (x = 0; x < w; x++) {
          r = v[at]; g = v[at + 1]; b = v[at + 2]; at += 3
          if (r == 0 && g == 170 && b == 170) row = row "c"
          else if (r == 170 && g == 0 && b == 170) row = row "m"
          else row = row "."
        }
        print row
      }
    }'
}

# Where the 200-line picture lies in a window of the given size: a 4:3
# tube as large as fits, the picture at 7/8 of it, both centred.
layout() {
  local w=$1 h=$2 tw th tx ty pw ph
  tw=$((h * 4 / 3))
  [ "$w" -lt "$tw" ] && tw=$w
  th=$((tw * 3 / 4))
  tx=$(((w - tw) / 2))
  ty=$(((h - th) / 2))
  pw=$((tw * 7 / 8))
  ph=$((th * 7 / 8))
  echo "$tx $ty $tw $th $((tx + (tw - pw) / 2)) $((ty + (th - ph) / 2)) $pw $ph"
}

# The window's picture sampled at the centre of each of the PC's pixels.
sampled() {
  local shot=$1 width=$2 w h tx ty tw th px py pw ph
  read -r w h < <(identify -format '%w %h' "$shot")
  read -r tx ty tw th px py pw ph < <(layout "$w" "$h")
  convert "$shot" -crop "${pw}x${ph}+${px}+${py}" +repage -filter point -resize "${width}x200!" \
    "$work/sampled.png"
  classes "$work/sampled.png"
}

# One pixel's colour as #RRGGBB.
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1; }

classes "$chart" >"$work/expected.txt"
cyan_expected=$(tr -cd c <"$work/expected.txt" | wc -c)
if [ "$cyan_expected" -eq 0 ]; then
  fail "the headless chart has no cyan bars to compare"
  exit 1
fi

# Sanitizer builds: SDL's D-Bus connection and the GL driver it loads leak
# at exit, in modules whose stacks cannot be named for a suppression; the
# leak reports are read below instead, for leaks from this program's code.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0"
sources=$(readlink -f "$(dirname "$0")/../src")
# The idle limit (hundredths of a percent of a core) is the product's.
# The slowest speed step does about one small redraw a frame.
limit=50
slowed_limit=1000
# Instrumented builds run several times slower and say nothing of the CPU
# the program uses: there the behaviour is checked, not the CPU.
cpu_checks=1
sanitized=0
if grep -qa -e __tsan_init -e __asan_init "$window"; then
  cpu_checks=0
  sanitized=1
  echo "SKIPPED: the CPU checks (a sanitizer build; the optimised build's window test makes them)"
fi

# Whether a run's standard error holds a sanitizer report about this
# program: any error or race, or a leak with a frame in its sources.
sanitizer_faults() {
  grep -q -e 'ERROR: AddressSanitizer' -e 'WARNING: ThreadSanitizer' -e 'runtime error:' "$1" && return 0
  awk -v sources="$sources" '
    /leak of/ { inleak = 1; next }
    /^$/ { inleak = 0 }
    inleak && index($0, sources) { found = 1 }
    END { exit !found }' "$1"
}

# The CPU time of the whole process over $1 seconds, in hundredths of a
# percent of a core, into $share, with the text "X.XX% of a core (C ms of
# CPU in M ms)" into $share_text. The scheduler counts each thread's time on
# a CPU in nanoseconds, so two seconds resolve far finer than 0.5%.
cpu_ns() { cat "/proc/$app_pid"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d\n", sum }'; }
measure_cpu() {
  local before after start elapsed
  before=$(cpu_ns)
  start=$(date +%s%N)
  sleep "$1"
  after=$(cpu_ns)
  elapsed=$(($(date +%s%N) - start))
  share=$(((after - before) * 100 * 100 / elapsed))
  share_text="$((share / 100)).$(printf '%02d' $((share % 100)))% of a core ($(((after - before) / 1000000)) ms of CPU in $((elapsed / 1000000)) ms)"
}
# Measures the idle share for two seconds and checks it against the limit.
idle_check() {
  [ "$cpu_checks" = 1 ] || return 0
  measure_cpu 2
  if [ "$share" -lt "$limit" ]; then
    pass "CPU use $1: $share_text"
  else
    fail "CPU use $1: $share_text, limit $((limit / 100)).$(printf '%02d' $((limit % 100)))%"
  fi
}

# --- Run the window.
mkdir -p "$work/run"
(cd "$work/run" && exec "$window" --counts "$work/window.csv" --convergence "$work/window-way.csv" \
  >"$work/window.out" 2>"$work/window.err") &
app_pid=$!
wid=$(timeout 10 xdotool search --sync --name '^dicestudy' 2>/dev/null | head -1)
if [ -z "$wid" ]; then
  fail "no dicestudy window appeared"
  cat "$work/window.err"
  exit 1
fi
pass "window $wid: $(xdotool getwindowname "$wid")"
xdotool windowfocus "$wid" 2>/dev/null
sleep 0.5

# The title screen's overscan shows its border colour.
case "$title_border" in
  1) want="#0000AA" ;;
  *) want="" ;;
esac
border=
for _ in $(seq 50); do
  import -window "$wid" "$work/title.png" 2>/dev/null || continue
  read -r w h < <(identify -format '%w %h' "$work/title.png")
  read -r tx ty _ _ px py _ _ < <(layout "$w" "$h")
  border=$(pixel "$work/title.png" $(((tx + px) / 2)) $(((ty + py) / 2)))
  [ "$border" = "$want" ] && break
  sleep 0.2
done
if [ -z "$want" ]; then
  echo "NOTE: title screen border $title_border not checked"
elif [ "$border" = "$want" ]; then
  pass "the overscan shows the border colour ($border)"
else
  fail "the overscan is $border, the border colour is $want"
fi

# The speed keys work the window's title, not the program.
xdotool key --delay 100 ctrl+F11 ctrl+F11
sleep 0.3
slowed=$(xdotool getwindowname "$wid")
xdotool key --delay 100 ctrl+F12 ctrl+F12
sleep 0.3
full=$(xdotool getwindowname "$wid")
if [[ "$slowed" == *"slowed 2/7"* && "$full" == *"full speed"* ]]; then
  pass "Ctrl+F11 and Ctrl+F12: '$slowed', then '$full'"
else
  fail "speed keys: titles '$slowed' and '$full'"
fi

# --- Idle at "Quanti lanci?": the cursor blinks (screenshots taken
# meanwhile show it both ways) and the process sleeps between blinks.
# Uneven pauses: a steady one could match the blink's period (a screenshot
# itself takes a while) and find the cursor the same way every time. At
# least 12 screenshots, and more (48 at most) until both looks are seen: a
# loaded machine can draw the blink late, or take the shots all in one phase
# (seen once as 1 look in 12 shots, in the ThreadSanitizer build).
: >"$work/blink-looks.txt"
(
  i=0
  for pause in $(for _ in 1 2 3 4; do echo 0.31 0.47 0.23 0.39 0.29 0.43 0.35 0.27 0.41 0.33 0.45 0.25; done); do
    i=$((i + 1))
    sleep "$pause"
    timeout 5 import -window "$wid" "$work/blink-$i.png" 2>/dev/null &&
      convert "$work/blink-$i.png" -depth 8 rgb:- | md5sum >>"$work/blink-looks.txt"
    [ "$i" -ge 12 ] && [ "$(sort -u "$work/blink-looks.txt" | wc -l)" -ge 2 ] && break
  done
) &
shots_pid=$!
idle_check "at \"Quanti lanci?\", the cursor blinking"
wait "$shots_pid"
shots=$(wc -l <"$work/blink-looks.txt")
looks=$(sort -u "$work/blink-looks.txt" | wc -l)
differ=0
for shot in "$work"/blink-*.png; do
  [ "$shot" = "$work/blink-1.png" ] && continue
  differ=$(compare -metric AE "$work/blink-1.png" "$shot" null: 2>&1)
  [ "${differ%%.*}" != 0 ] && break
done
if [ "$looks" -eq 2 ] && [ "${differ%%.*}" -gt 0 ] && [ "${differ%%.*}" -le 2000 ] 2>/dev/null; then
  pass "the cursor blinks meanwhile: 2 looks in $shots screenshots, $differ window pixels apart"
else
  fail "the cursor while idle: $looks look(s) in $shots screenshots, $differ window pixels apart"
fi

# --- Alt+Enter twice with no window manager: nothing resizes the window,
# and after each toggle the picture is laid out for the size it has, the
# title screen whole.
read -r before_size < <(identify -format '%wx%h' "$work/blink-1.png")
for toggle in 1 2; do
  xdotool key alt+Return
  sleep 0.7
  import -window "$wid" "$work/toggled.png"
  after_size=$(identify -format '%wx%h' "$work/toggled.png")
  sampled "$work/toggled.png" 320 >/dev/null
  # All but the blinking cursor's cell as the headless runner drew it.
  differ=$(compare -metric AE "$work/sampled.png" "$work/reference/001.png" null: 2>&1)
  if [ "$after_size" = "$before_size" ] && [ "${differ%%.*}" -le 64 ] 2>/dev/null; then
    pass "after Alt+Enter $toggle time(s) the window is $after_size and shows the whole title screen ($differ pixels differ from the headless one)"
  else
    fail "after Alt+Enter $toggle time(s) the window is $after_size (was $before_size), $differ pixels differ from the headless title screen"
  fi
done

xdotool key --delay 120 3 6 Return

# --- Wait for the chart: the cyan bars complete and the screen at rest.
previous=
matched=
for _ in $(seq 100); do
  sleep 0.2
  import -window "$wid" "$work/shot.png" 2>/dev/null || continue
  sampled "$work/shot.png" 320 >"$work/seen.txt"
  cyan=$(grep -o c "$work/seen.txt" | wc -l)
  current=$(md5sum <"$work/seen.txt")
  if [ "$cyan" -ge "$cyan_expected" ] && [ "$current" = "$previous" ]; then
    matched=1
    break
  fi
  previous=$current
done
if [ -z "$matched" ]; then
  fail "the chart never came to rest with its cyan bars (last saw $cyan of $cyan_expected cyan pixels)"
fi

# Cyan stands exactly where the headless chart has it.
cyan_mask() { tr 'm' '.' <"$1"; }
if cmp -s <(cyan_mask "$work/expected.txt") <(cyan_mask "$work/seen.txt"); then
  pass "the cyan bars stand where the headless chart has them ($cyan_expected pixels at 320x200)"
else
  differ=$(paste -d '' <(cyan_mask "$work/expected.txt" | fold -w1) <(cyan_mask "$work/seen.txt" | fold -w1) |
    grep -c -v -e '^cc$' -e '^\.\.$')
  fail "the cyan bars differ from the headless chart in $differ of 64000 pixels"
fi

# Magenta (the throws) stands next to the cyan bars: in the column just left
# of most cyan bars, below the legend.
awk -v seen="$work/seen.txt" '
  NR == FNR { expected[FNR - 1] = $0; next }
  { shown[FNR - 1] = $0 }
  END {
    for (x = 1; x < 320; x++) {
      here = 0; left = 0; magenta = 0
      for (y = 40; y < 200; y++) {
        if (substr(expected[y], x + 1, 1) == "c") here = 1
        if (substr(expected[y], x, 1) == "c") left = 1
        if (substr(shown[y], x, 1) == "m") magenta = 1
      }
      if (here && !left) { bars++; if (magenta) beside++ }
    }
    printf "%d %d\n", bars, beside
  }' "$work/expected.txt" "$work/seen.txt" >"$work/magenta.txt"
read -r bars beside <"$work/magenta.txt"
if [ "$bars" -gt 0 ] && [ $((beside * 2)) -ge "$bars" ]; then
  pass "magenta stands beside $beside of $bars cyan bars"
else
  fail "magenta beside only $beside of $bars cyan bars"
fi

# --- The counts of the study on the real clock: the headless runner at the
# tick it was seeded from writes the same bytes.
seed_ticks=$(sed -n '2s/^1,\([0-9]*\),36,true,2,.*/\1/p' "$work/window.csv" 2>/dev/null)
if [ -n "$seed_ticks" ] && [ "$(wc -l <"$work/window.csv")" -eq 12 ] &&
  "$headless" --ticks "$seed_ticks" --keys '36{Enter}' --counts - --snapshots "$work/same-tick" |
  cmp -s - "$work/window.csv"; then
  pass "--counts wrote the study's 11 rows at its end, as the headless runner at tick $seed_ticks writes them"
else
  fail "--counts wrote '$(head -c 300 "$work/window.csv" 2>/dev/null)', not the headless rows at tick '$seed_ticks'"
fi
# The study's way to its end, the same: a header and the points 10, 20 and
# 36, with the seed the counts have.
if [ -n "$seed_ticks" ] && [ "$(wc -l <"$work/window-way.csv")" -eq 4 ] &&
  [ "$(sed 1d "$work/window-way.csv" | cut -d, -f1-3 | tr '\n' ' ')" = "1,$seed_ticks,10 1,$seed_ticks,20 1,$seed_ticks,36 " ] &&
  "$headless" --ticks "$seed_ticks" --keys '36{Enter}' --convergence - |
  cmp -s - "$work/window-way.csv"; then
  pass "--convergence wrote the study's 3 points at its end, as the headless runner at tick $seed_ticks writes them"
else
  fail "--convergence wrote '$(head -c 300 "$work/window-way.csv" 2>/dev/null)', not the headless rows at tick '$seed_ticks'"
fi

# --- PrintScreen saves the display as the headless snapshots draw it, one
# picture however long the key is held. The X server repeats a held key;
# xev, listening to the window's key events beside it, counts the repeats.
xev -id "$wid" -event keyboard >"$work/xev.out" 2>/dev/null &
xev_pid=$!
# xev listens once it has seen a key: a lone Shift, nothing to the program.
for _ in $(seq 50); do
  xdotool key Shift_L
  sleep 0.1
  grep -q 'Shift_L' "$work/xev.out" && break
done
print_presses() { grep -A2 '^KeyPress' "$work/xev.out" | grep -c ' Print)'; }
xdotool keydown Print
sleep 1
# Held for a second, and on until the server has repeated it twice.
for _ in $(seq 100); do
  [ "$(print_presses)" -ge 3 ] && break
  sleep 0.1
done
xdotool keyup Print
saved=
for _ in $(seq 20); do
  sleep 0.1
  saved=$(ls "$work"/run/dicestudy-*.png 2>/dev/null | head -1)
  [ -n "$saved" ] && break
done
saved_title=$(xdotool getwindowname "$wid")
# Every key event before it is handled once the title shows a speed key's.
xdotool key ctrl+F11
handled=no
for _ in $(seq 100); do
  [[ "$(xdotool getwindowname "$wid")" == *"slowed 1/7"* ]] && handled=yes && break
  sleep 0.1
done
xdotool key ctrl+F12
for _ in $(seq 100); do
  [[ "$(xdotool getwindowname "$wid")" == *"full speed"* ]] && break
  sleep 0.1
done
presses=$(print_presses)
kill "$xev_pid" 2>/dev/null
wait "$xev_pid" 2>/dev/null
xev_pid=
pictures=$(ls "$work"/run/dicestudy-*.png 2>/dev/null | wc -l)
if [ "$presses" -ge 3 ] && [ "$pictures" -eq 1 ] && [ "$handled" = yes ] &&
  [[ "$(xdotool getwindowname "$wid")" == *"full speed"* ]]; then
  pass "PrintScreen held ($presses key presses with the repeats) saved one picture"
else
  fail "PrintScreen held ($presses key presses with the repeats) saved $pictures picture(s); title '$(xdotool getwindowname "$wid")'"
fi
if [ -n "$saved" ] && [ "$(identify -format '%wx%h' "$saved")" = "320x200" ] &&
  cmp -s <(cyan_mask "$work/expected.txt") <(classes "$saved" | tr 'm' '.'); then
  pass "PrintScreen saved $(basename "$saved"); title '$saved_title'"
else
  fail "PrintScreen saved '${saved:-nothing}' or not the chart"
fi
# The same file as the headless snapshot of that screen (the again prompt,
# the study seeded at the same tick): a palette PNG with the pixels' shape.
again_png=$(ls "$work"/same-tick/[0-9]*.png 2>/dev/null | tail -1)
if [ -n "$saved" ] && [ -n "$again_png" ] && cmp -s "$saved" "$again_png" &&
  [ "$(identify -format '%[png:IHDR.color-type-orig] %x:%y' "$saved")" = "3 6:5" ]; then
  pass "PrintScreen's file is the headless snapshot $(basename "$again_png") byte for byte, a palette PNG of pixel shape 6:5 per unit"
else
  fail "PrintScreen's file '${saved:-nothing}' is not the headless snapshot '${again_png:-none}' ($(identify -format '%[png:IHDR.color-type-orig] %x:%y' "$saved" 2>&1))"
fi

# --- Idle at the again prompt, where the program polls for a key.
sleep 1
idle_check "at the again prompt"

# --- "n" ends the program the orderly way.
# A child that has ended stays a zombie until waited for.
running() {
  local state
  state=$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$app_pid/stat" 2>/dev/null)
  [ -n "$state" ] && [ "$state" != Z ]
}
# Waits for the program to end, then reaps it into $status and the time it
# took into $took. The bound only catches a program that never ends: how
# soon it ends is a matter of the machine's load, so it is said, not judged.
program_ended() {
  local start=$EPOCHREALTIME
  for _ in $(seq 600); do
    if ! running; then
      wait "$app_pid"
      status=$?
      app_pid=
      took="$(((${EPOCHREALTIME/./} - ${start/./}) / 1000)) ms"
      return 0
    fi
    sleep 0.05
  done
  return 1
}
xdotool key n
if program_ended; then
  if [ "$status" -eq 0 ]; then
    pass "'n' ended the program ($took), status 0"
  else
    fail "'n' ended the program with status $status"
    cat "$work/window.err"
  fi
else
  fail "the program was still running 30 s after 'n'"
fi
if sanitizer_faults "$work/window.err"; then
  fail "the sanitizers reported faults in this program:"
  grep -v '^ALSA' "$work/window.err"
fi

# --- SIGTERM closes the window as the close button does: at once, the
# orderly way, with the signal's status.
(cd "$work/run" && exec "$window" --counts=- >"$work/close.out" 2>"$work/close.err") &
app_pid=$!
wid=$(timeout 10 xdotool search --sync --pid "$app_pid" --name '^dicestudy' 2>/dev/null | head -1)
if [ -n "$wid" ]; then
  # The slowest speed step while the bars grow: one throw a frame, and
  # about that much work.
  xdotool windowfocus "$wid" 2>/dev/null
  sleep 0.5
  xdotool key --delay 60 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11
  xdotool key --delay 120 5 0 0 Return
  sleep 1
  slowed=$(xdotool getwindowname "$wid")
  if [[ "$slowed" != *"slowed 7/7"* ]]; then
    fail "seven times Ctrl+F11: title '$slowed'"
  elif [ "$cpu_checks" = 1 ]; then
    measure_cpu 2
    if [ "$share" -lt "$slowed_limit" ]; then
      pass "CPU use at '$slowed' while the bars grow: $share_text"
    else
      fail "CPU use at '$slowed' while the bars grow: $share_text, limit $((slowed_limit / 100))%"
    fi
  fi
  kill -TERM "$app_pid"
  if program_ended; then
    if [ "$status" -eq 143 ] && ! sanitizer_faults "$work/close.err"; then
      pass "SIGTERM ended the program ($took), status 143"
      # The study stopped in its throws still has its rows, not complete.
      if [ "$(wc -l <"$work/close.out")" -eq 12 ] &&
        [ "$(cut -d, -f3,4 "$work/close.out" | sed 1d | sort -u | wc -l)" -eq 1 ] &&
        sed 1d "$work/close.out" | cut -d, -f3,4 | sort -u | grep -qx '[0-9]*,false' &&
        [ "$(awk -F, 'NR > 1 { s += $6 } END { print s }' "$work/close.out")" = "$(sed -n '2p' "$work/close.out" | cut -d, -f3)" ]; then
        pass "the stopped study's counts on standard output: $(sed -n '2p' "$work/close.out" | cut -d, -f3) throws, not complete"
      else
        fail "the stopped study's counts: '$(head -c 300 "$work/close.out")'"
      fi
    else
      fail "SIGTERM ended the program with status $status (or with sanitizer reports)"
      grep -v '^ALSA' "$work/close.err"
    fi
  else
    fail "the program was still running 30 s after SIGTERM"
  fi
else
  fail "the second window did not appear"
fi

# --- --speed: the window starts at the step asked for, the title says so,
# and the step stays for the next study.
(cd "$work/run" && exec "$window" --speed 4 >"$work/speed.out" 2>"$work/speed.err") &
app_pid=$!
wid=$(timeout 10 xdotool search --sync --pid "$app_pid" --name '^dicestudy' 2>/dev/null | head -1)
if [ -n "$wid" ]; then
  xdotool windowfocus "$wid" 2>/dev/null
  started=
  for _ in $(seq 50); do
    started=$(xdotool getwindowname "$wid" 2>/dev/null)
    [[ "$started" == *"slowed 4/7"* ]] && break
    sleep 0.1
  done
  # A short study, then s for the next one: the title is the same step's.
  xdotool key --delay 120 1 Return
  again=
  for _ in $(seq 100); do
    sleep 0.1
    again=$(xdotool getwindowname "$wid" 2>/dev/null)
    [[ "$again" == *"ancora"* || "$again" == *"again"* ]] && break
  done
  xdotool key s
  sleep 0.5
  next=$(xdotool getwindowname "$wid" 2>/dev/null)
  if [[ "$started" == *"slowed 4/7"* && "$next" == *"slowed 4/7"* ]]; then
    pass "--speed 4: '$started' at the start and '$next' for the next study"
  else
    fail "--speed 4: titles '$started' at the start, '$next' for the next study"
  fi
  kill -TERM "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
else
  fail "the window with --speed 4 did not open"
  kill -KILL "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
fi

# --- A run-time error: the report stays on the screen, as the headless
# runner saw it at the end, until a key is pressed; the status is 0. This
# run takes the software arithmetic by option, over the environment's 87.
"$headless" --keys '1e39{Enter}' --snapshots "$work/error" >/dev/null 2>&1
(cd "$work/run" && exec env 87=T "$window" --arithmetic software >"$work/error.out" 2>"$work/error.err") &
app_pid=$!
wid=$(timeout 10 xdotool search --sync --pid "$app_pid" --name '^dicestudy' 2>/dev/null | head -1)
if [ -n "$wid" ] && [ -f "$work/error/end.png" ]; then
  xdotool windowfocus "$wid" 2>/dev/null
  sleep 0.5
  xdotool key --delay 120 1 e 3 9 Return
  title=
  for _ in $(seq 50); do
    sleep 0.2
    title=$(xdotool getwindowname "$wid" 2>/dev/null)
    [[ "$title" == *"press a key"* ]] && break
  done
  sleep 1
  idle_check "on the kept error screen"
  import -window "$wid" "$work/error-window.png"
  sampled "$work/error-window.png" "$(identify -format '%w' "$work/error/end.png")" >/dev/null
  # All but the blinking cursor's cell as the headless runner drew it.
  differ=$(compare -metric AE "$work/sampled.png" "$work/error/end.png" null: 2>&1)
  if [[ "$title" == *"press a key"* ]] && running && [ "${differ%%.*}" -le 64 ] 2>/dev/null; then
    pass "the error report stays readable: '$title', $differ pixels differ from the headless end screen"
  else
    fail "after the error: title '$title', $differ pixels differ from the headless end screen"
  fi
  xdotool key space
  if program_ended; then
    if [ "$status" -eq 0 ] && grep -q '^Error *6 *at pgm-ctr:' "$work/error.err" &&
      ! sanitizer_faults "$work/error.err"; then
      pass "a key closed the error screen, status 0; standard error: '$(grep '^Error' "$work/error.err")'"
    else
      fail "after the error screen: status $status; standard error:"
      grep -v '^ALSA' "$work/error.err"
    fi
  else
    fail "the error screen was still open 30 s after a key"
  fi
else
  fail "the window for the error run did not appear, or the headless error run saved no end screen"
fi

# --- SIGINT and SIGHUP close the window too, with their own status: at the
# title screen, and on the kept error screen, where the program has already
# ended.
while IFS='|' read -r sig want keys; do
  (cd "$work/run" && exec env --default-signal=INT,HUP "$window" >"$work/signal.out" 2>>"$work/signal.err") &
  app_pid=$!
  wid=$(timeout 10 xdotool search --sync --pid "$app_pid" --name '^dicestudy' 2>/dev/null | head -1)
  if [ -z "$wid" ]; then
    fail "SIG$sig: the window did not appear"
    kill -KILL "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=
    continue
  fi
  title=
  if [ -n "$keys" ]; then
    xdotool windowfocus "$wid" 2>/dev/null
    sleep 0.5
    # shellcheck disable=SC2086 # one key a word
    xdotool key --delay 120 $keys
    for _ in $(seq 50); do
      sleep 0.2
      title=$(xdotool getwindowname "$wid" 2>/dev/null)
      [[ "$title" == *"press a key"* ]] && break
    done
  else
    sleep 0.5
  fi
  kill -s "$sig" "$app_pid"
  if program_ended; then
    if [ "$status" -eq "$want" ]; then
      pass "SIG$sig ${title:+on '$title' }ended the program ($took), status $status"
    else
      fail "SIG$sig ${title:+on '$title' }ended the program with status $status, not $want"
    fi
  else
    fail "the program was still running 30 s after SIG$sig"
    kill -KILL "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=
  fi
done <<CASES
INT|130|
HUP|129|1 e 3 9 Return
CASES
if sanitizer_faults "$work/signal.err"; then
  fail "the sanitizers reported faults after a signal:"
  grep -v '^ALSA' "$work/signal.err"
fi

# --- The display lost while a study is under way, three ways: another
# client destroys the window, or kills the window's client (its connection
# closed by the server), or the server itself ends (on a server of its
# own). One line says so, the status is 1, and the study's rows are written
# as for a close: whole, not complete. A slowed study of 50000 throws is
# still under way when the chart's magenta shows. (Sanitizer reports go to
# files of their own, read after, so that standard error is the one line.)
while IFS='|' read -r how want_why; do
  server=$display
  if [ "$how" = server ]; then
    start_xvfb 1280x1024x24
    server=$started
    lost_xvfb_pid=$started_pid
    if [ -z "$server" ]; then
      fail "display lost ($how): no second X server could start"
      continue
    fi
  fi
  want_why=${want_why//SERVER/$server}
  rm -f "$work/lost.csv" "$work"/lost-sanitizer.*
  sanitizer_logs="log_path=$work/lost-sanitizer"
  (cd "$work/run" && DISPLAY=$server LSAN_OPTIONS="$LSAN_OPTIONS:$sanitizer_logs" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$sanitizer_logs" TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}$sanitizer_logs" \
    exec "$window" --speed 7 --counts "$work/lost.csv" >"$work/lost.out" 2>"$work/lost.err") &
  app_pid=$!
  wid=$(DISPLAY=$server timeout 10 xdotool search --sync --pid "$app_pid" --name '^dicestudy' 2>/dev/null | head -1)
  magenta=
  if [ -n "$wid" ]; then
    DISPLAY=$server xdotool windowfocus "$wid" 2>/dev/null
    sleep 0.5
    DISPLAY=$server xdotool key --delay 120 5 0 0 0 0 Return
    for _ in $(seq 100); do
      DISPLAY=$server timeout 5 import -window "$wid" "$work/lost-shot.png" 2>/dev/null &&
        convert "$work/lost-shot.png" -unique-colors txt:- 2>/dev/null | grep -q '#AA00AA' && magenta=yes && break
      sleep 0.2
    done
  fi
  if [ -z "$magenta" ]; then
    fail "display lost ($how): the window never showed the study under way"
    kill -KILL "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=
    continue
  fi
  case $how in
    destroy | kill) DISPLAY=$server "$lose_window" "$how" "$wid" || fail "display lost ($how): lose_window failed" ;;
    server)
      kill "$lost_xvfb_pid"
      wait "$lost_xvfb_pid" 2>/dev/null
      lost_xvfb_pid=
      ;;
  esac
  ended=
  for _ in $(seq 150); do
    if ! running; then
      wait "$app_pid"
      status=$?
      app_pid=
      ended=yes
      break
    fi
    sleep 0.1
  done
  if [ -z "$ended" ]; then
    fail "display lost ($how): the program was still running 15 s later"
    kill -KILL "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=
    continue
  fi
  want_err="dicestudy: the display was lost ($want_why)"
  throws=$(sed -n '2p' "$work/lost.csv" 2>/dev/null | cut -d, -f3)
  if [ "$status" -eq 1 ] && [ "$(cat "$work/lost.err")" = "$want_err" ]; then
    pass "display lost ($how): status 1, '$want_err'"
  else
    fail "display lost ($how): status $status (want 1), standard error '$(head -c 600 "$work/lost.err")'"
  fi
  if [ "$(wc -l <"$work/lost.csv" 2>/dev/null)" = 12 ] && [ -n "$throws" ] && [ "$throws" -lt 50000 ] &&
    [ "$(sed 1d "$work/lost.csv" | cut -d, -f3,4 | sort -u)" = "$throws,false" ] &&
    [ "$(awk -F, 'NR > 1 { s += $6 } END { print s }' "$work/lost.csv")" = "$throws" ]; then
    pass "display lost ($how): the study's 11 rows written as for a close, $throws throws, not complete"
  else
    fail "display lost ($how): counts '$(head -c 300 "$work/lost.csv" 2>/dev/null)'"
  fi
  if cat "$work"/lost-sanitizer.* 2>/dev/null >"$work/lost-sanitizer.txt" && sanitizer_faults "$work/lost-sanitizer.txt"; then
    fail "display lost ($how): the sanitizers reported faults in this program:"
    head -40 "$work/lost-sanitizer.txt"
  fi
done <<'CASES'
destroy|another program destroyed the window
kill|the connection to X display SERVER was closed
server|the connection to X display SERVER was closed
CASES

# --- Standard error holds nothing but the error report: no lines from the
# sound system on this machine (which has no sound card), none from SDL.
# Sanitizer builds may add their leak reports, so there only ALSA's lines
# are looked for.
cat "$work/window.err" "$work/close.err" "$work/error.err" "$work/signal.err" 2>/dev/null | grep -v '^Error *6 *at pgm-ctr:' >"$work/stderr.txt"
sound=$([ -e /dev/snd ] && echo "sound devices present" || echo "no sound device")
if [ "$sanitized" = 0 ] && [ -s "$work/stderr.txt" ]; then
  fail "the runs wrote more than the error report to standard error ($sound):"
  head -20 "$work/stderr.txt"
elif grep -q '^ALSA lib' "$work/stderr.txt"; then
  fail "ALSA lines on standard error ($sound)"
else
  pass "standard error held only the error report ($sound)"
fi

if [ "$failures" -eq 0 ]; then
  echo "PASS: window test"
  exit 0
fi
echo "FAIL: window test ($failures failure(s))"
exit 1
