#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The shared libraries each mode of the program loads, as the dynamic loader
# reports them (LD_DEBUG=libs), the hosts' modules among them, and what ldd
# says the program links. Start-up time is mostly the loader's work on these;
# startup_bench times it.
#
#   bash bench/startup_libraries.sh [PROGRAM]     (default: build/dalmoret)
set -euo pipefail
program=${1:-build/dalmoret}
[ -x "$program" ] || { echo "usage: bash $0 [path/to/dalmoret]" >&2; exit 2; }

loaded() {  # ARGUMENTS...: the libraries the loader opened for that run
  LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/trace" "$program" "$@" </dev/null >/dev/null 2>&1 || true
  cat "$work/trace".* | sed -n 's/.*calling init: //p' | sort -u
  rm -f "$work/trace".*
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf 'ldd: %s libraries linked\n' "$(ldd "$program" | grep -c '=>')"
# --terminal and --window run here without a terminal or a display: each
# stops at that check, after its module and libraries were loaded.
for mode in "--version" "--calc 220 12 1" "--headless --keys k220{Enter}12{Enter}1{Enter}kkN" \
  "--terminal" "--window"; do
  # shellcheck disable=SC2086  # the mode's words
  libraries="$(loaded $mode)"
  printf '%-60s %3d libraries: %s\n' "$mode" "$(printf '%s\n' "$libraries" | grep -c .)" \
    "$(printf '%s\n' "$libraries" | xargs -n 1 basename | tr '\n' ' ')"
done
