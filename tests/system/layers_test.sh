#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a source file under src/ includes a header of a layer it may not
# see. The layers and what each may use come from src/layers.txt, the table
# CMake links by; a layer may use only layers above it in the table.
# Usage: layers_test.sh [PROGRAM [SOURCE_DIR]]   (the program is not used)
set -euo pipefail
set -f  # the table's "*" is a word, not a pattern
src=${2:-"$(cd "$(dirname "$0")/../.." && pwd)/src"}

declare -A uses=()
order=()
failures=0
while read -r layer rest; do
  case $layer in '' | '#'*) continue ;; esac
  for used in $rest; do
    [ "$used" = "*" ] && continue
    if [ -z "${uses[$used]+set}" ]; then
      echo "layers.txt: $layer uses $used, which is not listed above it" >&2
      failures=$((failures + 1))
    fi
  done
  uses[$layer]=" $rest "
  order+=("$layer")
done <"$src/layers.txt"

# "hosts/terminal/x.hpp" -> hosts/terminal; "screen/screen.hpp" -> screen;
# "main.cpp" -> main. The longest layer folder that holds the file wins.
layer_of() {
  local path=$1 best="" layer
  case $path in
    */*) ;;
    *) echo "${path%.*}"; return ;;
  esac
  for layer in "${order[@]}"; do
    case $path in
      "$layer"/*) [ ${#layer} -gt ${#best} ] && best=$layer ;;
    esac
  done
  echo "${best:-?}"
}

while IFS= read -r file; do
  relative=${file#"$src"/}
  layer=$(layer_of "$relative")
  if [ -z "${uses[$layer]+set}" ]; then
    echo "$relative: in no layer of src/layers.txt" >&2
    failures=$((failures + 1))
    continue
  fi
  allowed=${uses[$layer]}
  [ "$allowed" = " * " ] && continue
  while IFS= read -r header; do
    target=$(layer_of "$header")
    [ "$target" = "$layer" ] && continue
    case $allowed in
      *" $target "*) ;;
      *) echo "$relative includes \"$header\": $layer may not see $target" >&2
         failures=$((failures + 1)) ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(set +f; find "$src" -name '*.cpp' -o -name '*.hpp' | sort)

if [ "$failures" -ne 0 ]; then
  echo "layers: $failures include(s) reach up or sideways" >&2
  exit 1
fi
echo "layers: every include points down"
