#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program in a real window: starts its own Xvfb (1920x1080, no window
# manager) on a free display, runs `dalmoret --window` in it without sound,
# types a full calculation with xdotool and reads the calculated-data screen
# back with xwd, comparing it with the headless host's picture of the same
# screen at every logical pixel, at the opening size and after two resizes
# (black bars beside and above the picture). Then checks the ways out: N at
# the repeat question prints the closing lines and ends with status 0, and so
# does closing the window, at once and without them. A file that is not a
# picture, named with --pictures, ends the window (and the terminal) with its
# message on standard error. The error trap's bell plays its tone (SDL's disk
# audio driver writes it to a file) and stays silent, without a message, when
# there is no sound device. Also the host choice without a display.
#
#   DALMORET_WINDOW_X11_TOOL=path/to/window_x11_tool bash window_xvfb_test.sh path/to/dalmoret
set -euo pipefail

source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"
tool="${DALMORET_WINDOW_X11_TOOL:?names the window_x11_tool helper}"
need_commands Xvfb xdotool xwd xprop tmux xclip
make_work_dir
program_pid=""
at_exit '[ -n "$program_pid" ] && kill "$program_pid"'
start_xvfb 1920x1080x24
export SDL_AUDIODRIVER=dummy

# The calculated-data screen as the headless host draws it, with the blinking
# key prompt in each of its two states.
keys='x220{Enter}12{Enter}1{Enter}x'
"$program" --headless --keys "$keys{shot rule}{idle 700}{shot prompt}" --shots "$work/golden" \
  >/dev/null 2>&1 || true
calculated=("$work/golden/rule.png" "$work/golden/prompt.png")
[ -s "${calculated[0]}" ] && [ -s "${calculated[1]}" ] || { echo "FAIL: no headless shots"; exit 1; }
"$program" --headless --keys "${keys}xn" >"$work/closing-expected" 2>/dev/null || true
error_keys='x0{Enter}0{Enter}0{Enter}'
"$program" --headless --keys "$error_keys{shot rule}{idle 700}{shot prompt}" \
  --shots "$work/error" >/dev/null 2>&1 || true
# A picture directory whose title picture is not marked as one.
mkdir "$work/not-a-picture"
cp "$DALMORET_TEST_DATA_DIR/pictures/marker_0.cga" "$work/not-a-picture/trans.cga"
"$program" --headless --keys '' --pictures "$work/not-a-picture" --shots "$work/refused" \
  >/dev/null 2>&1 || true
[ -s "$work/refused/end.png" ] || { echo "FAIL: no headless shot of the refusal"; exit 1; }

# Starts the program with these options in the background; sets program_pid
# and window.
start_window() {
  "$program" "$@" >"${window_out:-$work/out}" 2>"$work/err" &
  program_pid=$!
  window=""
  for _ in $(seq 100); do
    window="$(xdotool search --name '^Dalmoret V1\.0 - ' 2>/dev/null | head -n 1)" || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "FAIL: no window appeared"; cat "$work/err"; exit 1; }
  xdotool windowfocus --sync "$window"
}

# Waits up to 20 s for the program to end; sets status to its exit status.
wait_for_end() {
  for _ in $(seq 200); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  status=0
  if kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid"
    status="none: still running after 20 s"
  fi
  wait "$program_pid" 2>/dev/null || [ "$status" != 0 ] || status=$?
  program_pid=""
}

# Compares the window with any of the golden PNGs, trying for up to 10 s
# while the screen is still coming.
check_window() {  # what golden...
  local what=$1 tries=0
  shift
  until xwd -id "$window" -silent >"$work/shot.xwd" 2>/dev/null &&
    "$tool" compare "$work/shot.xwd" "$@" --actual "$work/actual.png" \
      >"$work/compare" 2>&1; do
    tries=$((tries + 1))
    if [ $tries -ge 50 ]; then
      fail "$what: the window does not show the screen of $(basename "$1")"
      cat "$work/compare"
      return
    fi
    sleep 0.2
  done
  echo "ok: $what ($(head -n 1 "$work/compare"))"
}

