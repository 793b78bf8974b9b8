#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Each interactive host is a module beside the program (dalmoret-<host>.so),
# loaded only when that host runs: --version and --calc load no module and
# none of a host's libraries, each host loads its own and no other's. A host
# whose module is missing or broken is named with status 2, and the modes
# without a host go on working.
#   bash host_modules_test.sh path/to/dalmoret
set -u
source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"
make_work_dir
build="$(dirname "$program")"
with_terminal=false
[ -f "$build/dalmoret-terminal.so" ] && with_terminal=true

# loaded ARGUMENTS...: the base names of the shared objects the dynamic
# loader started for that run, one a line.
loaded() {
  rm -f "$work/trace".*
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/trace" "$program" "$@" </dev/null >/dev/null 2>&1
  sed -n 's/.*calling init: //p' "$work/trace".* | xargs -r -n 1 basename | sort -u
}

# ARGUMENTS|libraries that must be loaded|libraries that must not (patterns)
library_cases=(
  "--version||dalmoret-* libpng* libtinfo* libSDL2*"
  "--calc 220 12 1||dalmoret-* libpng* libtinfo* libSDL2*"
  "--headless --keys N|dalmoret-headless.so libpng16.so.16|dalmoret-terminal.so dalmoret-window.so libtinfo* libSDL2*"
)
$with_terminal && library_cases+=(
  "--terminal|dalmoret-terminal.so libtinfo.so.6|dalmoret-headless.so dalmoret-window.so libSDL2*")
for entry in "${library_cases[@]}"; do
  IFS='|' read -r arguments wanted unwanted <<<"$entry"
  # shellcheck disable=SC2086  # the arguments are words
  libraries="$(loaded $arguments)"
  for library in $wanted; do
    printf '%s\n' "$libraries" | grep -qxF "$library" ||
      fail "dalmoret $arguments did not load $library; it loaded: $(printf '%s\n' "$libraries" | tr '\n' ' ')"
  done
  for pattern in $unwanted; do
    for library in $libraries; do
      # shellcheck disable=SC2254  # the pattern is one
      case $library in $pattern) fail "dalmoret $arguments loaded $library" ;; esac
    done
  done
done

# The program without its modules, in a build tree of its own (CMake's
# CMakeCache.txt beside it); then with modules that are no shared libraries
# at all.
mkdir "$work/alone"
cp "$program" "$work/alone/dalmoret"
: >"$work/alone/CMakeCache.txt"
missing() { echo "this installation has no $1 module (dalmoret-$1.so)"; }
broken() { echo "its module cannot be loaded: .*dalmoret-$1.so"; }
check_alone() {  # ARGUMENTS|STATUS|what standard error or output holds (a pattern)
  local arguments expected text status
  IFS='|' read -r arguments expected text <<<"$1"
  # shellcheck disable=SC2086  # the arguments are words
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$work/alone/dalmoret" $arguments \
    </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq "$expected" ] || fail "$2: dalmoret $arguments: status $status, not $expected"
  grep -q -- "$text" "$work/out" "$work/err" ||
    fail "$2: dalmoret $arguments: no '$text' in: $(cat "$work/out" "$work/err")"
}
for state in missing broken; do
  if [ "$state" = broken ]; then
    for host in headless terminal window; do
      echo "not a shared library" >"$work/alone/dalmoret-$host.so"
    done
  fi
  cases=(
    "--version|0|^dalmoret "
    "--calc 220 12 1|0|^Alambre Secundario φ  .5661$"
    "--headless --keys N|2|^dalmoret: cannot run with --headless: $($state headless)"
  )
  if $with_terminal; then
    cases+=("--terminal|2|^dalmoret: cannot run in the terminal: $($state terminal)"
      "|2|^dalmoret: cannot run in the terminal: $($state terminal)")
  fi
  for entry in "${cases[@]}"; do check_alone "$entry" "module $state"; done
done

# Modules cut short inside what the loader maps, which it would map all the
# same and the program then die of a bus error: refused, and plain dalmoret
# goes on to the terminal as without a window module. A module whose record
# names no version is of another build.
load_end() {  # the end in the file of the last segment the loader maps
  local end=0 type offset address physical size rest
  while read -r type offset address physical size rest; do
    [ "$type" = LOAD ] && [ $((offset + size)) -gt $end ] && end=$((offset + size))
  done < <(readelf -lW "$1")
  echo "$end"
}
rm -f "$work/alone"/dalmoret-*.so
cut_short() { head -c $(($(load_end "$build/dalmoret-$1.so") - 16384)) "$build/dalmoret-$1.so" \
  >"$work/alone/dalmoret-$1.so"; }
cut_short headless
check_alone "--headless --keys N|2|^dalmoret: cannot run with --headless: its module cannot be loaded: .*dalmoret-headless.so is cut short" "module cut short"
if [ -f "$build/dalmoret-window.so" ] && $with_terminal; then
  cut_short window
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:dalmoret-none "$work/alone/dalmoret" \
    </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] && grep -q "^dalmoret: cannot run in the terminal: $(missing terminal)" "$work/err" ||
    fail "window module cut short: dalmoret: status $status, $(cat "$work/err")"
fi
cp "$DALMORET_NULL_VERSION_MODULE" "$work/alone/dalmoret-headless.so"
check_alone "--headless --keys N|2|^dalmoret: cannot run with --headless: its module .*dalmoret-headless.so belongs to another build of dalmoret" "module without a version"

# A build tree made straight in a shared folder such as /tmp: a module put
# in ../lib there by anyone is never loaded, nor is one beside a program
# that is not in a build tree.
module_dir="$(grep -aoE '\.\./lib[A-Za-z0-9_/-]*/dalmoret/hosts' "$program" | head -n 1)"
[ -n "$module_dir" ] || fail "the program names no module folder"
mkdir -p "$work/shared/tree" "$work/shared/tree/$module_dir" "$work/installed/bin"
cp "$program" "$work/shared/tree/dalmoret"
: >"$work/shared/tree/CMakeCache.txt"
cp "$build/dalmoret-headless.so" "$work/shared/tree/$module_dir/"
cp "$program" "$build/dalmoret-headless.so" "$work/installed/bin/"
for copy in "$work/shared/tree/dalmoret" "$work/installed/bin/dalmoret"; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$copy" --headless --keys N \
    </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] && grep -q "$(missing headless)" "$work/err" ||
    fail "$copy loaded a module from outside its place: status $status, $(cat "$work/err")"
done

finish host_modules
