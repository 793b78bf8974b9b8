#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The winding design's printable page as a user prints it: `bash
# sheet_page_test.sh path/to/dalmoret`. Chromium renders each page to PDF,
# poppler reads the PDF back: one A4 page, both drawings there in their
# colours, every winding's column and the last list reached, and white all
# round the margins, so nothing ran off the page. The pages hold no script
# and reach for nothing outside.
set -u
source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"
need_commands chromium pdftoppm pdfinfo pdftotext python3
make_work_dir
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)

# Each design: a name, the words its page must show, the command's arguments.
# The valve amplifier's high-voltage winding and heaters on a split bobbin;
# the classic three values; a dual primary with a +/- supply and a plain
# winding, on margins; eight secondaries, the most a request holds.
designs=(
  "valve|Secundario 2|--design --primary 230 --secondary 250:0.1:bridge --secondary 6.3:3 --html"
  "classic|Secundario|--sheet-html 230 12 2"
  "margins|Márgenes|--design --primary 230 --dual-primary --secondary 2x15:1.5:dualRail --secondary 12:1 --insulation margins --html"
  "eight|Sec. 8|--design --primary 230 --secondary 5:1 --secondary 6.3:2 --secondary 9:1 --secondary 12:1 --secondary 2x15:0.5:fullWave --secondary 24:0.5 --secondary 2x30:0.3:dualRail --secondary 48:0.2:bridge --html"
)
for entry in "${designs[@]}"; do
  IFS='|' read -r name words arguments <<<"$entry"
  page="$work/$name.html"
  # shellcheck disable=SC2086
  "$program" $arguments >"$page" || fail "$name: $arguments exited with $?"
  grep -qi '<script' "$page" && fail "$name: the page holds a script"
  # The SVG namespace is a name, not an address anything is fetched from.
  sed 's|xmlns="http://www.w3.org/2000/svg"||g' "$page" | grep -qiE 'https?:|src=|<link' &&
    fail "$name: the page reaches outside"
  [ "$(grep -o '<svg ' "$page" | wc -l)" -eq 2 ] || fail "$name: not two drawings"

  # A fresh profile each time; the browser ends by itself once the PDF is out.
  timeout 120 chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile-$name" --no-pdf-header-footer \
    --print-to-pdf="$work/$name.pdf" "file://$page" >"$work/$name.log" 2>&1 ||
    fail "$name: chromium failed: $(tail -n 3 "$work/$name.log")"
  [ -s "$work/$name.pdf" ] || {
    fail "$name: no PDF"
    continue
  }
  info="$(pdfinfo "$work/$name.pdf")"
  grep -qE '^Pages: +1$' <<<"$info" || fail "$name: not one page: $(grep Pages <<<"$info")"
  grep -qE '^Page size: +59[45](\.[0-9]+)? x 84[12](\.[0-9]+)? pts \(A4\)' <<<"$info" ||
    fail "$name: not A4: $(grep 'Page size' <<<"$info")"
  text="$(pdftotext -layout "$work/$name.pdf" -)"
  for wanted in "Hoja de bobinado" "Diseño calculado, no medido" "Primario" "$words" \
    "Fusible" "Aislamiento" "Materiales" "Cinta aislante" "Montaje" "Antes del primer uso"; do
    grep -qF "$wanted" <<<"$text" || fail "$name: '$wanted' is not on the page"
  done

  # Chromium shrinks a page too wide for the paper to fit it: the 13 pt
  # heading stays 13 pt only when the page fits as it is.
  heading="$(pdftotext -bbox "$work/$name.pdf" - | grep -m 1 '>Hoja<' |
    sed -E 's/.*yMin="([0-9.]+)".*yMax="([0-9.]+)".*/\1 \2/')"
  awk -v box="$heading" 'BEGIN { split(box, y, " "); exit !(y[2] - y[1] >= 14) }' ||
    fail "$name: the page was shrunk to fit the paper (heading $heading)"

  # The raster at 30 pixels a centimetre: the lamination's grey and the
  # primary's copper are there, and the outer 9 mm all round is white.
  pdftoppm -r 76 "$work/$name.pdf" "$work/$name" 2>"$work/raster.err" ||
    fail "$name: pdftoppm failed"
  python3 - "$work/$name-1.ppm" <<'EOF' || fail "$name: $(cat "$work/raster.err")"
import sys
with open(sys.argv[1], "rb") as image:
    data = image.read()
# P6, width, height, 255, then RGB bytes.
header = data.split(maxsplit=4)
width, height = int(header[1]), int(header[2])
pixels = header[4]
def at(x, y):
    offset = 3 * (y * width + x)
    return tuple(pixels[offset:offset + 3])
counts = {}
for y in range(height):
    for x in range(width):
        counts[at(x, y)] = counts.get(at(x, y), 0) + 1
def near(colour):
    return sum(n for c, n in counts.items() if all(abs(a - b) <= 6 for a, b in zip(c, colour)))
problems = []
if near((0xd4, 0xd4, 0xd4)) < 500:
    problems.append("no lamination grey")
if near((0xb8, 0x69, 0x2e)) + near((0xdd, 0x94, 0x55)) < 20:
    problems.append("no primary copper")
margin = round(0.9 * 76 / 2.54)
inked = next(((x, y) for y in range(height) for x in range(width)
              if not (margin <= x < width - margin and margin <= y < height - margin)
              and min(at(x, y)) < 250), None)
if inked:
    problems.append(f"ink in the margin at {inked[0]},{inked[1]}")
if problems:
    open(sys.argv[1].rsplit("/", 1)[0] + "/raster.err", "w").write("; ".join(problems))
    sys.exit(1)
EOF
done

# Requests the design refuses, and bad command lines: nothing written.
for refused in "0 12 2/primary" "230 12 0/amps" "230 0,2 1/volts" "230 12/" "230 12 1 --hz 55/" \
  "230 12 1 --bogus/" "230 12 x/"; do
  field="${refused#*/}"
  refused="${refused%/*}"
  # shellcheck disable=SC2086
  "$program" --sheet-html $refused >"$work/refused.html" 2>"$work/refused.err"
  status=$?
  [ "$status" -eq 2 ] || fail "--sheet-html $refused exited with $status, expected 2"
  [ -s "$work/refused.html" ] && fail "--sheet-html $refused wrote a page"
  [ -z "$field" ] || grep -qF "$field" "$work/refused.err" ||
    fail "--sheet-html $refused does not name $field: $(cat "$work/refused.err")"
done
"$program" --sheet-html --hz 60 230 12 2 | grep -qF "red de 60 Hz" || fail "--hz 60 not taken"
"$program" --sheet-html 230 12,5 0,5 | grep -qF "12.5 V 0.5 A" || fail "decimal commas not taken"

# A primary far below the design's range once ran for ever (a loop counting
# strands in a double past 2^53); it is refused at once, in the page and in
# a batch, where the lines after it are still designed.
timeout 60 "$program" --sheet-html 0.00000000000000000001 12 1 >/dev/null 2>"$work/tiny.err"
[ $? -eq 2 ] && grep -qF "primary" "$work/tiny.err" || fail "a tiny primary is not refused: $(cat "$work/tiny.err")"
printf '0.00000000000000000001 12 1\n230 12 2\n' | timeout 60 "$program" --calc --json --sheet >"$work/tiny.json"
[ "$(grep -c '"sheetError":"primary' "$work/tiny.json")" -eq 1 ] && [ "$(grep -c '"lamination":"EI-57"' "$work/tiny.json")" -eq 1 ] ||
  fail "a batch with a tiny primary: $(cat "$work/tiny.json")"

finish "sheet page"
