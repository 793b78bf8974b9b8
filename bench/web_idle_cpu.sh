#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Processor time of the page in Debian's chromium while the program waits:
# at the title screen's key prompt and at the primary voltage's entry field,
# beside an empty page in the same browser; every thread of every chromium
# process, the median of WINDOWS windows of SECONDS each (5 of 6 s unless
# given); and the length of the key prompt's blink phase.
# Needs the page (scripts/build-web) and playwright-core (npm ci in tests/hosts/web).
#
#   bash bench/web_idle_cpu.sh [SITE_DIR [SECONDS [WINDOWS]]]
set -euo pipefail
cd "$(dirname "$0")/.."

site="${1:-build-web/site}"
seconds="${2:-6}"
windows="${3:-5}"
[ -f "$site/index.html" ] || { echo "no page in $site: run scripts/build-web" >&2; exit 1; }
[ -d tests/hosts/web/node_modules/playwright-core ] ||
  { echo "playwright-core is missing: run npm ci --prefix tests/hosts/web" >&2; exit 1; }
exec node bench/web_idle_cpu.mjs "$site" "$seconds" "$windows"
