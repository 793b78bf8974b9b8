#!/usr/bin/env bash
# The program in a real terminal: runs `dalmoret --terminal` inside tmux at
# 80x24 (compact layout) and at 330x110 (exact layout), types a full
# calculation, reads every screen back with capture-pane and checks that the
# terminal's modes are the same afterwards, also after SIGTERM and Ctrl+C.
#
#   bash terminal_tmux_test.sh path/to/dalmoret
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: bash $0 path/to/dalmoret" >&2
  exit 2
fi
program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
command -v tmux >/dev/null || { echo "FAIL: tmux is missing (scripts/setup installs it)"; exit 1; }
# The exact layout is read back with the same 8x8 glyphs the build uses.
font_image=/usr/share/seabios/vgabios-stdvga.bin
[ -r "$font_image" ] || { echo "FAIL: $font_image is missing (package seabios)"; exit 1; }

work="$(mktemp -d)"
socket="dalmoret-test-$$"
failures=0
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmx kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Inside the pane: the tty's modes before and after, the program's process id
# and its exit status. The pane stays open afterwards for capture-pane.
cat >"$work/pane.sh" <<'EOF'
stty -g >"$1/before"
sh -c 'echo $$ >"$1/pid"; exec "$2" --terminal' pane "$1" "$2"
status=$?
stty -g >"$1/after"
echo "$status" >"$1/status"
exec sleep 600
EOF

# Reads the exact layout back: half-block cells to pixels, pixels to glyphs.
# Prints 25 rows of 40 characters; a cell that is not one glyph of printable
# ASCII in one colour on the background shows as '#'.
cat >"$work/exact_text.pl" <<'EOF'
use strict;
use warnings;
my ($font_image, $left, $top) = @ARGV;
binmode STDIN, ':encoding(UTF-8)';
open my $font, '<:raw', $font_image or die "cannot read $font_image\n";
my $image = do { local $/; <$font> };
close $font;
# The glyph table is the one place where these glyphs all hold their fixed
# patterns: the blanks, the full and half blocks and the vertical bar.
my %fixed = (0 => "\0" x 8, 32 => "\0" x 8, 219 => "\xff" x 8, 220 => "\0\0\0\0\xff\xff\xff\xff",
  223 => "\xff\xff\xff\xff\0\0\0\0", 221 => "\xf0" x 8, 222 => "\x0f" x 8, 179 => "\x18" x 8);
my @tables;
OFFSET: for (my $offset = 0; $offset + 2048 <= length $image; ++$offset) {
  for my $code (219, keys %fixed) {
    next OFFSET if substr($image, $offset + $code * 8, 8) ne $fixed{$code};
  }
  push @tables, $offset;
}
die "expected one glyph table in $font_image\n" unless @tables == 1;
my %char_of;
$char_of{substr($image, $tables[0] + $_ * 8, 8)} //= chr $_ for 32 .. 126;

