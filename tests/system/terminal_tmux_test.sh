#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program in a real terminal: runs `dalmoret --terminal` inside tmux at
# 80x24 and 80x23 (compact layout), 160x100 (quadrant blocks) and 330x110
# (exact layout), types a full calculation, reads every screen back with
# capture-pane, compares pictures with the headless host's, reads the
# calculated data as characters at 120x40, 160x50 and 200x60, checks that
# late answers to the start-up queries type nothing, that F2 saves the
# design's sheet, and that the pane title
# stays as it was, and checks that
# the terminal's modes are the same afterwards: after a normal end, after
# every signal the program handles, and while it is stopped by Ctrl+Z. Also
# the Linux console's characters and colours, and TERM=dumb.
#
#   bash terminal_tmux_test.sh path/to/dalmoret
# DALMORET_PICTURE_CHECK names the picture comparison helper (CTest sets it).
set -euo pipefail

source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"
picture_check="${DALMORET_PICTURE_CHECK:-$(dirname "$program")/tests/terminal_picture_check}"
[ -x "$picture_check" ] || { echo "FAIL: the helper $picture_check is missing"; exit 1; }
need_commands tmux
# The exact layout is read back with the same 8x8 glyphs the build uses.
font_image=/usr/share/seabios/vgabios-stdvga.bin
[ -r "$font_image" ] || { echo "FAIL: $font_image is missing (package seabios)"; exit 1; }

make_work_dir

# Inside the pane: the tty's modes before and after, the program's process id
# and its exit status. The pane stays open afterwards for capture-pane.
# Without job control the pane's shell shares the program's process group,
# so Ctrl+C reaches it too: it waits on, the program alone ends.
cat >"$work/pane.sh" <<'EOF'
trap : INT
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
    # Two terminal columns per text cell: the character stands in one of
    # them, a line crossing the cell may stand in the other.
    tmx capture-pane -p -N | perl -CSD -ne \
      'chomp; my @c = split //; my $t = "";
       for (my $i = 0; $i < @c; $i += 2) {
         my @pair = grep { defined && $_ ne " " } @c[$i, $i + 1];
         my ($text) = grep { !/[\x{2500}-\x{257f}]/ } @pair;
         $t .= defined $text ? $text : (@pair ? "#" : " ");
       }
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

