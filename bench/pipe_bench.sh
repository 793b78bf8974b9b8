#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the batch through a pipe against /dev/null, --jobs 4 against one
# thread, and one thread against an earlier build:
#   bench/pipe_bench.sh [BUILD] [EARLIER_PROGRAM]
# BUILD is the build folder (build/ by default); EARLIER_PROGRAM, when given,
# is the dalmoret of an earlier build to set ours against. Each pair's
# "time_over_the_other" is the second run's time over the first's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ $# -ge 2 ]; then export DALMORET_BASELINE="$2"; fi
cmake --build "$build" --target pipe_bench dalmoret
exec "$build/bench/pipe_bench" --benchmark_counters_tabular=true