echo "a full calculation, typed ahead, the current on the keypad"
start_window --window
geometry="$(xdotool getwindowgeometry "$window")"
grep -q 'Geometry: 960x720' <<<"$geometry" || fail "the window opened as: $geometry"
# The icon is set just after the window is made: it may come a moment after
# the window is found.
has_icon() { xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (64 x 64)'; }
for _ in $(seq 50); do
  has_icon && break
  sleep 0.1
done
has_icon || fail "the window has no icon"
xdotool type --delay 20 'x220'
xdotool key Return
xdotool type --delay 20 '12'
xdotool key Return KP_1 KP_Enter
xdotool type 'x'
check_window "opening size 960x720" "${calculated[@]}"
xdotool windowmove "$window" 0 0 windowsize "$window" 1250 700
check_window "1250x700, bars left and right" "${calculated[@]}"
xdotool windowsize "$window" 700 1000
check_window "700x1000, bars above and below" "${calculated[@]}"
xdotool type --delay 50 'xn'
wait_for_end
[ "$status" = 0 ] || fail "after N: exit status $status, not 0"
diff "$work/closing-expected" "$work/out" >/dev/null ||
  fail "after N: standard output is not the closing lines: $(cat "$work/out")"
[ "$(wc -l <"$work/out")" = 2 ] || fail "after N: $(wc -l <"$work/out") lines, not 2"
[ ! -s "$work/err" ] || fail "after N: standard error: $(cat "$work/err")"

echo "the host's keys: the sheet, a picture and the text of the screen"
# The desktop names the folders (one with a letter beyond ASCII); a stand-in
# for the desktop's opener notes what it was asked to open; a sheet of the
# design's name is there already and must stay as it is.
home="$work/home"
mkdir -p "$home/.config" "$home/Documentos" "$work/bin"
printf '%s\n' 'XDG_DOCUMENTS_DIR="$HOME/Documentos"' 'XDG_PICTURES_DIR="$HOME/Imágenes"' \
  >"$home/.config/user-dirs.dirs"
printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$@" >>"$OPENED"\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
echo "an older sheet" >"$home/Documentos/hoja-230V-12V-2A.html"
sheet_keys='x230{Enter}12{Enter}2{Enter}x'
"$program" --headless --keys "$sheet_keys{shot rule}{idle 700}{shot prompt}" \
  --shots "$work/sheet-shots" >/dev/null 2>&1 || true
sheet_screen=("$work/sheet-shots/rule.png" "$work/sheet-shots/prompt.png")
"$program" --sheet-html 230 12 2 >"$work/expected-sheet.html"
HOME="$home" XDG_CONFIG_HOME="" LANGUAGE=es PATH="$work/bin:$PATH" OPENED="$work/opened" \
  start_window --window
title() { xdotool getwindowname "$window"; }
[ "$(title)" = "Dalmoret V1.0 - F2: guardar la hoja  F3: guardar la imagen  F4: copiar el texto" ] ||
  fail "the title does not name the keys: $(title)"
xdotool type --delay 20 'x230'
xdotool key Return
xdotool type --delay 20 '12'
xdotool key Return
xdotool type --delay 20 '2'
xdotool key Return
xdotool type 'x'
check_window "the calculated-data screen of 230 V, 12 V, 2 A" "${sheet_screen[@]}"
xdotool key F2
sheet="$home/Documentos/hoja-230V-12V-2A-2.html"
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
cmp -s "$sheet" "$work/expected-sheet.html" ||
  fail "F2: $sheet is not the sheet of dalmoret --sheet-html 230 12 2"
[ "$(cat "$home/Documentos/hoja-230V-12V-2A.html")" = "an older sheet" ] ||
  fail "F2: the older sheet was written over"
[ "$(cat "$work/opened" 2>/dev/null)" = "$(printf '1\n%s' "$sheet")" ] ||
  fail "F2: the opener was asked: $(cat "$work/opened" 2>/dev/null)"
[ "$(title)" = "Dalmoret V1.0 - hoja guardada como $sheet" ] || fail "F2: the title says $(title)"
xdotool key F3
picture="$home/Imágenes/pantalla-dalmoret.png"
for _ in $(seq 50); do [ -s "$picture" ] && break; sleep 0.1; done
"$tool" same "$picture" "${sheet_screen[@]}" >/dev/null ||
  fail "F3: $picture is not the headless shot of the screen"
[ "$(title)" = "Dalmoret V1.0 - imagen guardada como $picture" ] || fail "F3: the title says $(title)"
xdotool key F4
sleep 0.3
clipboard="$(timeout 10 xclip -o -selection clipboard 2>&1)" || fail "F4: xclip: $clipboard"
for line in "      Laminacion Nro        0" "      Carrete Nro           111" "Alambre Primario φ    .25" \
  "            DATOS CALCULADOS"; do
  grep -qF -- "$line" <<<"$clipboard" || fail "F4: the clipboard lacks '$line': $clipboard"
done
[ "$(title)" = "Dalmoret V1.0 - el texto de la pantalla está en el portapapeles" ] ||
  fail "F4: the title says $(title)"
# The three keys never reached the program: its screen still waits for a key.
check_window "the program saw none of F2, F3 and F4" "${sheet_screen[@]}"
xdotool type --delay 50 'x'
sleep 0.3
[ "$(title)" = "Dalmoret V1.0 - F2: guardar la hoja  F3: guardar la imagen  F4: copiar el texto" ] ||
  fail "after a key for the program the title does not name the keys again: $(title)"
xdotool type --delay 50 'n'
wait_for_end
[ "$status" = 0 ] || fail "after the host's keys: exit status $status, not 0"
: >"$work/out"

echo "the closing lines to a full disk: a message and status 1"
window_out=/dev/full start_window --window
xdotool type --delay 20 'x220'
xdotool key Return
xdotool type --delay 20 '12'
xdotool key Return
xdotool type 1
xdotool key Return
xdotool type --delay 50 'xxn'
wait_for_end
[ "$status" = 1 ] || fail "closing lines lost: exit status $status, not 1"
[ "$(cat "$work/err")" = "dalmoret: cannot write to standard output: No space left on device" ] ||
  fail "closing lines lost: standard error: $(cat "$work/err")"
: >"$work/out"

# Closes the window as a window manager would: the program must end at once
# with status 0, writing nothing.
close_window() {  # what
  sleep 0.5
  "$tool" close "$window"
  wait_for_end
  [ "$status" = 0 ] || fail "$1: exit status $status, not 0"
  [ ! -s "$work/out" ] || fail "$1: standard output: $(cat "$work/out")"
  [ ! -s "$work/err" ] || fail "$1: standard error: $(cat "$work/err")"
}

echo "closing the window on the title screen, chosen without an option"
start_window
close_window "closing the window"

echo "a file that is not a picture, named with --pictures"
start_window --window --pictures "$work/not-a-picture"
check_window "the refusal stays a moment" "$work/refused/end.png"
wait_for_end
[ "$status" = 1 ] || fail "not a picture: exit status $status, not 1"
[ "$(cat "$work/err")" = "dalmoret: No es CGA: trans.cga" ] ||
  fail "not a picture: standard error: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "not a picture: standard output: $(cat "$work/out")"
# refused_in_terminal WHAT NAME COMMAND...: the command in a tmux pane, with
# --pictures naming the file that is not a picture, ends with its refusal.
# The terminal takes --pictures as well, where the build has a terminal host.
with_terminal=false
[ -f "$(dirname "$program")/dalmoret-terminal.so" ] && with_terminal=true
refused_in_terminal() {
  $with_terminal || return 0
  local what=$1 name=$2
  shift 2
  tmx new-session -d -x 80 -y 24 \
    "$* --pictures '$work/not-a-picture' 2>'$work/$name-err'; echo \$? >'$work/$name-status'"
  for _ in $(seq 100); do
    [ -s "$work/$name-status" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/$name-status" 2>/dev/null)" = 1 ] ||
    fail "$what: exit status $(cat "$work/$name-status" 2>/dev/null)"
  [ "$(cat "$work/$name-err")" = "dalmoret: No es CGA: trans.cga" ] ||
    fail "$what: standard error: $(cat "$work/$name-err")"
}
refused_in_terminal "terminal with --pictures" terminal "'$program'" --terminal

echo "without the window module"
# The program and its terminal module in a build tree of their own (CMake's
# CMakeCache.txt beside them), away from the window's module: the window says
# it cannot open and the program's own choice falls back to the terminal,
# display or not.
mkdir "$work/alone"
cp "$program" "$work/alone/dalmoret"
: >"$work/alone/CMakeCache.txt"
$with_terminal && cp "$(dirname "$program")/dalmoret-terminal.so" "$work/alone/"
status=0
"$work/alone/dalmoret" --window </dev/null >/dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "--window without its module: exit status $status, not 2"
grep -q '^dalmoret: cannot open a window: this installation has no window module' "$work/err" ||
  fail "--window without its module: message: $(cat "$work/err")"
refused_in_terminal "without the module, in a terminal" alone "'$work/alone/dalmoret'"
# A module that cannot be loaded (as when SDL is missing) is named the same
# way, with the loader's reason.
echo "not a shared library" >"$work/alone/dalmoret-window.so"
status=0
"$work/alone/dalmoret" --window </dev/null >/dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "--window with a broken module: exit status $status, not 2"
grep -q '^dalmoret: cannot open a window: its module cannot be loaded: .*dalmoret-window.so' \
  "$work/err" || fail "--window with a broken module: message: $(cat "$work/err")"
refused_in_terminal "a broken module, in a terminal" broken "'$work/alone/dalmoret'"

# Types zeros, whose design divides by zero: the error trap rings the bell.
ring_bell() {  # what
  start_window --window
  xdotool type --delay 20 'x0'
  xdotool key Return
  xdotool type 0
  xdotool key Return
  xdotool type 0
  xdotool key Return
  check_window "$1: the error screen" "$work/error/rule.png" "$work/error/prompt.png"
  close_window "$1"
}
echo "the bell"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/bell.raw" ring_bell "bell to a file"
sound_bytes="$(tr -d '\000' <"$work/bell.raw" 2>/dev/null | wc -c)"
if [ "$sound_bytes" -gt 4000 ]; then
  echo "ok: the bell wrote $sound_bytes bytes of sound"
else
  fail "the bell wrote $sound_bytes bytes of sound, not a tone"
fi
# ALSA is the driver a machine without any sound device ends up trying.
SDL_AUDIODRIVER=alsa ring_bell "bell without a sound device"

echo "no display"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" --window \
  </dev/null >/dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "--window without a display: exit status $status, not 2"
grep -qi '^dalmoret: .*display' "$work/err" ||
  fail "--window without a display: message: $(cat "$work/err")"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" \
  </dev/null >/dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "no option, no display, no terminal: exit status $status, not 2"
grep -q 'no display or terminal' "$work/err" ||
  fail "no option, no display, no terminal: message: $(cat "$work/err")"

# A display that does not exist: a clear refusal, not an invisible window.
if [ ! -e /tmp/.X11-unix/X65000 ]; then
  status=0
  DISPLAY=:65000 timeout 20 "$program" --window </dev/null >/dev/null 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "--window on a display that does not exist: exit status $status, not 2"
  grep -q '^dalmoret: cannot open a window' "$work/err" ||
    fail "--window on a display that does not exist: message: $(cat "$work/err")"
fi

finish window
