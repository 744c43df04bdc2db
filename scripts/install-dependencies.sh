#!/usr/bin/env bash
# Installs what building, running and testing dicestudy need (Debian 12).
# Works as root and, through sudo, for an ordinary user.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang clang-tidy clang-format libclang-rt-14-dev
  libgtest-dev libbenchmark-dev libpng-dev libsdl2-dev libchafa-dev zlib1g-dev libboost-math-dev
  tmux xterm chafa
  xvfb xdotool imagemagick x11-utils
  dpkg-dev file desktop-file-utils appstream man-db groff-base
  emscripten chromium python3
)
# The web page's test drives chromium with node; a node from elsewhere
# (with its own npm) serves as well as Debian's.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
