#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The winding sheet's HTML page as a user prints it: `bash sheet_page_test.sh
# path/to/dalmoret`. Chromium renders each page to PDF, poppler reads the PDF
# back: one A4 page, both drawings there in their colours, the last table
# reached, and white all round the margins, so nothing ran off the page. The
# pages hold no script and reach for nothing outside.
set -u

program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

browser=""
for name in chromium chromium-browser; do
  if command -v "$name" >/dev/null; then
    browser="$name"
    break
  fi
done
if [ -z "$browser" ] || ! command -v pdftoppm >/dev/null; then
  echo "chromium or poppler-utils is missing (scripts/setup installs them)" >&2
  exit 1
fi
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)

# The worked example, a design whose windings overflow the window, and one
# with seven warnings above its figures.
# The third's windings are a hair's breadth in its huge window: no copper to count.
for design in "230 12 2/100" "24 12 100/100" "6536 7889 3122/0"; do
  least_copper="${design#*/}"
  design="${design%/*}"
  name="${design// /_}"
  page="$work/$name.html"
  # shellcheck disable=SC2086
  "$program" --sheet-html $design >"$page" || fail "--sheet-html $design exited with $?"
  grep -qi '<script' "$page" && fail "$name: the page holds a script"
  # The SVG namespace is a name, not an address anything is fetched from.
  sed 's|xmlns="http://www.w3.org/2000/svg"||g' "$page" | grep -qiE 'https?:|src=|<link' &&
    fail "$name: the page reaches outside"
  [ "$(grep -o '<svg ' "$page" | wc -l)" -eq 2 ] || fail "$name: not two drawings"

  # A fresh profile each time; the browser ends by itself once the PDF is out.
  timeout 120 "$browser" --headless "${sandbox[@]}" --disable-gpu --no-first-run \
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
  for words in "Hoja de bobinado" "Cifras estimadas" "Paquete" "Carrete (pared 1 mm)" \
    "Fusibles" "Secundario"; do
    grep -qF "$words" <<<"$text" || fail "$name: '$words' is not on the page"
  done

  # Chromium shrinks a page too wide for the paper to fit it: the 14 pt
  # heading stays 14 pt only when the page fits as it is.
  heading="$(pdftotext -bbox "$work/$name.pdf" - | grep -m 1 '>Hoja<' |
    sed -E 's/.*yMin="([0-9.]+)".*yMax="([0-9.]+)".*/\1 \2/')"
  awk -v box="$heading" 'BEGIN { split(box, y, " "); exit !(y[2] - y[1] >= 15) }' ||
    fail "$name: the page was shrunk to fit the paper (heading $heading)"

  # The raster at 30 pixels a centimetre: the lamination's grey and the
  # primary's copper are there, and the outer 9 mm all round is white.
  pdftoppm -r 76 "$work/$name.pdf" "$work/$name" 2>"$work/raster.err" || fail "$name: pdftoppm failed"
  python3 - "$work/$name-1.ppm" "$least_copper" <<'EOF' || fail "$name: $(cat "$work/raster.err")"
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
if near((0xb8, 0x69, 0x2e)) + near((0xdd, 0x94, 0x55)) < int(sys.argv[2]):
    problems.append("no primary copper")
margin = round(0.9 * 76 / 2.54)
for y in range(height):
    for x in range(width):
        if margin <= x < width - margin and margin <= y < height - margin:
            continue
        if min(at(x, y)) < 250:
            problems.append(f"ink in the margin at {x},{y}")
            break
    if problems and problems[-1].startswith("ink"):
        break
if problems:
    open(sys.argv[1].rsplit("/", 1)[0] + "/raster.err", "w").write("; ".join(problems))
    sys.exit(1)
EOF
done

# Designs without a sheet, and bad command lines.
"$program" --sheet-html 0 12 2 >"$work/none.html" 2>"$work/none.err"
status=$?
[ "$status" -eq 1 ] || fail "a stopped design exited with $status, expected 1"
[ -s "$work/none.html" ] && fail "a stopped design wrote a page"
grep -qF "run-time error 11" "$work/none.err" || fail "a stopped design says: $(cat "$work/none.err")"
"$program" --sheet-html 220 9999 9999 >/dev/null 2>&1
status=$?
[ "$status" -eq 1 ] || fail "a design without primary turns exited with $status, expected 1"
for refused in "220 12" "220 12 1 --hz 55" "220 12 1 --bogus" "220 12 x"; do
  # shellcheck disable=SC2086
  "$program" --sheet-html $refused >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "--sheet-html $refused exited with $status, expected 2"
done
"$program" --sheet-html --hz 60 230 12 2 | grep -qF "red de 60 Hz" || fail "--hz 60 not taken"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "sheet page test passed"