my @pixels;
my ($fg, $bg) = ('default', 'default');
my $row = 0;
while (my $line = <STDIN>) {
  chomp $line;
  my $column = 0;
  while ($line =~ /\G(?:\e\[([0-9;:]*)m|(.))/gs) {
    if (defined $1) {
      my @codes = split /[;:]/, $1;
      @codes = (0) unless @codes;
      while (@codes) {
        my $code = shift @codes;
        $code = 0 if $code eq '';
        if ($code == 0) {
          ($fg, $bg) = ('default', 'default');
        } elsif ($code == 38 || $code == 48) {
          my $kind = shift(@codes) // 0;
          my $name = $kind == 5 ? 'i' . (shift(@codes) // 0)
                                : join ',', 'rgb', splice(@codes, 0, 3);
          if ($code == 38) { $fg = $name } else { $bg = $name }
        } elsif ($code == 39) {
          $fg = 'default';
        } elsif ($code == 49) {
          $bg = 'default';
        } elsif (($code >= 30 && $code <= 37) || ($code >= 90 && $code <= 97)) {
          $fg = "a$code";
        } elsif (($code >= 40 && $code <= 47) || ($code >= 100 && $code <= 107)) {
          $bg = "a$code";
        }
      }
      next;
    }
    my ($x, $y) = ($column++ - $left, $row - $top);
    next if $x < 0 || $x >= 320 || $y < 0 || $y >= 100;
    my ($upper, $lower) = $2 eq "\x{2580}" ? ($fg, $bg) : ($bg, $bg);
    $pixels[2 * $y][$x] = $upper;
    $pixels[2 * $y + 1][$x] = $lower;
  }
  ++$row;
}
my $background = $pixels[0][0] // 'none';
for my $text_row (0 .. 24) {
  my $text = '';
  for my $text_column (0 .. 39) {
    my ($pattern, %colours) = ('');
    for my $y (0 .. 7) {
      my $bits = 0;
      for my $x (0 .. 7) {
        my $colour = $pixels[8 * $text_row + $y][8 * $text_column + $x] // 'none';
        next if $colour eq $background;
        $colours{$colour} = 1;
        $bits |= 0x80 >> $x;
      }
      $pattern .= chr $bits;
    }
    $text .= keys(%colours) > 1 ? '#' : ($char_of{$pattern} // '#');
  }
  print "$text\n";
}
EOF

layout=compact
# The 40x25 text grid as the pane shows it, any character other than
# printable ASCII as '#'.
screen_text() {
  if [ "$layout" = compact ]; then
    # Two terminal columns per text cell; the character stands in the first.
    tmx capture-pane -p -N | perl -CSD -ne \
      'chomp; my @c = split //; my $t = join "", @c[grep { $_ % 2 == 0 } 0 .. $#c];
       $t =~ s/[^\x20-\x7e]/#/g; print "$t\n"'
  else
    tmx capture-pane -p -e -N | perl "$work/exact_text.pl" "$font_image" 5 5
  fi
}

# Waits up to 20 s for a text on the screen.
wait_for() {
  local text="$1" tries=0
  while ! screen_text | grep -qF -- "$text"; do
    tries=$((tries + 1))
    if [ $tries -ge 100 ]; then
      fail "'$text' did not appear ($layout layout); the screen shows:"
      screen_text | sed 's/^/    |/'
      return 1
    fi
    sleep 0.2
  done
}

# Waits up to 20 s for the program to end; prints its exit status.
wait_for_end() {
  local tries=0
  while [ ! -s "$work/status" ]; do
    tries=$((tries + 1))
    if [ $tries -ge 100 ]; then
      echo none
      return
    fi
    sleep 0.2
  done
  cat "$work/status"
}

start_program() {  # columns rows layout
  tmx kill-server >/dev/null 2>&1 || true
  rm -f "$work/before" "$work/after" "$work/status" "$work/pid"
  layout="$3"
  tmx new-session -d -x "$1" -y "$2" "sh '$work/pane.sh' '$work' '$program'"
}

check_restored() {  # what ended the program
  if ! cmp -s "$work/before" "$work/after"; then
    fail "$1: stty -g differs: before $(cat "$work/before" 2>/dev/null)," \
      "after $(cat "$work/after" 2>/dev/null)"
  fi
  local modes
  modes="$(tmx display-message -p '#{alternate_on} #{cursor_flag}')"
  [ "$modes" = "0 1" ] || fail "$1: alternate screen and cursor flag are '$modes', not '0 1'"
}

# A result line from column 7, after the left side of its box (column 3 or 4);
# the divider of the table runs through one cell of the line.
with_divider() {  # line index
  printf '%s#%s' "${1:0:$2}" "${1:$(($2 + 1))}"
}

full_calculation() {  # columns rows layout
  start_program "$1" "$2" "$3"
  echo "full calculation at $1x$2 ($3 layout)"
  wait_for "Pulsa una tecla" || return 0
  tmx send-keys x
  wait_for "  Tension primario:" || return 0
  tmx send-keys -l 220
  wait_for "  Tension primario:220#" || return 0
  tmx send-keys Enter
  wait_for "  Tension Secundario:" || return 0
  tmx send-keys -l 12
  tmx send-keys Enter
  wait_for "  Corriente Secundario en Amper:" || return 0
  tmx send-keys -l 1
  tmx send-keys Enter
  wait_for "DATOS INICIALES" || return 0
  local line
  for line in "Tension Primario       220 V" "Tension Secundario     12 V" \
    "Corriente Secundario   1 A" "Potencia               12 VA"; do
    wait_for "  #   $(with_divider "$line" 21)" || return 0
  done
  tmx send-keys x
  wait_for "DATOS CALCULADOS" || return 0
  for line in "Laminacion Nro        75" "Peso en Kgs           .3" "Carrete Nro           77" \
    "Espiras primario      2750" "Alambre Primario #    .18" "Espiras Secundario    150" \
    "Alambre Secundario #  .5661"; do
    wait_for "   #  $(with_divider "$line" 20)" || return 0
  done
  tmx send-keys x
  wait_for "Desea otro calculo (S/N)" || return 0
  tmx send-keys n
  local status
  status="$(wait_for_end)"
  [ "$status" = 0 ] || fail "closing screen: exit status $status, not 0"
  local pane
  pane="$(tmx capture-pane -p)"
  grep -qxF "Gracias por usar este programa" <<<"$pane" ||
    fail "the closing line 'Gracias por usar este programa' is not on the main screen"
  grep -qxF "Zentrovy Soft" <<<"$pane" ||
    fail "the closing line 'Zentrovy Soft' is not on the main screen"
  check_restored "normal end"
}

full_calculation 80 24 compact
full_calculation 330 110 exact

echo "SIGTERM after a resize from 80x24 to 330x110"
start_program 80 24 compact
if wait_for "Pulsa una tecla"; then
  tmx send-keys x
  if wait_for "  Tension primario:"; then
    tmx resize-window -x 330 -y 110
    layout=exact
    wait_for "  Tension primario:" || true
  fi
  kill -TERM "$(cat "$work/pid")"
  status="$(wait_for_end)"
  [ "$status" = 143 ] || fail "SIGTERM: exit status $status, not 143"
  check_restored "SIGTERM"
fi

echo "Ctrl+C on the title screen"
start_program 80 24 compact
if wait_for "Pulsa una tecla"; then
  tmx send-keys C-c
  status="$(wait_for_end)"
  [ "$status" = 130 ] || fail "Ctrl+C: exit status $status, not 130"
  check_restored "Ctrl+C"
fi

echo "--terminal without a terminal"
set +e
"$program" --terminal </dev/null >"$work/out" 2>"$work/err"
status=$?
set -e
[ "$status" = 2 ] || fail "--terminal without a terminal: exit status $status, not 2"
[ -s "$work/err" ] || fail "--terminal without a terminal: no message on standard error"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all terminal checks passed"
