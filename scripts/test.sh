#!/usr/bin/env bash
# Sets up, builds and runs the tests, in one of three tiers:
#   scripts/test.sh          everything CI needs
#   scripts/test.sh --quick  the format and layer checks and the optimised
#                            build's quick tests: the edit-build-test loop
#   scripts/test.sh --long   the long tier: the wide count throw by throw on
#                            both arithmetics, the web page's long study,
#                            minutes of fuzzing
# Independent stages run at once, each into build/test-logs/NAME.log; the
# results come in the order listed below, and a failed stage shows its log.
# docs/DEVELOPING.md says what each stage checks.
set -euo pipefail
cd "$(dirname "$0")/.."
tier=default
case "${1:-}" in
  "") ;;
  --quick) tier=quick ;;
  --long) tier=long ;;
  -h | --help)
    sed -n '2,10s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
  *)
    echo "test.sh: unknown argument '$1' (see scripts/test.sh --help)" >&2
    exit 2
    ;;
esac
[ $# -le 1 ] || { echo "test.sh: one tier at most (see scripts/test.sh --help)" >&2; exit 2; }
source scripts/stages.sh
source scripts/test-steps.sh

scripts/install-dependencies.sh test

# stage NAME TIERS [after STAGE...] -- COMMAND...
stage format        quick,default                  -- check_format
stage release-build quick,default,long             -- build dev release
stage layers        quick,default after release-build -- scripts/check-layers.sh
stage globals       quick,default                  -- scripts/check-globals.sh
stage quick-tests   quick       after release-build -- run_ctest release quick
stage release-tests default     after release-build -- run_ctest release release
stage long-tests    long        after release-build -- run_ctest release long
stage package       default     after release-build -- tests/package_test.sh build/release
stage asan-build    default                        -- build asan asan
stage asan-tests    default     after asan-build    -- run_ctest asan asan
stage tsan-build    default                        -- build tsan tsan
stage tsan-tests    default     after tsan-build    -- run_ctest tsan tsan
stage web-build     default,long                   -- build web-dev web
stage web-packages  default,long                   -- web_packages
stage readme-site   default,long after web-build   -- python3 tests/readme_facts_test.py README.md build/web/site
stage web-chromium  default     after web-build web-packages release-build -- env WEB_TEST_PREPARED=1 tests/web/web-test.sh build/release/dicestudy-headless chromium
stage web-firefox   default     after web-build web-packages release-build -- env WEB_TEST_PREPARED=1 tests/web/web-test.sh build/release/dicestudy-headless firefox
stage web-long      long        after web-build web-packages release-build -- env WEB_TEST_PREPARED=1 DICESTUDY_WEB_LONG=1 tests/web/web-test.sh build/release/dicestudy-headless chromium
stage tidy          default                        -- check_tidy
stage fuzz-replay   default                        -- fuzz/run-fuzzers.sh build/fuzz 0
# Lighthouse simulates the page's speed from the tasks the machine ran, so
# it runs last, alone, where no other stage's work lowers the score.
stage web-lighthouse default    after web-build web-packages release-build release-tests package asan-tests tsan-tests web-chromium web-firefox tidy fuzz-replay -- node tests/web/lighthouse.mjs build/web/site build/web/lighthouse
stage fuzzing       long                           -- fuzz/run-fuzzers.sh build/fuzz 120

run_stages "$tier"
