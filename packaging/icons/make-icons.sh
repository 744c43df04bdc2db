#!/usr/bin/env bash
# Makes the program's icons from its own chart: a study of 5000 throws is
# run headless on a fixed clock, and the chart at the again prompt gives the
# bars. The counter is blanked, the bars are cropped, stretched taller
# and set on a black square; the PNG sizes are scaled from that with
# ImageMagick (the web page's 192 and 512 from the bars themselves) and the
# SVG traces the same bars as rectangles.
#   packaging/icons/make-icons.sh HEADLESS [OUT]   (OUT: packaging/icons)
set -euo pipefail
headless=${1:?usage: make-icons.sh HEADLESS [OUT]}
out=${2:-$(dirname "$0")}
name=io.github.dicestudy.Dicestudy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

timeout 60 "$headless" --ticks 0 --keys '5000{Enter}n' --snapshots "$work/shots" >/dev/null
# The last numbered snapshot is the chart at "ancora (s/n)?".
chart=$(find "$work/shots" -name '[0-9][0-9][0-9].png' | sort | tail -n 1)
[ -n "$chart" ] || { echo "make-icons.sh: no snapshot of the chart" >&2; exit 1; }

# The bars of 5000 throws fill x 24..295, y 30..181; the counter at text
# row 7, columns 35 to 40 would stand above the bars of 11 and 12.
convert "$chart" -fill black -draw 'rectangle 272,48 319,55' \
  -crop 272x152+24+30 +repage "$work/bars.png"
convert "$work/bars.png" -filter point -resize '256x224!' \
  -background black -gravity center -extent 288x288 "$work/square.png"
for size in 16 32 48 64 128 256; do
  mkdir -p "$out/${size}x${size}"
  convert "$work/square.png" -filter box -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "$out/${size}x${size}/$name.png"
done
# The web page's icons, larger than any desktop size: scaled from the bars
# themselves, pixel for pixel, so that they stay as sharp.
for size in 192 512; do
  mkdir -p "$out/${size}x${size}"
  convert "$work/bars.png" -filter point -resize "$((size * 256 / 288))x$((size * 224 / 288))!" \
    -background black -gravity center -extent "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "$out/${size}x${size}/$name.png"
done

# One rectangle per run of a colour on a row, merged down the rows while
# the run stays the same; the bars become one rectangle each.
mkdir -p "$out/scalable"
convert "$work/bars.png" txt:- | awk '
  NR == 1 { next }
  {
    split($1, at, /[,:]/); x = at[1] + 0; y = at[2] + 0
    colour = tolower($3)
    if (y != row) { finish(); row = y; start = -1; current = "" }
    if (colour != current) { close_run(x); current = colour; start = x }
    last = x
  }
  function close_run(x) {
    if (start >= 0 && current != "#000000") {
      key = start " " (x - start) " " current
      runs[key] = 1
    }
  }
  function finish(   key) {
    close_run(last + 1)
    for (key in open) if (!(key in runs)) { done[++count] = key " " open[key] " " (row - open[key]); delete open[key] }
    for (key in runs) if (!(key in open)) open[key] = row
    delete runs
  }
  BEGIN { row = -1; start = -1 }
  END {
    finish(); row++
    for (key in open) done[++count] = key " " open[key] " " (row - open[key])
    for (i = 1; i <= count; i++) print done[i]
  }' | sort -k1,1n -k4,4n | awk -v name="$name" '
  BEGIN {
    print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    print "<!-- dicestudy: the bars of a study of 5000 throws, traced from its chart -->"
    print "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"288\" height=\"288\" viewBox=\"0 0 288 288\">"
    print "  <rect width=\"288\" height=\"288\" fill=\"#000000\"/>"
    # 272 by 152 pixels of the chart into 256 by 224, as the PNG sizes are.
    print "  <g transform=\"translate(16 32) scale(0.94117647 1.47368421)\" shape-rendering=\"crispEdges\">"
  }
  { printf "    <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", $1, $4, $2, $5, $3 }
  END { print "  </g>"; print "</svg>" }' > "$out/scalable/$name.svg"
