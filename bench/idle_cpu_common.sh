# Shared by the idle benchmarks of the hosts (sourced, not run): how much
# processor time a waiting process takes. Expects $pid and $seconds.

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

# Prints the share of one core process $pid takes over $seconds seconds.
measure() {  # what
  local before after
  before="$(cpu_ns "$pid")"
  sleep "$seconds"
  after="$(cpu_ns "$pid")"
  awk -v ns="$((after - before))" -v s="$seconds" -v what="$1" \
    'BEGIN { printf "%-36s %5.2f %% of one core (%.1f ms in %d s)\n",
                    what, 100 * ns / 1e9 / s, ns / 1e6, s }'
}
