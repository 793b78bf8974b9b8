#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every message the sources mark for translation has its translation in each
# catalogue of po/, none of them fuzzy, each with the placeholders ({1}, {2},
# ...) of its English text, none left over that the sources no longer mark
# (a message passed through a helper xgettext is not told of would be one),
# and the catalogue compiles cleanly.
#   bash catalogue_test.sh path/to/dalmoret
set -u
source "$(dirname "$0")/../support/script_lib.sh"
use_program "$@"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cd "$source_dir" || exit 1
mapfile -t sources < <(find src -name '*.cpp' -o -name '*.hpp' | sort)
xgettext --from-code=UTF-8 --language=C++ --keyword=translate --keyword=translatable \
  --keyword=refuse --keyword=refuseSecondary:1 --no-wrap -o "$work/messages.pot" "${sources[@]}" || fail "xgettext failed"

for language in $(grep -E '^[a-z]' po/LINGUAS); do
  catalogue="po/$language.po"
  msgcmp "$catalogue" "$work/messages.pot" >"$work/msgcmp" 2>&1 ||
    fail "$catalogue lacks messages of the sources: $(grep -m 5 'not found' "$work/msgcmp")"
  msgfmt --check -o /dev/null "$catalogue" 2>"$work/msgfmt" || fail "msgfmt: $(cat "$work/msgfmt")"
  msgcmp --use-untranslated "$work/messages.pot" "$catalogue" >"$work/extra" 2>&1 ||
    fail "$catalogue translates messages the sources do not mark: $(grep -m 5 'not defined' "$work/extra")"
  [ -z "$(msgattrib --only-obsolete "$catalogue" | grep '^#~ msgid "[^"]')" ] ||
    fail "$catalogue keeps obsolete messages"
  for kind in only-fuzzy untranslated; do
    [ -z "$(msgattrib --$kind --no-obsolete "$catalogue" | grep '^msgid "[^"]')" ] ||
      fail "$catalogue has ${kind#only-} messages"
  done
  python3 - "$catalogue" <<'EOF' || fail "$catalogue: a translation changes the placeholders"
import ast, re, sys

text = open(sys.argv[1], encoding="utf-8").read()
broken = 0
for entry in text.split("\n\n"):
    parts = re.findall(r'^(msgid|msgstr) ((?:".*"\n?)+)', entry + "\n", re.M)
    if len(parts) != 2:
        continue
    english, translated = ("".join(ast.literal_eval(line) for line in body.split("\n") if line)
                           for _, body in parts)
    placeholders = sorted(re.findall(r"\{[1-9]\}", english))
    if english and translated and placeholders != sorted(re.findall(r"\{[1-9]\}", translated)):
        print("placeholders differ:", english[:60], file=sys.stderr)
        broken += 1
sys.exit(1 if broken else 0)
EOF
done

finish "catalogue"
