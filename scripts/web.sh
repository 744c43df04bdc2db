#!/usr/bin/env bash
# Sets up, builds and serves the web page on this machine.
# Usage: scripts/web.sh [PORT]   (8080 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
scripts/install-dependencies.sh web
cmake --preset web >/dev/null
cmake --build --preset web
echo "dicestudy: http://127.0.0.1:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
