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

# $program, $seconds, $work; start_xvfb; cpu_ns and measure.
source "$(dirname "$0")/idle_cpu_common.sh" "$@"
need_commands Xvfb xdotool
start_xvfb 1920x1080x24
export SDL_AUDIODRIVER=dummy

"$program" --window >/dev/null 2>&1 &
pid=$!
at_exit "kill $pid"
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
