# Shared by the shell tests: source it first thing, then call the helpers.
#
#   source "$(dirname "$0")/../support/script_lib.sh"
#   use_program "$@"         # $program: the dalmoret under test, the first argument
#   fail "what went wrong"   # counts a failure and goes on
#   finish "name"            # exit 1 after any failure, else "name: all checks passed"

failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The program under test is the script's first argument; it must run.
use_program() {
  program=${1:-}
  if [ -z "$program" ] || [ ! -x "$program" ]; then
    echo "usage: bash $0 path/to/dalmoret" >&2
    exit 2
  fi
}

finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$1: all checks passed"
}
