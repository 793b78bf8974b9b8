#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The winding sheet through the batch: `bash sheet_batch_test.sh path/to/dalmoret`.
# 100,000 random designs give finite sheets everywhere (no NaN or infinity, a
# null only where the sheet allows one, nothing negative but the voltage
# under load); --sheet adds its part and keeps every line the batch printed
# without it; a sample agrees with a working of the formulas apart from the
# program's; the options refuse what they cannot take.
set -u
export LC_ALL=C  # bytes, not characters: grep and sed over 200 MB at full speed

program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The same designs every run: whole numbers 0 to 9999, weighted towards the
# small ones people build, with zeros among them.
python3 - "$work/designs" <<'EOF'
import random, sys
random.seed(19)
def value():
    pick = random.random()
    if pick < 0.02:
        return 0
    if pick < 0.6:
        return random.randint(1, 300)
    return random.randint(0, 9999)
with open(sys.argv[1], "w") as out:
    for _ in range(100000):
        out.write(f"{value()} {value()} {value()}\n")
EOF

"$program" --calc --json --sheet <"$work/designs" >"$work/sheet.json" 2>/dev/null
[ "$(wc -l <"$work/sheet.json")" -eq 100000 ] || fail "--json --sheet did not give 100000 lines"

# Finite everywhere: the writer has no text for NaN or infinity but null, so
# a null outside the fields that may be absent is a non-finite value.
if grep -qiE 'nan|inf' "$work/sheet.json"; then fail "a NaN or infinity in the sheets"; fi
allowed='sheet|initialData|calculatedData|regulation|compensatedSecondaryTurns|efficiency|primaryFuse|secondaryFuse|awg|swg'
others="$(sed -E "s/\"($allowed)\":null//g" "$work/sheet.json" | grep -c ':null')"
[ "$others" -eq 0 ] || fail "$others nulls where the sheet needs a number"
negatives="$(grep -oE '"[A-Za-z0-9]+":-' "$work/sheet.json" | sort -u | tr '\n' ' ')"
[ "$negatives" = '"fullLoadVoltage":- ' ] || [ -z "$negatives" ] ||
  fail "negative values outside the voltage under load: $negatives"
# Every design that ran to its end with primary turns has a sheet.
sheets="$(grep -c '"sheet":{' "$work/sheet.json")"
expected="$(grep '"error":0,' "$work/sheet.json" | grep -vc '"primaryTurns":0,')"
[ "$sheets" -eq "$expected" ] || fail "$sheets sheets for $expected finished designs"
[ "$sheets" -gt 50000 ] || fail "only $sheets sheets: the sample hardly tests anything"

# --sheet only adds: without its part, each form is the output without --sheet.
head -n 20000 "$work/designs" >"$work/some"
"$program" --calc --json <"$work/some" >"$work/plain.json" 2>/dev/null
head -n 20000 "$work/sheet.json" | sed -E 's/,"sheet":(null|\{.*\]\})\}$/}/' |
  cmp -s - "$work/plain.json" || fail "--json --sheet changed what --json prints"
for form in "" --all; do
  "$program" --calc $form <"$work/some" >"$work/without" 2>/dev/null
  "$program" --calc $form --sheet <"$work/some" >"$work/with" 2>/dev/null
  # A sheet runs from its title to the empty line between designs.
  awk '/^HOJA DE BOBINADO$/ { skip = 1 } /^$/ { skip = 0 } !skip' "$work/with" |
    cmp -s - "$work/without" || fail "--calc $form --sheet changed the lines printed without it"
done
"$program" --calc --csv <"$work/some" >"$work/without" 2>/dev/null
"$program" --calc --csv --sheet <"$work/some" >"$work/with" 2>/dev/null
columns=$(($(head -n 1 "$work/without" | tr -cd ',' | wc -c) + 1))
# The message column may hold a quoted comma; none of the sheet's columns does.
python3 - "$work/without" "$work/with" "$columns" <<'EOF' || fail "--csv --sheet changed the columns printed without it"
import csv, sys
without = list(csv.reader(open(sys.argv[1], newline="")))
with_sheet = list(csv.reader(open(sys.argv[2], newline="")))
count = int(sys.argv[3])
assert len(without) == len(with_sheet)
assert all(len(row) == len(with_sheet[0]) for row in with_sheet), "ragged rows"
assert all(a == b[:count] for a, b in zip(without, with_sheet))
EOF

# Apart from the program: the formulas worked again in Python on a sample.
head -n 3000 "$work/sheet.json" | python3 "$here/sheet_reference.py" >/dev/null ||
  fail "the sheets disagree with the formulas (50 Hz)"
head -n 3000 "$work/designs" | "$program" --calc --json --sheet --hz 60 2>/dev/null |
  python3 "$here/sheet_reference.py" 60 >/dev/null || fail "the sheets disagree with the formulas (60 Hz)"

# The reasons for no sheet, and the options' refusals.
"$program" --calc --sheet 0 12 2 | tail -n 1 | grep -qF "el cálculo se detuvo con el error 11" ||
  fail "a stopped design does not say why it has no sheet"
"$program" --calc --sheet 220 9999 9999 | tail -n 1 | grep -qF "0 espiras en el primario" ||
  fail "a design without primary turns does not say why it has no sheet"
for refused in "--hz 60" "--sheet --hz 55" "--sheet --hz"; do
  # shellcheck disable=SC2086
  "$program" --calc $refused 220 12 1 >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "--calc $refused exited with $status, expected 2"
done
"$program" --calc --sheet --hz=60 220 12 1 | grep -qF "red de 60 Hz" || fail "--hz=60 not taken"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "sheet batch test passed"
