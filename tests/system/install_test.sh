#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What `cmake --install` gives a user: installs the build into a temporary
# prefix, runs the installed program from another directory, and checks the
# manual page, the desktop entry and the bash completion that came with it.
#   bash install_test.sh BUILD_DIR SOURCE_DIR
set -u

build="$(cd "$1" && pwd)"
source_dir="$(cd "$2" && pwd)"
source "$(dirname "$0")/../support/script_lib.sh"
make_work_dir
prefix="$work/prefix"

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

program="$prefix/bin/dalmoret"
licence="$prefix/share/doc/dalmoret/copyright"
page="$prefix/share/man/man1/dalmoret.1.gz"
page_es="$prefix/share/man/es/man1/dalmoret.1.gz"
desktop_entry="$prefix/share/applications/dalmoret.desktop"
completion="$prefix/share/bash-completion/completions/dalmoret"
for file in "$program" "$page" "$page_es" "$desktop_entry" "$completion" "$licence"; do
  [ -f "$file" ] || fail "not installed: ${file#"$prefix"/}"
done
for picture in trans prima secu1; do
  cmp -s "$source_dir/pictures/$picture.cga" "$prefix/share/dalmoret/$picture.cga" ||
    fail "share/dalmoret/$picture.cga is not the source tree's picture"
done
[ "$failures" -eq 0 ] || exit 1

# The installed program, from a directory that has nothing of it.
mkdir "$work/elsewhere"
cd "$work/elsewhere" || exit 1

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ "$("$program" --version)" = "dalmoret $version" ] ||
  fail "--version printed '$("$program" --version)', expected 'dalmoret $version'"

# The build tree's program would fall back on the source tree's pictures, so
# first make sure the installed one takes its own.
"$program" --help | grep -qxF "Without --pictures, the pictures are read from $prefix/share/dalmoret" ||
  fail "the installed program does not read its pictures from $prefix/share/dalmoret"

# The installed program finds its hosts' modules in lib/.../dalmoret/hosts:
# without a display the window gets as far as looking for one, without a
# terminal the terminal as far as looking for that (the headless host runs a
# whole calculation below).
if grep -q '^DALMORET_WITH_WINDOW:BOOL=ON' "$build/CMakeCache.txt"; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" --window </dev/null \
    >/dev/null 2>"$work/window.err"
  grep -q 'DISPLAY' "$work/window.err" ||
    fail "the installed program does not load its window module: $(cat "$work/window.err")"
fi
if grep -q '^DALMORET_WITH_TERMINAL:BOOL=ON' "$build/CMakeCache.txt"; then
  "$program" --terminal </dev/null >/dev/null 2>"$work/terminal.err"
  grep -q -- '--terminal needs standard input' "$work/terminal.err" ||
    fail "the installed program does not load its terminal module: $(cat "$work/terminal.err")"
fi

# A whole calculation on the headless host with no --pictures: it gets through
# every screen only when the installed pictures are found, and its relative
# shot directory is taken from where it was started.
closing="$("$program" --headless --shots shots \
  --keys 'k220{Enter}12{Enter}1{Enter}k{shot calculated}kN' 2>"$work/headless.err")"
status=$?
[ "$status" -eq 0 ] || fail "headless calculation exited with $status: $(cat "$work/headless.err")"
[ "$(printf '%s\n' "$closing" | head -n 1)" = "Gracias por usar este programa" ] ||
  fail "headless calculation ended on '$closing'"
if [ ! -s shots/calculated.png ] || [ ! -s shots/end.png ]; then
  fail "the shots were not written to ./shots"
fi

# It finds its message catalogues too.
usage_line="$(env -u LC_ALL -u LANGUAGE LANG=es_ES.UTF-8 "$program" --calc --help | head -n 1)"
[ "${usage_line%% *}" = "uso:" ] || fail "the installed program in Spanish said: $usage_line"

last_line="$("$program" --calc 220 12 1 | tail -n 1)"
[ "$last_line" = "Alambre Secundario φ  .5661" ] || fail "--calc 220 12 1 ended on '$last_line'"

