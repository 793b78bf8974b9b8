#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser's number model against the native one: `--calc --json` of the
# program compiled to WebAssembly (run under node) and of the native program
# must agree, byte for byte, on 100,000 random designs.
#
#   bash tests/hosts/web/calc_compare_test.sh NATIVE_PROGRAM WASM_CALC_JS [COUNT [SEED]]
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: bash $0 NATIVE_PROGRAM WASM_CALC_JS [COUNT [SEED]]" >&2
  exit 2
fi
native=$1
wasm=$2
count=${3:-100000}
seed=${4:-$(date +%s)}
node=$(command -v node || command -v nodejs)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Half the values uniform over 0-9999, half spread evenly over the orders of
# magnitude, so small inputs, zeros and the table edges all come up.
awk -v count="$count" -v seed="$seed" '
  function value() {
    if (rand() < 0.5) return int(rand() * 10000)
    return int(exp(rand() * log(10001))) - 1
  }
  BEGIN { srand(seed); for (i = 0; i < count; ++i) print value(), value(), value() }
' >"$work/designs"

# Designs stopped by a run-time error end the run with status 1.
status=0
"$native" --calc --json <"$work/designs" >"$work/native.json" || status=$?
if [ "$status" -gt 1 ]; then
  echo "the native program failed with status $status" >&2
  exit 1
fi
# The WebAssembly program is the slower one: it works through parts of the
# list side by side.
parts=$(nproc 2>/dev/null || echo 2)
[ "$parts" -gt 4 ] && parts=4
split -n "l/$parts" -d "$work/designs" "$work/part-"
pids=()
for part in "$work"/part-*; do
  "$node" "$wasm" --calc --json <"$part" >"$part.json" &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  status=0
  wait "$pid" || status=$?
  if [ "$status" -gt 1 ]; then
    echo "the WebAssembly program failed with status $status" >&2
    exit 1
  fi
done
# Each part numbers its lines from 1, so the line numbers are left out of both.
cat "$work"/part-*.json | sed 's/^{"line":[0-9]*,/{/' >"$work/wasm.json"
sed -i 's/^{"line":[0-9]*,/{/' "$work/native.json"

lines=$(wc -l <"$work/native.json")
if [ "$lines" -ne "$count" ]; then
  echo "the native program wrote $lines results for $count designs" >&2
  exit 1
fi
if ! cmp -s "$work/native.json" "$work/wasm.json"; then
  echo "WebAssembly and native results differ (seed $seed); the first differences:" >&2
  diff "$work/native.json" "$work/wasm.json" | head -n 8 >&2
  exit 1
fi
echo "calc: $count designs agree between WebAssembly and native (seed $seed)"
