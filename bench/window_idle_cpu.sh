#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Processor time of `dalmoret --window` while it waits for the user, in its
# own Xvfb at 1920x1080 without sound: at the blinking key prompt of the
# title screen and at the entry field of the primary voltage. Counts every
# thread of the process. Prints each as a percentage of one core and as
# wake-ups a second; the goal is below 0.1 % and about two wake-ups a second
# (the blink of the key prompt needs two).
#
#   bash bench/window_idle_cpu.sh path/to/dalmoret [seconds]
set -euo pipefail

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: bash $0 path/to/dalmoret [seconds]" >&2
  exit 2
fi
program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
seconds="${2:-10}"
for command in Xvfb xdotool; do
  command -v "$command" >/dev/null || { echo "$command is missing (scripts/setup installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1920x1080x24 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export SDL_AUDIODRIVER=dummy

# cpu_ns and measure.
source "$(dirname "$0")/idle_cpu_common.sh"

"$program" --window >/dev/null 2>&1 &
pid=$!
window=""
for _ in $(seq 100); do
  window="$(xdotool search --name '^Dalmoret V1\.0$' 2>/dev/null | head -n 1)" || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared" >&2; exit 1; }
# Past the drawing of the title picture.
sleep 2
measure "title screen, blinking key prompt:"
xdotool windowfocus --sync "$window" type x
sleep 1
measure "primary voltage entry field:"
