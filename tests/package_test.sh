#!/usr/bin/env bash
# The install as a user gets it: cpack builds the Debian package, which is
# unpacked into a scratch root (and, as root on a machine without it, also
# installed with dpkg and removed again). The installed programs run from
# there; the desktop entry, AppStream data and manual pages pass their
# validators; the icons are those the chart makes.
#   tests/package_test.sh BUILD   (a configured and built release tree)
set -u
build=$(cd "${1:?usage: package_test.sh BUILD}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
app=io.github.dicestudy.Dicestudy
work=$(mktemp -d)
installed_by_test=0
lock_holder=
cleanup() {
  if [ "$installed_by_test" -eq 1 ]; then timeout 120 dpkg -r dicestudy >/dev/null 2>&1; fi
  if [ -n "$lock_holder" ]; then kill "$lock_holder" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # name, command...
  local name="$1"
  shift
  if "$@"; then echo "PASS $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
empty() { test ! -s "$1"; }
version=$(sed -n 's/^#define DICESTUDY_VERSION "\(.*\)"$/\1/p' "$build/generated/Version.h")
window=0
if [ -x "$build/dicestudy" ]; then window=1; fi
term=0
if [ -x "$build/dicestudy-term" ]; then term=1; fi

# The package.
timeout 300 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1
check "cpack -G DEB" test $? -eq 0
deb="$work/cpack/dicestudy_${version}_$(dpkg --print-architecture).deb"
check "package named dicestudy_${version}_ARCH.deb" test -f "$deb"
if [ ! -f "$deb" ]; then
  cat "$work/cpack.log"
  echo "$failures failed"
  exit 1
fi
dpkg-deb -f "$deb" >"$work/control"
echo "--- control"
cat "$work/control"
field() { sed -n "s/^$1: //p" "$work/control"; }
check "Package dicestudy" test "$(field Package)" = dicestudy
check "Version $version" test "$(field Version)" = "$version"
check "Section games" test "$(field Section)" = games
check "a Maintainer with an address" bash -c "grep -q '^Maintainer: .* <.*@.*>$' '$work/control'"
check "a Description with a long part" bash -c "grep -q '^ [^ ]' '$work/control'"
# The programs write their PNG files with their own palette encoder; libpng
# is only the tests' (goldens), so the package does not need it.
needed=(libc6 libstdc++6 libgcc-s1)
if [ $window -eq 1 ]; then needed+=(libsdl2-2.0-0 libx11-6); fi
if [ $term -eq 1 ]; then needed+=(libchafa0 zlib1g); fi
field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' >"$work/depends"
for library in "${needed[@]}"; do
  check "Depends on $library" grep -qx -- "$library" "$work/depends"
done
check "Depends on no libpng" bash -c "! grep -q '^libpng' '$work/depends'"

# The installed tree, exactly.
root="$work/root"
dpkg-deb -x "$deb" "$root"
(cd "$root" && find . -type f -o -type l | sed 's|^\./|/|' | LC_ALL=C sort) >"$work/files"
{
  echo /usr/bin/dicestudy-headless
  echo /usr/share/doc/dicestudy/LICENSE
  echo /usr/share/doc/dicestudy/LICENSE-font
  echo /usr/share/doc/dicestudy/README.md
  echo /usr/share/doc/dicestudy/copyright
  echo /usr/share/man/man6/dicestudy-headless.6.gz
  if [ $term -eq 1 ]; then
    echo /usr/bin/dicestudy-term
    echo /usr/share/man/man6/dicestudy-term.6.gz
  fi
  if [ $window -eq 1 ]; then
    echo /usr/bin/dicestudy
    echo "/usr/share/applications/$app.desktop"
    for size in 16 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${size}x$size/apps/$app.png"; done
    echo "/usr/share/icons/hicolor/scalable/apps/$app.svg"
    echo /usr/share/man/man6/dicestudy.6.gz
    echo "/usr/share/metainfo/$app.metainfo.xml"
  fi
} | LC_ALL=C sort >"$work/expected"
echo "--- installed files"
(cd "$root" && find . -type f | sed 's|^\./|/|' | LC_ALL=C sort | xargs -I{} stat -c '%A %7s {}' ".{}" | sed 's| \./| /|')
check "the installed files are the expected ones" diff -u "$work/expected" "$work/files"
check "the licences are the sources' own" bash -c "cmp -s '$source/LICENSE' '$root/usr/share/doc/dicestudy/LICENSE' && cmp -s '$source/data/font/LICENSE-font' '$root/usr/share/doc/dicestudy/LICENSE-font'"

# The installed headless program runs a study from the scratch root.
headless="$root/usr/bin/dicestudy-headless"
timeout 60 "$headless" --ticks 0 --keys '36{Enter}n' --snapshots "$work/installed" >/dev/null 2>"$work/study.err"
check "installed study of 36 throws exits 0" test $? -eq 0
check "installed study writes its end snapshot" test -s "$work/installed/end.png" -a -s "$work/installed/end.txt"
# Three keys for "36" and Enter, then the chart at the again prompt.
check "installed study waits at the chart after three keys" bash -c "test \"\$(identify -format '%wx%h' '$work/installed/004.png')\" = 320x200 && test ! -e '$work/installed/005.png'"
timeout 60 "$build/dicestudy-headless" --ticks 0 --keys '36{Enter}n' --snapshots "$work/built" >/dev/null 2>&1
check "installed study is the built program's, file for file" diff -r "$work/built" "$work/installed"

# The validators and the manual pages.
if [ $window -eq 1 ]; then
  desktop="$root/usr/share/applications/$app.desktop"
  timeout 30 desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1
  check "desktop-file-validate exits 0" test $? -eq 0
  check "desktop-file-validate says nothing" empty "$work/desktop.log"
  if [ -s "$work/desktop.log" ]; then cat "$work/desktop.log"; else echo "desktop-file-validate ${desktop##*/}: no messages"; fi
  check "the entry starts the installed program" bash -c "grep -qx 'Exec=dicestudy' '$desktop' && test -x '$root/usr/bin/dicestudy'"
  check "the entry's icon is installed" grep -qx "Icon=$app" "$desktop"
  metainfo="$root/usr/share/metainfo/$app.metainfo.xml"
  timeout 60 appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1
  check "appstreamcli validate --no-net" test $? -eq 0
  cat "$work/appstream.log"
  check "AppStream's latest release is $version" bash -c "grep -m1 '<release ' '$metainfo' | grep -q 'version=\"$version\"'"
  check "AppStream launches the desktop entry" grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo"
  for size in 16 32 48 64 128 256; do
    check "icon ${size}x$size is $size by $size" test "$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x$size/apps/$app.png")" = "${size}x$size"
  done
  # The icons are the chart of today's program: made again, they match.
  timeout 120 "$source/packaging/icons/make-icons.sh" "$build/dicestudy-headless" "$work/icons" >/dev/null 2>&1
  for size in 16 32 48 64 128 256; do
    check "icon ${size}x$size is the chart's, pixel for pixel" bash -c "test \"\$(compare -metric AE '$work/icons/${size}x$size/$app.png' '$root/usr/share/icons/hicolor/${size}x$size/apps/$app.png' null: 2>&1)\" = 0"
  done
  check "the scalable icon is the chart's traced bars" cmp -s "$work/icons/scalable/$app.svg" "$root/usr/share/icons/hicolor/scalable/apps/$app.svg"
fi
pages=(dicestudy-headless)
if [ $window -eq 1 ]; then pages+=(dicestudy); fi
if [ $term -eq 1 ]; then pages+=(dicestudy-term); fi
for page in "${pages[@]}"; do
  file="$root/usr/share/man/man6/$page.6.gz"
  LC_ALL=C.UTF-8 MANWIDTH=80 timeout 30 man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.man.err"
  check "man -l $page.6 exits 0" test $? -eq 0
  check "man --warnings $page.6 says nothing" empty "$work/$page.man.err"
  zcat "$file" | LC_ALL=C.UTF-8 timeout 30 groff -man -ww -z -Tutf8 >"$work/$page.groff.err" 2>&1
  check "groff -ww $page.6 says nothing" empty "$work/$page.groff.err"
  cat "$work/$page.man.err" "$work/$page.groff.err"
  check "$page.6 carries version $version" grep -q "dicestudy $version" "$work/$page.txt"
  # At any terminal width the Italian texts stay whole and no line ends in a
  # hyphen right after an opening quote or parenthesis.
  for width in 60 70 80 90 100 110 120; do
    LC_ALL=C.UTF-8 MANWIDTH=$width timeout 30 man -l "$file" 2>/dev/null >"$work/$page.$width.txt"
    check "$page.6 at $width columns: no stray hyphen, “Quanti and “ancora whole" bash -c "
      ! grep -qE '[“‘(\"][-‐]\$' '$work/$page.$width.txt' &&
        grep -q '“Quanti' '$work/$page.$width.txt' && grep -q '“ancora' '$work/$page.$width.txt'"
  done
done
# Each page and its program's usage name the same options: the lines that
# start with one in the usage, the tags of the page's OPTIONS section.
options() { grep -oE '^ +(-[a-z], )?--[a-z][a-z-]*' | sed 's/^ *//; s/, /\n/' | LC_ALL=C sort -u; }
for page in "${pages[@]}"; do
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$root/usr/bin/$page" --help >"$work/$page.help" 2>/dev/null
  check "installed $page --help exits 0" test $? -eq 0
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$root/usr/bin/$page" --version >"$work/$page.version" 2>/dev/null
  check "installed $page --version exits 0" test $? -eq 0
  check "installed $page --version names $page $version" grep -q "^$page.* $version\$" "$work/$page.version"
  cat "$work/$page.version"
  options <"$work/$page.help" >"$work/$page.help.options"
  sed -n '/^OPTIONS/,/^[A-Z]/p' "$work/$page.txt" | grep -E '^ {7}-' | options >"$work/$page.page.options"
  check "$page.6 and $page --help list the same options" diff -u "$work/$page.help.options" "$work/$page.page.options"
done

# Installed for real, where the test may: as root, on a machine without it.
# The install, its checks and the removal hold dpkg's front-end lock, as
# apt does while dpkg works (DPKG_FRONTEND_LOCKED), so an apt-get or a
# second run of this test beside it waits its turn instead of failing on
# the lock or removing the package under the other's checks.
if [ "$(id -u)" -eq 0 ] && [ -z "${DICESTUDY_NO_DPKG:-}" ]; then
  mkfifo "$work/locked"
  python3 -c '
import fcntl, signal, sys
signal.alarm(600)  # the longest wait for the lock, and for the test to let it go
lock = open("/var/lib/dpkg/lock-frontend", "a")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[1], "w").write("locked\n")
signal.pause()' "$work/locked" &
  lock_holder=$!
  if [ "$(timeout 600 head -1 "$work/locked")" = locked ]; then
    export DPKG_FRONTEND_LOCKED=1
  else
    echo "(dpkg's front-end lock did not come within 600 s: dpkg -i not tried)"
    kill "$lock_holder" 2>/dev/null
    lock_holder=
  fi
