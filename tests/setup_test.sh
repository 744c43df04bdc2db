#!/usr/bin/env bash
# The set-up as a new user meets it: scripts/start.sh from any folder (with
# a stand-in cmake and program, so nothing is built), the packages each
# profile of scripts/install-dependencies.sh installs as root and through
# sudo (with a stand-in apt-get), the build presets' job counts (with a
# stand-in ninja), and a configure without libpng's headers.
#   tests/setup_test.sh SOURCE
set -u
source=$(cd "${1:?usage: setup_test.sh SOURCE}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # name, command...
  local name="$1"
  shift
  if "$@"; then echo "PASS $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
has_line() { grep -qxF -- "$2" "$1"; }

# --- scripts/start.sh, in a copy of the repository whose cmake and program
# only say where they ran and with what.
repo="$work/repo"
mkdir -p "$repo/scripts" "$repo/build/release" "$work/bin" "$work/my folder"
cp "$source/scripts/start.sh" "$repo/scripts/"
cp "$source/CMakePresets.json" "$repo/"
cat >"$repo/scripts/install-dependencies.sh" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$LOG/profiles"
EOF
# As cmake does, presets are looked for in the folder it runs in.
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
if [ ! -f CMakePresets.json ]; then
  echo "CMake Error: Could not read presets from $PWD" >&2
  exit 1
fi
printf '%s\n' "$*" >>"$LOG/cmake"
[ -z "${FAIL_BUILD:-}" ] || [ "$1" != --build ] || exit 1
EOF
cat >"$repo/build/release/dicestudy" <<'EOF'
#!/usr/bin/env bash
pwd >"$LOG/program-folder"
printf '%s\n' "$@" >"$LOG/program-arguments"
EOF
chmod +x "$repo/scripts/"*.sh "$work/bin/cmake" "$repo/build/release/dicestudy"

# way | folder started from | how start.sh is named
while IFS='|' read -r way folder script; do
  log="$work/log-$way"
  mkdir -p "$log"
  (cd "$folder" && LOG="$log" PATH="$work/bin:$PATH" "$script" --counts mine.csv --arithmetic 'soft ware')
  check "start.sh ($way) exits 0" test $? -eq 0
  check "start.sh ($way) sets up the build profile" has_line "$log/profiles" build
  check "start.sh ($way) configures the release preset" grep -qx -- '--preset release' "$log/cmake"
  for program in dicestudy dicestudy-term dicestudy-headless; do
    check "start.sh ($way) builds $program" bash -c "grep -- '^--build --preset release' '$log/cmake' | grep -qw -- '$program'"
  done
  check "start.sh ($way) runs the window in the folder it was started from" \
    test "$(cat "$log/program-folder" 2>/dev/null)" = "$folder"
  check "start.sh ($way) passes the arguments on whole" \
    test "$(cat "$log/program-arguments" 2>/dev/null)" = "$(printf '%s\n' --counts mine.csv --arithmetic 'soft ware')"
done <<WAYS
another folder|$work/my folder|../repo/scripts/start.sh
absolute path|$work/my folder|$repo/scripts/start.sh
the repository|$repo|scripts/start.sh
WAYS
log="$work/log-failed"
mkdir -p "$log"
(cd "$work/my folder" && LOG="$log" FAIL_BUILD=1 PATH="$work/bin:$PATH" "$repo/scripts/start.sh" 2>/dev/null)
check "start.sh stops when the build fails" test $? -ne 0
check "start.sh starts no program after a failed build" test ! -e "$log/program-folder"

# --- scripts/install-dependencies.sh: what each profile asks apt-get for,
# with nothing installed, as root and as a user (through sudo).
fake="$work/fake-apt"
mkdir -p "$fake"
cat >"$fake/dpkg-query" <<'EOF'
#!/usr/bin/env bash
[ "${INSTALLED:-}" = all ] && echo "install ok installed"
EOF
cat >"$fake/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $* (as $(id -u))" >>"$LOG/apt"
EOF
cat >"$fake/sudo" <<'EOF'
#!/usr/bin/env bash
echo "sudo $1" >>"$LOG/apt"
FAKE_UID=0 "$@"
EOF
cat >"$fake/id" <<'EOF'
#!/usr/bin/env bash
echo "${FAKE_UID:-0}"
EOF
chmod +x "$fake/"*
apt_run() {  # log folder, uid, installed, profiles...
  local log=$1 uid=$2 installed=$3
  shift 3
  rm -rf "$log"
  mkdir -p "$log"
  LOG="$log" FAKE_UID="$uid" INSTALLED="$installed" PATH="$fake:$PATH" \
    "$source/scripts/install-dependencies.sh" "$@" >/dev/null 2>"$log/err"
}
# profile | packages asked for | packages not asked for
while IFS='|' read -r profile wanted unwanted; do
  for uid in 0 1000; do
    log="$work/apt-$profile-$uid"
    apt_run "$log" "$uid" none "$profile"
    check "install-dependencies $profile as uid $uid exits 0" test $? -eq 0
    grep -v '^sudo' "$log/apt" 2>/dev/null | sed 's/ (as [0-9]*)$//; s/ -y --no-install-recommends / /' >"$log/commands"
    check "install-dependencies $profile as uid $uid: apt-get update, then install, as root" bash -c "
      test \"\$(grep -c ' (as 0)\$' '$log/apt')\" = 2 && sed -n 1p '$log/commands' | grep -qx 'apt-get update' &&
        sed -n 2p '$log/commands' | grep -q '^apt-get install '"
    sed -n 2p "$log/commands" | tr ' ' '\n' | tail -n +3 >"$log/packages"
    if [ "$uid" = 0 ]; then
      check "install-dependencies $profile as root: no sudo" bash -c "! grep -q '^sudo' '$log/apt'"
    else
      check "install-dependencies $profile as a user: apt-get through sudo" \
        test "$(grep -c '^sudo' "$log/apt")" = 2
    fi
    for package in $wanted; do
      check "install-dependencies $profile installs $package" has_line "$log/packages" "$package"
    done
    for package in $unwanted; do
      check "install-dependencies $profile leaves $package out" bash -c "! grep -qxF -- '$package' '$log/packages'"
    done
  done
done <<'PROFILES'
run|libsdl2-2.0-0 libx11-6 libchafa0 zlib1g|libpng16-16 libpng-dev cmake
build|cmake ninja-build pkg-config libsdl2-dev libx11-dev libchafa-dev zlib1g-dev libboost-math-dev|libpng16-16 libpng-dev libgtest-dev
test|libpng-dev libgtest-dev libsdl2-dev tmux xvfb|libpng16-16
PROFILES
apt_run "$work/apt-none" 1000 all build test
check "install-dependencies with every package there exits 0" test $? -eq 0
check "install-dependencies with every package there runs neither apt-get nor sudo" test ! -e "$work/apt-none/apt"
apt_run "$work/apt-bad" 0 none build nonsense
check "install-dependencies with an unknown profile exits 2" test $? -eq 2
check "install-dependencies with an unknown profile says so in one line" \
  test "$(cat "$work/apt-bad/err")" = "install-dependencies: unknown profile 'nonsense' (run, build, web, bench or test)"

# --- The build presets: no number of jobs of their own, so a build takes
# the machine's cores (ninja's default), or what the user asks for.
presets="$work/presets"
mkdir -p "$presets/bin"
cp "$source/CMakePresets.json" "$presets/"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(presets NONE)\n' >"$presets/CMakeLists.txt"
cat >"$presets/bin/ninja" <<'EOF'
#!/bin/sh
if [ "$1" = --version ]; then echo 1.11.1; exit 0; fi
case "$*" in *restat*) exit 0 ;; esac
echo "$*" >>"$NINJA_LOG"
EOF
chmod +x "$presets/bin/ninja"
build_presets=$(cd "$presets" && python3 -c '
import json
presets = json.load(open("CMakePresets.json"))
configure = {p["name"]: p for p in presets["configurePresets"]}
def folder(name):
    preset = configure[name]
    return preset.get("binaryDir") or folder(preset["inherits"])
for build in presets["buildPresets"]:
    print(build["name"], folder(build["configurePreset"]).replace("${sourceDir}/", ""))')
check "the build presets are found" test -n "$build_presets"
while read -r preset folder; do
  [ -n "$preset" ] || continue
  (cd "$presets" && cmake -S . -B "$folder" -G Ninja -DCMAKE_MAKE_PROGRAM="$presets/bin/ninja" >/dev/null 2>&1)
  # how the build is asked for | the jobs option ninja is to get ("" none)
  while IFS='|' read -r how want; do
    rm -f "$work/ninja.log"
    case $how in
      default) (cd "$presets" && env -u CMAKE_BUILD_PARALLEL_LEVEL NINJA_LOG="$work/ninja.log" cmake --build --preset "$preset") ;;
      environment) (cd "$presets" && CMAKE_BUILD_PARALLEL_LEVEL=2 NINJA_LOG="$work/ninja.log" cmake --build --preset "$preset") ;;
      option) (cd "$presets" && env -u CMAKE_BUILD_PARALLEL_LEVEL NINJA_LOG="$work/ninja.log" cmake --build --preset "$preset" -j 3) ;;
    esac >/dev/null 2>&1
    got=$(grep -oE -- '-j ?[0-9]+' "$work/ninja.log" 2>/dev/null | tr -d ' ')
    check "build preset $preset ($how): ninja gets '${want:-no -j}'" \
      bash -c "test -s '$work/ninja.log' && test '$got' = '$want'"
  done <<'WAYS'
default|
environment|-j2
option|-j3
WAYS
done <<<"$build_presets"

# --- Configured without libpng's headers: the programs are there, the
# tests (which read PNG files with libpng) are left out, with the reason.
cmake -S "$source" -B "$work/no-png" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
  >"$work/no-png.log" 2>&1
check "configure without libpng exits 0" test $? -eq 0
ninja -C "$work/no-png" -t targets all 2>/dev/null | sed 's/:.*//' >"$work/no-png.targets"
for program in dicestudy-headless dicestudy dicestudy-term; do
  check "configure without libpng keeps $program" has_line "$work/no-png.targets" "$program"
done
check "configure without libpng leaves the tests out" bash -c "! grep -qx dicestudy_tests '$work/no-png.targets'"
check "configure without libpng says why there are no tests" grep -q 'libpng not found: no tests' "$work/no-png.log"
if [ $failures -ne 0 ]; then tail -20 "$work/no-png.log"; fi

echo "$failures failed"
test $failures -eq 0
