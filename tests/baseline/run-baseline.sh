#!/usr/bin/env bash
# Runs a wide set of headless studies and keeps everything each leaves:
# every snapshot file, the exit status, standard output and standard error.
# Two trees' results compare with `diff -r`, so a change that must not alter
# behaviour can be checked byte for byte:
#   tests/baseline/run-baseline.sh OLD/dicestudy-headless /tmp/before
#   tests/baseline/run-baseline.sh NEW/dicestudy-headless /tmp/after
#   diff -r /tmp/before /tmp/after
# No case depends on the real clock or on signals, so two runs of one binary
# give the same files.
set -uo pipefail
headless=$(realpath "$1")
out=$2
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count=0
# run NAME [VAR=value...] -- ARGS...: the environment is exactly what is
# given (plus PATH), so the host's own 87 or CGASNOWCHK never leaks in.
run() {
  local name=$1
  shift
  local env=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
    env+=("$1")
    shift
  done
  shift
  local dir=$out/$name
  mkdir -p "$dir"
  (cd "$work" && env -i PATH="$PATH" "${env[@]}" "$headless" "$@" >"$dir/stdout" 2>"$dir/stderr" </dev/null)
  echo $? >"$dir/status"
  if [ -d "$work/shots" ]; then
    mv "$work/shots" "$dir/shots"
  fi
  if [ -f "$work/counts.csv" ]; then
    mv "$work/counts.csv" "$dir/counts.csv"
  fi
  count=$((count + 1))
}

# Both arithmetics over the study's main paths.
for arith in T F; do
  for throws in 1 12 120 1000 5000; do
    run "study-$throws-87$arith" 87=$arith -- --ticks 0 --keys "$throws{Enter}n" --snapshots shots
  done
  run "again-87$arith" 87=$arith -- --ticks 4711 --keys '36{Enter}s7{Enter}N' --snapshots shots
  run "forms-87$arith" 87=$arith -- --ticks 99 --keys '&H1F{Enter}s&O17{Enter}s&B101{Enter}s1.5E1{Enter}n' --snapshots shots
  run "asked-again-87$arith" 87=$arith -- --ticks 0 --keys '0{Enter}-3{Enter}abc{Enter}{Enter}.{Enter}5{Enter}n' --snapshots shots
  run "editing-87$arith" 87=$arith -- --ticks 0 --keys '12x{Backspace}{Left}3{Esc}42{Enter}xyzn' --snapshots shots
  run "overflow-87$arith" 87=$arith -- --ticks 0 --keys '1E39{Enter}' --snapshots shots
  run "overflow-late-87$arith" 87=$arith -- --ticks 0 --keys '7{Enter}s3.5E38{Enter}' --snapshots shots
  run "wide-87$arith" 87=$arith -- --ticks 0 --keys '16777216{Enter}n' --snapshot-at end --snapshots shots
  run "wide-less-87$arith" 87=$arith -- --ticks 3 --keys '16777215{Enter}n' --snapshot-at end --snapshots shots
  run "million-87$arith" 87=$arith -- --ticks 1573039 --keys '1000000{Enter}n' --snapshot-at end --snapshots shots
done

# The arithmetic chosen by option, over the environment's 87.
run "arithmetic-software" 87=T -- --ticks 0 --arithmetic software --keys '500{Enter}n' --snapshots shots
run "arithmetic-x87" 87=F -- --ticks 0 --arithmetic=x87 --keys '500{Enter}n' --snapshots shots
run "arithmetic-detect" -- --ticks 0 --arithmetic detect --keys '500{Enter}n' --snapshot-at end --snapshots shots
run "bad-arithmetic" -- --arithmetic abacus

# Every adapter with each mode it can show, and the snow check.
for adapter in cga ega vga; do
  for mode in 0 1 2 3 4 5 6; do
    run "adapter-$adapter-$mode" -- --ticks 0 --adapter "$adapter" --mode "$mode" --keys '20{Enter}n' --snapshots shots
  done