fi
if [ -n "$lock_holder" ] && ! dpkg-query -W dicestudy >/dev/null 2>&1; then
  timeout 120 dpkg -i "$deb" >"$work/dpkg.log" 2>&1
  code=$?
  if [ $code -eq 0 ]; then installed_by_test=1; fi
  check "dpkg -i" test $code -eq 0
  cat "$work/dpkg.log"
  timeout 20 /usr/bin/dicestudy-headless --version >/dev/null 2>&1
  check "dpkg-installed dicestudy-headless --version" test $? -eq 0
  # Slim images tell dpkg to leave manual pages out.
  if grep -rqs '^path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/; then
    echo "(this dpkg leaves manual pages out: man -w not tried)"
  else
    check "man finds the installed page" bash -c "man -w 6 dicestudy-headless 2>/dev/null | grep -qx /usr/share/man/man6/dicestudy-headless.6.gz"
  fi
  timeout 120 dpkg -r dicestudy >"$work/dpkg.log" 2>&1
  code=$?
  if [ $code -eq 0 ]; then installed_by_test=0; fi
  check "dpkg -r" test $code -eq 0
  check "dpkg -r leaves no program behind" test ! -e /usr/bin/dicestudy-headless
else
  echo "(dpkg -i not tried: it needs root, DICESTUDY_NO_DPKG unset and no dicestudy package installed)"
fi
if [ -n "$lock_holder" ]; then
  kill "$lock_holder" 2>/dev/null
  wait "$lock_holder" 2>/dev/null
  unset DPKG_FRONTEND_LOCKED
fi

echo "$failures failed"
test $failures -eq 0
