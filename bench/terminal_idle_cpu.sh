#!/usr/bin/env bash
# Processor time of `dalmoret --terminal` while it waits for the user, inside
# tmux at 80x24: at the blinking key prompt of the title screen and at the
# entry field of the primary voltage. Prints each as a percentage of one core.
#
#   bash bench/terminal_idle_cpu.sh path/to/dalmoret [seconds]
set -euo pipefail

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: bash $0 path/to/dalmoret [seconds]" >&2
  exit 2
fi
program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
seconds="${2:-10}"
command -v tmux >/dev/null || { echo "tmux is missing (scripts/setup installs it)" >&2; exit 1; }

work="$(mktemp -d)"
socket="dalmoret-bench-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmx kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 20 s for a text in the pane (letters of the compact layout stand
# in every second column, so the text is matched with blanks between).
wait_for() {
  local spaced tries=0
  spaced="$(sed 's/./& /g; s/ $//' <<<"$1")"
  until tmx capture-pane -p | grep -qF -- "$spaced"; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "'$1' did not appear" >&2; exit 1; }
    sleep 0.2
  done
}

# Processor time of a process in nanoseconds: from schedstat when the kernel
# keeps it, else utime + stime in clock ticks.
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{ print $1 }' "/proc/$1/schedstat"
  else
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
  fi
}

measure() {  # what
  local before after
  before="$(cpu_ns "$pid")"
  sleep "$seconds"
  after="$(cpu_ns "$pid")"
  awk -v ns="$((after - before))" -v s="$seconds" -v what="$1" \
    'BEGIN { printf "%-36s %5.2f %% of one core (%.1f ms in %d s)\n",
                    what, 100 * ns / 1e9 / s, ns / 1e6, s }'
}

tmx new-session -d -x 80 -y 24 \
  "sh -c 'echo \$\$ >\"$work/pid\"; exec \"$program\" --terminal'"
tries=0
until [ -s "$work/pid" ]; do
  tries=$((tries + 1))
  [ $tries -lt 100 ] || { echo "the program did not start" >&2; exit 1; }
  sleep 0.1
done
pid="$(cat "$work/pid")"

wait_for "Pulsa una tecla"
measure "title screen, blinking key prompt:"
tmx send-keys x
wait_for "Tension primario:"
measure "primary voltage entry field:"
