#!/usr/bin/env bash
# The headless runner as scripts call it: start-up checks, exit codes, options.
set -u
headless=$(realpath "$1")
work=$(mktemp -d)
trap 'umount "$work/ro" "$work/full" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
check() {  # name, condition...
  local name="$1"
  shift
  if "$@"; then echo "PASS $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

"$headless" --dos 1.0 --snapshots "$work/dos" 2>"$work/err"
check "DOS 1 exits 0" test $? -eq 0
check "DOS 1 message at row 1" bash -c "head -1 '$work/dos/end.txt' | grep -q '^Requires DOS #2.XX/3.XX'"
check "DOS 1 message in 1F" bash -c "head -1 '$work/dos/end.attr' | grep -q '^1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F07'"
check "DOS 1 runs no study" test ! -e "$work/dos/001.png"
check "DOS 1 says why on stderr" test "$(cat "$work/err")" = "Requires DOS #2.XX/3.XX"

# Just under 2 is refused the same way; 2.0 and any later version start.
while IFS='|' read -r version file row text; do
  "$headless" --dos "$version" --keys '' --snapshots "$work/dos-$version" 2>"$work/err"
  check "DOS $version exits 0" test $? -eq 0
  check "DOS $version: $file row $row" test "$(sed -n "${row}s/ *\$//p" "$work/dos-$version/$file")" = "$text"
done <<'VERSIONS'
1.99|end.txt|1|Requires DOS #2.XX/3.XX
2.0|001.txt|10|Simulazione di N lanci di due dadi:
10.0|001.txt|14|Quanti lanci?
VERSIONS
check "DOS 1.99 runs no study" test ! -e "$work/dos-1.99/001.txt"

"$headless" --memory 1 --snapshots "$work/mem" 2>"$work/err"
check "memory 1 exits 0" test $? -eq 0
check "memory 1 message" bash -c "head -1 '$work/mem/end.txt' | grep -q '^Program too big to fit in memory'"
check "memory 1 message in 1F" bash -c "head -1 '$work/mem/end.attr' | cut -c1-64 | grep -qx '\(1F\)\{32\}'"
check "memory 1 says why on stderr" test "$(cat "$work/err")" = "Program too big to fit in memory"

for bad in "--mode 9" "--adapter hercules" "--dos five" "--memory -1" "--ticks x" "--keys {Nope}" "--keys {Enter" "--frobnicate 1" "--mode" "stray"; do
  # shellcheck disable=SC2086
  "$headless" $bad >"$work/out" 2>"$work/err"
  code=$?
  check "bad option '$bad' exits 2" test $code -eq 2
  check "bad option '$bad' says one line" test "$(wc -l <"$work/err")" -eq 1
done
"$headless" --adapter mda --mode 3 2>"$work/err"
check "mode 3 on mda is refused" test $? -eq 2

# Each bad command line: exit 2 and exactly this one line on standard error,
# printable whatever bytes it quotes. A third field gives standard input:
# closed, endless (yes n) or a file.
printf '{En\0ter}n' >"$work/nul-key"
ln -s "$work/nowhere" "$work/dangling"
ln -s "$work/loop" "$work/loop"
ln -s "$work/loop-b" "$work/loop-a"
ln -s "$work/loop-a" "$work/loop-b"
mkdir "$work/a-folder"
touch "$work/a-file"
while IFS='|' read -r args message input; do
  eval "set -- $args"
  eval "message=\"$message\""
  case "$input" in
    closed) "$headless" "$@" >"$work/out" 2>"$work/err" <&- ;;
    endless) yes n | "$headless" "$@" >"$work/out" 2>"$work/err" ;;
    '') "$headless" "$@" >"$work/out" 2>"$work/err" </dev/null ;;
    *) eval "input=\"$input\""; "$headless" "$@" >"$work/out" 2>"$work/err" <"$input" ;;
  esac
  code=$?
  check "[$args] exits 2" test $code -eq 2
  check "[$args] says: $message" test "$(cat "$work/err")" = "dicestudy-headless: $message"
  check "[$args] prints nothing on stdout" test ! -s "$work/out"