stop_server() {
  tmx kill-server >/dev/null 2>&1 || true
  local tries=0
  while tmx has-session >/dev/null 2>&1 && [ $tries -lt 50 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
}

start_program() {  # columns rows layout [VARIABLE=value ...]
  stop_server
  rm -f "$work/before" "$work/after" "$work/status" "$work/pid" "$work/output"
  layout="$3"
  local columns="$1" rows="$2"
  shift 3
  # Through env in the pane's command, since tmux sets TERM for the pane.
  tmx new-session -d -x "$columns" -y "$rows" \
    "env LANG=C.UTF-8 $* sh '$work/pane.sh' '$work' '$program'"
  # Everything the program writes, for the checks on its output.
  tmx pipe-pane -o "cat >>'$work/output'" || true
}

# Waits up to 10 s until the program has taken the terminal.
wait_for_alternate_screen() {
  local tries=0
  until [ "$(tmx display-message -p '#{alternate_on}' 2>/dev/null)" = 1 ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || return 1
    sleep 0.1
  done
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
# the divider of the table runs through one cell of the line, a blank one:
# every character of the line shows.
with_divider() {  # line index
  [ "${1:$2:1}" = " " ] || fail "the divider would hide '${1:$2:1}' of '$1'"
  printf '%s#%s' "${1:0:$2}" "${1:$(($2 + 1))}"
}

# The text cells of one colour on the headless title screen must show as
# blanks in the pane: one kind of character, whatever the colour.
check_solid_cells() {
  local pane report
  pane="$(tmx capture-pane -p -N)"
  report="$("$picture_check" solid "$work/shots/title.png" | perl -CSDA -e '
    my @pane = split /\n/, $ARGV[0];
    my $wrong = 0;
    while (my $cell = <STDIN>) {
      my ($row, $column) = split " ", $cell;
      next if $row > @pane || $pane[$row - 1] =~ /P u l s a/;
      my @c = split //, $pane[$row - 1];
      my $pair = join "", map { $_ // " " } @c[2 * $column - 2, 2 * $column - 1];
      next if $pair eq "  ";
      print "row $row column $column shows \"$pair\"; " if $wrong++ < 5;
    }
    print "\n$wrong\n";' "$pane")"
  [ "$(tail -n 1 <<<"$report")" = 0 ] ||
    fail "solid cells of the title that are not blanks: $(head -n 1 <<<"$report")"
}

full_calculation() {  # columns rows layout
  start_program "$1" "$2" "$3"
  echo "full calculation at $1x$2 ($3 layout)"
  local title
  title="$(tmx display-message -p '#{pane_title}')"
  wait_for "Pulsa una tecla" || return 0
  if [ "$3" = compact ] && [ "$2" -ge 24 ]; then check_solid_cells; fi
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
  [ "$(tmx display-message -p '#{pane_title}')" = "$title" ] ||
    fail "the pane title changed from '$title' to '$(tmx display-message -p '#{pane_title}')'"
}

# Reads the quadrant layout back into a 320x200 picture (binary PPM): each
# cell is 2x2 pixels in its foreground and background colour.
cat >"$work/quadrant_pixels.pl" <<'PERL'
use strict;
use warnings;
binmode STDIN, ':encoding(UTF-8)';
my @standard = ([0,0,0], [0,0,170], [0,170,0], [0,170,170], [170,0,0], [170,0,170],
  [170,85,0], [170,170,170], [85,85,85], [85,85,255], [85,255,85], [85,255,255],
  [255,85,85], [255,85,255], [255,255,85], [255,255,255]);
# ANSI numbers red 1 and blue 4; the screen's colours blue 1 and red 4.
sub ansi { my $a = shift; return $standard[($a & 10) | (($a & 1) << 2) | (($a & 4) >> 2)] }
# tmux may hand colours back from the 256-colour set.
sub indexed {
  my $index = shift;
  return ansi($index) if $index < 16;
  return [(8 + 10 * ($index - 232)) x 3] if $index >= 232;
  my @levels = (0, 95, 135, 175, 215, 255);
  $index -= 16;
  return [$levels[int($index / 36)], $levels[int($index / 6) % 6], $levels[$index % 6]];
}
my @quadrants = split //, " \x{2598}\x{259d}\x{2580}\x{2596}\x{258c}\x{259e}\x{259b}"
  . "\x{2597}\x{259a}\x{2590}\x{259c}\x{2584}\x{2599}\x{259f}\x{2588}";
my %mask;
$mask{$quadrants[$_]} = $_ for 0 .. 15;
my @pixels = map { [([0, 0, 0]) x 320] } 1 .. 200;
my ($fg, $bg) = ([0, 0, 0], [0, 0, 0]);
my $row = 0;
while (my $line = <STDIN>) {
  chomp $line;
  my $column = 0;
  while ($line =~ /\G(?:\e\[([0-9;:]*)m|(.))/gs) {
    if (defined $1) {
      my @codes = split /[;:]/, $1;
      @codes = (0) unless @codes;
      while (@codes) {
        my $code = shift(@codes) || 0;
        if ($code == 0) { ($fg, $bg) = ([0, 0, 0], [0, 0, 0]) }
        elsif ($code == 38 || $code == 48) {
          my $kind = shift(@codes) // 0;
          my $rgb = $kind == 2 ? [splice(@codes, 0, 3)] : indexed(shift(@codes) // 0);
          if ($code == 38) { $fg = $rgb } else { $bg = $rgb }
        }
        elsif ($code >= 30 && $code <= 37) { $fg = ansi($code - 30) }
        elsif ($code >= 90 && $code <= 97) { $fg = ansi($code - 82) }
        elsif ($code >= 40 && $code <= 47) { $bg = ansi($code - 40) }
        elsif ($code >= 100 && $code <= 107) { $bg = ansi($code - 92) }
      }
      next;
    }
    my ($x, $y) = ($column++, $row);
    next if $x >= 160 || $y >= 100;
    my $bits = $mask{$2} // 0;
    for my $quadrant (0 .. 3) {
      $pixels[2 * $y + ($quadrant >> 1)][2 * $x + ($quadrant & 1)] =
        ($bits >> $quadrant) & 1 ? $fg : $bg;
    }
  }
  ++$row;
}
binmode STDOUT;
print "P6\n320 200\n255\n";
print pack('C3', @$_) for map { @$_ } @pixels;
PERL

# The headless host's pictures of the same screens, from the same files.
"$program" --headless --shots "$work/shots" \
  --keys '{shot title}x220{Enter}12{Enter}1{Enter}x{shot calculated}' >/dev/null 2>&1 || true
if [ ! -s "$work/shots/title.png" ] || [ ! -s "$work/shots/calculated.png" ]; then
  echo "FAIL: the headless host wrote no shots"
  exit 1
fi

full_calculation 80 24 compact
# tmux's status line leaves 23 rows of an 80x24 terminal; every text row
# of every screen still shows.
full_calculation 80 23 compact
full_calculation 330 110 exact

# What can be read of the screen as text, row by row: the pane's ASCII
# characters without blanks (lines, blocks, dots and the wires' phi left out).
# Types a calculation, at a pace any layout follows, up to the calculated data.
type_up_to_calculated_data() {
  sleep 2
  for keys in x 220 Enter 12 Enter 1 Enter x; do
    case "$keys" in
      Enter | x) tmx send-keys "$keys" ;;
      *) tmx send-keys -l "$keys" ;;
    esac
    sleep 0.5
  done
}

readable_text() {
  tmx capture-pane -p -N | perl -CSD -pe 's/[^\x21-\x7e\n]//g'
}

echo "the calculated data read as characters at 120x40, 160x50 and 200x60"
start_program 120 40 compact
if wait_for_alternate_screen; then
  type_up_to_calculated_data
  for size in "120 40" "160 50" "200 60"; do
    tmx resize-window -x "${size% *}" -y "${size#* }"
    sleep 1
    text="$(readable_text)"
    for line in "LaminacionNro75" "PesoenKgs.3" "CarreteNro77" "Espirasprimario2750" \
      "AlambrePrimario.18" "EspirasSecundario150" "AlambreSecundario.5661"; do
      grep -qF -- "$line" <<<"$text" || fail "${size/ /x}: '$line' cannot be read; the pane reads:
$(sed 's/^/    |/' <<<"$text")"
    done
  done
  kill -TERM "$(cat "$work/pid")"
  wait_for_end >/dev/null
fi

echo "F2 saves the sheet of the design shown; the spare row names the keys"
# No desktop: the sheet is saved, not opened. The hint's row is plain text,
# read as the pane shows it.
wait_for_row() {
  local tries=0
  until tmx capture-pane -p | grep -qF -- "$1"; do
    tries=$((tries + 1))
    if [ $tries -ge 50 ]; then
      fail "the row '$1' did not appear; the last row reads: $(tmx capture-pane -p | tail -n 1)"
      return 1
    fi
    sleep 0.2
  done
}
hint="F2: guardar la hoja  F3: guardar la imagen"
mkdir -p "$work/home/Documents"
start_program 80 30 compact HOME="'$work/home'" XDG_CONFIG_HOME= DISPLAY= WAYLAND_DISPLAY= \
  LANGUAGE=es
if wait_for_alternate_screen && wait_for_row "$hint"; then
  type_up_to_calculated_data
  tmx send-keys F2
  sheet="$work/home/Documents/hoja-220V-12V-1A.html"
  if wait_for_row "hoja guardada como $sheet"; then
    "$program" --sheet-html 220 12 1 | cmp -s - "$sheet" ||
      fail "F2 in the terminal: $sheet is not the sheet of dalmoret --sheet-html 220 12 1"
  fi
  # F2 did not reach the program, which still waits on the calculated data.
  tmx send-keys x
  wait_for "Desea otro calculo (S/N)" && wait_for_row "$hint"
  tmx send-keys n
  [ "$(wait_for_end)" = 0 ] || fail "F2 in the terminal: the program did not end after N"
fi

echo "answers to the start-up queries that come 0.8 s late type nothing"
start_program 80 24 compact
sleep 0.8
tmx send-keys -l $'\e_Gi=31;OK\e\\\eP>|xterm(390)\e\\\e[?2;0;1000;1000S\e[6;20;10t\e[?62;4;22c'
if wait_for "Pulsa una tecla"; then
  tmx send-keys x
  if wait_for "  Tension primario:"; then
    tmx send-keys -l 5
    wait_for "  Tension primario:5#" || true
  fi
fi
kill -TERM "$(cat "$work/pid")"
wait_for_end >/dev/null

echo "calculated data at 160x100 (quadrant blocks) against the headless picture"
start_program 160 100 compact
if wait_for_alternate_screen; then
  type_up_to_calculated_data
  sleep 1
  tmx capture-pane -p -e -N | perl "$work/quadrant_pixels.pl" >"$work/quadrant.ppm"
  # Row 23 holds the blinking key prompt.
  if result="$("$picture_check" blocks "$work/shots/calculated.png" "$work/quadrant.ppm" 2 2 23)"; then
    echo "  $(tail -n 1 <<<"$result")"
  else
    fail "160x100: $(tr '\n' ';' <<<"$result")"
  fi
  kill -TERM "$(cat "$work/pid")"
  wait_for_end >/dev/null
fi

echo "TERM=linux: no braille, no quadrants, no 24-bit or 256 colours"
for size in "80 24" "160 100" "160 50"; do
  start_program "${size% *}" "${size#* }" compact TERM=linux COLORTERM=truecolor
  if wait_for_alternate_screen; then
    sleep 2
    tmx send-keys x
    sleep 1
    kill -TERM "$(cat "$work/pid")"
    wait_for_end >/dev/null
    perl -ne 'BEGIN { binmode STDIN, ":encoding(UTF-8)" }
              exit 1 if /[\x{2800}-\x{28ff}\x{2596}-\x{259f}]/' <"$work/output" ||
      fail "TERM=linux at ${size/ /x}: braille or quadrant characters in the output"
    if grep -qaE $'\e\\[[0-9;]*[34]8;[25];' "$work/output"; then
      fail "TERM=linux at ${size/ /x}: 24-bit or 256-colour codes in the output"
    fi
    grep -qaE $'\e\\[(9[0-7]|3[0-7]|10[0-7]|4[0-7])(;[0-9]+)?m' "$work/output" ||
      fail "TERM=linux at ${size/ /x}: no ANSI colour codes in the output"
  fi
done

echo "TERM=dumb and TERM unset: a message and exit status 2"
for setting in "TERM=dumb" "-u TERM"; do
  stop_server
  rm -f "$work/status" "$work/err"
  # In a real terminal, so only the terminal's kind is wrong.
  tmx new-session -d -x 80 -y 24 \
    "env $setting '$program' --terminal 2>'$work/err'; echo \$? >'$work/status'; exec sleep 600"
  status="$(wait_for_end)"
  [ "$status" = 2 ] || fail "env $setting: exit status $status, not 2"
  grep -q "TERM" "$work/err" 2>/dev/null || fail "env $setting: no message on standard error"
done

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

echo "every signal that ends the program restores the terminal"
signals="HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT XCPU XFSZ"
signals="$signals VTALRM PROF IO PWR SYS RTMIN RTMIN+1 RTMAX-1 RTMAX"
for signal in $signals; do
  start_program 80 24 compact
  if ! wait_for_alternate_screen; then
    fail "SIG$signal: the program did not take the terminal"
    continue
  fi
  sleep 0.3
  kill -s "$signal" "$(cat "$work/pid")"
  status="$(wait_for_end)"
  number="$(kill -l "$signal")"
  [ "$status" = "$((128 + number))" ] ||
    fail "SIG$signal: exit status $status, not $((128 + number))"
  check_restored "SIG$signal"
done

echo "Ctrl+Z and SIGTSTP give the terminal back, continuing takes it again"
stop_server
rm -f "$work/before" "$work/after" "$work/status" "$work/pid"
# A shell with job control, as a user has.
tmx new-session -d -x 80 -y 24 -e LANG=C.UTF-8 "bash --norc --noprofile --noediting -i"
sleep 0.5
tmx send-keys -l "sh '$work/pane.sh' '$work' '$program'"
tmx send-keys Enter
layout=compact
if wait_for "Pulsa una tecla"; then
  pane_tty="$(tmx display-message -p '#{pane_tty}')"
  shell_pid="$(tmx display-message -p '#{pane_pid}')"
  # The terminal given back, the program stopped (or running, second
  # argument R, after a continue in the background). Ctrl+Z stops the whole job and the
  # shell takes the terminal as soon as the pane's script stops, which may be
  # before the program has left the alternate screen (the shell's "Stopped"
  # line then stands on that screen and vanishes with it): what is typed next
  # must wait for all of it, or it reaches a terminal still in raw mode or a
  # job still in the foreground. A TSTP sent to the program alone leaves the
  # job, and the terminal, in the foreground.
  wait_until_given_back() {  # what [R]
    local state modes holder tries=0 wanted="${2:-T}"
    while :; do
      state="$(awk '{ print $3 }' "/proc/$(cat "$work/pid")/stat")"
      modes="$(tmx display-message -p '#{alternate_on} #{cursor_flag}')"
      stty -g <"$pane_tty" >"$work/stopped"
      holder="$(awk '{ print $8 }' "/proc/$(cat "$work/pid")/stat")"
      [ "$1" = SIGTSTP ] || [ "$holder" = "$shell_pid" ] || holder=none
      [ "$state" != S ] || state=R
      if [ "$state" = "$wanted" ] && [ "$modes" = "0 1" ] && [ "$holder" != none ] &&
        cmp -s "$work/before" "$work/stopped"; then
        return
      fi
      tries=$((tries + 1))
      [ $tries -lt 100 ] || break
      sleep 0.1
    done
    [ "$state" = "$wanted" ] || fail "$1: the program's state is $state, not $wanted"
    [ "$modes" = "0 1" ] || fail "$1: alternate screen and cursor flag are '$modes', not '0 1'"
    [ "$holder" != none ] || fail "$1: the shell did not get the terminal"
    cmp -s "$work/before" "$work/stopped" ||
      fail "$1: stty -g while stopped is $(cat "$work/stopped"), not $(cat "$work/before")"
  }
  for stop in "Ctrl+Z" "SIGTSTP"; do
    if [ "$stop" = "Ctrl+Z" ]; then tmx send-keys C-z; else kill -TSTP "$(cat "$work/pid")"; fi
    wait_until_given_back "$stop"
    # Ctrl+Z stopped the whole job, which the shell brings back; a TSTP sent
    # to the program alone is undone by a CONT.
    if [ "$stop" = "Ctrl+Z" ]; then
      # Continued in the background, the program leaves the terminal alone
      # until it is brought to the front.
      tmx send-keys -l bg
      tmx send-keys Enter
      wrapper="$(awk '{ print $4 }' "/proc/$(cat "$work/pid")/stat")"
      tries=0
      while [ "$(awk '{ print $3 }' "/proc/$wrapper/stat")" = T ] && [ $tries -lt 100 ]; do
        tries=$((tries + 1))
        sleep 0.1
      done
      sleep 0.5
      wait_until_given_back "bg after Ctrl+Z" R
      tmx send-keys -l fg
      tmx send-keys Enter
    else
      kill -CONT "$(cat "$work/pid")"
    fi
    wait_for_alternate_screen || fail "$stop: the program did not take the terminal back"
    wait_for "Pulsa una tecla" || fail "$stop: the screen was not drawn again"
  done
  tmx send-keys C-c
  status="$(wait_for_end)"
  [ "$status" = 130 ] || fail "Ctrl+C after continuing: exit status $status, not 130"
  check_restored "Ctrl+C after continuing"
fi

echo "--terminal without a terminal"
set +e
"$program" --terminal </dev/null >"$work/out" 2>"$work/err"
status=$?
set -e
[ "$status" = 2 ] || fail "--terminal without a terminal: exit status $status, not 2"
[ -s "$work/err" ] || fail "--terminal without a terminal: no message on standard error"

finish terminal
