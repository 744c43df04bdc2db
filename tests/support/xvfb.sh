# A virtual X server on a display number the server finds free itself
# (-displayfd), so tests and runs side by side never take each other's.
# shellcheck shell=bash
# start_xvfb SCREEN [XVFB OPTION...]: its name into $started (empty when none
# could start), its process into $started_pid; $work holds its log.
start_xvfb() {
  started=
  started_pid=
  command -v Xvfb >/dev/null || return
  local file
  file=$(mktemp "$work/xvfb-display.XXXXXX")
  local screen=$1
  shift
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$file" >>"$work/xvfb.log" 2>&1 &
  started_pid=$!
  # The number is written once the server takes connections.
  for _ in $(seq 300); do
    if grep -qx '[0-9][0-9]*' "$file"; then
      started=":$(head -1 "$file")"
      return
    fi
    kill -0 "$started_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$started_pid" 2>/dev/null
  started_pid=
}