done <<'CASES'
--bogus|unknown option '--bogus' (see --help)
--bogus=1|unknown option '--bogus' (see --help)
--=x|unknown option '--=x' (see --help)
--=|unknown option '--=' (see --help)
-x|unknown option '-x' (see --help)
stray|unexpected argument 'stray' (see --help)
--arithmetic|--arithmetic needs a value
--arithmetic x86|--arithmetic takes x87, software or detect, not 'x86'
--arithmetic=|--arithmetic takes x87, software or detect, not ''
--ticks|--ticks needs a value
--help=yes|--help takes no value
--ticks 1573040|--ticks takes a whole number of ticks from 0 to 1573039, not '1573040'
--ticks=4294967295|--ticks takes a whole number of ticks from 0 to 1573039, not '4294967295'
--ticks=-1|--ticks takes a whole number of ticks from 0 to 1573039, not '-1'
--adapter hercules|--adapter takes cga, ega, vga or mda, not 'hercules'
--mode 7|--mode 7 cannot be shown on the vga adapter (modes 0 to 6)
--adapter=EGA --mode=7|--mode 7 cannot be shown on the ega adapter (modes 0 to 6)
--adapter Mda --mode 3|--mode 3 cannot be shown on the mda adapter (mode 7 only)
--keys 'αß{Nope}'|--keys: unknown key {Nope} at position 3
--keys=αß{Enter|--keys: a '{' at position 3 is not closed (write {{ for a brace)
--keys 'αßx™'|--keys: a character at position 4 is not in code page 437
--keys 1 --keys-file /dev/null|give --keys or --keys-file, not both
--snapshot-at never|--snapshot-at takes waits or end, not 'never'
--png-scale x|--png-scale takes exact or 4:3, not 'x'
--png-scale=4x3|--png-scale takes exact or 4:3, not '4x3'
--keys-file "$work/missing"|--keys-file: cannot read $work/missing: No such file or directory
--keys-file "$work"|--keys-file: cannot read $work: Is a directory
--keys-file ''|--keys-file needs a file (- for standard input)
--keys-file=|--keys-file needs a file (- for standard input)
--keys-file /dev/zero|--keys-file: character code 0 at line 1, position 1 cannot be typed; use a named key
--keys-file -|--keys-file: a key script may hold at most 64 MiB; this one is longer|endless
--keys-file -|--keys-file: cannot read standard input: Bad file descriptor|closed
--keys-file -|--keys-file: cannot read standard input: Is a directory|$work/a-folder
--keys-file /proc/self/mem|--keys-file: cannot read /proc/self/mem: Input/output error
--keys-file "$work/nul-key"|--keys-file: unknown key {En\x00ter} at line 1, position 1
--keys $'{\x1b[31mRED}'|--keys: unknown key {\x1b[31mRED} at position 1
--keys $'{\rhello}'|--keys: unknown key {\rhello} at position 1
--keys $'\xff'|--keys: not valid UTF-8 at byte 1
--keys $'12\xe2\x82'|--keys: not valid UTF-8 at byte 3
--adapter $'\xff\xfe'|--adapter takes cga, ega, vga or mda, not '\xff\xfe'
--adapter $'x\xc2\x9fy'|--adapter takes cga, ega, vga or mda, not 'x\xc2\x9fy'
--adapter "$(printf 'x%.0s' {1..5000})"|--adapter takes cga, ega, vga or mda, not 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…'
$'--\e]0;title\a'|unknown option '--\x1b]0;title\x07' (see --help)
--snapshots "$work/a-file/new"$'\n'"line"|--snapshots: cannot make the directory $work/a-file/new\nline: Not a directory
--snapshots "$work/dangling"|--snapshots: $work/dangling is a symbolic link to a missing folder, $work/nowhere
--snapshots "$work/loop"|--snapshots: $work/loop is a loop of symbolic links
--snapshots "$work/loop-a"|--snapshots: $work/loop-a is a loop of symbolic links
-- stray|unexpected argument 'stray' (see --help)
--ticks 0 -- --ticks 1|unexpected argument '--ticks' (see --help)
--counts=|--counts needs a file (- for standard output)
--counts "$work/missing/counts.csv"|--counts: cannot write $work/missing/counts.csv: No such file or directory
--counts "$work"|--counts: cannot write $work: Is a directory
--counts /dev/full|--counts: cannot write /dev/full: No space left on device
CASES
# A run refused at start writes nothing: a --counts file that cannot be
# written leaves no --snapshots folder made and an earlier run's snapshots
# in place, and a --snapshots folder that cannot be made no counts file.
# Either of --counts and --convergence refused leaves the other's earlier
# file with its bytes, and makes no new one.
mkdir -p "$work/earlier"
echo kept >"$work/earlier/001.png"
# options | what must not be there afterwards | what must still be there
while IFS='|' read -r arguments gone kept; do
  eval "set -- $arguments"
  echo kept >"$work/good.csv"
  rm -f "$work/new.csv"
  "$headless" --ticks 0 --keys '36{Enter}n' "$@" >"$work/out" 2>"$work/err"
  status=$?
  check "refused ($arguments): exit 2, one line" test "$status" -eq 2 -a "$(wc -l <"$work/err")" -eq 1
  check "refused ($arguments): $gone is not there" test ! -e "$gone"
  if [ -n "$kept" ]; then check "refused ($arguments): $kept is as it was" test "$(cat "$kept" 2>/dev/null)" = kept; fi
done <<CASES
--snapshots "$work/made/shots" --counts "$work/missing/counts.csv"|$work/made|
--snapshots "$work/made/shots/" --counts "$work"|$work/made|
--snapshots "$work/earlier" --counts /dev/full|$work/earlier/end.png|$work/earlier/001.png
--snapshots "$work/a-file/new" --counts "$work/refused.csv"|$work/refused.csv|
--counts "$work/good.csv" --convergence /dev/full|$work/new.csv|$work/good.csv
--convergence "$work/good.csv" --counts /dev/full|$work/new.csv|$work/good.csv
--counts "$work/good.csv" --convergence "$work/missing/way.csv"|$work/missing|$work/good.csv
--convergence "$work/good.csv" --counts "$work/missing/counts.csv"|$work/missing|$work/good.csv
--counts "$work/good.csv" --convergence "$work"|$work/new.csv|$work/good.csv
--convergence "$work/good.csv" --counts "$work"|$work/new.csv|$work/good.csv
--counts "$work/new.csv" --convergence /dev/full|$work/new.csv|
--convergence "$work/new.csv" --counts /dev/full|$work/new.csv|
--counts "$work/new.csv" --convergence "$work/missing/way.csv"|$work/new.csv|
--convergence "$work/new.csv" --counts "$work"|$work/new.csv|
--snapshots "$work/earlier" --counts "$work/good.csv" --convergence /dev/full|$work/new.csv|$work/good.csv
--snapshots "$work/earlier" --counts "$work/new.csv" --convergence /dev/full|$work/new.csv|$work/earlier/001.png
CASES
check "refused runs leave the folder they were given" test -d "$work/earlier"

# Files that would undo one another are refused before any is touched: an
# output among the snapshot folder's names, an output or a cleared name
# that is the key script (by device and inode: links and ./ paths too), a
# folder where a snapshot file goes. Run in the fixture, which must stay
# as it was, file for file. A third field gives standard input.
clash="$work/clash"
mkdir -p "$clash/sk" "$clash/shots/002.png" "$clash/shots/end-4x3.png"
printf '36{Enter}n' >"$clash/my.keys"
printf '36{Enter}n' >"$clash/sk/end.txt"
echo kept >"$clash/sk/001.png"
echo kept >"$clash/shots/002.png/mine.txt"
ln "$clash/my.keys" "$clash/my.link"
ln -s my.keys "$clash/to.keys"
ln -s sk "$clash/sk-link"
ln -s sk/end.json "$clash/into-sk.csv"
fixture() { (cd "$clash" && find . -printf '%p %y %i %s %l\n' | LC_ALL=C sort && find . -type f -exec md5sum {} + | LC_ALL=C sort); }
fixture >"$work/clash-before"
while IFS='|' read -r args message input; do
  eval "set -- $args"
  eval "message=\"$message\""
  if [ -n "$input" ]; then
    (cd "$clash" && "$headless" --ticks 0 "$@" >"$work/out" 2>"$work/err" <"$input")
  else
    (cd "$clash" && "$headless" --ticks 0 "$@" >"$work/out" 2>"$work/err" </dev/null)
  fi
  code=$?
  check "clash [$args] exits 2" test $code -eq 2
  check "clash [$args] says: $message" test "$(cat "$work/err")" = "dicestudy-headless: $message"
  fixture >"$work/clash-after"
  check "clash [$args] changes nothing on disk" cmp -s "$work/clash-before" "$work/clash-after"
  cmp -s "$work/clash-before" "$work/clash-after" || diff "$work/clash-before" "$work/clash-after" | head -5
done <<'CASES'
--keys 1 --snapshots sh --counts sh/end.json|--counts: sh/end.json is among the files of --snapshots sh; the two outputs collide
--keys 1 --snapshots sh --counts sh/001.txt|--counts: sh/001.txt is among the files of --snapshots sh; the two outputs collide
--keys 1 --snapshots sh/ --counts ./sh/../sh/1000.attr|--counts: ./sh/../sh/1000.attr is among the files of --snapshots sh/; the two outputs collide
--keys 1 --snapshots sk --counts sk/001-4x3.png|--counts: sk/001-4x3.png is among the files of --snapshots sk; the two outputs collide
--keys 1 --snapshots sk --convergence sk/.001.png.1-2.tmp|--convergence: sk/.001.png.1-2.tmp is among the files of --snapshots sk; the two outputs collide
--keys 1 --snapshots sk-link/ --counts sk/end.png|--counts: sk/end.png is among the files of --snapshots sk-link/; the two outputs collide
--keys 1 --snapshots sk --counts into-sk.csv|--counts: into-sk.csv is among the files of --snapshots sk; the two outputs collide
--keys-file my.keys --counts my.keys|--counts: my.keys is the file of --keys-file my.keys; give each its own
--keys-file my.keys --counts ./my.link|--counts: ./my.link is the file of --keys-file my.keys; give each its own
--keys-file to.keys --convergence "$clash/my.keys"|--convergence: $clash/my.keys is the file of --keys-file to.keys; give each its own
--keys-file - --counts my.keys|--counts: my.keys is the file of --keys-file - (standard input); give each its own|my.keys
--keys-file sk/end.txt --snapshots sk|--keys-file: sk/end.txt is among the files that --snapshots sk clears first
--keys-file sk-link/end.txt --snapshots ./sk|--keys-file: sk-link/end.txt is ./sk/end.txt, among the files that --snapshots ./sk clears first
--keys-file - --snapshots ./sk-link/|--keys-file: standard input is ./sk-link/end.txt, among the files that --snapshots ./sk-link/ clears first|sk/end.txt
--keys 1 --snapshots shots|--snapshots: shots/002.png is a directory, where a snapshot file goes
--keys 1 --snapshots shots/ --snapshot-at end --png-scale 4:3|--snapshots: shots/end-4x3.png is a directory, where a snapshot file goes
CASES
# What is not a clash runs: a folder named like a snapshot the run does
# not write, a counts file of another name in the snapshot folder, one
# device as input and output.
(cd "$clash" && "$headless" --ticks 0 --keys-file to.keys --snapshots shots --snapshot-at end \
  --counts shots/counts.csv 2>"$work/err")
check "no clash: exits 0" test $? -eq 0
check "no clash: quiet" test ! -s "$work/err"
check "no clash: the end snapshot" test -s "$clash/shots/end.json"
check "no clash: the counts beside it" grep -q '^1,0,36,true,12,' "$clash/shots/counts.csv"
check "no clash: the folder named like a snapshot stays" test "$(cat "$clash/shots/002.png/mine.txt")" = kept
"$headless" --ticks 0 --keys-file /dev/null --counts /dev/null 2>"$work/err"
check "no clash: /dev/null in and out exits 0" test $? -eq 0

# -- ends the options: a run, and a value that is "--" stays a value.
"$headless" --ticks 0 --keys -- -- >"$work/out" 2>"$work/err"
check "-- after the options runs" test $? -eq 0
check "-- after the options is quiet" test ! -s "$work/err"

# Help and version: standard output, exit 0, nothing on standard error.
for flag in --help -h; do
  "$headless" "$flag" >"$work/out" 2>"$work/err"
  check "$flag exits 0" test $? -eq 0
  check "$flag prints the usage" grep -q '^Usage: dicestudy-headless \[OPTION\]' "$work/out"
  for option in --keys --keys-file --ticks --mode --adapter --dos --memory --snapshots --snapshot-at --png-scale --counts --help --version; do
    check "$flag names $option" grep -q -- "$option " "$work/out"
  done
  check "$flag gives the exit statuses" grep -q '143 ended by SIGTERM' "$work/out"
  check "$flag is quiet on stderr" test ! -s "$work/err"
done
for flag in --help --version; do
  "$headless" "$flag" >/dev/full 2>"$work/err"
  check "$flag to a full disk exits 1" test $? -eq 1
  check "$flag to a full disk says so" test "$(cat "$work/err")" = "dicestudy-headless: cannot write to standard output: No space left on device"
  "$headless" "$flag" >&- 2>"$work/err"
  check "$flag to a closed output exits 1" test $? -eq 1
  check "$flag to a closed output says so" test "$(cat "$work/err")" = "dicestudy-headless: cannot write to standard output: Bad file descriptor"
done
"$headless" --ticks 5 --version >"$work/out" 2>"$work/err"
check "--version exits 0" test $? -eq 0
check "--version prints name and version" grep -qx 'dicestudy-headless (dicestudy) [0-9]\+\.[0-9]\+\.[0-9]\+' "$work/out"

# The accepted forms: --name=value, any case of adapter names, the last tick of a day.
"$headless" --ticks=1573039 --adapter=EGA --keys= --snapshots="$work/forms" 2>"$work/err"
check "--name=value forms run" test $? -eq 0
check "--name=value forms are quiet" test ! -s "$work/err"
"$headless" --ticks 1573039 --adapter ega --keys '' --snapshots "$work/forms-ega"
check "--name=value forms mean the same" diff -r "$work/forms" "$work/forms-ega"
"$headless" --adapter VGA --mode 7 2>"$work/err"
check "VGA is vga" grep -q 'vga adapter' "$work/err"

# Alone, the program shows the title, ends at the first key wait and says so.
mkdir "$work/alone"
(cd "$work/alone" && "$headless" >"$work/out" 2>"$work/err")
check "alone exits 0" test $? -eq 0
check "alone says why it ended" test "$(cat "$work/err")" = "dicestudy-headless: no keys given (--keys or --keys-file), so the program ended at its first key wait; see --help"
check "alone writes no files" test -z "$(ls -A "$work/alone")"

# Keys from a file (line ends are not keys) or standard input give the same study as --keys.
"$headless" --ticks 3 --keys '36{Enter}n' --snapshots "$work/arg"
printf '3\n6{Enter}\r\nn\n' >"$work/keys.txt"
"$headless" --ticks 3 --keys-file "$work/keys.txt" --snapshots "$work/file"
check "keys file exits 0" test $? -eq 0
check "keys file gives the same study" diff -r "$work/arg" "$work/file"
printf '\xef\xbb\xbf3\r\n6{Enter}n' >"$work/keys-bom.txt"
"$headless" --ticks 3 --keys-file "$work/keys-bom.txt" --snapshots "$work/bom"
check "keys file with a byte-order mark exits 0" test $? -eq 0
check "keys file with a byte-order mark gives the same study" diff -r "$work/arg" "$work/bom"
printf '36{Enter}n' | "$headless" --ticks 3 --keys-file - --snapshots "$work/stdin"
check "keys on stdin exit 0" test $? -eq 0
check "keys on stdin give the same study" diff -r "$work/arg" "$work/stdin"

# --snapshot-at end keeps only the end snapshot, the same as in a full run.
"$headless" --ticks 3 --keys '36{Enter}n' --snapshot-at end --snapshots "$work/endonly"
check "--snapshot-at end exits 0" test $? -eq 0
check "--snapshot-at end writes only end.*" test "$(cd "$work/endonly" && echo *)" = "end.attr end.json end.png end.txt"
for f in end.png end.json end.txt end.attr; do
  check "--snapshot-at end: $f as in a full run" cmp -s "$work/arg/$f" "$work/endonly/$f"
done

# --png-scale 4:3: beside each NAME.png a NAME-4x3.png of 1600 by 1200, the
# same palette and each pixel the exact one under its top-left corner (whole
# 5 by 6 blocks at 320 by 200); the other files as without it. exact: none.
cat >"$work/png43.py" <<'PY'
import struct, sys, zlib
def read(path):  # width, height, palette, rows of indices
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    at, idat, plte = 8, b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR': width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        if kind == b'PLTE': plte = body
        if kind == b'IDAT': idat += body
        at += 12 + length
    assert colour == 3, path
    raw, stride, rows = zlib.decompress(idat), (width * depth + 7) // 8, []
    previous = bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a, b = line[i - 1] if i else 0, previous[i]
            c = previous[i - 1] if i else 0
            p = a + b - c
            near = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c
            line[i] = (line[i] + [0, a, b, (a + b) // 2, near][kind]) & 255
        rows.append([(line[x * depth // 8] >> (8 - depth - x * depth % 8)) & ((1 << depth) - 1) for x in range(width)])
        previous = line
    return width, height, plte, rows
exact_w, exact_h, exact_plte, exact = read(sys.argv[1])
w, h, plte, shared = read(sys.argv[2])
assert (w, h) == (1600, 1200), f'{sys.argv[2]} is {w}x{h}'
assert plte == exact_plte, 'another palette'
wrong = sum(shared[y][x] != exact[y * exact_h // 1200][x * exact_w // 1600] for y in range(1200) for x in range(1600))
assert wrong == 0, f'{wrong} pixels are not the exact picture scaled'
if exact_w == 320:
    assert all(shared[y][x] == exact[y // 6][x // 5] for y in range(1200) for x in range(1600)), 'not 5 by 6 blocks'
print(f'{exact_w}x{exact_h}')
PY
"$headless" --ticks 3 --keys '36{Enter}n' --png-scale 4:3 --snapshots "$work/png43"
check "--png-scale 4:3 exits 0" test $? -eq 0
check "--png-scale 4:3: a NAME-4x3.png for each NAME.png" test \
  "$(cd "$work/png43" && ls -- *-4x3.png | sed 's/-4x3//' | tr '\n' ' ')" = "$(cd "$work/arg" && ls -- *.png | tr '\n' ' ')"
check "--png-scale 4:3: the other files as without it" diff -r -x '*-4x3.png' "$work/arg" "$work/png43"
sizes=""
for f in "$work/png43"/*-4x3.png; do
  stem=$(basename "$f" -4x3.png)
  size=$(python3 "$work/png43.py" "$work/png43/$stem.png" "$f" 2>"$work/err")
  check "--png-scale 4:3: $stem-4x3.png is $stem.png (${size:-?}) at 1600x1200" test -n "$size"
  [ -n "$size" ] || tail -1 "$work/err"
  sizes="$sizes$stem:$size "
done
check "--png-scale 4:3: 320x200 and 640x200 screens ($sizes)" test "$sizes" = "001:320x200 002:320x200 003:320x200 004:320x200 end:640x200 "
"$headless" --ticks 3 --keys '36{Enter}n' --png-scale 4:3 --snapshot-at end --snapshots "$work/png43-end"
check "--png-scale 4:3 --snapshot-at end: the end's files" test \
  "$(cd "$work/png43-end" && echo *)" = "end-4x3.png end.attr end.json end.png end.txt"
check "--png-scale 4:3 --snapshot-at end: end-4x3.png as in a full run" cmp -s "$work/png43/end-4x3.png" "$work/png43-end/end-4x3.png"
"$headless" --ticks 3 --keys '36{Enter}n' --png-scale 4:3 --png-scale exact --snapshots "$work/exact"
check "--png-scale exact (the last one given) writes the files without it" diff -r "$work/arg" "$work/exact"

# A rerun into the same folder clears the earlier run's snapshots, and only them.
# A folder named like a snapshot that this run does not write (NAME-4x3.png
# at the exact scale) is no clash, and stays.
mkdir -p "$work/again/005-4x3.png"
for f in 999.txt 1234.attr end.json 001.png keep.txt 001.png.bak end abc.png 01.txt end.gif .001.png \
  0000.attr 0042.png 000.txt 12.txt 2023.csv notes.json .434.attr.12941-1736.tmp .probe.77-0.tmp \
  .end.png.1-2.tmp .keep.txt.1-2.tmp .001.png.tmp .0042.png.1-2.tmp 001-4x3.png end-4x3.png \
  .end-4x3.png.1-2.tmp 0042-4x3.png 001-4x3.txt end-4x3.gif; do
  echo old >"$work/again/$f"
done
cp -r "$work/arg/." "$work/again/"
"$headless" --ticks 0 --keys '' --snapshots "$work/again" 2>"$work/err"
check "rerun exits 0" test $? -eq 0
"$headless" --ticks 0 --keys '' --snapshots "$work/fresh"
check "rerun leaves the new run's snapshots and the other files only" test \
  "$(cd "$work/again" && LC_ALL=C ls -A | tr '\n' ' ')" = ".001.png .001.png.tmp .0042.png.1-2.tmp .keep.txt.1-2.tmp 000.txt 0000.attr 001-4x3.txt 001.attr 001.json 001.png 001.png.bak 001.txt 0042-4x3.png 0042.png 005-4x3.png 01.txt 12.txt 2023.csv abc.png end end-4x3.gif end.attr end.gif end.json end.png end.txt keep.txt notes.json "
for f in 001.attr 001.json 001.png 001.txt end.attr end.json end.png end.txt; do
  check "rerun: $f is the new run's" cmp -s "$work/fresh/$f" "$work/again/$f"
done
check "rerun: other files untouched" test "$(cat "$work/again/keep.txt" "$work/again/001.png.bak")" = "old
old"

# A folder that cannot be made or written: one line and exit 2 before the study starts.
touch "$work/plain"
"$headless" --ticks 0 --keys '36{Enter}n' --snapshots "$work/plain/shots" >"$work/out" 2>"$work/err"
check "folder under a file exits 2" test $? -eq 2
check "folder under a file says why in one line" test "$(cat "$work/err")" = \
  "dicestudy-headless: --snapshots: cannot make the directory $work/plain/shots: Not a directory"
"$headless" --ticks 0 --keys '36{Enter}n' --snapshots "$work/plain" >"$work/out" 2>"$work/err"
check "a file as the folder exits 2" test $? -eq 2
check "a file as the folder says so" test "$(cat "$work/err")" = "dicestudy-headless: --snapshots: $work/plain is not a directory"

# Read-only and full file systems need a tmpfs of our own (mount, as root).
if mkdir "$work/ro" "$work/full" && mount -t tmpfs -o ro,size=64k tmpfs "$work/ro" 2>/dev/null; then
  "$headless" --ticks 0 --keys '36{Enter}n' --snapshots "$work/ro" >"$work/out" 2>"$work/err"
  check "read-only folder exits 2" test $? -eq 2
  check "read-only folder says why in one line" test "$(cat "$work/err")" = \
    "dicestudy-headless: --snapshots: cannot write in $work/ro: Read-only file system"
  umount "$work/ro"

  # Twenty key waits of four files each do not fit in 64 KiB: the run ends at
  # the first file that does not fit, leaving whole files only.
  mount -t tmpfs -o size=64k tmpfs "$work/full"
  keys='1234567890{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}36{Enter}n'
  "$headless" --ticks 0 --keys "$keys" --snapshots "$work/full" >"$work/out" 2>"$work/err"
  check "full disk exits 1" test $? -eq 1
  check "full disk names the file and the reason" grep -qx \
    "dicestudy-headless: cannot write $work/full/[0-9]*\.[a-z]*: No space left on device" "$work/err"
  check "full disk says one line" test "$(wc -l <"$work/err")" -eq 1
  check "full disk leaves no empty file" test -z "$(find "$work/full" -type f -empty)"
  check "full disk leaves no temporary file" test -z "$(find "$work/full" -name '.*' -type f)"
  check "full disk stops the run (no end snapshot)" test ! -e "$work/full/end.json"
  "$headless" --ticks 0 --keys "$keys" --snapshots "$work/roomy"
  whole=yes
  for f in "$work/full"/*; do cmp -s "$f" "$work/roomy/${f##*/}" || whole=no; done
  check "full disk: every file left is whole" test $whole = yes
  check "full disk: some snapshots were written" test -e "$work/full/001.png"
  # Full to the last byte: refused before the study, as a read-only folder is.
  head -c 1M /dev/zero >"$work/full/filler" 2>/dev/null
  "$headless" --ticks 0 --keys '36{Enter}n' --snapshots "$work/full" >"$work/out" 2>"$work/err"
  check "a folder with no room exits 2" test $? -eq 2
  check "a folder with no room says why in one line" test "$(cat "$work/err")" = \
    "dicestudy-headless: --snapshots: cannot write in $work/full: No space left on device"
  # A new counts file that takes no header there is not left behind, and
  # the earlier convergence file keeps its bytes.
  echo kept >"$work/good.csv"
  rm -f "$work/new.csv"
  "$headless" --ticks 0 --keys '36{Enter}n' --counts "$work/full/new.csv" --convergence "$work/good.csv" \
    >"$work/out" 2>"$work/err"
  check "a counts file with no room exits 2" test $? -eq 2
  check "a counts file with no room says why in one line" test "$(cat "$work/err")" = \
    "dicestudy-headless: --counts: cannot write $work/full/new.csv: No space left on device"
  check "a counts file with no room is not left behind" test ! -e "$work/full/new.csv"
  check "a counts file with no room leaves the convergence file as it was" test "$(cat "$work/good.csv")" = kept
  umount "$work/full"

  # A counts file with one page of room: its header fits, the rows of the
  # twenty studies do not. A failed counts write ends the run as a failed
  # snapshot does: exit 1, one line, and no end snapshot.
  mount -t tmpfs -o size=64k tmpfs "$work/full"
  head -c 61440 /dev/zero >"$work/full/filler"
  keys="$(printf '36{Enter}s%.0s' {1..20})n"
  "$headless" --ticks 0 --keys "$keys" --snapshots "$work/counts-full" --counts "$work/full/counts.csv" \
    >"$work/out" 2>"$work/err"
  check "counts on a full disk exits 1" test $? -eq 1
  check "counts on a full disk names the file and the reason" test "$(cat "$work/err")" = \
    "dicestudy-headless: cannot write $work/full/counts.csv: No space left on device"
  check "counts on a full disk: the header and the first studies' rows were written" \
    grep -q '^2,0,36,true,12,' "$work/full/counts.csv"
  # Whole studies only: the one the disk filled in is taken back out, so
  # each study left has its eleven rows, adding up to its 36 throws.
  check "counts on a full disk: whole studies only (eleven rows each, 36 throws)" \
    awk -F, 'NR > 1 { rows[$1]++; throws[$1] += $6 } END {
      if (NR < 2) exit 1
      for (s in rows) if (rows[s] != 11 || throws[s] != 36) exit 1 }' "$work/full/counts.csv"
  check "counts on a full disk: the file ends with a whole row" test "$(tail -c 1 "$work/full/counts.csv" | od -An -c | tr -d ' ')" = '\n'
  check "counts on a full disk: the snapshots up to the failure were written" test -s "$work/counts-full/001.png"
  check "counts on a full disk stops the run (no end snapshot)" \
    test -z "$(find "$work/counts-full" -name 'end.*')"
  umount "$work/full"
else
  echo "SKIP read-only and full file systems: cannot mount a tmpfs here"
fi

# Keys run out at the title screen: the run ends like a closed window.
"$headless" --ticks 0 --keys '' --snapshots "$work/empty"
check "no keys ends with 0" test $? -eq 0
check "one wait snapshot" test -e "$work/empty/001.txt" -a ! -e "$work/empty/002.txt"
check "end snapshot" test -e "$work/empty/end.json"
# The title screen's record, field for field: mode 1 at 40 columns, the
# cursor after the question, light green on blue (1Ah) with a blue border;
# the graphics colours stay as the display starts them.
check "title record" diff - "$work/empty/001.json" <<'JSON'
{
  "mode": 1,
  "columns": 40,
  "cursorRow": 14,
  "cursorColumn": 15,
  "cursorShown": true,
  "attribute": 26,
  "border": 1,
  "backgroundColour": 0,
  "palette": 1,
  "brightColours": true
}
JSON

# A whole study, with the report of an over-large count on standard error.
"$headless" --ticks 0 --keys '1E39{Enter}' --snapshots "$work/big" 2>"$work/err"
check "overflow exits 0" test $? -eq 0
check "overflow report on stderr" grep -q '^Error 6  at pgm-ctr: [0-9]* $' "$work/err"

# Standard output and error a pipe nobody reads any more: the report is
# lost, the run is not.
mkfifo "$work/fifo"
exec 3<>"$work/fifo" 4>"$work/fifo"
exec 3<&-
"$headless" --ticks 0 --keys '1E39{Enter}' --snapshots "$work/pp" >&4 2>&4
check "a closed pipe: the run's own status" test $? -eq 0
check "a closed pipe: the end snapshot" test -s "$work/pp/end.json"
"$headless" --ticks 0 --keys '36{Enter}n' --snapshots "$work/pp-help" --help >&4 2>&4
check "a closed pipe: --help exits 1" test $? -eq 1
exec 4>&-

# A long key script takes the room of its text: its keys are made one at a
# time as they are typed, not kept beside it (5 bytes a key would be six
# times the text). A sanitizer build's memory says nothing of the
# program's: there the script only has to run.
sanitized=0
grep -qa -e __tsan_init -e __asan_init "$headless" && sanitized=1
{
  printf '36{Enter}n\n'
  yes 1234567890 | head -c 20000000
} >"$work/keys-long.txt"
peak=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stderr=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$headless" --ticks 0 --keys-file "$work/keys-long.txt")
if [ "$sanitized" = 0 ]; then
  check "a 20 MB key script peaks under twice its size and 32 MiB (${peak} KiB)" test "${peak:-999999999}" -lt $((2 * 20000000 / 1024 + 32768))
else
  check "a 20 MB key script runs (a sanitizer build: ${peak} KiB)" test -n "$peak"
  echo "SKIPPED: the memory bound of a long key script (a sanitizer build; the optimised build's test checks it)"
fi
rm "$work/keys-long.txt"

echo "$failures failed"
test $failures -eq 0
