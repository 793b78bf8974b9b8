#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The batch calculator as scripts use it: `bash calc_command_test.sh path/to/dalmoret`.
set -u

source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"

# expect_status STATUS ARGUMENTS... (standard input from the caller)
expect_status() {
  local expected="$1"
  shift
  "$program" "$@" >/dev/null 2>&1
  local status=$?
  [ "$status" -eq "$expected" ] || fail "dalmoret $* exited with $status, expected $expected"
}

output="$("$program" --calc 220 12 1)" || fail "--calc 220 12 1 exited with $?"
last_line="$(printf '%s\n' "$output" | tail -n 1)"
[ "$last_line" = "Alambre Secundario φ  .5661" ] || fail "last line is '$last_line'"
printf '%s\n' "$output" | grep -qxF "Espiras primario      2750" || fail "no primary turns line"
printf '%s\n' "$output" | head -n 1 | grep -qxF "DATOS INICIALES" || fail "no heading"

# Standard input: blank lines are skipped, a bad line is reported and skipped.
errors="$(printf '220 12 1\n\n220,12,1\nabc\n' | "$program" --calc 2>&1 >/dev/null)"
status=$?
[ "$status" -eq 2 ] || fail "a refused line gave exit status $status"
[ "$errors" = "dalmoret --calc: line 4: 'abc' is not a number from 0 to 9999; skipped" ] ||
  fail "refusal reported as '$errors'"
designs="$(printf '220 12 1\n\n220,12,1\nabc\n' | "$program" --calc 2>/dev/null |
  grep -cxF "Alambre Secundario φ  .5661")"
[ "$designs" -eq 2 ] || fail "$designs designs printed, expected 2"

json="$(printf '220 12 2\n' | "$program" --calc --json)" || fail "--calc --json exited with $?"
case "$json" in
  '{"line":1,"input":[220,12,2],"error":0,"message":"",'*'"secondaryWireDiameter":0.80064076,'*) ;;
  *) fail "JSON line is '$json'" ;;
esac

printf '220 12 1\n' | expect_status 0 --calc
printf '' | expect_status 0 --calc
printf '0 12 2\n' | expect_status 1 --calc
printf '10000 12 1\n' | expect_status 2 --calc
printf '220 12\n' | expect_status 2 --calc --json
expect_status 0 --calc --help </dev/null
expect_status 2 --calc --bogus </dev/null
expect_status 2 --calc 220 12 </dev/null
expect_status 2 --calc 220 12 x </dev/null

# The mode may stand anywhere among its options; two modes are refused.
# Values of the command line have no line number.
[ "$("$program" --json --calc 220 12 2)" = "${json/\"line\":1,/}" ] ||
  fail "--json before --calc differs"
expect_status 2 --calc --headless 220 12 1 </dev/null
expect_status 2 --bogus </dev/null

make_work_dir

# Standard input that cannot be read (a directory, or closed) is a failure.
errors="$("$program" --calc 2>&1 >/dev/null <"$work")"
status=$?
[ "$status" -eq 1 ] || fail "--calc < DIRECTORY exited with $status, expected 1"
[ "$errors" = "dalmoret --calc: standard input could not be read: Is a directory" ] ||
  fail "a directory as input reported as '$errors'"
errors="$("$program" --calc 2>&1 >/dev/null <&-)"
status=$?
[ "$status" -eq 1 ] || fail "--calc with standard input closed exited with $status, expected 1"
case "$errors" in
  "dalmoret --calc: standard input could not be read: "*) ;;
  *) fail "closed standard input reported as '$errors'" ;;
esac

# A design stopped by a run-time error: every design printed, then status 1.
designs="$(printf '0 12 1\n220 12 1\n' | "$program" --calc 2>/dev/null | grep -cxF "DATOS INICIALES")"
[ "$designs" -eq 2 ] || fail "$designs designs printed around a stopped one, expected 2"
expect_status 1 --calc 0 12 1 </dev/null
printf '0 12 1\n220 12 1\n' | expect_status 1 --calc --json
printf '0 12 1\nabc\n' | expect_status 2 --calc

# Output that cannot be written is noticed at the first failed write: the run
# stops long before the end of its input.
yes '220 12 1' | head -n 200000 >"$work/designs"
size=$(wc -c <"$work/designs")
{
  "$program" --calc >/dev/full 2>"$work/errors"
  status=$?
  read_to=$(awk '/^pos:/ { print $2 }' /proc/self/fdinfo/0)
} <"$work/designs"
[ "$status" -eq 1 ] || fail "--calc > /dev/full exited with $status, expected 1"
[ "$read_to" -lt $((size / 4)) ] || fail "--calc > /dev/full read $read_to of $size bytes"
grep -qxF "dalmoret --calc: the results could not be written: No space left on device" \
  "$work/errors" || fail "a full output reported as '$(cat "$work/errors")'"
"$program" --calc 220 12 1 >&- 2>/dev/null
status=$?
[ "$status" -eq 1 ] || fail "--calc with standard output closed exited with $status, expected 1"

# --help prints the usage, and fails only when it cannot be written.
help="$("$program" --calc --help </dev/null)" || fail "--calc --help exited with $?"
case "$help" in
  "usage: dalmoret --calc"*) ;;
  *) fail "--calc --help printed '$help'" ;;
esac
"$program" --calc --help </dev/null >/dev/full 2>/dev/null
status=$?
[ "$status" -eq 1 ] || fail "--calc --help > /dev/full exited with $status, expected 1"

# A carriage return alone ends a line.
designs="$(printf '220 12 1\r220,12,1\r' | "$program" --calc | grep -cxF "Espiras primario      2750")"
[ "$designs" -eq 2 ] || fail "$designs designs from lines ended by carriage returns, expected 2"
printf '220 12 1\r220 12 1\r' | expect_status 0 --calc

finish "calc command"
