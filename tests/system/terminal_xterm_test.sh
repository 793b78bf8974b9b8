#!/usr/bin/env bash
# The program in a terminal that shows sixel images: xterm as a VT340 under
# Xvfb. The program finds out by itself (graphics auto) that the terminal
# speaks sixel; after a calculation the window is dumped with xwd and the
# calculated-data screen in it must show every pixel of the headless host's
# picture at its centre.
#
#   bash terminal_xterm_test.sh path/to/dalmoret
# DALMORET_PICTURE_CHECK names the picture comparison helper (CTest sets it).
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: bash $0 path/to/dalmoret" >&2
  exit 2
fi
program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
picture_check="${DALMORET_PICTURE_CHECK:-$(dirname "$program")/tests/terminal_picture_check}"
[ -x "$picture_check" ] || { echo "FAIL: the helper $picture_check is missing"; exit 1; }
for tool in Xvfb xterm xwd xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done

work="$(mktemp -d)"
server_pid=""
terminal_pid=""
cleanup() {
  [ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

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

# A display of its own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server_pid=$!
wait_for_file "$work/display" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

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

failures=0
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
  echo "FAIL: sixel in xterm: $result"
  failures=$((failures + 1))
fi

kill -TERM "$(cat "$work/pid")" 2>/dev/null || true
wait "$terminal_pid" 2>/dev/null || true
terminal_pid=""

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all xterm checks passed"
