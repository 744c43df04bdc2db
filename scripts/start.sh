#!/usr/bin/env bash
# Sets up and builds dicestudy's three programs (the window, the terminal
# and the headless runner), then starts the window with these arguments.
# It runs in the folder start.sh was called from, so that its relative
# paths (--counts mine.csv, PrintScreen's file) are the user's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh" build
# cmake finds the presets in the folder it runs in.
(
  cd "$root"
  cmake --preset release >/dev/null
  cmake --build --preset release --target dicestudy dicestudy-term dicestudy-headless
)
exec "$root/build/release/dicestudy" "$@"
