# Shared by the terminal's pane tests: tmux on a server of the caller's own
# ($socket), the program's status in $work/NAME.status, every wait bounded.
# shellcheck shell=bash disable=SC2154,SC2034  # $socket, $work and $status are the callers'
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
pass() { echo "PASS: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# wait_for PANE REGEXP SECONDS: until the pane's text holds it.
wait_for() {
  local i
  for i in $(seq $(($3 * 10))); do
    tmux_ capture-pane -p -t "$1" | grep -qE "$2" && return 0
    sleep 0.1
  done
  return 1
}
# wait_status NAME SECONDS: the program's exit status into $status.
wait_status() {
  local i
  for i in $(seq $(($2 * 10))); do
    if [ -s "$work/$1.status" ]; then
      status=$(cat "$work/$1.status")
      return 0
    fi
    sleep 0.1
  done
  status=none
  return 1
}
