#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The messages around the program in the user's language, and what the
# locale must leave alone: the help and a refusal in Spanish (LANG=es_ES.UTF-8,
# or LANGUAGE=es over C.UTF-8) and in English (LANG=C); every number of the
# output the same in any locale; CSV with semicolons and decimal commas as a
# spreadsheet reads it (Python's csv module here).
#   bash locale_test.sh path/to/dalmoret
set -u
source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"
make_work_dir

if ! locale -a 2>/dev/null | grep -qxiE 'es_ES\.utf-?8'; then
  echo "FAIL: the locale es_ES.UTF-8 is missing (scripts/setup makes it)" >&2
  exit 1
fi
spanish=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=es_ES.UTF-8)
english=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=C)

# LOCALE|ARGUMENTS|STATUS|first line of standard output or error (which may
# hold "|" itself)
cases=(
  "spanish|--help|0|uso: dalmoret [--window] [--fullscreen] [--scaling=sharp|nearest|square] [--pictures DIR]"
  "english|--help|0|usage: dalmoret [--window] [--fullscreen] [--scaling=sharp|nearest|square] [--pictures DIR]"
  "spanish|--calc --help|0|uso: dalmoret --calc [--json | --csv[=locale] [--decimal-comma]] [--all]"
  "english|--calc --help|0|usage: dalmoret --calc [--json | --csv[=locale] [--decimal-comma]] [--all]"
  "spanish|--scaling=x|2|dalmoret: --scaling lleva sharp, nearest o square, no 'x'"
  "english|--scaling=x|2|dalmoret: --scaling takes sharp, nearest or square, not 'x'"
  "spanish|--calc 12 1,5|2|dalmoret --calc: '12 1,5' puede leerse de dos maneras: 2 valores con coma decimal (12 | 1,5) o 3 valores separados por comas (12 | 1 | 5); escriba los decimales con punto o separe todos los valores de la misma forma"
  "english|--calc 12 1,5|2|dalmoret --calc: '12 1,5' can be read two ways: 2 values with a decimal comma (12 | 1,5) or 3 values with commas between them (12 | 1 | 5); write decimals with a point, or separate every value the same way"
  "spanish|--calc --jobs 0|2|dalmoret --calc: --jobs lleva un número entero de 1 a 256, no '0'"
  "english|--calc 220 12 x|2|dalmoret --calc: 'x' is not a number from 0 to 9999"
)
for entry in "${cases[@]}"; do
  language="${entry%%|*}"
  rest="${entry#*|}"
  arguments="${rest%%|*}"
  rest="${rest#*|}"
  expected="${rest%%|*}"
  first_line="${rest#*|}"
  declare -n environment="$language"
  # shellcheck disable=SC2086  # the arguments are words
  "${environment[@]}" "$program" $arguments </dev/null >"$work/out" 2>&1
  status=$?
  [ "$status" -eq "$expected" ] || fail "$language dalmoret $arguments: status $status, not $expected"
  [ "$(head -n 1 "$work/out")" = "$first_line" ] ||
    fail "$language dalmoret $arguments began with: $(head -n 1 "$work/out")"
done

# LANGUAGE chooses the language over any locale but C, as in every GNU program.
line="$(env -u LC_ALL LANG=C.UTF-8 LANGUAGE=es "$program" --calc --help | head -n 1)"
[ "${line%% *}" = "uso:" ] || fail "LANGUAGE=es over C.UTF-8 gave: $line"
line="$(env -u LC_ALL LANG=C LANGUAGE=es "$program" --calc --help | head -n 1)"
[ "${line%% *}" = "usage:" ] || fail "LANGUAGE=es over LANG=C gave: $line"

# A note names the table, the key with its unit and the screen's label, its
# numbers with the point of the figures beside it in any locale.
note="$("${spanish[@]}" "$program" --calc 0 12 2 | grep -m 1 '^Nota')"
[ "$note" = "Nota: la tabla de laminaciones no tiene fila para un ancho de núcleo de 24.494898 mm; «Laminacion Nro» queda en 0" ] ||
  fail "Spanish note: $note"
# The comma is only for CSV: the plain form keeps the screens' point.
"${spanish[@]}" "$program" --calc --decimal-comma 0 12.5 2 >/dev/null 2>&1 &&
  fail "--decimal-comma without --csv was taken"
