#!/usr/bin/env bash
# Builds the web page, installs the test's locked npm packages and drives the
# page in Debian's chromium and Firefox ESR (or the browsers named) against
# the given headless program's snapshots (and its build's counting oracle,
# tests/throw_count_reference).
# Usage: tests/web/web-test.sh HEADLESS_PROGRAM [chromium|firefox]...
# WEB_TEST_PREPARED=1: the page is built and the packages are installed
# already (the test command does both once, then runs each browser apart).
set -euo pipefail
headless=$(realpath "$1")
shift
browsers=("$@")
[ ${#browsers[@]} -gt 0 ] || browsers=(chromium firefox)
cd "$(dirname "$0")/../.."
if [ "${WEB_TEST_PREPARED:-}" != 1 ]; then
  cmake --preset web >/dev/null
  cmake --build --preset web
  # puppeteer-core never downloads a browser; the test uses /usr/bin/chromium
  # and /usr/bin/firefox-esr.
  (cd tests/web && timeout 600 npm ci --no-audit --no-fund --loglevel=error)
fi
cd tests/web
for browser in "${browsers[@]}"; do
  echo "-- $browser"
  timeout 1200 node web-test.js ../../build/web/site "$headless" "$browser"
done
