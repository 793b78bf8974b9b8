#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A spreadsheet's export (byte-order mark, CRLF, a line of column names,
# cells in quotes, separators after the last cell, a few bad lines) in, and
# one row out for each of its 50 data lines, in order, each with its line
# number: a design, or a refused line with its reason. Read back with
# Python's csv and json modules.
#   bash spreadsheet_batch_test.sh path/to/dalmoret
set -u
source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"
make_work_dir

export_file="${DALMORET_TEST_DATA_DIR:-$(dirname "$0")/../data}/batch/spreadsheet-export.csv"
for form in "--csv --decimal-comma" "--csv" "--json"; do
  name="${form//[- ]/}"
  # shellcheck disable=SC2086 # the form is two options
  "$program" --calc $form <"$export_file" >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  [ "$status" -eq 2 ] || fail "--calc $form exited with $status, expected 2 (refused lines)"
  grep -qxF "dalmoret --calc: line 1: column names, skipped" "$work/$name.err" ||
    fail "--calc $form gave no note of the column names: $(head -n 2 "$work/$name.err")"
done

if ! checked="$(python3 - "$work" <<'PYTHON' 2>&1
import csv, json, sys

work = sys.argv[1]
refused = {9, 17, 26, 33, 44, 50}
lines = list(range(2, 52))

for name, delimiter in (("csvdecimalcomma", ";"), ("csv", ",")):
    with open(f"{work}/{name}.out", newline="", encoding="utf-8") as file:
        rows = list(csv.reader(file, delimiter=delimiter))
    header, rows = rows[0], rows[1:]
    assert header[0] == "line" and "refused" in header, header
    assert [int(row[0]) for row in rows] == lines, [row[0] for row in rows]
    assert all(len(row) == len(header) for row in rows), name
    at = header.index("refused")
    assert {int(row[0]) for row in rows if row[at]} == refused, name
    for row in rows:
        if int(row[0]) not in refused:
            assert row[1] != "" and row[header.index("error")] in ("0", "11"), row

with open(f"{work}/json.out", encoding="utf-8") as file:
    objects = [json.loads(line) for line in file]
assert [entry["line"] for entry in objects] == lines, [entry["line"] for entry in objects]
assert {entry["line"] for entry in objects if "refused" in entry} == refused
assert all(("input" in entry) != ("refused" in entry) for entry in objects)
# Quoted cells with decimal commas, and cells before a trailing separator.
assert objects[3 - 2]["input"] == [240, 6, 1], objects[1]["input"]
assert objects[30 - 2]["input"] == [220, 6, 1], objects[28]["input"]
PYTHON
)"; then
  fail "the rows do not match the lines: ${checked##*$'\n'}"
fi

finish "spreadsheet batch"
