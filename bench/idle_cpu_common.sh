# SPDX-License-Identifier: MIT
# Shared by the idle benchmarks of the hosts (sourced, not run, with the
# benchmark's arguments): the tests' shell library, which starts and stops
# Xvfb and tmux, and how much processor time a waiting process takes.
#
#   source "$(dirname "$0")/idle_cpu_common.sh" "$@"
#
# sets $program (the first argument, absolute), $seconds (the second, 10 by
# default) and $work (a temporary folder); measure then expects $pid.

source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/script_lib.sh"
use_program "${1:-}"
seconds="${2:-10}"
make_work_dir

# Processor time of all threads of process $1 in nanoseconds: from schedstat
# when the kernel keeps it, else utime + stime in clock ticks.
cpu_ns() {
  local total=0 task run _
  if [ -r "/proc/$1/task/$1/schedstat" ]; then
    for task in /proc/"$1"/task/*; do
      read -r run _ <"$task/schedstat" || continue
      total=$((total + run))
    done
    echo "$total"
  else
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
  fi
}

# How often all threads of process $1 have gone to sleep and woken again:
# the sum of their voluntary context switches.
wakeups() {
  local total=0 task count
  for task in /proc/"$1"/task/*; do
    count="$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null)" || continue
    total=$((total + ${count:-0}))
  done
  echo "$total"
}

# Prints the share of one core process $pid takes over $seconds seconds, and
# how many times a second it woke up.
measure() {  # what
  local before after woken_before woken_after
  before="$(cpu_ns "$pid")"
  woken_before="$(wakeups "$pid")"
  sleep "$seconds"
  after="$(cpu_ns "$pid")"
  woken_after="$(wakeups "$pid")"
  awk -v ns="$((after - before))" -v s="$seconds" -v what="$1" \
    -v woken="$((woken_after - woken_before))" \
    'BEGIN { printf "%-36s %5.2f %% of one core (%.1f ms in %d s), %.1f wake-ups a second\n",
                    what, 100 * ns / 1e9 / s, ns / 1e6, s, woken / s }'
}