note="$("${english[@]}" "$program" --calc 0 12 2 | grep -m 1 '^Note')"
[ "$note" = 'Note: the lamination table has no row for a core width of 24.494898 mm; "Laminacion Nro" stays 0' ] ||
  fail "English note: $note"

# A shot the headless host cannot write is named in the user's language.
mkdir -p "$work/shots/a.png/in-the-way"
message="$("${spanish[@]}" "$program" --headless --keys 'x{shot a}' --shots "$work/shots" 2>&1 >/dev/null || true)"
case $message in
  "dalmoret: no se puede escribir $work/shots/a.png: "?*) ;;
  *) fail "Spanish shot failure: $message" ;;
esac

# Every number of the output, in every form, whatever the locale says of
# numbers: es_ES changes only the language of the messages (the notes).
designs=$'230 12 0.5\n220,12,1\n1234.5;99,25;7\n'
for form in "" --all --json --csv; do
  # shellcheck disable=SC2086  # an empty form is no argument
  printf '%s' "$designs" | "${english[@]}" "$program" --calc $form 2>&1 | grep -v '^Note' >"$work/c"
  # shellcheck disable=SC2086
  printf '%s' "$designs" | env LC_ALL=es_ES.UTF-8 "$program" --calc $form 2>&1 |
    grep -v '^Nota' >"$work/es"
  cmp -s "$work/c" "$work/es" || fail "--calc $form differs under LC_ALL=es_ES.UTF-8"
done

# CSV for a Spanish spreadsheet: --decimal-comma, and --csv=locale where the
# locale writes a decimal comma. Read back with ";" it holds the same fields as
# the ordinary CSV, the numbers with commas, a list of table gaps quoted.
designs=$'230 12 0,5\n0 12 2\n220 499 1\n'
printf '%s' "$designs" | "$program" --calc --csv >"$work/points.csv"
printf '%s' "$designs" | "$program" --calc --csv --decimal-comma >"$work/commas.csv"
printf '%s' "$designs" | env LC_ALL=es_ES.UTF-8 "$program" --calc --csv=locale >"$work/locale.csv"
printf '%s' "$designs" | "${english[@]}" "$program" --calc --csv=locale >"$work/c-locale.csv"
cmp -s "$work/commas.csv" "$work/locale.csv" || fail "--csv=locale in es_ES is not --decimal-comma"
cmp -s "$work/points.csv" "$work/c-locale.csv" || fail "--csv=locale in C is not --csv"
# With the winding sheet's columns too.
printf '%s' "$designs" | "$program" --calc --csv --sheet >"$work/sheet-points.csv"
printf '%s' "$designs" | "$program" --calc --csv --sheet --decimal-comma >"$work/sheet-commas.csv"
if ! read_back="$(python3 - "$work" 2>&1 <<'EOF'
import csv, re, sys

def rows(name, **dialect):
    with open(f"{sys.argv[1]}/{name}", newline="", encoding="utf-8") as file:
        return list(csv.reader(file, **dialect))

for prefix in ("", "sheet-"):
    points = rows(prefix + "points.csv")
    commas = rows(prefix + "commas.csv", delimiter=";")
    assert len(commas) == 4, commas
    assert commas[0] == points[0], commas[0]
    for row_points, row_commas in zip(points[1:], commas[1:]):
        assert len(row_commas) == len(points[0]), row_commas
        for name, point, comma in zip(points[0], row_points, row_commas):
            if name == "sheet.warningSentences":
                # Sentences keep their full stops; their numbers take the comma.
                assert not re.search(r"\d\.\d", comma), comma
                assert re.sub(r"(\d),(\d)", r"\1.\2", comma) == point, (point, comma)
                continue
            assert "." not in comma, (name, comma)
            assert comma.replace(",", ".") == point, (name, point, comma)
    assert commas[1][3] == "0,5", commas[1]
    gaps = "laminationNumber (coreWidth 24,494898); coreWeight (laminationNumber 0)"
    assert commas[2][22] == gaps, commas[2]
EOF
)"; then
  fail "the decimal-comma CSV does not read back: $read_back"
fi

finish "locale"
