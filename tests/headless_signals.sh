#!/usr/bin/env bash
# The headless runner and the signals that end it: every ending signal, runs
# blocked on their files, an ignored SIGINT, and signals at random moments.
# Apart from the rest of the command-line checks so the two run side by
# side (under ThreadSanitizer each takes minutes).
set -u
headless=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
threadSanitizer=0
grep -qa __tsan_init "$headless" && threadSanitizer=1
check() {  # name, condition...
  local name="$1"
  shift
  if "$@"; then echo "PASS $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

# Every signal whose default action would end the process (SIGINT,
# SIGTERM and SIGHUP, and the others: a timeout's SIGALRM, a CPU limit's
# SIGXCPU, the real-time signals by their ends) ends the run where it is,
# writing the end snapshot, whole sets only, with the shell's status for
# it. Every study ends at once, so the run is made long by its keys: a
# snapshot set at each of some thousands of waits, a few seconds in all.
# Background jobs of a script start with SIGINT and SIGQUIT ignored, so
# every signal is given back its default first.
waitFor() {  # seconds, command...: true once the command succeeds
  local tries=$(($1 * 100))
  shift
  for ((i = 0; i < tries; i++)); do "$@" && return 0; sleep 0.01; done
  return 1
}
gone() { ! kill -0 "$1" 2>/dev/null; }
incomplete() {  # dir: the snapshots there that lack one of their files
  local stem mode
  for stem in $(cd "$1" && ls | sed -n 's/\.\(png\|json\|txt\|attr\)$//p' | sort -u); do
    if [ ! -s "$1/$stem.png" ] || [ ! -s "$1/$stem.json" ]; then echo "$stem"; continue; fi
    mode=$(sed -n 's/^  "mode": \([0-9]*\),$/\1/p' "$1/$stem.json")
    case "$mode" in
      0 | 1 | 2 | 3 | 7) [ -s "$1/$stem.txt" ] && [ -s "$1/$stem.attr" ] || echo "$stem" ;;
      *) [ ! -e "$1/$stem.txt" ] && [ ! -e "$1/$stem.attr" ] || echo "$stem" ;;
    esac
  done
}
longKeys="36{Enter}s$(for ((i = 0; i < 2000; i++)); do printf '1{Backspace}'; done)36{Enter}n"
lastWait=$((1 + 3 + 1 + 4000 + 3))  # the waits the whole script makes
# signalRun SIGNAL [limit]: a run that SIGNAL ends (sent once the
# twentieth wait is saved, thousands before the end; or, with "limit",
# SIGXCPU as the system sends it once the run has used a second of CPU),
# its faults in sig/SIGNAL.faults.
signalRun() {
  local sig=$1 how=${2:-} dir="$work/sig/$1${2:-}" pid code want
  want=$((128 + $(kill -l "$sig")))
  if [ "$how" = limit ]; then
    (ulimit -S -t 1 && exec env --default-signal "$headless" --ticks 0 --keys "$longKeys" --snapshots "$dir") \
      2>"$dir.err" &
  else
    env --default-signal "$headless" --ticks 0 --keys "$longKeys" --snapshots "$dir" 2>"$dir.err" &
  fi
  pid=$!
  {
    if [ "$how" != limit ]; then
      # The twentieth wait lies among the keys typed and erased.
      if waitFor 60 test -e "$dir/020.json"; then kill -s "$sig" $pid; else echo "the keys were never typed"; fi
    fi
    waitFor 60 gone $pid || { echo "still running 60 s after the signal"; kill -KILL $pid; }
    wait $pid
    code=$?
    [ "$code" = "$want" ] || echo "exit status $code, not $want"
    [ -s "$dir/end.png" ] && [ -s "$dir/end.json" ] && [ -s "$dir/end.txt" ] || echo "no end snapshot of the title screen"
    [ ! -e "$dir/$lastWait.json" ] || echo "the run did not end before its keys"
    [ ! -s "$dir.err" ] || echo "standard error: $(head -c 200 "$dir.err")"
    [ ! -d "$dir" ] || find "$dir" -name '.*' -type f -printf 'left %f\n'
    [ ! -d "$dir" ] || incomplete "$dir" | sed 's/^/incomplete snapshot /'
    echo done >"$work/sig/$1$how.done"
  } >"$work/sig/$1$how.faults" 2>&1
}
mkdir "$work/sig"
endingSignals=(INT TERM HUP QUIT PIPE ALRM USR1 USR2 XCPU XFSZ VTALRM PROF PWR IO SYS TRAP STKFLT
  RTMIN RTMIN+1 RTMAX-1 RTMAX)
