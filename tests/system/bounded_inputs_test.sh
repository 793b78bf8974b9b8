#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Inputs of any length and kind, as users and scripts can give them: the
# program reads them in bounded memory or refuses them, and never aborts.
# Usage: bounded_inputs_test.sh path/to/dalmoret
set -u

source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"

# The address sanitizer reserves far more address space than any limit below,
# so a sanitized build runs these inputs without one.
limit_kb=300000
if ldd "$program" 2>/dev/null | grep -q libasan; then limit_kb=unlimited; fi

# run_limited COMMAND...: the command under the memory limit, at most 60 s;
# sets status and err (its standard error).
run_limited() {
  err="$( (ulimit -v "$limit_kb" && timeout 60 "$@") 2>&1 >/dev/null)"
  status=$?
}

# expect STATUS MESSAGE DESCRIPTION: the last run ended with STATUS and its
# standard error holds MESSAGE.
expect() {
  [ "$status" -eq "$1" ] || fail "$3: exit status $status, expected $1 (stderr: ${err:0:300})"
  case "$err" in
    *"$2"*) ;;
    *) fail "$3: stderr '${err:0:300}' lacks '$2'" ;;
  esac
}

# A key script from an endless device is refused before anything is read.
run_limited "$program" --headless --keys-file /dev/zero
expect 2 "/dev/zero is neither a plain file nor a pipe" "--keys-file /dev/zero"

# A pipe of 400 MB stops at its first fault, without reading on.
run_limited bash -c "head -c 400M /dev/zero | '$program' --headless --keys-file /dev/stdin"
expect 2 "key script, character 1: not a key" "400 MB of NULs through a pipe"

# A valid script of 400 MB through a pipe runs to its end in bounded memory:
# line breaks are layout, then a design that divides by zero.
run_limited bash -c "{ head -c 400M /dev/zero | tr '\\0' '\\n'; printf 'k0{Enter}12{Enter}1{Enter}'; } |
  '$program' --headless --keys-file /dev/stdin"
expect 3 'key script ended on the error screen of run-time error 11 "Detectada división por 0"' \
  "400 MB script through a pipe"

# A picture whose second number is 200 MB of digits is read in bounded
# memory; the program then waits for a key on the title screen.
make_work_dir
cp "$DALMORET_TEST_DATA_DIR"/program-pictures/*.cga "$work"/
{ printf '1,'; head -c 200M /dev/zero | tr '\0' '0'; printf '\r\n'; } >"$work/trans.cga"
run_limited "$program" --headless --keys '' --pictures "$work"
expect 3 "key script ended" "a picture with a number of 200 MB"

finish "bounded inputs"
