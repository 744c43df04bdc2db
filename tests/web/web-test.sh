#!/usr/bin/env bash
# Builds the web page, installs the test's locked npm packages and drives the
# page in Debian's chromium and Firefox ESR against the given headless
# program's snapshots.
# Usage: tests/web/web-test.sh HEADLESS_PROGRAM
set -euo pipefail
headless=$(realpath "$1")
cd "$(dirname "$0")/../.."
cmake --preset web >/dev/null
cmake --build --preset web
cd tests/web
# puppeteer-core never downloads a browser; the test uses /usr/bin/chromium
# and /usr/bin/firefox-esr.
timeout 600 npm ci --no-audit --no-fund --loglevel=error
for browser in chromium firefox; do
  echo "-- $browser"
  timeout 1200 node web-test.js ../../build/web/site "$headless" "$browser"
done
