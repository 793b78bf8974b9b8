#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A picture directory that cannot be entered ends the run in every host the
# same way: a message naming the directory on standard error and exit status
# 1, before any window opens or the terminal is taken over.
# `bash run_end_test.sh path/to/dalmoret`; DALMORET_HOSTS names the hosts the
# program was built with (default: all three).
set -u

source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"
make_work_dir
missing="$work/no-such-directory"

# check HOST: reads $work/status and $work/err of the host's run.
check() {
  local status
  status="$(cat "$work/status" 2>/dev/null)"
  [ "$status" = 1 ] || fail "$1: exit status '$status', not 1"
  grep -qF "dalmoret: cannot enter the picture directory $missing" "$work/err" ||
    fail "$1: standard error: $(cat "$work/err")"
}

for host in ${DALMORET_HOSTS:-headless window terminal}; do
  rm -f "$work/status" "$work/err"
  case "$host" in
    headless)
      "$program" --headless --keys 'k' --pictures "$missing" >/dev/null 2>"$work/err"
      echo $? >"$work/status"
      ;;
    window)
      # The directory is checked before a display is opened, so none is needed.
      DISPLAY=:dalmoret-never-opened "$program" --window --pictures "$missing" >/dev/null \
        2>"$work/err"
      echo $? >"$work/status"
      ;;
    terminal)
      # The terminal host needs a terminal: script gives it one.
      TERM=xterm script -qec "'$program' --terminal --pictures '$missing' 2>'$work/err';
        echo \$? >'$work/status'" /dev/null </dev/null >/dev/null
      ;;
  esac
  check "$host"
done

finish "run end"
