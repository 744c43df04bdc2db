#!/usr/bin/env bash
# Installs what dicestudy needs on Debian 12, by profile:
#   run    the libraries the built programs use
#   build  run, and what builds the window, the terminal and the headless
#          runner
#   web    build, and what builds and serves the web page
#   bench  build, and the tools that time and profile it
#   test   everything: what the test command uses (libpng too, which the
#          tests read PNG files with), and bench (the default)
#   scripts/install-dependencies.sh [run|build|web|bench|test]...
# Works as root and, through sudo, for an ordinary user; does nothing when
# every package is there.
set -euo pipefail
run_packages=(libsdl2-2.0-0 libx11-6 libchafa0 zlib1g)
# Boost.Math and Boost.Multiprecision (libboost-dev) are header-only: the
# programs need them to build, not to run.
build_packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libx11-dev libchafa-dev zlib1g-dev libboost-math-dev
  libboost-dev)
web_packages=(emscripten python3)
bench_packages=(libbenchmark-dev hyperfine valgrind linux-perf)
# The test command: lint, sanitizers and fuzzers, the unit tests (with
# libpng, which the programs do not use: they write PNG files themselves), the
# window under a virtual X server, the terminal in tmux, screen and xterm, the
# package and its validators, the web page in chromium and firefox; git
# lists the sources the format check reads (a tarball has no git of its own).
test_packages=(
  clang clang-tidy clang-format libclang-rt-14-dev git
  libgtest-dev libpng-dev
  xvfb xdotool imagemagick x11-utils
  tmux xterm chafa screen
  dpkg-dev file desktop-file-utils appstream man-db groff-base
  chromium firefox-esr
)

packages=()
[ $# -gt 0 ] || set -- test
for profile in "$@"; do
  case $profile in
    run) packages+=("${run_packages[@]}") ;;
    build) packages+=("${run_packages[@]}" "${build_packages[@]}") ;;
    web) packages+=("${run_packages[@]}" "${build_packages[@]}" "${web_packages[@]}") ;;
    bench) packages+=("${run_packages[@]}" "${build_packages[@]}" "${bench_packages[@]}") ;;
    test)
      packages+=("${run_packages[@]}" "${build_packages[@]}" "${web_packages[@]}" "${bench_packages[@]}"
        "${test_packages[@]}")
      ;;
    *)
      echo "install-dependencies: unknown profile '$profile' (run, build, web, bench or test)" >&2
      exit 2
      ;;
  esac
  # emscripten's optimiser and the web page's test run on node; a node from
  # elsewhere (with its own npm) serves as well as Debian's.
  if [ "$profile" = web ] || [ "$profile" = test ]; then
    command -v node >/dev/null 2>&1 || packages+=(nodejs)
  fi
  if [ "$profile" = test ]; then
    command -v npm >/dev/null 2>&1 || packages+=(npm)
  fi
done

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "install-dependencies: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
