#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Processor time of `dalmoret --terminal` while it waits for the user, in each
# way of showing the screen: inside tmux at 80x24 (compact), 160x50 (braille),
# 160x100 (quadrants) and 330x110 (half blocks), at the blinking key prompt
# of the title screen and at the entry field of the primary voltage; and in
# a pseudo terminal of 100x40 cells of 10x20 pixels as kitty, sixel and
# iTerm2 images and as characters (python3 drives that one). Prints each as
# a percentage of one core, and in the pseudo terminal also the bytes a
# second the program writes to the terminal.
#
#   bash bench/terminal_idle_cpu.sh path/to/dalmoret [seconds]
set -euo pipefail

# $program, $seconds, $work; tmx, tmux on a server of its own, stopped at
# the end; cpu_ns and measure.
source "$(dirname "$0")/idle_cpu_common.sh" "$@"
need_commands tmux

stop_server() {
  tmx kill-server >/dev/null 2>&1 || true
  # A new session started while the old server is still going away fails.
  local tries=0
  while tmx has-session >/dev/null 2>&1 && [ $tries -lt 50 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
}

run_in_tmux() {  # columns rows
  stop_server
  rm -f "$work/pid"
  tmx new-session -d -x "$1" -y "$2" \
    "env LANG=C.UTF-8 sh -c 'echo \$\$ >\"$work/pid\"; exec \"$program\" --terminal'"
  local tries=0
  until [ -s "$work/pid" ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "the program did not start" >&2; exit 1; }
    sleep 0.1
  done
  pid="$(cat "$work/pid")"
  # The title picture is drawn, then the program waits.
  sleep 4
  measure "$1x$2, title screen, blinking prompt:"
  tmx send-keys x
  sleep 1
  measure "$1x$2, primary voltage entry field:"
}

for size in "80 24" "160 50" "160 100" "330 110"; do
  run_in_tmux ${size% *} ${size#* }
done
stop_server

command -v python3 >/dev/null || { echo "python3 is missing: image modes not measured"; exit 0; }
for graphics in kitty sixel iterm blocks; do
  python3 - "$program" "$graphics" "$seconds" <<'PYTHON'
import fcntl, os, pty, select, struct, sys, termios, time
program, graphics, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
    os.execl(program, program, "--terminal", "--graphics=" + graphics)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 1000, 800))
os.kill(pid, 28)  # SIGWINCH: the new size
def drain(duration):
    received = 0
    end = time.time() + duration
    while time.time() < end:
        if select.select([fd], [], [], 0.05)[0]:
            received += len(os.read(fd, 1 << 20))
    return received
def cpu():
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
def measure(what):
    before = cpu()
    received = drain(seconds)
    used = cpu() - before
    shown = "characters 100x40" if graphics == "blocks" else graphics + " 1000x750"
    print("%-44s %5.2f %% of one core (%.1f ms in %d s), %7.0f bytes/s" % (
        shown + ", " + what + ":", 100 * used / seconds, used * 1000, seconds,
        received / seconds))
drain(8)  # the title picture is drawn, then the program waits
measure("title prompt")
os.write(fd, b"x")
drain(1.5)
measure("primary voltage entry field")
os.kill(pid, 15)
PYTHON
done
