#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The winding design through the batch: `bash sheet_batch_test.sh path/to/dalmoret`.
# Random designs, whole and decimal: each gets its answer object under "sheet" or
# null with its "sheetError"; no NaN or infinity; --sheet only adds to what the
# batch prints without it, in every form; a full-load voltage below zero is never
# printed as a negative figure; the refusals say which field and why.
set -u
export LC_ALL=C.UTF-8

program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The same designs every run, weighted towards the small ones people build,
# with zeros and decimals among them.
python3 - "$work/designs" <<'PYTHON'
import random, sys
random.seed(19)
def value():
    pick = random.random()
    if pick < 0.02:
        return "0"
    if pick < 0.2:
        return f"{random.uniform(0, 50):.2f}"
    if pick < 0.7:
        return str(random.randint(1, 300))
    return str(random.randint(0, 9999))
with open(sys.argv[1], "w") as out:
    for _ in range(5000):
        out.write(f"{value()} {value()} {value()}\n")
PYTHON

"$program" --calc --json --sheet <"$work/designs" >"$work/sheet.json" 2>/dev/null
[ "$(wc -l <"$work/sheet.json")" -eq 5000 ] || fail "--json --sheet did not give 5000 lines"
python3 - "$work/sheet.json" <<'PYTHON' || fail "the sheets of --json are not as the answer says"
import json, math, sys
designs = refused = 0
for number, line in enumerate(open(sys.argv[1]), 1):
    row = json.loads(line, parse_constant=lambda name: math.nan)
    sheet = row["sheet"]
    if sheet is None:
        assert isinstance(row["sheetError"], str) and ": " in row["sheetError"], number
        refused += 1
        continue
    assert "sheetError" not in row, number
    designs += 1
    def walk(value):
        if isinstance(value, float):
            assert math.isfinite(value), number
        elif isinstance(value, dict):
            for item in value.values():
                walk(item)
        elif isinstance(value, list):
            for item in value:
                walk(item)
    walk(sheet)
    request = sheet["request"]
    assert request["primary"] == row["input"][0] or abs(request["primary"] - row["input"][0]) < 1e-4 * row["input"][0], number
    assert len(sheet["secondaries"]) == 1, number
assert designs > 1000 and refused > 100, (designs, refused)
PYTHON

# --sheet only adds: without its part, each form is the output without --sheet.
"$program" --calc --json <"$work/designs" >"$work/plain.json" 2>/dev/null
python3 - "$work/sheet.json" "$work/plain.json" <<'PYTHON' || fail "--json --sheet changed what --json prints"
import sys
for with_sheet, without in zip(open(sys.argv[1]), open(sys.argv[2])):
    cut = with_sheet.index(',"sheet":')
    assert with_sheet[:cut] + "}\n" == without, without
PYTHON
for form in "" --all; do
  "$program" --calc $form <"$work/designs" >"$work/without" 2>/dev/null
  "$program" --calc $form --sheet <"$work/designs" >"$work/with" 2>/dev/null
  # A sheet runs from its title to the empty line between designs (its own
  # sections start with an empty line and a title in capitals).
  awk '/^HOJA DE BOBINADO$/ { skip = 1; next }
       skip && /^$/ { getline next_line; if (next_line ~ /^[A-ZÁÉÍÓÚÑ]/ && next_line !~ /^DATOS/) next;
                      skip = 0; print ""; print next_line; next }
       !skip' "$work/with" | cmp -s - "$work/without" ||
    fail "--calc $form --sheet changed the lines printed without it"
  if grep -E '^  Tensión a plena carga' "$work/with" | grep -q -- ' -[0-9]'; then
    fail "--calc $form --sheet prints a negative voltage under load"
  fi
done
for style in "" --decimal-comma; do
  "$program" --calc --csv $style <"$work/designs" >"$work/without" 2>/dev/null
  "$program" --calc --csv $style --sheet <"$work/designs" >"$work/with" 2>/dev/null
  python3 - "$work/without" "$work/with" "${style:+;}" <<'PYTHON' || fail "--csv $style --sheet changed the columns printed without it"
import csv, sys
separator = sys.argv[3] or ","
without = list(csv.reader(open(sys.argv[1], newline=""), delimiter=separator))
with_sheet = list(csv.reader(open(sys.argv[2], newline=""), delimiter=separator))
count = len(without[0])
assert len(without) == len(with_sheet)
assert all(len(row) == len(with_sheet[0]) for row in with_sheet), "ragged rows"
assert with_sheet[0][-2:] == ["sheetError", "sheet.warningSentences"]
assert all(a == b[:count] for a, b in zip(without, with_sheet))
refusals = [row for row in with_sheet[1:] if row[-2]]
assert refusals and all(not any(row[count:-2]) and not row[-1] for row in refusals)
PYTHON
done

# The reasons for no sheet, and the options' refusals.
"$program" --calc --sheet 0 12 2 | tail -n 1 | grep -qF "primary: 0 is not from 1 to 1000" ||
  fail "a refused design does not say which field and why"
"$program" --calc --json --sheet 220 12 0 | grep -qF '"sheet":null,"sheetError":"amps (secondary 1): 0 is not from 0.001 to 1000"}' ||
  fail "--json does not carry the refusal as sheetError"
for refused in "--hz 60" "--sheet --hz 55" "--sheet --hz"; do
  # shellcheck disable=SC2086
  "$program" --calc $refused 220 12 1 >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "--calc $refused exited with $status, expected 2"
done
"$program" --calc --sheet --hz=60 220 12 1 | grep -qF "Red 220 V, 60 Hz" || fail "--hz=60 not taken"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "sheet batch test passed"