done
run "adapter-mda" -- --ticks 0 --adapter MDA --keys '20{Enter}n' --snapshots shots
run "adapter-mda-7" -- --ticks 0 --adapter=mda --mode=7 --keys '20{Enter}n' --snapshots shots
run "snow-on" CGASNOWCHK=T -- --ticks 0 --keys '20{Enter}n' --snapshots shots
run "snow-off-cga" CGASNOWCHK=F -- --ticks 0 --adapter cga --keys '20{Enter}n' --snapshots shots

# Breaks and ends: Ctrl+Break where keys are read, the Break key with other
# shifts, keys running out at each prompt, no keys at all.
run "break-title" -- --ticks 0 --keys '{Ctrl+Break}' --snapshots shots
run "break-count" -- --ticks 0 --keys '12{Ctrl+Break}' --snapshots shots
run "break-again" -- --ticks 0 --keys '12{Enter}{Ctrl+Break}x' --snapshots shots
run "break-shifted" -- --ticks 0 --keys '{Ctrl+Shift+Break}{Ctrl+Alt+Break}12{Enter}n' --snapshots shots
run "ctrl-c" -- --ticks 0 --keys '1{Ctrl+C}2{Enter}n' --snapshots shots
run "named-keys" -- --ticks 0 --keys '{F1}{F11}{F12}{Tab}{Up}{Down}{Right}{Home}{End}{Insert}{Delete}{PageUp}{PageDown}1{Enter}n' --snapshots shots
run "cp437" -- --ticks 0 --keys 'αß{{}1{Enter}n' --snapshots shots
run "ran-out-title" -- --ticks 0 --keys '' --snapshots shots
run "ran-out-again" -- --ticks 0 --keys '12{Enter}' --snapshots shots
run "no-keys" -- --ticks 0 --snapshots shots
run "end-only" -- --ticks 0 --keys '120{Enter}s30{Enter}n' --snapshot-at end --snapshots shots
run "no-snapshots" -- --ticks 0 --keys '120{Enter}n'
printf '12{Enter}\r\ns{Enter}\n5{Enter}n' >"$work/keys.txt"
run "keys-file" -- --ticks 0 --keys-file keys.txt --snapshots shots

# Each study's numbers, to a file and to standard output.
for arith in T F; do
  run "counts-87$arith" 87=$arith -- --ticks 77 --keys '36{Enter}s1000{Enter}n' --counts counts.csv --snapshots shots
done
run "counts-stdout" -- --ticks 5 --keys '12{Enter}s{Ctrl+Break}' --counts -
run "counts-error" -- --ticks 0 --keys '1E39{Enter}' --counts counts.csv

# The machine's start-up checks.
run "dos-1" -- --ticks 0 --dos 1.10 --keys '1{Enter}n' --snapshots shots
run "dos-2" -- --ticks 0 --dos 2.0 --keys '1{Enter}n' --snapshots shots
run "memory-small" -- --ticks 0 --memory 47 --keys '1{Enter}n' --snapshots shots
run "memory-enough" -- --ticks 0 --memory 48 --keys '1{Enter}n' --snapshots shots

# Options and their faults.
run "help" -- --help
run "help-short" -- -h
run "version" -- --version
run "bad-option" -- --nope
run "bad-ticks" -- --ticks 1573040
run "bad-ticks-text" -- --ticks=12a
run "bad-mode" -- --mode 8
run "bad-mode-adapter" -- --adapter mda --mode 3
run "bad-mode-cga" -- --adapter cga --mode 7
run "bad-adapter" -- --adapter hercules
run "bad-dos" -- --dos 5
run "bad-memory" -- --memory 2000000
run "bad-keys" -- --keys '{Nope}'
run "bad-keys-open" -- --keys 'αß{Enter'
run "bad-keys-control" -- --keys $'1\t2'
run "bad-keys-both" -- --keys 1 --keys-file keys.txt
run "bad-keys-file" -- --keys-file missing.txt
run "bad-snapshot-at" -- --snapshot-at sometimes
run "bad-argument" -- stray
run "needs-value" -- --ticks
touch "$work/plain-file"
run "snapshots-not-dir" -- --ticks 0 --keys '1{Enter}n' --snapshots plain-file

echo "$count runs in $out"
