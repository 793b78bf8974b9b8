#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program in a terminal that shows sixel images: xterm as a VT340 under
# Xvfb. The program finds out by itself (graphics auto) that the terminal
# speaks sixel; after a calculation the window is dumped with xwd and the
# calculated-data screen in it must show every pixel of the headless host's
# picture at its centre.
#
#   bash terminal_xterm_test.sh path/to/dalmoret
# DALMORET_PICTURE_CHECK names the picture comparison helper (CTest sets it).
set -euo pipefail

source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"
picture_check="${DALMORET_PICTURE_CHECK:-$(dirname "$program")/tests/terminal_picture_check}"
[ -x "$picture_check" ] || { echo "FAIL: the helper $picture_check is missing"; exit 1; }
need_commands Xvfb xterm xwd xdotool
make_work_dir
terminal_pid=""
at_exit '[ -n "$terminal_pid" ] && kill "$terminal_pid"'

# Waits up to 20 s for a file to be written.
wait_for_file() {
  local tries=0
  until [ -s "$1" ]; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || return 1
    sleep 0.1
  done
}

# The headless host's picture of the same screen, from the same files.
"$program" --headless --shots "$work/shots" \
  --keys 'x220{Enter}12{Enter}1{Enter}x{shot calculated}' >/dev/null 2>&1 || true
[ -s "$work/shots/calculated.png" ] || { echo "FAIL: the headless host wrote no shot"; exit 1; }

# A display of its own, on a free number.
start_xvfb 1024x768x24

cat >"$work/inside.sh" <<'EOF'
echo "$WINDOWID" >"$1/window"
echo $$ >"$1/pid"
exec env TERM=xterm-256color LANG=C.UTF-8 "$2" --terminal
EOF
xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*maxGraphicSize: 2000x2000' \
  -bg black -fg white -fn fixed -geometry 100x40+0+0 \
  -e sh "$work/inside.sh" "$work" "$program" 2>"$work/xterm.log" &
terminal_pid=$!
if ! wait_for_file "$work/window" || ! wait_for_file "$work/pid"; then
  echo "FAIL: xterm did not start"
  cat "$work/xterm.log"
  exit 1
fi
window="$(cat "$work/window")"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

sleep 4
for keys in x 220 Return 12 Return 1 Return x; do
  case "$keys" in
    Return) xdotool key Return ;;
    *) xdotool type --delay 50 "$keys" ;;
  esac
  sleep 1
done
sleep 2
xwd -id "$window" -silent >"$work/shot.xwd"
# Row 23 holds the blinking key prompt.
if result="$("$picture_check" screenshot "$work/shots/calculated.png" "$work/shot.xwd" 23)"; then
  echo "sixel in xterm: $result"
else
  fail "sixel in xterm: $result"
fi

kill -TERM "$(cat "$work/pid")" 2>/dev/null || true
wait "$terminal_pid" 2>/dev/null || true
terminal_pid=""

finish xterm
