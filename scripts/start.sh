#!/usr/bin/env bash
# Sets up, builds and starts dicestudy in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target dicestudy dicestudy-headless
exec build/release/dicestudy "$@"
