#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line is checked before a host is chosen: a mistake is named
# with status 2 even where no window or terminal could be opened.
set -u
source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"
make_work_dir

# ARGUMENTS|STATUS|what standard error or output holds
cases=(
  "--bogus|2|unknown option '--bogus'"
  "--json|2|did you mean dalmoret --calc --json?"
  "--calc --fullscreen|2|--fullscreen is not an option of --calc"
  "--headless --keys|2|--keys needs a key script"
  "-V|0|dalmoret "
  "|2|no display or terminal to run in"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r arguments expected text <<<"$entry"
  # No display, no terminal: standard input and output are files.
  # shellcheck disable=SC2086  # the arguments are words
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" $arguments \
    </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq "$expected" ] || fail "dalmoret $arguments: status $status, not $expected"
  grep -qF -- "$text" "$work/out" "$work/err" ||
    fail "dalmoret $arguments: no '$text' in: $(cat "$work/out" "$work/err")"
done

finish command_line
