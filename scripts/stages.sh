# The stage runner of scripts/test.sh (sourced, not run).
#
#   stage NAME TIERS [after STAGE...] -- COMMAND [ARGUMENT...]
#   run_stages TIER
#
# TIERS is a comma-separated list of the tiers the stage belongs to (quick,
# default, long). A stage starts as soon as the stages it comes after have
# passed, alongside every other stage that may run; its output goes to
# $stage_logs/NAME.log. Results are printed in the order the stages were
# declared, whatever order they end in, each with its wall time, the skips a
# passed stage reports (lines that begin "skipped " or "SKIPPED: ") and the
# end of a failed stage's log. A stage whose earlier stage failed is skipped.
# Each stage may run for $stage_limit seconds at most.

stage_names=()
declare -A stage_tiers=() stage_after=() stage_command=() stage_state=() stage_pid=()
declare -A stage_started=() stage_seconds=() stage_reason=()
stage_logs=${stage_logs:-build/test-logs}
stage_limit=${stage_limit:-1800}

stage() {
  local name=$1 tiers=$2
  shift 2
  local after=()
  if [ "${1:-}" = after ]; then
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
      [ -n "${stage_tiers[$1]:-}" ] || { echo "stage $name: comes after unknown stage '$1'" >&2; exit 2; }
      after+=("$1")
      shift
    done
  fi
  [ "${1:-}" = -- ] && [ $# -ge 2 ] || { echo "stage $name: give '-- COMMAND'" >&2; exit 2; }
  shift
  stage_names+=("$name")
  stage_tiers[$name]=",$tiers,"
  stage_after[$name]="${after[*]}"
  stage_command[$name]=$(printf '%q ' "$@")
}

# Starts every stage whose earlier stages have all passed; marks those that
# can no longer run.
_stage_start_ready() {
  local name dep ready
  for name in "${stage_names[@]}"; do
    [ "${stage_state[$name]}" = pending ] || continue
    ready=1
    for dep in ${stage_after[$name]}; do
      case ${stage_state[$dep]} in
        passed) ;;
        failed | skipped)
          stage_state[$name]=skipped
          stage_reason[$name]="after $dep, which ${stage_state[$dep]}"
          ready=0
          break
          ;;
        *) ready=0 ;;
      esac
    done
    [ "$ready" = 1 ] || continue
    stage_state[$name]=running
    stage_started[$name]=$SECONDS
    # Each stage in its own process group, so that the limit ends all of it.
    setsid timeout --kill-after=20 "$stage_limit" bash -c "set -euo pipefail; ${stage_command[$name]}" \
      >"$stage_logs/$name.log" 2>&1 </dev/null &
    stage_pid[$name]=$!
  done
}

# Prints the results of the stages from the next unprinted one on, as far
# as they have ended.
_stage_printed=0
_stage_print_ended() {
  local name
  while [ "$_stage_printed" -lt "${#stage_names[@]}" ]; do
    name=${stage_names[$_stage_printed]}
    case ${stage_state[$name]} in
      passed)
        printf '== %-16s passed  %4ss\n' "$name" "${stage_seconds[$name]}"
        # What a passed stage left out, and why.
        grep -E '^(skipped |SKIPPED: )' "$stage_logs/$name.log" | sed 's/^/   | /' || true
        ;;
      failed)
        printf '== %-16s FAILED  %4ss (%s); the end of %s:\n' "$name" "${stage_seconds[$name]}" \
          "${stage_reason[$name]}" "$stage_logs/$name.log"
        tail -n "${stage_failure_lines:-60}" "$stage_logs/$name.log" | sed 's/^/   | /'
        ;;
      skipped) printf '== %-16s skipped        (%s)\n' "$name" "${stage_reason[$name]}" ;;
      *) return 0 ;;
    esac
    _stage_printed=$((_stage_printed + 1))
  done
}

# Ends every stage still running (on Ctrl+C, or when the runner exits).
_stage_stop_all() {
  local name
  for name in "${stage_names[@]}"; do
    [ "${stage_state[$name]:-}" = running ] && kill -TERM -- "-${stage_pid[$name]}" 2>/dev/null
  done
  return 0
}

run_stages() {
  local tier=$1 name pid status dep started=$SECONDS
  mkdir -p "$stage_logs"
  for name in "${stage_names[@]}"; do
    if [[ ${stage_tiers[$name]} == *",$tier,"* ]]; then
      stage_state[$name]=pending
      for dep in ${stage_after[$name]}; do
        [[ ${stage_tiers[$dep]} == *",$tier,"* ]] ||
          { echo "stage $name: comes after $dep, which is not in the $tier tier" >&2; exit 2; }
      done
    else
      stage_state[$name]=skipped
      stage_reason[$name]="not in the $tier tier; in: $(echo "${stage_tiers[$name]}" | sed 's/^,//; s/,$//; s/,/, /g')"
    fi
  done
  trap '_stage_stop_all' EXIT
  trap '_stage_stop_all; exit 130' INT TERM
  _stage_start_ready
  _stage_print_ended
  while :; do
    local running=0
    for name in "${stage_names[@]}"; do
      [ "${stage_state[$name]}" = running ] && running=1
    done
    [ "$running" = 1 ] || break
    status=0
    wait -n -p pid || status=$?
    for name in "${stage_names[@]}"; do
      [ "${stage_state[$name]}" = running ] && [ "${stage_pid[$name]}" = "$pid" ] || continue
      stage_seconds[$name]=$((SECONDS - stage_started[$name]))
      if [ "$status" -eq 0 ]; then
        stage_state[$name]=passed
      else
        stage_state[$name]=failed
        stage_reason[$name]="exit status $status"
        [ "$status" -eq 124 ] && stage_reason[$name]="ran past its limit of ${stage_limit}s"
      fi
    done
    _stage_start_ready
    _stage_print_ended
  done
  _stage_start_ready
  _stage_print_ended
  trap - EXIT INT TERM

  local failed=() ran=0
  for name in "${stage_names[@]}"; do
    case ${stage_state[$name]} in
      failed) failed+=("$name") ;;
      passed) ran=$((ran + 1)) ;;
    esac
  done
  echo "== $tier tier: $ran stage(s) passed, ${#failed[@]} failed, in $((SECONDS - started))s (logs in $stage_logs/)"
  if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}"
    return 1
  fi
  return 0
}
