#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the program's icon into data/icons: dalmoret.svg and dalmoret-NN.png
# at the sizes desktops ask for. Run it after changing tools/icon_draw.cpp.
#
#   tools/make_icons.sh [path/to/icon_draw]    (default: build/tools/icon_draw)
set -euo pipefail
cd "$(dirname "$0")/.."

draw="${1:-build/tools/icon_draw}"
if [ ! -x "$draw" ]; then
  echo "$draw is missing: build it first (cmake --build build --target icon_draw)" >&2
  exit 1
fi

mkdir -p data/icons
"$draw" svg data/icons/dalmoret.svg
for size in 16 32 48 64 128 256; do
  "$draw" png "$size" "data/icons/dalmoret-$size.png"
done