# The manual pages, English and Spanish, render without a warning from either
# formatter, and each has an entry for every option the program names in its
# usage texts, and for no other.
usage="$("$program" --help 2>&1; "$program" --calc --help 2>&1; "$program" --headless --help 2>&1)"
program_options="$(printf '%s\n' "$usage" | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
for manual in "$page" "$page_es"; do
  name="${manual#"$prefix"/}"
  if ! lint="$(mandoc -T lint -W warning "$manual" 2>&1)" || [ -n "$lint" ]; then
    fail "mandoc lint of $name: $lint"
  fi
  rendered="$(MANWIDTH=80 LANG=C.UTF-8 man --warnings -l "$manual" 2>"$work/man.err")" ||
    fail "man -l $name failed"
  [ -s "$work/man.err" ] && fail "man -l $name warned: $(cat "$work/man.err")"
  page_options="$(printf '%s\n' "$rendered" | grep -oE -- '^ {7}--[a-z][a-z-]*' | tr -d ' ' | sort -u)"
  for option in $(comm -3 <(printf '%s\n' "$program_options") <(printf '%s\n' "$page_options")); do
    if printf '%s\n' "$page_options" | grep -qxF -- "$option"; then
      fail "$name has an entry for $option, which the program does not know"
    else
      fail "$name has no entry for $option"
    fi
  done
done

if ! validation="$(desktop-file-validate "$desktop_entry" 2>&1)" || [ -n "$validation" ]; then
  fail "desktop-file-validate: $validation"
