# SPDX-License-Identifier: MIT
# Shared by the shell tests: source it first thing, then call the helpers.
#
#   source "$(dirname "$0")/../support/script_lib.sh"
#   use_program "$@"          # $program: the dalmoret under test (first argument), absolute
#   need_commands Xvfb tmux   # stops the test, naming what scripts/setup installs
#   make_work_dir             # $work: a temporary folder, removed at the end
#   at_exit "command"         # run when the test ends, last registered first
#   start_xvfb [WxHxD]        # an X server of the test's own on a free display
#   tmx new-session ...       # tmux on the test's own server
#   fail "what went wrong"    # counts a failure and goes on
#   finish NAME               # exit 1 after any failure, else "NAME: all checks passed"

failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$1: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$1: all checks passed"
}

# Ending commands, run in reverse order however the test ends.
script_lib_exits=()
at_exit() { script_lib_exits+=("$1"); }
script_lib_run_exits() {
  local index
  for ((index = ${#script_lib_exits[@]} - 1; index >= 0; index--)); do
    eval "${script_lib_exits[index]}" >/dev/null 2>&1 || true
  done
}
trap script_lib_run_exits EXIT

# The program under test is the script's first argument; it must run. Made
# absolute, so that the test may change directory.
use_program() {
  if [ -z "${1:-}" ] || [ ! -x "$1" ]; then
    echo "usage: bash $0 path/to/dalmoret" >&2
    exit 2
  fi
  program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}

need_commands() {
  local command
  for command in "$@"; do
    command -v "$command" >/dev/null ||
      { echo "FAIL: $command is missing (scripts/setup installs it)" >&2; exit 1; }
  done
}

make_work_dir() {
  work="$(mktemp -d)"
  at_exit "rm -rf '$work'"
}

# Starts Xvfb on a display number it picks itself (-displayfd: no clash with
# another test's server), exports DISPLAY and waits until it accepts clients.
# Without -noreset it would start afresh whenever its last client leaves,
# and a program connecting just then would find no display.
start_xvfb() {
  local screen=${1:-1024x768x24}
  [ -n "${work:-}" ] || make_work_dir
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" \
    3>"$work/xvfb.display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  at_exit "kill $xvfb_pid"
  local tries
  for ((tries = 0; tries < 200; tries++)); do
    [ -s "$work/xvfb.display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/xvfb.display" ]; then
    echo "FAIL: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(cat "$work/xvfb.display")"
  unset WAYLAND_DISPLAY
}

# tmux on a server of the test's own (its own socket, no user configuration),
# stopped when the test ends.
tmux_socket="dalmoret-test-$$"
tmx() { tmux -L "$tmux_socket" -f /dev/null "$@"; }
if command -v tmux >/dev/null; then at_exit "tmux -L '$tmux_socket' kill-server"; fi
