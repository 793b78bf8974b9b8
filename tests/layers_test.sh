#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a layer it may not
# see: each layer sees only itself and the layers below it, and each host only
# its own folder, the hosts' common folder, the host boundary, runtime and font.
# Usage: layers_test.sh [PROGRAM [SOURCE_DIR]]   (the program is not used)
set -euo pipefail
src=${2:-"$(cd "$(dirname "$0")/.." && pwd)/src"}

# Layer -> the layers whose headers it may include (besides its own).
allowed_for() {
  case $1 in
    platform)        echo "" ;;
    runtime)         echo "" ;;
    font)            echo "" ;;
    platform/common) echo "platform runtime" ;;
    platform/*)      echo "platform platform/common runtime font" ;;
    screen)          echo "runtime font platform" ;;
    ui)              echo "screen runtime font platform" ;;
    entry)           echo "ui screen runtime font platform" ;;
    design)          echo "runtime" ;;
    picture)         echo "screen runtime font platform" ;;
    app)             echo "entry ui design picture screen runtime font platform" ;;
    main|web_main)   echo "*" ;;
    *)               echo "?" ;;
  esac
}

# "platform/terminal/x.hpp" -> platform/terminal; "platform/host.hpp" -> platform;
# "screen/screen.hpp" -> screen; "main.cpp" -> main.
layer_of() {
  local path=$1
  case $path in
    platform/*/*) path=${path#platform/}; echo "platform/${path%%/*}" ;;
    */*)          echo "${path%%/*}" ;;
    *)            echo "${path%.*}" ;;
  esac
}

failures=0
while IFS= read -r file; do
  relative=${file#"$src"/}
  layer=$(layer_of "$relative")
  allowed=$(allowed_for "$layer")
  if [ "$allowed" = "?" ]; then
    echo "$relative: in no known layer; add its folder to tests/layers_test.sh" >&2
    failures=$((failures + 1))
    continue
  fi
  [ "$allowed" = "*" ] && continue
  while IFS= read -r header; do
    target=$(layer_of "$header")
    [ "$target" = "$layer" ] && continue
    case " $allowed " in
      *" $target "*) ;;
      *) echo "$relative includes \"$header\": $layer may not see $target" >&2
         failures=$((failures + 1)) ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.cpp' -o -name '*.hpp' | sort)

if [ "$failures" -ne 0 ]; then
  echo "layers: $failures include(s) reach up or sideways" >&2
  exit 1
fi
echo "layers: every include points down"