for ((batch = 0; batch < ${#endingSignals[@]}; batch += 6)); do
  for sig in "${endingSignals[@]:batch:6}"; do signalRun "$sig" & done
  wait
done
signalRun XCPU limit
for sig in "${endingSignals[@]}" XCPU:limit; do
  name=${sig/:/}
  label="SIG${sig%:*} ($((128 + $(kill -l "${sig%:*}"))))"
  [ "$sig" = XCPU:limit ] && label="SIGXCPU past ulimit -t 1 (152)"
  check "$label ends the run in order, with its end snapshot" \
    test -e "$work/sig/$name.done" -a ! -s "$work/sig/$name.faults"
  [ ! -s "$work/sig/$name.faults" ] || sed 's/^/  /' "$work/sig/$name.faults"
done
# The first SIGINT, SIGTERM or SIGHUP ends the run however it is blocked:
# a --counts FIFO nobody opens, counts into a full pipe nobody reads, a key
# script whose writer stays open (tests/headless_blocked.py, a table).
if [ "$threadSanitizer" = 0 ]; then
  blockedOut=$(python3 "$(dirname "$0")/headless_blocked.py" "$headless" 2>&1)
  blockedStatus=$?
  echo "$blockedOut"
  check "a blocked run ends on its first signal (the 12 cases above)" \
    test "$blockedStatus" -eq 0 -a "$(grep -c '^PASS ' <<<"$blockedOut")" -eq 12
else
  # ThreadSanitizer's own delivery now and then loses a signal sent to a
  # process that waits in a poll (1 of 648 such runs, none of 648 in the
  # optimised build): the optimised and ASan builds' tests hold these.
  echo "SKIPPED: the runs blocked on their files (a ThreadSanitizer build; the optimised build's test runs them)"
fi
# A SIGINT ignored by whoever started the program stays ignored.
env --ignore-signal=INT "$headless" --ticks 0 --keys "$longKeys" --snapshots "$work/sig-ign" &
pid=$!
check "ignored SIGINT: the keys are being typed" waitFor 60 test -e "$work/sig-ign/100.json"
kill -s INT $pid
check "ignored SIGINT: the run goes on" waitFor 30 test -e "$work/sig-ign/400.json"
check "ignored SIGINT: still running" kill -0 $pid
kill -s TERM $pid
check "ignored SIGINT: SIGTERM still ends it" waitFor 30 gone $pid
gone $pid || kill -KILL $pid
wait $pid
check "ignored SIGINT: exit status 143" test $? -eq 143

# A signal at any moment (start-up, the folder's probe, a snapshot being
# written, the count), or a second Ctrl+C while the end snapshot is
# written, leaves no temporary file and no snapshot with only some of its
# files; the status is the signal's (the run is too long to end first).
# SIGALRM, SIGUSR1 and SIGXCPU stand for the signals beyond the three.
stormRun() {  # index: one run and a signal, its outcome in storm/index
  local dir="$work/storm/$1" kinds=(INT TERM HUP INT2 ALRM USR1 XCPU) kind delay pid code want
  kind=${kinds[RANDOM % 7]}
  # A quarter of the signals come in the first 10 ms, when the folder is
  # probed (not under ThreadSanitizer: its own delivery of signals lost one
  # in the first milliseconds of a run 2 times in 600 there, never in the
  # other builds).
  if ((RANDOM % 4 == 0)) && [ "$threadSanitizer" = 0 ]; then
    delay=0.00$((RANDOM % 10))
  else
    delay=$(printf '0.%03d' $((10 + RANDOM % 190)))
  fi
  env --default-signal "$headless" --ticks 0 --keys "$stormKeys" --snapshots "$dir" 2>/dev/null &
  pid=$!
  # From the runner's own start: a background job starts with SIGINT
  # ignored, and env restores it only just before it becomes the runner.
  for ((tries = 0; tries < 1000; tries++)); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$headlessPath" ] && break
    [ -e "/proc/$pid" ] || break
    sleep 0.001
  done
  sleep "$delay"
  if [ "$kind" = INT2 ]; then
    kill -s INT $pid 2>/dev/null
    sleep 0.00$((RANDOM % 10))
    kill -s INT $pid 2>/dev/null
  else
    kill -s "$kind" $pid 2>/dev/null
  fi
  waitFor 60 gone $pid || kill -KILL $pid
  # The shell would name each signal that ended a job; the status says it.
  { wait $pid; } 2>/dev/null
  code=$?
  want=$((128 + $(kill -l "${kind%2}")))
  {
    [ "$code" = "$want" ] || echo "$kind after ${delay}s: exit status $code"
    [ ! -d "$dir" ] || find "$dir" -name '.*' -type f -printf "$kind after ${delay}s: left %f\n"
    [ ! -d "$dir" ] || incomplete "$dir" | sed "s/^/$kind after ${delay}s: incomplete snapshot /"
  } >"$work/storm/$1.faults"
}
headlessPath=$(readlink -f "$headless")
# Keys typed and erased make the run last past the latest signal: every
# study ends at once.
stormKeys="$(for ((i = 0; i < 40; i++)); do printf '1234567890'; for ((j = 0; j < 10; j++)); do printf '{Backspace}'; done; done)1000000000000{Enter}n"
stormRuns=${STORM_RUNS:-200}
mkdir "$work/storm"
for ((batch = 0; batch < stormRuns; batch += 10)); do
  for ((i = batch; i < batch + 10 && i < stormRuns; i++)); do stormRun $i 2>/dev/null & done
  wait
done
stormFaults=$(cat "$work"/storm/*.faults)
check "$stormRuns signals at random moments leave whole snapshots only" test -z "$stormFaults"
[ -z "$stormFaults" ] || echo "$stormFaults" | head -20

echo "$failures failed"
test $failures -eq 0