fi
# Its icon is installed in every size, each PNG as large as its folder says.
icon="$(sed -n 's/^Icon=//p' "$desktop_entry")"
icons="$prefix/share/icons/hicolor"
[ -s "$icons/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
for size in 16 32 48 64 128 256; do
  png="$icons/${size}x$size/apps/$icon.png"
  if [ ! -s "$png" ]; then
    fail "no icon ${png#"$prefix"/}"
    continue
  fi
  # Width and height are the two big-endian 32-bit words after the PNG
  # signature and the IHDR chunk's length and type.
  read -r -a header < <(od -An -tu1 -j16 -N8 "$png")
  width=$(((header[0] << 24) + (header[1] << 16) + (header[2] << 8) + header[3]))
  height=$(((header[4] << 24) + (header[5] << 16) + (header[6] << 8) + header[7]))
  [ "${width}x$height" = "${size}x$size" ] ||
    fail "${png#"$prefix"/} is ${width}x$height pixels"
done

exec_line="$(sed -n 's/^Exec=//p' "$desktop_entry")"
[ "${exec_line%% *}" = dalmoret ] || fail "the desktop entry runs '$exec_line'"
for option in ${exec_line#dalmoret}; do
  printf '%s\n' "$program_options" | grep -qx -- "$option" ||
    fail "the desktop entry runs dalmoret with $option, which the program does not know"
done

# The bash completion, as bash-completion loads it, on a few command lines.
completions="$(
  # shellcheck disable=SC1091
  source /usr/share/bash-completion/bash_completion
  # shellcheck disable=SC1090
  source "$completion"
  # shellcheck disable=SC2317
  compopt() { :; }  # only works inside a real completion
  complete_line() {
    COMP_LINE="$1"
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _dalmoret dalmoret "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    echo "$1|${COMPREPLY[*]}"
  }
  for line in 'dalmoret --' 'dalmoret --calc --' 'dalmoret --headless --' \
    'dalmoret --window --' 'dalmoret --terminal --' 'dalmoret --design --' \
    'dalmoret --design --c' 'dalmoret --design --class ' 'dalmoret --calc --j' 'dalmoret --headless --k' 'dalmoret --scaling=' \
    'dalmoret --terminal --graphics=s' \
    "dalmoret --headless --pictures $source_dir/pict"; do
    complete_line "$line"
  done
)"
expect_completion() {
  local got
  got="$(printf '%s\n' "$completions" | grep -F -- "$1|" | head -n 1)"
  [ "${got#*|}" = "$2" ] || fail "completing '$1' gave '${got#*|}', expected '$2'"
}
expect_completion 'dalmoret --calc --j' '--json --jobs'
expect_completion 'dalmoret --design --c' '--current-density --class'
expect_completion 'dalmoret --design --class ' 'A E B F H'
expect_completion 'dalmoret --headless --k' '--keys --keys-file'
expect_completion 'dalmoret --scaling=' 'sharp nearest square'
expect_completion 'dalmoret --terminal --graphics=s' 'sixel'
expect_completion "dalmoret --headless --pictures $source_dir/pict" "$source_dir/pictures"
# Whatever it offers is an option the program has.
for option in $(printf '%s\n' "$completions" | head -n 6 | cut -d'|' -f2); do
  printf '%s\n' "$program_options" | grep -qx -- "${option%=}" ||
    fail "the completion offers $option, which the program does not know"
done

# The Debian package of the same build: its fields, its dependencies as
# dpkg-shlibdeps found them, and the same files under /usr.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1; then
  fail "cpack -G DEB failed: $(tail -n 5 "$work/cpack.log")"
else
  deb="$(ls "$work"/package/dalmoret_*.deb)"
  field() { dpkg-deb --field "$deb" "$1"; }
  [ "$(field Package)" = dalmoret ] || fail "package name '$(field Package)'"
  [ "$(field Version)" = "$version-1" ] || fail "package version '$(field Version)'"
  [ "$(field Section)" = electronics ] || fail "package section '$(field Section)'"
  depends="$(field Depends | tr ',' '\n' | awk '{print $1}')"
  # The libraries of the hosts this build has; the C++ runtime only where
  # the program and its modules do not carry their own.
  libraries=(libc6 libpng16-16)
  grep -q '^DALMORET_WITH_WINDOW:BOOL=ON' "$build/CMakeCache.txt" && libraries+=(libsdl2-2.0-0)
  grep -q '^DALMORET_WITH_TERMINAL:BOOL=ON' "$build/CMakeCache.txt" && libraries+=(libtinfo6)
  cxx_runtime=(libstdc++6 libgcc-s1)
  if grep -q '^DALMORET_STATIC_CXX_RUNTIME:BOOL=ON' "$build/CMakeCache.txt" &&
    ! grep -q '^DALMORET_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    for library in "${cxx_runtime[@]}"; do
      printf '%s\n' "$depends" | grep -qxF "$library" &&
        fail "the package depends on $library, which it carries inside"
    done
  else
    libraries+=("${cxx_runtime[@]}")
  fi
  for library in "${libraries[@]}"; do
    printf '%s\n' "$depends" | grep -qxF "$library" || fail "the package does not depend on $library"
  done
  contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
  (cd "$prefix" && find . -type f) | while read -r file; do
    printf '%s\n' "$contents" | grep -qxF "./usr/${file#./}" || echo "$file"
  done >"$work/unpacked"
  [ -s "$work/unpacked" ] && fail "the package lacks $(tr '\n' ' ' <"$work/unpacked")"
  # Its history starts at the version it carries.
  changelog_version="$(dpkg-deb --fsys-tarfile "$deb" |
    tar -xOf - ./usr/share/doc/dalmoret/changelog.Debian.gz | gzip -dc |
    sed -n '1s/^dalmoret (\([^)]*\)).*/\1/p')"
  [ "$changelog_version" = "$version-1" ] ||
    fail "the changelog's first entry is '$changelog_version', the package is $version-1"
  # lintian finds nothing, at every level down to pedantic and informational
  # tags, except what the package's override names with its reason. (As root
  # it warns on standard error that it prefers not to be.)
  # The sanitizer builds leave out the hardening flags (the sanitizers bring
  # their own checks), so lintian's hardening tags say nothing there.
  suppressed=()
  grep -q '^DALMORET_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" &&
    suppressed=(--suppress-tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro,hardening-no-pie,unused-override)
  if ! findings="$(lintian --pedantic --display-info --display-experimental "${suppressed[@]}" \
    --fail-on error,warning,info,pedantic,experimental "$deb" 2>"$work/lintian.err")" ||
    [ -n "$findings" ]; then
    fail "lintian: $findings $(grep -v 'running with root privileges' "$work/lintian.err")"
  fi
fi

finish install
